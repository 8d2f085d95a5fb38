#pragma once
// Objects loaded on the loading thread, waiting for their main-thread awake:
// a plain ring of instance ids and a ring of objects whose GPU upload must
// finish first. The main thread integrates them within a time budget.
#include <cstdint>

#include "Platform/RunLoop/Clock.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/dynamic_ringbuffer.h"

struct AsyncUploadRecord
{
    uint64_t uploadHandle;
    uint64_t uploadFence;
    int32_t instanceID;
};

// What integration needs of the persistent manager and the upload manager.
struct TimeSliceIntegrationHooks
{
    // Takes the integration lock without waiting; false when busy.
    bool (*tryLockIntegration)() = nullptr;
    // Publishes a thread-loaded object, releases the integration lock and awakens it.
    void (*integrateObject)(int32_t instanceID) = nullptr;
    // Whether an object has an upload in flight (and its handle and fence).
    bool (*getUpload)(Object& object, uint64_t& handle, uint64_t& fence) = nullptr;
    bool (*isUploadFinished)(uint64_t handle, uint64_t fence) = nullptr;
};
void SetTimeSliceIntegrationHooks(const TimeSliceIntegrationHooks& hooks);
const TimeSliceIntegrationHooks& GetTimeSliceIntegrationHooks();

class TimeSliceAwakeFromLoadQueue
{
public:
    TimeSliceAwakeFromLoadQueue();

    // Loading thread: the per-object callback.
    void Add(Object& object);
    void AddInstanceID(int32_t instanceID) { m_Plain.push_back(instanceID); }
    // Main thread: true only when both rings are empty.
    bool IntegrateTimeSliced(int budgetMs, const platform::Clock& clock);
    void Clear();
    bool IsEmpty() { return m_Plain.empty() && m_Upload.empty(); }

private:
    dynamic_ringbuffer<int32_t> m_Plain;
    dynamic_ringbuffer<AsyncUploadRecord> m_Upload;
};
