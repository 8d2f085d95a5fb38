#include "Platform/RunLoop/ClassRegistry.h"
#include "Platform/RunLoop/DispatchQueue.h"
#include "Platform/RunLoop/NotificationCenter.h"
#include "Platform/RunLoop/RunLoop.h"
#include "Platform/RunLoop/Timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

using namespace platform;

TEST(RunLoop, PostedWorkRunsInOrderAndOnlyWhenDrained)
{
    ManualClock clock;
    RunLoop loop(clock);
    std::vector<int> order;
    for (int i = 0; i < 5; ++i)
        loop.Post([&order, i] { order.push_back(i); });
    EXPECT_TRUE(order.empty()); // nothing runs inside Post
    EXPECT_EQ(loop.RunUntilIdle(), 5u);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(RunLoop, WorkPostedWhileDrainingWaitsForTheNextPass)
{
    ManualClock clock;
    RunLoop loop(clock);
    int runs = 0;
    std::function<void()> again = [&] { ++runs; loop.Post(again); };
    loop.Post(again);
    EXPECT_EQ(loop.RunUntilIdle(), 1u);
    EXPECT_EQ(loop.RunUntilIdle(), 1u);
    EXPECT_EQ(runs, 2);
}

TEST(RunLoop, DelayedWorkRunsWhenTheSteppedClockReachesIt)
{
    ManualClock clock(100.0);
    RunLoop loop(clock);
    std::vector<std::string> order;
    loop.PostAfter(0.5, [&] { order.push_back("b"); });
    loop.PostAfter(0.25, [&] { order.push_back("a"); });
    loop.PostAfter(0.5, [&] { order.push_back("c"); }); // same due time: posting order
    loop.PostAfter(-3.0, [&] { order.push_back("now"); });
    loop.RunUntilIdle();
    EXPECT_EQ(order, (std::vector<std::string>{"now"}));
    clock.Advance(0.3);
    loop.RunUntilIdle();
    EXPECT_EQ(order, (std::vector<std::string>{"now", "a"}));
    clock.Advance(0.2);
    loop.RunUntilIdle();
    EXPECT_EQ(order, (std::vector<std::string>{"now", "a", "b", "c"}));
    EXPECT_EQ(loop.PendingCount(), 0u);
}

TEST(RunLoop, CancelRemovesOnlyWorkThatHasNotRun)
{
    ManualClock clock;
    RunLoop loop(clock);
    int ran = 0;
    const auto keep = loop.PostAfter(1.0, [&] { ran += 1; });
    const auto drop = loop.PostAfter(1.0, [&] { ran += 10; });
    EXPECT_TRUE(loop.Cancel(drop));
    EXPECT_FALSE(loop.Cancel(drop));
    EXPECT_FALSE(loop.Cancel(0));
    loop.RunFor(2.0);
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(loop.Cancel(keep));
}

TEST(RunLoop, RunForStepsAManualClockThroughEveryDueTime)
{
    ManualClock clock;
    RunLoop loop(clock);
    std::vector<double> seenAt;
    for (double d : {0.1, 0.7, 0.4})
        loop.PostAfter(d, [&] { seenAt.push_back(clock.Now()); });
    loop.RunFor(1.0);
    EXPECT_EQ(seenAt, (std::vector<double>{0.1, 0.4, 0.7}));
    EXPECT_DOUBLE_EQ(clock.Now(), 1.0);
}

TEST(RunLoop, StopFromAnotherThreadEndsRun)
{
    RunLoop loop; // system clock
    std::atomic<bool> ran{false};
    std::thread other([&] {
        loop.Post([&] { ran = true; });
        loop.PostAfter(0.01, [&] { loop.Stop(); });
    });
    loop.Run();
    other.join();
    EXPECT_TRUE(ran);
}

TEST(Timer, RepeatingTimerKeepsItsScheduleAndStopsWhenInvalidated)
{
    ManualClock clock;
    RunLoop loop(clock);
    std::vector<double> fired;
    auto timer = Timer::Schedule(loop, 0.25, true, [&](Timer& t) {
        fired.push_back(clock.Now());
        if (fired.size() == 3)
            t.Invalidate();
    });
    loop.RunFor(2.0);
    EXPECT_EQ(fired, (std::vector<double>{0.25, 0.5, 0.75}));
    EXPECT_FALSE(timer->IsValid());
}

TEST(Timer, MissedTicksAreSkippedNotReplayed)
{
    ManualClock clock;
    RunLoop loop(clock);
    int fired = 0;
    auto timer = Timer::Schedule(loop, 0.1, true, [&](Timer&) { ++fired; });
    clock.Advance(0.55); // the loop was busy for five intervals
    loop.RunUntilIdle();
    EXPECT_EQ(fired, 1);
    EXPECT_NEAR(timer->FireDate(), 0.6, 1e-9);
    timer->Invalidate();
}

TEST(DisplayLink, TicksAtTheRequestedRateOnTheScreenGrid)
{
    struct Case { int maxFps, preferred; int expectedPerSecond; };
    for (const Case c : {Case{60, 0, 60}, Case{60, 30, 30}, Case{60, 120, 60}, Case{120, 60, 60}, Case{60, -5, 60}}) {
        ManualClock clock;
        RunLoop loop(clock);
        DisplayLink link(loop, [](DisplayLink&) {}, c.maxFps);
        link.SetPreferredFramesPerSecond(c.preferred);
        loop.RunFor(1.0 + 1e-6);
        EXPECT_EQ(link.FrameCount(), std::uint64_t(c.expectedPerSecond)) << c.maxFps << "/" << c.preferred;
    }
}

TEST(DisplayLink, PausedLinkDoesNotTickAndResumes)
{
    ManualClock clock;
    RunLoop loop(clock);
    std::vector<double> stamps;
    DisplayLink link(loop, [&](DisplayLink& l) { stamps.push_back(l.Timestamp()); }, 10);
    loop.RunFor(0.35);
    EXPECT_EQ(stamps.size(), 3u);
    link.SetPaused(true);
    loop.RunFor(1.0);
    EXPECT_EQ(stamps.size(), 3u);
    link.SetPaused(false);
    loop.RunFor(0.25);
    EXPECT_EQ(stamps.size(), 5u);
    EXPECT_NEAR(link.Duration(), 0.1, 1e-12);
    link.Invalidate();
    loop.RunFor(1.0);
    EXPECT_EQ(stamps.size(), 5u);
}

TEST(DispatchQueue, SerialQueueRunsInOrderOffTheCallingThread)
{
    DispatchQueue queue("com.quelt.test");
    std::vector<int> order;
    std::thread::id worker;
    for (int i = 0; i < 100; ++i)
        queue.Async([&, i] { order.push_back(i); worker = std::this_thread::get_id(); });
    queue.WaitIdle();
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(order[i], i);
    EXPECT_NE(worker, std::this_thread::get_id());
    int value = 0;
    queue.Sync([&] { queue.Sync([&] { value = 7; }); }); // nested sync does not deadlock
    EXPECT_EQ(value, 7);
}

TEST(NotificationCenter, DeliversByNameAndSenderAndSurvivesRemovalDuringPost)
{
    NotificationCenter center;
    int sender = 0, other = 0;
    std::vector<std::string> log;
    NotificationCenter::ObserverId second = 0;
    center.AddObserver("Ping", nullptr, [&](const Notification& n) {
        log.push_back("any:" + n.name);
        center.RemoveObserver(second);
    });
    second = center.AddObserver("Ping", nullptr, [&](const Notification&) { log.push_back("removed"); });
    center.AddObserver("Ping", &sender, [&](const Notification& n) {
        log.push_back("sender:" + std::any_cast<std::string>(n.userInfo.at("k")));
    });
    center.Post("Ping", &sender, {{"k", std::string("v")}});
    center.Post("Ping", &other, {{"k", std::string("w")}});
    center.Post("Pong");
    EXPECT_EQ(log, (std::vector<std::string>{"any:Ping", "sender:v", "any:Ping"}));
}

namespace {
struct Animal {
    virtual ~Animal() = default;
    virtual std::string Sound() const = 0;
};
struct Dog : Animal {
    std::string Sound() const override { return "woof"; }
};
QUELT_REGISTER_CLASS(Animal, Dog);

std::string g_LoadedName = "default";
QUELT_CLASS_LOAD(Dog) { g_LoadedName = "Dog"; }
} // namespace

TEST(ClassRegistry, CreatesRegisteredClassesByNameAndRunsLoadHooksBeforeMain)
{
    EXPECT_EQ(g_LoadedName, "Dog");
    auto dog = ClassRegistry<Animal>::Instance().Create("Dog");
    ASSERT_NE(dog, nullptr);
    EXPECT_EQ(dog->Sound(), "woof");
    EXPECT_EQ(ClassRegistry<Animal>::Instance().Create("Cat"), nullptr);
    EXPECT_TRUE(ClassRegistry<Animal>::Instance().Contains("Dog"));
}
