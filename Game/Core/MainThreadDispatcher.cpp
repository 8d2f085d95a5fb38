#include "Game/Core/MainThreadDispatcher.h"

#include <atomic>
#include <exception>

#include "Game/Core/GameLog.h"

namespace game {
namespace {

std::mutex& InstanceLock()
{
    static std::mutex lock;
    return lock;
}
std::shared_ptr<MainThreadDispatcher>& InstanceSlot()
{
    static std::shared_ptr<MainThreadDispatcher> slot;
    return slot;
}

// Background workers: at most maxThreads threads, each taking actions from
// one queue until it is empty. Threads are joined at process exit.
class Workers {
public:
    ~Workers() { WaitIdle(); }

    void Post(MainThreadDispatcher::BackgroundAction action)
    {
        std::lock_guard<std::mutex> guard(lock_);
        queue_.push_back(std::move(action));
        if (running_ < MainThreadDispatcher::maxThreads)
        {
            ++running_;
            runningThreads.fetch_add(1);
            std::thread([this] { Work(); }).detach();
        }
    }

    int32_t Running() const { return runningThreads.load(); }

    void WaitIdle()
    {
        std::unique_lock<std::mutex> guard(lock_);
        idle_.wait(guard, [this] { return running_ == 0 && queue_.empty(); });
    }

private:
    void Work()
    {
        for (;;)
        {
            MainThreadDispatcher::BackgroundAction action;
            {
                std::lock_guard<std::mutex> guard(lock_);
                if (queue_.empty())
                {
                    --running_;
                    runningThreads.fetch_sub(1);
                    idle_.notify_all();
                    return;
                }
                action = std::move(queue_.front());
                queue_.pop_front();
            }
            try
            {
                if (action)
                    action();
            }
            catch (...)
            {
                // A background action's error is discarded; its place is freed.
            }
        }
    }

    std::mutex lock_;
    std::condition_variable idle_;
    std::deque<MainThreadDispatcher::BackgroundAction> queue_;
    int32_t running_ = 0;
    std::atomic<int32_t> runningThreads{0};
};

std::atomic<MainThreadDispatcher::DriverHook>& Driver()
{
    static std::atomic<MainThreadDispatcher::DriverHook> hook{nullptr};
    return hook;
}

void RunDriverHook()
{
    if (MainThreadDispatcher::DriverHook hook = Driver().load())
        hook();
}

Workers& BackgroundWorkers()
{
    static Workers workers;
    return workers;
}

} // namespace

MainThreadDispatcher::~MainThreadDispatcher() = default;

void MainThreadDispatcher::SetDriverHook(DriverHook hook) { Driver().store(hook); }

void MainThreadDispatcher::Create()
{
    Shared();
    RunDriverHook();
}

std::shared_ptr<MainThreadDispatcher> MainThreadDispatcher::Shared()
{
    std::lock_guard<std::mutex> guard(InstanceLock());
    if (!InstanceSlot())
        InstanceSlot() = std::make_shared<MainThreadDispatcher>();
    return InstanceSlot();
}

MainThreadDispatcher* MainThreadDispatcher::Instance()
{
    std::shared_ptr<MainThreadDispatcher> self = Shared();
    RunDriverHook();
    return self.get();
}

void MainThreadDispatcher::Destroy()
{
    std::shared_ptr<MainThreadDispatcher> gone;
    std::lock_guard<std::mutex> guard(InstanceLock());
    gone = std::move(InstanceSlot());
}

void MainThreadDispatcher::RunOnMainThread(Action action, std::shared_ptr<void> state, float delay)
{
    std::shared_ptr<MainThreadDispatcher> self = Shared();
    RunDriverHook();
    if (delay == 0.0f)
    {
        std::lock_guard<std::mutex> guard(self->pendingLock_);
        self->pending_.push_back({std::move(action), std::move(state)});
        return;
    }
    const float due = GameTime::Now() + delay;
    std::lock_guard<std::mutex> guard(self->delayedLock_);
    self->delayed_.push_back({due, std::move(action), std::move(state)});
}

void MainThreadDispatcher::RunAsync(BackgroundAction action)
{
    Create();
    BackgroundWorkers().Post(std::move(action));
}

int32_t MainThreadDispatcher::RunningThreads() { return BackgroundWorkers().Running(); }

void MainThreadDispatcher::WaitBackgroundIdle() { BackgroundWorkers().WaitIdle(); }

void MainThreadDispatcher::RunCall(const Action& action, const std::shared_ptr<void>& state)
{
    try
    {
        if (!action)
            throw std::bad_function_call();
        action(state);
    }
    catch (const std::exception& e)
    {
        GameLog::Error(std::string("main-thread action failed: ") + e.what());
    }
    catch (...)
    {
        GameLog::Error("main-thread action failed");
    }
}

void MainThreadDispatcher::Update()
{
    // An action may end this dispatcher; it stays alive until the pass is over.
    std::shared_ptr<MainThreadDispatcher> self = shared_from_this();
    running.clear();
    {
        std::lock_guard<std::mutex> guard(pendingLock_);
        running.swap(pending_);
    }
    for (const auto& call : running)
        RunCall(call.action, call.state);
    running.clear();

    dueNow.clear();
    {
        const float now = GameTime::Now();
        std::lock_guard<std::mutex> guard(delayedLock_);
        auto keep = delayed_.begin();
        for (auto it = delayed_.begin(); it != delayed_.end(); ++it)
        {
            if (it->time <= now)
                dueNow.push_back(std::move(*it));
            else
                *keep++ = std::move(*it);
        }
        delayed_.erase(keep, delayed_.end());
    }
    for (const auto& call : dueNow)
        RunCall(call.action, call.state);
    dueNow.clear();
}

} // namespace game
