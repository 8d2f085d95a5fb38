#include "Runtime/Serialize/TimeSliceAwakeFromLoadQueue.h"

#include "Runtime/BaseClasses/TypeManager.h"

namespace
{
TimeSliceIntegrationHooks s_Hooks;

bool IsAwakenedEarly(const Object& object)
{
    static const char* const kClasses[] = {"AnimationClip", "Texture", "AudioClip", "Mesh"};
    TypeManager* tm = TypeManager::GetPtr();
    if (tm == nullptr)
        return false;
    for (const char* name : kClasses)
        if (const Type* t = tm->FindTypeByName(name))
            if (t->runtimeTypeIndex != kUndefinedRuntimeTypeIndex && object.GetType()->IsDerivedFrom(t))
                return true;
    return false;
}
} // namespace

void SetTimeSliceIntegrationHooks(const TimeSliceIntegrationHooks& hooks)
{
    s_Hooks = hooks;
}

const TimeSliceIntegrationHooks& GetTimeSliceIntegrationHooks()
{
    return s_Hooks;
}

TimeSliceAwakeFromLoadQueue::TimeSliceAwakeFromLoadQueue() : m_Plain(1024, 0, kMemSerialization), m_Upload(1024, 0, kMemSerialization)
{
}

void TimeSliceAwakeFromLoadQueue::Add(Object& object)
{
    uint64_t handle = 0, fence = 0;
    if (s_Hooks.getUpload && s_Hooks.getUpload(object, handle, fence))
        m_Upload.push_back(AsyncUploadRecord{handle, fence, object.GetInstanceID()});
    else if (IsAwakenedEarly(object))
        m_Plain.push_back(object.GetInstanceID());
}

bool TimeSliceAwakeFromLoadQueue::IntegrateTimeSliced(int budgetMs, const platform::Clock& clock)
{
    const double start = clock.Now();
    auto elapsedMs = [&] { return int((clock.Now() - start) * 1000.0 + 0.5); };
    while (elapsedMs() < budgetMs)
    {
        AsyncUploadRecord* r = m_Upload.front();
        if (r == nullptr)
            break;
        if (s_Hooks.isUploadFinished && !s_Hooks.isUploadFinished(r->uploadHandle, r->uploadFence))
            return false;
        if (s_Hooks.tryLockIntegration && !s_Hooks.tryLockIntegration())
            return false;
        if (s_Hooks.integrateObject)
            s_Hooks.integrateObject(r->instanceID);
        m_Upload.pop_front();
    }
    while (elapsedMs() < budgetMs)
    {
        int32_t* id = m_Plain.front();
        if (id == nullptr)
            break;
        if (s_Hooks.tryLockIntegration && !s_Hooks.tryLockIntegration())
            return false;
        if (s_Hooks.integrateObject)
            s_Hooks.integrateObject(*id);
        m_Plain.pop_front();
    }
    return m_Upload.empty() && m_Plain.empty();
}

void TimeSliceAwakeFromLoadQueue::Clear()
{
    m_Plain.clear();
    m_Upload.clear();
}
