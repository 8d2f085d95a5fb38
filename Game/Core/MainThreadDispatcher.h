#pragma once
// Runs actions on the main thread and in the background. Any thread queues an
// action (with a state object, optionally after a delay in game seconds); the
// dispatcher's per-frame Update on the main thread runs the due ones. A
// failing action is logged and the frame's other actions still run.
// Background actions run at most maxThreads at a time; further ones wait in
// a queue, so RunAsync never blocks its caller.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace game {

class MainThreadDispatcher : public std::enable_shared_from_this<MainThreadDispatcher> {
public:
    using Action = std::function<void(const std::shared_ptr<void>& state)>;
    using BackgroundAction = std::function<void()>;
    static constexpr int32_t maxThreads = 8;

    // The dispatcher, created on first use (also after an earlier one was destroyed).
    static MainThreadDispatcher* Instance();
    static void Create();
    // Ends the current dispatcher (its component's clean-up); actions still
    // queued on it are dropped. The next use creates a new one.
    static void Destroy();

    // What runs the frame's Update: installed by the scene side, which adds
    // the dispatcher's component to the running game (it decides whether the
    // application plays and whether this is the main thread). Called on every
    // Create, Instance, RunOnMainThread and RunAsync.
    using DriverHook = void (*)();
    static void SetDriverHook(DriverHook hook);

    static void RunOnMainThread(Action action, std::shared_ptr<void> state = nullptr, float delay = 0.0f);
    static void RunAsync(BackgroundAction action);

    // Background actions running now (diagnostics, tests).
    static int32_t RunningThreads();
    // Waits until no background action runs or waits (tests, shutdown).
    static void WaitBackgroundIdle();

    // The per-frame update (main thread).
    void Update();

    ~MainThreadDispatcher();

private:
    static std::shared_ptr<MainThreadDispatcher> Shared();
    struct QueuedCall {
        Action action;
        std::shared_ptr<void> state;
    };
    struct DelayedCall {
        float time;
        Action action;
        std::shared_ptr<void> state;
    };
    static void RunCall(const Action& action, const std::shared_ptr<void>& state);

    std::mutex pendingLock_;
    std::vector<QueuedCall> pending_;
    std::mutex delayedLock_;
    std::vector<DelayedCall> delayed_;
    // Scratch lists of the update: the calls taken from pending_ and the
    // delayed calls due in this frame.
    std::vector<QueuedCall> running;
    std::vector<DelayedCall> dueNow;
};

} // namespace game
