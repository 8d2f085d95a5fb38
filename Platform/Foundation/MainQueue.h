#pragma once
// The main queue as the stand-in's kits see it. It is the process's main run
// loop unless a test installs its own loop (usually one on a manual clock),
// so completions "delivered on the main queue" run when that loop drains.
#include "Platform/RunLoop/RunLoop.h"

namespace platform {

RunLoop& MainQueue();
// Null restores the process's main loop.
void SetMainQueue(RunLoop* loop);

// Posts `task` to the main queue (dispatch_async to main).
inline RunLoop::TaskId DispatchMainAsync(RunLoop::Task task) { return MainQueue().Post(std::move(task)); }
// Posts `task` to run `seconds` later on the main queue's clock (dispatch_after).
inline RunLoop::TaskId DispatchMainAfter(double seconds, RunLoop::Task task)
{
    return MainQueue().PostAfter(seconds, std::move(task));
}

} // namespace platform
