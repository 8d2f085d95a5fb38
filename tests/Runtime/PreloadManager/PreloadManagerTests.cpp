#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/RunLoop/Clock.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Threads/Semaphore.h"

namespace
{
std::mutex g_LogMutex;
std::vector<std::string> g_Log;

void Log(const std::string& s)
{
    std::lock_guard<std::mutex> lock(g_LogMutex);
    g_Log.push_back(s);
}
std::vector<std::string> TakeLog()
{
    std::lock_guard<std::mutex> lock(g_LogMutex);
    std::vector<std::string> out;
    out.swap(g_Log);
    return out;
}

class TestOperation : public PreloadManagerOperation
{
public:
    TestOperation(MemLabelIdentifier label, std::string name) : PreloadManagerOperation(label), m_Name(std::move(name)) {}

    void Perform() override
    {
        Log("perform " + m_Name);
        SetProgress(0.9f);
    }
    bool IntegrateTimeSliced(int budgetMs) override
    {
        lastBudget = budgetMs;
        if (sliceCost && clock)
            clock->Advance(sliceCost);
        return true;
    }
    void IntegrateMainThread() override { Log("integrate " + m_Name); }
    bool MustCompleteNextFrame() override { return mustComplete; }
    bool GetAllowSceneActivation() override { return allowActivation; }
    void SetAllowSceneActivation(bool allow) override { allowActivation = allow; }

    std::string m_Name;
    std::atomic<bool> allowActivation{true};
    bool mustComplete = false;
    int lastBudget = -1;
    double sliceCost = 0;
    platform::ManualClock* clock = nullptr;
};

TestOperation* MakeOperation(const std::string& name, int priority = 0)
{
    TestOperation* op = AsyncOperation::Create<TestOperation>(kMemTempAlloc, name);
    op->SetPriority(priority);
    return op;
}

// Steps until the loading thread has performed every listed operation.
void WaitPerformed(std::initializer_list<TestOperation*> ops)
{
    for (int i = 0; i < 20000; ++i)
    {
        bool all = true;
        for (auto* op : ops)
            all = all && op->GetStatus() >= PreloadManagerOperation::kThreadPartDone;
        if (all)
            return;
        Thread::Sleep(0.0005);
    }
    FAIL() << "operations were not performed";
}

// An operation whose thread part holds until the test opens its gate.
class GatedOperation : public TestOperation
{
public:
    using TestOperation::TestOperation;
    void Perform() override
    {
        entered.Signal();
        gate.WaitForSignal(-1);
        TestOperation::Perform();
    }
    bool CanLoadingThreadContinue() override { return canContinue; }

    Semaphore entered;
    Semaphore gate;
    bool canContinue = true;
};

// Opens the gate from another thread once the thread part has begun, a little
// later, so the main thread is usually already waiting.
std::thread OpenGateLater(GatedOperation* op)
{
    return std::thread([op] {
        op->entered.WaitForSignal(-1);
        Thread::Sleep(0.02);
        op->gate.Signal();
    });
}

int g_Cleanups = 0;
void CountCleanup(void*)
{
    ++g_Cleanups;
}
void Completion(Object*, void*) {}
} // namespace

TEST(PreloadManagerTest, BudgetsByPriority)
{
    const int expected[][2] = {{-1, 4}, {0, 2}, {1, 4}, {2, 10}, {3, 4}, {4, 50}, {5, 4}};
    for (const auto& e : expected)
        EXPECT_EQ(PreloadManager::GetBudgetForPriority(e[0]), e[1]) << e[0];
}

TEST(PreloadManagerTest, HigherPriorityStartsFirstAndEqualPrioritiesKeepQueueOrder)
{
    TakeLog();
    PreloadManager manager;
    TestOperation* a = MakeOperation("a", 0);
    TestOperation* b = MakeOperation("b", 0);
    TestOperation* c = MakeOperation("c", 5);
    for (auto* op : {a, b, c})
    {
        op->allowActivation = false; // nothing completes while the thread works
        manager.AddToQueue(op);
    }
    EXPECT_TRUE(manager.IsLoadingOrQueued());
    EXPECT_FALSE(manager.IsThreadRunning()); // started by the first update
    manager.Step(0, 4);
    WaitPerformed({a, b, c});
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"perform c", "perform a", "perform b"}));
    for (auto* op : {a, b, c})
        op->allowActivation = true;
    manager.SetThreadPriority(4);
    manager.UpdatePreloading();
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"integrate c", "integrate a", "integrate b"}));
    EXPECT_TRUE(a->IsDone() && b->IsDone() && c->IsDone());
    EXPECT_FALSE(manager.IsLoadingOrQueued());
    for (auto* op : {a, b, c})
    {
        EXPECT_EQ(op->GetRefCount(), 1);
        op->Release();
    }
    manager.Stop();
}

TEST(PreloadManagerTest, HeldActivationBlocksEverythingBehindIt)
{
    TakeLog();
    PreloadManager manager;
    TestOperation* held = MakeOperation("held");
    TestOperation* next = MakeOperation("next");
    held->allowActivation = false;
    manager.AddToQueue(held);
    manager.AddToQueue(next);
    manager.Step(0, 4);
    WaitPerformed({held, next});
    TakeLog();
    for (int i = 0; i < 3; ++i)
        manager.UpdatePreloading();
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_FALSE(held->IsDone());
    EXPECT_FALSE(next->IsDone());
    EXPECT_FLOAT_EQ(held->GetProgress(), 0.9f);
    held->SetAllowSceneActivation(true);
    manager.SetThreadPriority(4);
    manager.UpdatePreloading();
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"integrate held", "integrate next"}));
    held->Release();
    next->Release();
    manager.Stop();
}

TEST(PreloadManagerTest, UpdateStopsWhenTheBudgetIsSpentOnTheManualClock)
{
    TakeLog();
    platform::ManualClock clock;
    PreloadManager manager;
    manager.SetClock(&clock);
    std::vector<TestOperation*> ops;
    for (const char* name : {"1", "2", "3"})
    {
        TestOperation* op = MakeOperation(name);
        op->clock = &clock;
        op->sliceCost = 0.003; // 3 ms per integration
        op->allowActivation = false;
        ops.push_back(op);
        manager.AddToQueue(op);
    }
    manager.Step(0, 0);
    WaitPerformed({ops[0], ops[1], ops[2]});
    TakeLog();
    for (auto* op : ops)
        op->allowActivation = true;
    // Priority 1: 4 ms. The first completion leaves 1 ms, the second spends it.
    manager.UpdatePreloading();
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"integrate 1", "integrate 2"}));
    EXPECT_EQ(ops[0]->lastBudget, 4);
    EXPECT_EQ(ops[1]->lastBudget, 1);
    manager.UpdatePreloading();
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"integrate 3"}));
    for (auto* op : ops)
        op->Release();
    manager.Stop();
}

TEST(PreloadManagerTest, MustCompleteNextFrameFinishesEverything)
{
    TakeLog();
    PreloadManager manager;
    TestOperation* a = MakeOperation("a");
    TestOperation* b = MakeOperation("b");
    b->mustComplete = true;
    manager.AddToQueue(a);
    manager.AddToQueue(b);
    int ticks = 0;
    manager.LoadingTick.Register([](const void* user, bool) { ++*static_cast<int*>(const_cast<void*>(user)); }, &ticks);
    manager.UpdatePreloading();
    EXPECT_TRUE(a->IsDone());
    EXPECT_TRUE(b->IsDone());
    EXPECT_FALSE(manager.IsLoadingOrQueued());
    EXPECT_GE(ticks, 1);
    EXPECT_EQ(manager.GetThreadPriority(), 1); // restored
    a->Release();
    b->Release();
    manager.Stop();
}

TEST(PreloadManagerTest, StopDropsNeverStartedOperationsAndRunsTheirCleanupOnce)
{
    TakeLog();
    g_Cleanups = 0;
    TestOperation* a = MakeOperation("a");
    TestOperation* b = MakeOperation("b");
    a->SetCoroutineCallback(&Completion, nullptr, nullptr, &CountCleanup);
    {
        PreloadManager manager;
        manager.AddToQueue(a);
        manager.AddToQueue(b);
        EXPECT_EQ(a->GetRefCount(), 2);
        manager.Stop();
        EXPECT_FALSE(manager.IsLoadingOrQueued());
    } // the destructor stops again: nothing more happens
    EXPECT_TRUE(TakeLog().empty()); // never performed
    EXPECT_EQ(g_Cleanups, 1);
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_FALSE(a->IsDone());
    a->Release();
    b->Release();
}

TEST(PreloadManagerTest, StopDrainsStartedWork)
{
    TakeLog();
    g_Cleanups = 0;
    PreloadManager manager;
    TestOperation* a = MakeOperation("a");
    a->SetCoroutineCallback(&Completion, nullptr, nullptr, &CountCleanup);
    a->allowActivation = false; // stopping completes it anyway
    manager.AddToQueue(a);
    manager.Step(0, 4);
    WaitPerformed({a});
    manager.Stop();
    EXPECT_TRUE(a->IsDone());
    EXPECT_EQ(g_Cleanups, 1);
    EXPECT_FALSE(manager.IsThreadRunning());
    a->Release();
}

// The main thread waits for the loading thread's progress: a thread part that
// finishes later, and one that holds the loading thread until its completion,
// both end the wait.
TEST(PreloadManagerTest, WaitingForAllFollowsTheLoadingThread)
{
    TakeLog();
    PreloadManager manager;
    GatedOperation* a = AsyncOperation::Create<GatedOperation>(kMemTempAlloc, std::string("a"));
    a->canContinue = false;
    TestOperation* b = MakeOperation("b");
    manager.AddToQueue(a);
    manager.AddToQueue(b);
    std::thread opener = OpenGateLater(a);
    manager.WaitForAllAsyncOperationsToComplete();
    opener.join();
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"perform a", "integrate a", "perform b", "integrate b"}));
    EXPECT_TRUE(a->IsDone() && b->IsDone());
    EXPECT_FALSE(manager.IsLoadingOrQueued());
    a->Release();
    b->Release();
    manager.Stop();
}

TEST(PreloadManagerTest, StopWaitsForARunningThreadPartAndCompletesIt)
{
    TakeLog();
    PreloadManager manager;
    GatedOperation* a = AsyncOperation::Create<GatedOperation>(kMemTempAlloc, std::string("a"));
    a->canContinue = false;
    manager.AddToQueue(a);
    manager.Step(0, 4);
    a->entered.WaitForSignal(-1); // stopping before the thread part began would drop it
    a->entered.Signal();
    std::thread opener = OpenGateLater(a);
    manager.Stop();
    opener.join();
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"perform a", "integrate a"}));
    EXPECT_TRUE(a->IsDone());
    EXPECT_FALSE(manager.IsThreadRunning());
    a->Release();
}
