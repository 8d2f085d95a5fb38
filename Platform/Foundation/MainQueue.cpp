#include "Platform/Foundation/MainQueue.h"

#include <atomic>

namespace platform {

namespace {
std::atomic<RunLoop*> g_MainQueue{nullptr};
}

RunLoop& MainQueue()
{
    RunLoop* loop = g_MainQueue.load(std::memory_order_acquire);
    return loop ? *loop : RunLoop::Main();
}

void SetMainQueue(RunLoop* loop) { g_MainQueue.store(loop, std::memory_order_release); }

} // namespace platform
