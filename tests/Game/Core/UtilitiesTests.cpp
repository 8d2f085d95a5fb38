#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "CoreTestSupport.h"
#include "Game/Core/DataUtil.h"
#include "Game/Core/EventTimerHub.h"
#include "Game/Core/MainThreadDispatcher.h"
#include "Game/Core/StateMachine.h"
#include "Game/Core/TextFormat.h"

namespace {

using namespace game;

// ---- text formatting ----

std::string Num(int32_t v, int32_t pad = 0)
{
    TextBuilder b(800);
    return StringBuilderUtil::AppendNumber(b, v, pad).Text();
}
std::string Flt(float v, int32_t decimals)
{
    TextBuilder b(800);
    return StringBuilderUtil::AppendFloat(b, v, decimals).Text();
}

TEST(TextFormat, NumbersAndFloats)
{
    EXPECT_EQ(Num(0), "0");
    EXPECT_EQ(Num(5, 3), "005");
    EXPECT_EQ(Num(-5, 3), "-005");
    EXPECT_EQ(Num(INT32_MIN), "-2147483648");
    EXPECT_EQ(Num(12345, 2), "12345");
    struct Case {
        float value;
        int32_t decimals;
        const char* text;
    };
    const Case cases[] = {
        {3.14159f, 2, "3.14"}, {1.05f, 2, "1.05"},  {7.0f, 0, "7"},     {2.5f, 0, "3"},
        {-2.5f, 0, "-3"},      {0.5f, 0, "1"},      {-0.5f, 0, "-1"},   {2.0f, 2, "2.00"},
        // rounding carries into the integer digits; the sign stays below 1
        {0.999f, 2, "1.00"},   {9.9999f, 3, "10.000"}, {-0.5f, 1, "-0.5"}, {-1.999f, 2, "-2.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Flt(c.value, c.decimals), c.text) << c.value << " with " << c.decimals;
}

TEST(TextFormat, FormatTexts)
{
    EXPECT_EQ(TextFormat::Format("{0:000}", 7), "007");
    EXPECT_EQ(TextFormat::Format("{0:X4}", 255), "00FF");
    EXPECT_EQ(TextFormat::Format("{0:.00}", 1.5f), "1.50");
    EXPECT_EQ(TextFormat::Format("HP {0}/{1}", 30, 120), "HP 30/120");
    EXPECT_EQ(TextFormat::Format("{0}-{1}", 5), "5-0");
    EXPECT_EQ(TextFormat::Format("{{0}", 1), "{0}");
    EXPECT_EQ(TextFormat::Format("a{4}b{x}c", 1), "abc");
    EXPECT_EQ(TextFormat::Format("{0}{1}", 1.0, int64_t(2)), "");
    EXPECT_EQ(TextFormat::Format("{0} {1} {2}", std::string("x"), uint32_t(4000000000u)), "x 4000000000 0");
    // Two-digit indexes are read whole: {10} is no argument here, not {1}.
    EXPECT_EQ(TextFormat::Format("[{10}]", 1, 2), "[]");
    EXPECT_EQ(TextFormat::Format("[{01}]", 1, 2), "[2]");
}

TEST(TextFormat, BadFormatsRaiseAndTheSharedBuilderRecovers)
{
    EXPECT_THROW(TextFormat::Format("abc{", 1), std::out_of_range);
    EXPECT_THROW(TextFormat::Format("abc{0", 1), std::out_of_range);
    EXPECT_THROW(TextFormat::Format("{0}", static_cast<const char*>(nullptr)), std::invalid_argument);
    EXPECT_THROW(TextFormat::Format("{0:" + std::string(900, '0') + "}", 1), std::length_error);
    EXPECT_EQ(TextFormat::Format(std::string(800, 'a'), 1).size(), 800u);
    EXPECT_THROW(TextFormat::Format(std::string(801, 'a'), 1), std::length_error);
    EXPECT_EQ(TextFormat::Format("ok {0}", 1), "ok 1");
}

// ---- zlib, Base64, paths ----

TEST(ZlibUtil, RoundTripsAndReportsBadStreams)
{
    Bytes empty = ZlibUtil::Compress({});
    EXPECT_EQ(empty.size(), 8u);
    int64_t size = 0;
    EXPECT_TRUE(ZlibUtil::Uncompress(empty, size).empty());
    EXPECT_EQ(size, 0);

    Bytes forty(40, 'z');
    Bytes packed = ZlibUtil::Compress(forty);
    size = 100;
    Bytes out = ZlibUtil::Uncompress(packed, size);
    EXPECT_EQ(out.size(), 100u);
    EXPECT_EQ(size, 40);
    EXPECT_TRUE(std::equal(forty.begin(), forty.end(), out.begin()));

    Bytes damaged = packed;
    damaged[damaged.size() / 2] ^= 0x5A;
    damaged.back() ^= 0xFF;
    size = 100;
    EXPECT_THROW(ZlibUtil::Uncompress(damaged, size), ZlibError);
    EXPECT_EQ(size, 100);
    size = 10; // smaller than the data
    EXPECT_THROW(ZlibUtil::Uncompress(packed, size), ZlibError);
    size = -1;
    EXPECT_THROW(ZlibUtil::Uncompress(packed, size), ZlibError);
    size = ZlibUtil::MaxExpectedSize() + 1;
    EXPECT_THROW(ZlibUtil::Uncompress(packed, size), ZlibError);
}

TEST(Base64Text, EncodesDecodesAndKeepsTextsThatAreNotBase64)
{
    EXPECT_EQ(Base64Text::Encode("héllo"), "aMOpbGxv");
    EXPECT_EQ(Base64Text::Decode("aMOpbGxv"), "héllo");
    EXPECT_EQ(Base64Text::Decode("not base64!"), "not base64!");
    EXPECT_EQ(Base64Text::Decode("/w=="), "/w=="); // decodes to a byte that is not UTF-8
    EXPECT_FALSE(Base64Text::TryDecodeBytes("abc").has_value());
    EXPECT_FALSE(Base64Text::TryDecodeBytes("ab$=").has_value());
    ASSERT_TRUE(Base64Text::TryDecodeBytes("").has_value());
    EXPECT_TRUE(Base64Text::TryDecodeBytes("")->empty());
}

TEST(PathUtil, ParentPartsAndCombination)
{
    EXPECT_EQ(PathUtil::ParentPart("file"), "");
    EXPECT_EQ(PathUtil::ParentPart("a/b/c"), "a/b/");
    EXPECT_EQ(PathUtil::ParentPart("x/x/x"), "x/x/");
    EXPECT_EQ(PathUtil::ParentPart("a/b/"), "a/b/");

    EXPECT_EQ(PathUtil::Combine("/data", "a/b.txt"), "/data/a/b.txt");
    EXPECT_EQ(PathUtil::Combine("/data/", "a/../b"), "/data/a/../b");
    EXPECT_EQ(PathUtil::Combine("", "a"), "a");
    EXPECT_EQ(PathUtil::Combine("/data", ""), "/data");
    EXPECT_EQ(PathUtil::Combine("HTTP://host/x", "a\\b"), "HTTP://host/x/a/b");
    EXPECT_THROW(PathUtil::Combine("/data", "/etc/passwd"), PathError);
    EXPECT_THROW(PathUtil::Combine("/data", "a/../../etc"), PathError);
    EXPECT_THROW(PathUtil::Combine("http://host/x", "..\\..\\y"), PathError);

    const auto root = std::filesystem::temp_directory_path() / ("game_path_" + std::to_string(::getpid()));
    PathUtil::EnsureParentDirectory((root / "one/two/file.bin").string());
    EXPECT_TRUE(std::filesystem::is_directory(root / "one/two"));
    EXPECT_FALSE(std::filesystem::exists(root / "one/two/file.bin"));
    std::filesystem::remove_all(root);
}

// ---- event and timer hub ----

TEST(EventTimerHub, EventsAndTimersKeepToTheirKindsAndLimits)
{
    gametest::ManualGameTime time;
    EventTimerHub hub;
    int calls = 0;
    static const char key = 0;
    HubCallback cb{nullptr, &key, [&](HubEntry&) { ++calls; }};
    hub.AddListener(5, cb, nullptr);
    hub.AddTimer(65541, cb, nullptr, 100, 1);
    EXPECT_EQ(hub.Count(5), 0u);
    EXPECT_EQ(hub.Count(65541), 0u);

    int ownerA = 0, ownerB = 0;
    hub.AddListener(BytesUtil::MakeId(1, 1), cb, &ownerA);
    hub.AddListener(BytesUtil::MakeId(1, 1), cb, &ownerA);
    hub.AddListener(BytesUtil::MakeId(1, 1), cb, &ownerB);
    hub.Fire(65537);
    EXPECT_EQ(calls, 2);
    hub.RemoveListener(65537, cb);
    EXPECT_EQ(hub.Count(65537), 0u);

    calls = 0;
    hub.AddTimer(HubTimer::ImmediateChannel, cb, nullptr, 0, 3);
    static const char zeroKey = 0;
    int zeroCalls = 0;
    hub.AddTimer(HubTimer::ImmediateChannel, HubCallback{nullptr, &zeroKey, [&](HubEntry&) { ++zeroCalls; }}, nullptr,
                 0, 0);
    for (int frame = 0; frame < 3; ++frame)
    {
        time.now += 0.016f;
        hub.Update();
        EXPECT_EQ(calls, frame + 1);
    }
    EXPECT_EQ(zeroCalls, 0);
    time.now += 0.016f;
    hub.Update();
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(hub.Count(HubTimer::ImmediateChannel), 0u);

    // A delayed timer first fires one interval after it was added.
    calls = 0;
    hub.AddTimer(HubTimer::DelayedChannel, cb, nullptr, 500, 1);
    time.now += 0.4f;
    hub.Update();
    EXPECT_EQ(calls, 0);
    time.now += 0.2f;
    hub.Update();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(BytesUtil::HighWord(65535), 0);
}

// ---- main-thread dispatcher ----

TEST(MainThreadDispatcher, RunsInOrderKeepsOthersOnFailureAndRecoversAfterDestroy)
{
    gametest::ManualGameTime time;
    gametest::CapturedLog log;
    time.now = 10.0f;
    std::vector<std::string> order;
    MainThreadDispatcher::RunOnMainThread([&](auto&) { order.push_back("delayed"); }, nullptr, 0.5f);
    MainThreadDispatcher::RunOnMainThread([&](auto&) { order.push_back("first"); });
    MainThreadDispatcher::RunOnMainThread([&](auto&) { throw std::runtime_error("boom"); });
    MainThreadDispatcher::RunOnMainThread([&](auto&) {
        order.push_back("second");
        MainThreadDispatcher::RunOnMainThread([&](auto&) { order.push_back("next frame"); });
    });
    MainThreadDispatcher::Instance()->Update();
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    time.now = 10.5f;
    MainThreadDispatcher::Instance()->Update();
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "next frame", "delayed"}));

    MainThreadDispatcher::Destroy();
    bool ran = false;
    MainThreadDispatcher::RunOnMainThread([&](auto&) { ran = true; });
    MainThreadDispatcher::Instance()->Update();
    EXPECT_TRUE(ran);
}

TEST(MainThreadDispatcher, RunAsyncQueuesBeyondEightInsteadOfBlocking)
{
    std::atomic<bool> release{false};
    std::atomic<int> done{0};
    for (int i = 0; i < 8; ++i)
        MainThreadDispatcher::RunAsync([&] {
            while (!release.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ++done;
        });
    // The ninth and a failing tenth return at once although every place is busy.
    MainThreadDispatcher::RunAsync([&] { ++done; });
    MainThreadDispatcher::RunAsync([&] { throw std::runtime_error("discarded"); });
    EXPECT_LE(MainThreadDispatcher::RunningThreads(), MainThreadDispatcher::maxThreads);
    EXPECT_LT(done.load(), 9);
    release = true;
    MainThreadDispatcher::WaitBackgroundIdle();
    EXPECT_EQ(done.load(), 9);
    EXPECT_EQ(MainThreadDispatcher::RunningThreads(), 0);
}

// ---- state machine ----

struct Owner {
    std::vector<std::string> log;
};

struct TestState : MachineState<Owner> {
    explicit TestState(int32_t id) : id(id) {}
    int32_t id;
    int32_t Id() const override { return id; }
    void OnEnter(MachineState* previous) override
    {
        owner_->log.push_back("enter" + std::to_string(id) + "<" + (previous ? std::to_string(previous->Id()) : "-"));
    }
    void OnExit() override { owner_->log.push_back("exit" + std::to_string(id)); }
    void OnUpdate() override { owner_->log.push_back("update" + std::to_string(id)); }
};

struct TestTransition : MachineTransition<Owner> {
    TestTransition(int32_t from, int32_t to, bool ok = true) : from(from), to(to), ok(ok) {}
    int32_t from, to;
    bool ok;
    int32_t From() const override { return from; }
    int32_t To() const override { return to; }
    bool Check() override { return ok; }
};

std::unique_ptr<StateMachine<Owner>> Machine(Owner& owner, std::vector<std::pair<int, int>> transitions)
{
    auto m = std::make_unique<StateMachine<Owner>>(&owner);
    for (int id : {1, 2, 3})
        m->AddState(std::make_shared<TestState>(id));
    for (auto [from, to] : transitions)
        m->AddTransition(std::make_shared<TestTransition>(from, to));
    return m;
}

TEST(StateMachine, ChainedTransitionsFollowListOrder)
{
    Owner owner;
    auto m = Machine(owner, {{1, 2}, {2, 3}});
    m->Update(); // nothing entered yet: only any-state transitions count
    EXPECT_TRUE(owner.log.empty());
    m->ChangeState(1);
    m->ChangeState(1);
    m->Update();
    EXPECT_EQ(owner.log, (std::vector<std::string>{"enter1<-", "exit1", "enter2<1", "exit2", "enter3<2", "update3"}));

    Owner other;
    auto reversed = Machine(other, {{2, 3}, {1, 2}});
    reversed->ChangeState(1);
    reversed->Update();
    EXPECT_EQ(reversed->CurrentState()->Id(), 2);
}

TEST(StateMachine, AnyStateTransitionEndsTheScanAndUnknownTargetsChangeNothing)
{
    Owner owner;
    auto m = Machine(owner, {{-1, 3}, {1, 2}});
    m->ChangeState(1);
    m->Update();
    EXPECT_EQ(m->CurrentState()->Id(), 3);
    owner.log.clear();
    m->Update(); // any-state to the current state: no switch, scan ends
    EXPECT_EQ(owner.log, (std::vector<std::string>{"update3"}));

    Owner lone;
    auto n = Machine(lone, {{1, 9}});
    n->ChangeState(1);
    n->Update();
    EXPECT_EQ(n->CurrentState()->Id(), 1);
    auto duplicate = std::make_shared<TestState>(1);
    n->AddState(duplicate);
    n->ChangeState(2);
    n->ChangeState(1);
    EXPECT_NE(n->CurrentState(), duplicate.get());
    EXPECT_THROW(n->AddState(nullptr), std::invalid_argument);
}

} // namespace

namespace {

TEST(GameLog, ChecksMarksAndLocations)
{
    gametest::ManualGameTime time;
    gametest::CapturedLog log;
    game::GameLog::Check(true);
    EXPECT_TRUE(log.lines.empty());
    game::GameLog::Check(false);
    EXPECT_EQ(log.Count(game::LogLevel::Error), 1u);

    time.now = 2.0f;
    game::GameLog::Mark("load", true);
    time.now = 2.5f;
    game::GameLog::Mark("load", false);
    time.now = 3.5f;
    game::GameLog::Mark("again", false); // measured from the previous report
    ASSERT_EQ(log.lines.size(), 4u);
    EXPECT_NE(log.lines[2].second.find("0.5"), std::string::npos);
    EXPECT_NE(log.lines[3].second.find("1.0"), std::string::npos);

    game::GameLog::Log("hello");
    EXPECT_NE(log.lines.back().second.find("UtilitiesTests.cpp:"), std::string::npos);
}

} // namespace
