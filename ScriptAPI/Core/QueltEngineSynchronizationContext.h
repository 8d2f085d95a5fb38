#pragma once
// The main thread's synchronization context: any thread posts callbacks (or
// sends them and waits), and the main thread runs them once per frame when
// the engine calls ExecuteTasks. Built as an engine-side queue; callbacks are
// script delegates taking one object, kept alive by handles while queued.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace QueltEngine {

class QueltSynchronizationContext {
public:
    explicit QueltSynchronizationContext(std::thread::id mainThreadId);

    // On the main thread: runs the callback at once. Elsewhere: queues it and
    // waits until the main thread has run it (also when it threw).
    void Send(scriptruntime::Object* callback, scriptruntime::Object* state);
    // Queues the callback for the main thread's next Exec and returns.
    void Post(scriptruntime::Object* callback, scriptruntime::Object* state);
    // A context feeding the same queue, with its own batch and count.
    std::shared_ptr<QueltSynchronizationContext> CreateCopy() const;
    void OperationStarted() { m_TrackedCount.fetch_add(1); }
    void OperationCompleted() { m_TrackedCount.fetch_sub(1); }
    // Runs, in order, what was queued before the call; work queued meanwhile
    // waits for the next call. A throwing callback is logged and the batch goes on.
    void Exec();
    bool HasPendingTasks() const;
    int32_t GetTrackedCount() const { return m_TrackedCount.load(); }

    // This thread's current context (null when none was installed).
    static QueltSynchronizationContext* GetCurrent();
    static void SetCurrent(std::shared_ptr<QueltSynchronizationContext> context);

    // Entry points the engine calls by name.
    static void InitializeSynchronizationContext();
    static void ExecuteTasks();
    static bool ExecutePendingTasks(int64_t millisecondsTimeout);

private:
    struct Waiter {
        std::mutex mutex;
        std::condition_variable signalled;
        bool set = false;
    };
    struct WorkRequest {
        uint32_t callback = 0;
        uint32_t state = 0;
        std::shared_ptr<Waiter> waitHandle;
        void Invoke() const;
        void Release() const;
    };
    struct Queue {
        std::mutex lock;
        std::vector<WorkRequest> items;
    };
    QueltSynchronizationContext(std::shared_ptr<Queue> queue, std::thread::id mainThreadId);
    void Enqueue(scriptruntime::Object* callback, scriptruntime::Object* state, std::shared_ptr<Waiter> waiter);

    std::shared_ptr<Queue> m_AsyncWorkQueue;
    std::vector<WorkRequest> m_CurrentFrameWork;
    std::thread::id m_MainThreadId;
    std::atomic<int32_t> m_TrackedCount{0};
};

} // namespace QueltEngine
