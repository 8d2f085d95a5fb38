#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "Game/Core/EventCenter.h"
#include "Game/Core/SafeDictionary.h"
#include "Game/Core/Singleton.h"

namespace {

using namespace game;

std::atomic<int> g_Constructed{0};
struct Counted : Singleton<Counted> {
    Counted()
    {
        ++g_Constructed;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
};

int g_FailuresLeft = 1;
struct FailsOnce : Singleton<FailsOnce> {
    FailsOnce()
    {
        if (g_FailuresLeft-- > 0)
            throw std::runtime_error("constructor failed");
    }
};

TEST(Singleton, EightFirstAccessesConstructOnce)
{
    std::vector<std::thread> threads;
    std::vector<Counted*> seen(8);
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&seen, i] { seen[size_t(i)] = Counted::Instance(); });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(g_Constructed.load(), 1);
    for (Counted* p : seen)
        EXPECT_EQ(p, seen[0]);
}

TEST(Singleton, ThrowingConstructorLeavesSlotEmptyAndNextAccessRetries)
{
    EXPECT_THROW(FailsOnce::Instance(), std::runtime_error);
    FailsOnce* second = FailsOnce::Instance();
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(FailsOnce::Instance(), second);
}

struct Receiver {
    std::vector<std::string> calls;
    void Plain() { calls.push_back("plain"); }
    void Flag(bool b) { calls.push_back(b ? "true" : "false"); }
};

class EventCenterTest : public ::testing::Test {
protected:
    void SetUp() override { EventCenter::Instance()->Clear(); }
    void TearDown() override { EventCenter::Instance()->Clear(); }
    EventCenter& center = *EventCenter::Instance();
};

TEST_F(EventCenterTest, RefusesMixedCallbackTypesUnderOneKey)
{
    Receiver r;
    center.AddListener("k", EventCallback<bool>::Bind<&Receiver::Flag>(&r));
    EXPECT_THROW(center.AddListener("k", EventCallback<int>(nullptr, nullptr, [](int) {})), EventListenerError);
    center.AddListener("p", EventCallback<>::Bind<&Receiver::Plain>(&r));
    EXPECT_THROW(center.AddListener("p", EventCallback3(nullptr, nullptr,
                                                        [](const EventObject&, const EventObject&, const EventObject&) {})),
                 EventListenerError);
    center.Broadcast("k", true);
    EXPECT_EQ(r.calls, (std::vector<std::string>{"true"}));

    // Removing the last callback drops the key, so another type may follow.
    center.RemoveListener("k", EventCallback<bool>::Bind<&Receiver::Flag>(&r));
    EXPECT_NO_THROW(center.AddListener("k", EventCallback<int>(nullptr, nullptr, [](int) {})));
}

TEST_F(EventCenterTest, MismatchedBroadcastRaisesAndCallsNothing)
{
    int calls = 0;
    center.AddListener("n", EventCallback<int64_t>(nullptr, nullptr, [&](int64_t) { ++calls; }));
    EXPECT_THROW(center.Broadcast("n", int32_t(3)), EventBroadcastError);
    EXPECT_THROW(center.Broadcast("n"), EventBroadcastError);
    EXPECT_NO_THROW(center.Broadcast("nobody", 1));
    center.Broadcast("n", int64_t(3));
    EXPECT_EQ(calls, 1);
    // A callback of another type under the key: removal is silent and keeps it.
    center.RemoveListener("n", EventCallback<>(nullptr, nullptr, [] {}));
    center.Broadcast("n", int64_t(4));
    EXPECT_EQ(calls, 2);
}

TEST_F(EventCenterTest, RemovalAndAdditionDuringBroadcastCountFromTheNextOne)
{
    std::vector<std::string> log;
    static const char selfKey = 0, laterKey = 0, addedKey = 0;
    EventCallback<> later(nullptr, &laterKey, [&] { log.push_back("later"); });
    EventCallback<> added(nullptr, &addedKey, [&] { log.push_back("added"); });
    EventCallback<> self(nullptr, &selfKey, [&] {
        log.push_back("self");
        center.RemoveListener("e", EventCallback<>(nullptr, &selfKey, nullptr));
        center.RemoveListener("e", later);
        center.AddListener("e", added);
    });
    center.AddListener("e", self);
    center.AddListener("e", later);
    center.Broadcast("e");
    EXPECT_EQ(log, (std::vector<std::string>{"self", "later"}));
    log.clear();
    center.Broadcast("e");
    EXPECT_EQ(log, (std::vector<std::string>{"added"}));
}

TEST_F(EventCenterTest, CallbackAddedTwiceIsCalledTwiceAndRemovedOnce)
{
    Receiver r;
    auto cb = EventCallback<>::Bind<&Receiver::Plain>(&r);
    center.AddListener("twice", cb);
    center.AddListener("twice", cb);
    center.Broadcast("twice");
    EXPECT_EQ(r.calls.size(), 2u);
    center.RemoveListener("twice", cb);
    center.Broadcast("twice");
    EXPECT_EQ(r.calls.size(), 3u);
    center.Clear();
    center.Broadcast("twice");
    EXPECT_EQ(r.calls.size(), 3u);
}

TEST(SafeDictionary, AddOrUpdateReportsWhatItDid)
{
    SafeDictionary<int, int> d;
    EXPECT_EQ(d.AddOrUpdate(1, 10), 1);
    EXPECT_EQ(d.AddOrUpdate(1, 10), 3);
    EXPECT_EQ(d.AddOrUpdate(1, 11), 2);
    EXPECT_EQ(d.GetValueOrDefault(1), 11);
    EXPECT_EQ(d.GetValueOrDefault(2), 0);

    SafeDictionary<const char*, std::shared_ptr<int>> p;
    EXPECT_EQ(p.AddOrUpdate(nullptr, std::make_shared<int>(1)), 0);
    EXPECT_TRUE(p.empty());
    std::shared_ptr<int> out = std::make_shared<int>(5);
    EXPECT_FALSE(p.TryGetValue(nullptr, out));
    EXPECT_EQ(out, nullptr);
    static const char key[] = "k";
    EXPECT_EQ(p.AddOrUpdate(key, nullptr), 1);
    EXPECT_EQ(p.AddOrUpdate(key, nullptr), 3);
    EXPECT_EQ(p.AddOrUpdate(key, std::make_shared<int>(2)), 2);
}

TEST(ListenerList, AddOnceMovesToTheEndAndRaiseAfterRemovalDoesNothing)
{
    ListenerList<int, int, int> list;
    std::vector<int> order;
    static const char a = 0, b = 0;
    ListenerList<int, int, int>::Handler ha{nullptr, &a, [&](int, int, int) { order.push_back(1); }};
    ListenerList<int, int, int>::Handler hb{nullptr, &b, [&](int, int, int) { order.push_back(2); }};
    list.AddOnce(ha);
    list.AddOnce(hb);
    list.AddOnce(ha);
    list.Raise(0, 0, 0);
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
    list.Remove(ha);
    list.Remove(hb);
    order.clear();
    list.Raise(0, 0, 0);
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(list.Count(), 0u);
}

} // namespace
