#include "Runtime/Physics/PhysicsManagerAccess.h"

#include <atomic>

#include "Runtime/Jobs/BatchedJobs.h"

namespace
{
std::atomic<void*> s_PhysicsSDK{nullptr};
}

void PhysicsPendingJobs::SyncPendingJobs(JobBatch* batch)
{
    if (m_Fences.empty())
        return;
    // The size is read again every step: completing a job may add fences.
    for (size_t i = 0; i < m_Fences.size(); ++i)
    {
        if (!m_Fences[i].IsEmpty() && batch != nullptr)
            batch->Kick();
        if (!m_Fences[i].IsEmpty())
        {
            // Work on a copy: a job finishing here may append to the list.
            JobFence fence = m_Fences[i];
            fence.Complete();
            m_Fences[i].Clear();
        }
    }
    m_Fences.clear_and_free();
}

void* GetPhysicsSDK() { return s_PhysicsSDK.load(std::memory_order_acquire); }
void SetPhysicsSDK(void* sdk) { s_PhysicsSDK.store(sdk, std::memory_order_release); }
