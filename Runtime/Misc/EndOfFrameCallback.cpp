#include "Runtime/Misc/EndOfFrameCallback.h"

#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <atomic>

namespace
{
struct EndOfFrameQueues
{
    std::atomic<int32_t> currentIndex{0};
    AtomicQueue* queues[2];

    EndOfFrameQueues()
    {
        queues[0] = AtomicQueue::Create(kMemThread);
        queues[1] = AtomicQueue::Create(kMemThread);
    }
    ~EndOfFrameQueues()
    {
        // Every queued callback runs once, even at shutdown.
        Trigger();
        Trigger();
        AtomicQueue::Destroy(queues[0], kMemThread);
        AtomicQueue::Destroy(queues[1], kMemThread);
        queues[0] = queues[1] = nullptr;
    }

    void Trigger()
    {
        const int32_t i = currentIndex.load(std::memory_order_acquire);
        while (AtomicNode* node = queues[i]->Dequeue())
        {
            EndOfFrameCallback* callback = static_cast<EndOfFrameCallback*>(node->data[0]);
            FreeAtomicNode(node);
            callback->Callback();
        }
        currentIndex.store((~i) & 1, std::memory_order_release);
    }
};

RuntimeStatic<EndOfFrameQueues> s_Queues(kMemDefault, "EndOfFrame", "Queues");
} // namespace

void EndOfFrameCallback::Enqueue(EndOfFrameCallback* callback, bool nextFrame)
{
    AtomicNode* node = AllocAtomicNode();
    node->data[0] = callback;
    EndOfFrameQueues& q = *s_Queues;
    const int32_t i = q.currentIndex.load(std::memory_order_acquire);
    q.queues[nextFrame ? 1 - i : i]->Enqueue(node);
}

void TriggerEndOfFrameCallbacks()
{
    s_Queues->Trigger();
}

void FlushEndOfFrameCallbacks()
{
    s_Queues->Trigger();
    s_Queues->Trigger();
}
