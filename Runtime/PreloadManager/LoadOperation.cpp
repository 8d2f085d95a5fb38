#include "Runtime/PreloadManager/LoadOperation.h"

#include <algorithm>

#include "Runtime/Serialize/PersistentManager.h"

namespace
{
LoadOperationHooks s_Hooks;
}

void SetLoadOperationHooks(const LoadOperationHooks& hooks)
{
    s_Hooks = hooks;
}

void LoadProgressTracker::ObjectLoaded(Object& object)
{
    m_Queue.Add(object);
    m_Done = std::min(m_Done + 1, m_Total);
    m_Operation.SetProgress(m_Total == 0 ? 1.0f : m_UpperBound * float(m_Done) / float(m_Total));
}

namespace
{
// Without installed hooks the process-wide persistent manager does the work.
void LoadWithPersistentManager(PersistentManager& pm, const int32_t* ids, size_t count, LoadProgressTracker& tracker,
                               bool sortByFile)
{
    LoadProgress progress;
    progress.total = int(count);
    progress.callbacks.push_back(
        std::make_pair([](Object& o, void* t) { static_cast<LoadProgressTracker*>(t)->ObjectLoaded(o); },
                       static_cast<void*>(&tracker)));
    pm.LoadObjectList(ids, count, &progress, sortByFile);
}

void IntegrateWithPersistentManager(PersistentManager& pm, TimeSliceAwakeFromLoadQueue& queue)
{
    pm.IntegrateThreadedObjects(queue);
}
} // namespace

void LoadOperation::Perform()
{
    LoadProgressTracker tracker(*this, 0.9f, int(m_InstanceIDs.size()), m_AwakeQueue);
    PersistentManager* pm = GetPersistentManager();
    if (s_Hooks.loadObjectsThreaded)
        s_Hooks.loadObjectsThreaded(m_InstanceIDs.data(), m_InstanceIDs.size(), tracker, !m_KeepOrder);
    else if (pm != nullptr)
        LoadWithPersistentManager(*pm, m_InstanceIDs.data(), m_InstanceIDs.size(), tracker, !m_KeepOrder);
    if (s_Hooks.integrateThreadedObjects)
        s_Hooks.integrateThreadedObjects(m_AwakeQueue);
    else if (pm != nullptr)
        IntegrateWithPersistentManager(*pm, m_AwakeQueue);
    m_InstanceIDs.clear();
    m_InstanceIDs.shrink_to_fit();
    SetProgress(1.0f);
}

bool LoadOperation::IntegrateTimeSliced(int budgetMs)
{
    const PreloadManager* manager = GetPreloadManagerPtr();
    if (manager != nullptr)
        return m_AwakeQueue.IntegrateTimeSliced(budgetMs, manager->GetClock());
    platform::SystemClock clock;
    return m_AwakeQueue.IntegrateTimeSliced(budgetMs, clock);
}

void LoadOperation::IntegrateMainThread()
{
    m_AwakeQueue.Clear();
}
