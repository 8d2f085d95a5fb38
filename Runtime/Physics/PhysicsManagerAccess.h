#pragma once

// Shared physics state: the physics globals (the SDK object, null until
// physics start-up creates it) and the pending-job list that every change of
// the physics world completes first.

#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Utilities/dynamic_array.h"

class JobBatch;

// The physics manager's list of outstanding physics jobs (label "Physics").
class PhysicsPendingJobs
{
public:
    PhysicsPendingJobs() : m_Fences(kMemPhysics) {}
    void Add(const JobFence& fence) { m_Fences.push_back(fence); }
    size_t GetCount() const { return m_Fences.size(); }
    size_t GetCapacity() const { return m_Fences.capacity(); }
    // Waits for every listed fence, kicking the job batch before each wait so
    // scheduled jobs reach the workers, then empties and frees the list.
    void SyncPendingJobs(JobBatch* batch);

private:
    dynamic_array<JobFence> m_Fences;
};

// The physics SDK object (opaque here), set by physics start-up.
void* GetPhysicsSDK();
void SetPhysicsSDK(void* sdk);
