#pragma once
// Work queued from any thread to run on the main thread when the player loop
// reaches TriggerEndOfFrameCallbacks, in this frame or the next one. The main
// use is deferred deletion: a table replaced by a copy-on-write cache is
// deleted once no reader of the previous frame can still hold it.
#include "Runtime/Allocator/MemoryManager.h"

#include <new>

class EndOfFrameCallback
{
public:
    virtual void Callback() = 0;
    virtual ~EndOfFrameCallback() = default;

    // Queues the callback for the end of this frame, or of the next one.
    static void Enqueue(EndOfFrameCallback* callback, bool nextFrame);
};

// Deletes `object` (allocated under `label`) at the end of a frame, then
// itself; both are freed under the same label.
template<class T>
class DelayedDeletor final : public EndOfFrameCallback
{
public:
    static void Schedule(T* object, MemLabelIdentifier label, bool nextFrame = true)
    {
        void* mem = MallocWithLabel(sizeof(DelayedDeletor), alignof(DelayedDeletor), label, 0, __FILE__, __LINE__);
        EndOfFrameCallback::Enqueue(new (mem) DelayedDeletor(object, label), nextFrame);
    }

    void Callback() override
    {
        if (m_Object)
        {
            m_Object->~T();
            FreeWithLabel(m_Object, m_Label);
            m_Object = nullptr;
        }
        const MemLabelIdentifier label = m_Label;
        this->~DelayedDeletor();
        FreeWithLabel(this, label);
    }

private:
    DelayedDeletor(T* object, MemLabelIdentifier label) : m_Object(object), m_Label(label) {}
    T* m_Object;
    MemLabelIdentifier m_Label;
};

// Main thread: runs every callback of the current queue (including ones queued
// for this frame while it runs), then makes the other queue current.
void TriggerEndOfFrameCallbacks();
// Shutdown: drains both queues.
void FlushEndOfFrameCallbacks();
