#include "Runtime/GameCode/DelayedCallManager.h"

#include <algorithm>

#include "Runtime/Input/TimeManager.h"

IMPLEMENT_REGISTER_CLASS(DelayedCallManager, 98, GlobalGameManager, ClassRegistrationOptions());

namespace
{
IDelayedCallTimeSource* s_TimeSource = nullptr;
void (*s_DestroyObjectChecked)(Object*, bool) = nullptr;

// The engine's time manager, read when no other time source is installed.
class TimeManagerSource : public IDelayedCallTimeSource
{
public:
    double GetFixedTime() const override { return Get() ? Get()->GetFixedTimeHolder().time : 0.0; }
    double GetDynamicTime() const override { return Get() ? Get()->GetDynamicTimeHolder().time : 0.0; }
    double GetCurTime() const override { return Get() ? Get()->GetCurTime() : 0.0; }
    int GetFrameCount() const override { return Get() ? Get()->GetFrameCount() : 0; }

private:
    static const TimeManager* Get() { return GetTimeManagerIfExists(); }
};
TimeManagerSource s_TimeManagerSource;

const IDelayedCallTimeSource& Source() { return s_TimeSource ? *s_TimeSource : s_TimeManagerSource; }
double FixedTime() { return Source().GetFixedTime(); }
double DynamicTime() { return Source().GetDynamicTime(); }
double CurTime() { return Source().GetCurTime(); }
int FrameCount() { return Source().GetFrameCount(); }

int DestroyDelayedCallback(Object* object, void*)
{
    if (s_DestroyObjectChecked)
        s_DestroyObjectChecked(object, false);
    else
        Object::Delete(object);
    return 0;
}
} // namespace

void SetDelayedCallTimeSource(IDelayedCallTimeSource* source)
{
    s_TimeSource = source;
}

IDelayedCallTimeSource* GetDelayedCallTimeSource()
{
    return s_TimeSource;
}

void SetDestroyObjectCheckedFunction(void (*destroy)(Object*, bool))
{
    s_DestroyObjectChecked = destroy;
}

DelayedCallManager& GetDelayedCallManager()
{
    return static_cast<DelayedCallManager&>(GetManagerFromContext(kDelayedCallManager));
}

DelayedCallManager* GetDelayedCallManagerPtr()
{
    return static_cast<DelayedCallManager*>(GetManagerPtrFromContext(kDelayedCallManager));
}

DelayedCallManager::DelayedCallManager(MemLabelIdentifier label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_NextIterator(m_Calls.end()), m_PassCounter(0)
{
}

DelayedCallManager::~DelayedCallManager()
{
    ClearAll();
}

void DelayedCallManager::MainThreadCleanup()
{
    ClearAll();
    GlobalGameManager::MainThreadCleanup();
}

void DelayedCallManager::Erase(Container::iterator it)
{
    if (it == m_NextIterator)
        ++m_NextIterator;
    m_Calls.erase(it);
}

void DelayedCallManager::CallDelayed(DelayedCall callback, int32_t objectID, void* userData, CleanupUserData cleanup, int mode,
                                     float delay, float repeatRate)
{
    double base;
    const bool fixed = mode & kDelayedCallFixedTime;
    const bool dynamic = mode & kDelayedCallDynamicTime;
    if (fixed && dynamic)
        base = std::min(FixedTime(), DynamicTime());
    else if (fixed)
        base = FixedTime();
    else if (dynamic)
        base = DynamicTime();
    else
        base = CurTime();

    Callback c;
    c.time = base + static_cast<double>(delay);
    c.notBeforeFrame = (mode & kDelayedCallNotBeforeNextFrame) ? FrameCount() + 1 : -1;
    c.repeatRate = repeatRate;
    c.repeat = repeatRate != 0.0f;
    c.userData = userData;
    c.call = callback;
    c.cleanup = cleanup;
    c.objectID = objectID;
    c.mode = mode;
    c.addedInPass = m_PassCounter;
    // multimap inserts after the entries with the same due time
    m_Calls.insert(std::make_pair(c.time, c));
}

void DelayedCallManager::CancelCallDelayed(int32_t objectID, DelayedCall callback, ShouldCancelCall match, void* matchData)
{
    for (auto it = m_Calls.begin(); it != m_Calls.end();)
    {
        Callback& c = it->second;
        if (c.objectID == objectID && c.call == callback && (match == nullptr || match(c.userData, matchData)))
        {
            const Callback removed = c;
            auto next = std::next(it);
            Erase(it);
            it = next;
            if (removed.cleanup)
                removed.cleanup(removed.userData);
            // a cleanup may have changed the container
            it = m_Calls.begin();
        }
        else
            ++it;
    }
}

void DelayedCallManager::CancelAllCallDelayed(int32_t objectID, DelayedCall a, DelayedCall b)
{
    for (auto it = m_Calls.begin(); it != m_Calls.end();)
    {
        Callback& c = it->second;
        if (c.objectID == objectID && (c.call == a || c.call == b))
        {
            const Callback removed = c;
            Erase(it);
            if (removed.cleanup)
                removed.cleanup(removed.userData);
            it = m_Calls.begin();
        }
        else
            ++it;
    }
}

bool DelayedCallManager::HasDelayedCall(int32_t objectID, DelayedCall callback, ShouldCancelCall match, void* matchData) const
{
    for (const auto& [time, c] : m_Calls)
        if (c.objectID == objectID && c.call == callback && (match == nullptr || match(c.userData, matchData)))
            return true;
    return false;
}

void DelayedCallManager::Update(int modeMask)
{
    const double t = CurTime();
    const int frame = FrameCount();
    const int pass = ++m_PassCounter;

    m_NextIterator = m_Calls.begin();
    while (m_NextIterator != m_Calls.end() && m_NextIterator->first <= t)
    {
        auto it = m_NextIterator;
        ++m_NextIterator;
        Callback& c = it->second;
        if (!(c.mode & modeMask) || c.addedInPass == pass || frame < c.notBeforeFrame)
            continue;

        Object* object = Object::FindLoadedObject(c.objectID);
        if (object == nullptr)
        {
            const Callback removed = c;
            Erase(it);
            if (removed.cleanup)
                removed.cleanup(removed.userData);
            continue;
        }
        if (c.repeat)
        {
            Callback next = c;
            next.time += static_cast<double>(c.repeatRate);
            if (c.mode & kDelayedCallNotBeforeNextFrame)
                next.notBeforeFrame = frame + 1;
            // a repeating call runs at most once per pass
            next.addedInPass = pass;
            m_Calls.insert(std::make_pair(next.time, next));
            Erase(it);
            next.call(object, next.userData);
        }
        else
        {
            const Callback removed = c;
            Erase(it);
            const int result = removed.call(object, removed.userData);
            if (result == 1 && removed.cleanup)
                removed.cleanup(removed.userData);
        }
    }
    m_NextIterator = m_Calls.end();
}

void DelayedCallManager::ClearAll()
{
    while (!m_Calls.empty())
    {
        auto it = m_Calls.begin();
        const Callback c = it->second;
        Erase(it);
        if (c.mode & kDelayedCallRunOnClearAll)
            if (Object* object = Object::FindLoadedObject(c.objectID))
                c.call(object, c.userData);
        if (c.cleanup)
            c.cleanup(c.userData);
    }
    m_NextIterator = m_Calls.end();
}

void CallDelayed(DelayedCall callback, int32_t objectID, void* userData, CleanupUserData cleanup, int mode, float delay,
                 float repeatRate)
{
    if (DelayedCallManager* m = GetDelayedCallManagerPtr())
        m->CallDelayed(callback, objectID, userData, cleanup, mode, delay, repeatRate);
}

void DestroyObjectDelayed(Object* object, float delay)
{
    if (object == nullptr)
        return;
    CallDelayed(&DestroyDelayedCallback, object->GetInstanceID(), nullptr, nullptr, kDelayedCallDestroyMode, delay, 0.0f);
}
