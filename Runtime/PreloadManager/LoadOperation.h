#pragma once
// The generic object-list load: the listed objects are read on the loading
// thread through the persistent manager and awakened on the main thread in
// time slices. Also the base of the resource and asset-bundle loads.
#include <cstdint>

#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Serialize/TimeSliceAwakeFromLoadQueue.h"

// Progress of a threaded load: each loaded object advances it by one.
class LoadProgressTracker
{
public:
    LoadProgressTracker(PreloadManagerOperation& operation, float upperBound, int total, TimeSliceAwakeFromLoadQueue& queue)
        : m_Operation(operation), m_UpperBound(upperBound), m_Total(total), m_Queue(queue)
    {
    }
    // Called on the loading thread for every object read.
    void ObjectLoaded(Object& object);
    int GetDone() const { return m_Done; }

private:
    PreloadManagerOperation& m_Operation;
    float m_UpperBound;
    int m_Total;
    int m_Done = 0;
    TimeSliceAwakeFromLoadQueue& m_Queue;
};

// What the load needs of the persistent manager's threaded loading.
struct LoadOperationHooks
{
    // Reads the listed objects on this thread (ids that no file holds are
    // dropped; sorted by file position when asked), reporting each to the tracker.
    void (*loadObjectsThreaded)(const int32_t* ids, size_t count, LoadProgressTracker& tracker, bool sortByFile) = nullptr;
    // Moves the objects still waiting in the thread-loaded set into the queue.
    void (*integrateThreadedObjects)(TimeSliceAwakeFromLoadQueue& queue) = nullptr;
};
void SetLoadOperationHooks(const LoadOperationHooks& hooks);

class LoadOperation : public PreloadManagerOperation
{
public:
    explicit LoadOperation(MemLabelIdentifier label) : PreloadManagerOperation(label), m_InstanceIDs(label), m_Name(kMemString) {}

    void Perform() override;
    bool IntegrateTimeSliced(int budgetMs) override;
    void IntegrateMainThread() override;
    core::string GetDebugName() override { return m_Name; }

    dynamic_array<int32_t>& GetInstanceIDs() { return m_InstanceIDs; }
    void SetKeepOrder(bool keepOrder) { m_KeepOrder = keepOrder; }
    void SetName(const core::string& name) { m_Name = name; }
    TimeSliceAwakeFromLoadQueue& GetAwakeQueue() { return m_AwakeQueue; }

private:
    dynamic_array<int32_t> m_InstanceIDs;
    bool m_KeepOrder = true;
    TimeSliceAwakeFromLoadQueue m_AwakeQueue;
    core::string m_Name;
    uint64_t m_Reserved = 0;
};
