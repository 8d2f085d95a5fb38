#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Game/Bridge/NativeMessageQueue.h"
#include "Game/Bridge/SdkApi.h"
#include "Game/Core/GameLog.h"
#include "Platform/LuaBinding/LuaEnvironment.h"
#include "Platform/LuaBinding/LuaStack.h"

namespace {

using namespace game;

// The native layer as the tests see it: records every call and answers the
// way the SDK does, through the native-to-scene message queue.
struct FakeNative {
    static inline std::vector<std::pair<std::string, std::string>> calls;
    static void Entry(const char* name, const char* data)
    {
        calls.emplace_back(name, data ? data : "<null>");
    }
    static void Answer(const std::string& funcName, const std::string& strData)
    {
        NativeMessageQueue::Main().QueueSendMessage(
            "ZTNativeBridgeManager", "OnNativeCall",
            nlohmann::json{{"funcName", funcName}, {"strData", strData}}.dump());
    }
};

class Bridge : public ::testing::Test {
protected:
    void SetUp() override
    {
        FakeNative::calls.clear();
        ZTNativeBridgeManager::SetNativeEntry(&FakeNative::Entry);
        GameLog::SetSink([this](LogLevel, const std::string& line) { log.push_back(line); });
    }
    void TearDown() override
    {
        GameLog::SetSink(nullptr);
        ZTNativeBridgeManager::SetNativeEntry(nullptr);
        NativeMessageQueue::Main().ProcessMessages();
    }
    static void Frame() { NativeMessageQueue::Main().ProcessMessages(); }
    SdkApi& sdk = *SdkApi::Instance();
    std::vector<std::string> log;
};

TEST_F(Bridge, OperationsReachTheNativeEntryWithTheirNamesAndData)
{
    RoleInfo role;
    role.RoleId = "r1";
    role.RoleLevel = "12";
    ServerInfo server{"7", "Seven"};
    PayOrder order;
    order.ProductId = "gem100";
    order.Price = "600";
    order.OrderId = "secret-order";
    GameRecord record;
    record.Data["k"] = 1;

    sdk.SdkInit(nullptr);
    sdk.SelectServer(&server);
    sdk.CreateRole(nullptr);
    sdk.LevelUp(&role);
    sdk.Pay(order, nullptr);
    sdk.OpenUrl("https://example.org/");
    sdk.SendRecord(record);
    sdk.NotifyA();

    ASSERT_EQ(FakeNative::calls.size(), 8u);
    EXPECT_EQ(FakeNative::calls[0], (std::pair<std::string, std::string>{"SdkInit", "<null>"}));
    EXPECT_EQ(FakeNative::calls[1].first, "SelectServer");
    EXPECT_EQ(nlohmann::json::parse(FakeNative::calls[1].second)["ServerName"], "Seven");
    EXPECT_EQ(FakeNative::calls[2], (std::pair<std::string, std::string>{"CreateRole", "<null>"}));
    EXPECT_EQ(nlohmann::json::parse(FakeNative::calls[3].second)["RoleLevel"], "12");
    EXPECT_EQ(FakeNative::calls[4].first, "Pay");
    auto pay = nlohmann::json::parse(FakeNative::calls[4].second);
    EXPECT_EQ(pay["ProductId"], "gem100");
    EXPECT_EQ(pay["Price"], "600");
    EXPECT_TRUE(pay.contains("Title") && pay.contains("Des") && pay.contains("OrderId"));
    EXPECT_EQ(FakeNative::calls[5], (std::pair<std::string, std::string>{"OpenUrl", "https://example.org/"}));
    EXPECT_EQ(FakeNative::calls[6], (std::pair<std::string, std::string>{SdkApi::kSendRecord, "{\"k\":1}"}));
    EXPECT_EQ(FakeNative::calls[7].first, SdkApi::kNotifyA);
    // The log names functions only: no pay data or ids.
    for (const std::string& line : log)
    {
        EXPECT_EQ(line.find("secret-order"), std::string::npos) << line;
        EXPECT_EQ(line.find("r1"), std::string::npos) << line;
    }
}

TEST_F(Bridge, AnswersReachTheLastCallbackTypedAndNeverInsideTheCall)
{
    std::vector<std::string> seen;
    sdk.Login([&](std::optional<LoginResult>) { seen.push_back("first"); });
    sdk.Login([&](std::optional<LoginResult> r) {
        seen.push_back(r ? (r->IsSuccess ? "ok " + r->Uid : "failed") : "unreadable");
    });
    FakeNative::Answer("Login", R"({"IsSuccess":true,"Uid":"u9","Token":"tok-secret"})");
    EXPECT_TRUE(seen.empty()); // queued, not delivered inside the call
    Frame();
    FakeNative::Answer("Login", "not json");
    Frame();
    EXPECT_EQ(seen, (std::vector<std::string>{"ok u9", "unreadable"}));
    for (const std::string& line : log)
        EXPECT_EQ(line.find("tok-secret"), std::string::npos) << line;

    std::vector<bool> flags;
    sdk.SdkInit([&](bool ok) { flags.push_back(ok); });
    for (const char* text : {"true", "FALSE", "Success", "maybe"})
        FakeNative::Answer("SdkInit", text);
    Frame();
    EXPECT_EQ(flags, (std::vector<bool>{true, false, true, false}));

    std::vector<int32_t> states;
    sdk.GetNetWorkChanged([&](int32_t s) { states.push_back(s); });
    for (const char* text : {"2", "wifi", "", "99999999999"})
        FakeNative::Answer("GetNetWorkChanged", text);
    Frame();
    EXPECT_EQ(states, (std::vector<int32_t>{2, 0, 0, 0}));

    std::optional<DeviceInfo> device;
    sdk.GetDeviceInfo([&](std::optional<DeviceInfo> d) { device = d; });
    FakeNative::Answer("GetDeviceInfo", R"({"BundleVersion":"1.2","Version":"3","DeviceId":"d"})");
    Frame();
    ASSERT_TRUE(device.has_value());
    EXPECT_EQ(device->BundleVersion, "1.2");
}

TEST_F(Bridge, UnaskedEventsAndUnknownOrBrokenMessages)
{
    std::vector<std::string> events;
    sdk.SetEventCallback("SdkLogoutEvent", [&](const std::string& text) { events.push_back(text); });
    FakeNative::Answer("SdkLogoutEvent", "true");
    FakeNative::Answer("NobodyListens", "x");
    for (const char* broken : {"", "[]", "{\"funcName\":3}", "{\"funcName\":\"SdkLogoutEvent\",\"strData\":{}}", "{"})
        NativeMessageQueue::Main().QueueSendMessage("ZTNativeBridgeManager", "OnNativeCall", broken);
    NativeMessageQueue::Main().QueueSendMessage("NoSuchObject", "OnNativeCall", "{}");
    Frame();
    EXPECT_EQ(events, (std::vector<std::string>{"true"}));
    size_t errors = 0;
    for (const std::string& line : log)
        errors += line.find("dropped") != std::string::npos || line.find("not found") != std::string::npos;
    EXPECT_EQ(errors, 6u);
}

TEST(IdCount, BuiltFromText)
{
    struct Case {
        const char* text;
        uint32_t id;
        int32_t count;
    };
    const Case cases[] = {{"12:-3", 12, -3}, {"12:4:9", 12, 4}, {"12", 0, 0}, {nullptr, 0, 0}, {"x:5", 0, 5}};
    GameLog::SetSink([](LogLevel, const std::string&) {});
    for (const Case& c : cases)
    {
        IdCount value(c.text, ':');
        EXPECT_EQ(value.Id, c.id);
        EXPECT_EQ(value.Count, c.count);
    }
    GameLog::SetSink(nullptr);
}

} // namespace

namespace {

TEST_F(Bridge, ScriptsCallTheSdkAndHearItsAnswers)
{
    platform::LuaEnvironment env;
    env.DoString(R"(
        local sdk = CS.Game.SdkApi.Instance()
        local role = CS.Game.RoleInfo()
        role.RoleId = "r7"
        role.RoleLevel = "30"
        sdk:LevelUp(role)
        sdk:SelectServer(nil)
        sdk:Login(function(result) login = result and result.Uid or "none" end)
        sdk:SetEventCallback("SdkLogoutEvent", function(text) logout = text end)
    )",
                 "sdk_script");
    ASSERT_EQ(FakeNative::calls.size(), 3u);
    EXPECT_EQ(FakeNative::calls[0].first, "LevelUp");
    EXPECT_EQ(nlohmann::json::parse(FakeNative::calls[0].second)["RoleLevel"], "30");
    EXPECT_EQ(FakeNative::calls[1], (std::pair<std::string, std::string>{"SelectServer", "<null>"}));
    EXPECT_EQ(FakeNative::calls[2].first, "Login");
    FakeNative::Answer("Login", R"({"IsSuccess":true,"Uid":"u1"})");
    FakeNative::Answer("SdkLogoutEvent", "true");
    EXPECT_TRUE(env.Global().Get<platform::LuaValue>("login").IsNil());
    Frame();
    EXPECT_EQ(env.Global().Get<std::string>("login"), "u1");
    EXPECT_EQ(env.Global().Get<std::string>("logout"), "true");
    // The callbacks die with the environment: drop them before it goes.
    SdkApi::Instance()->Login(nullptr);
    SdkApi::Instance()->SetEventCallback("Login", nullptr);
    SdkApi::Instance()->SetEventCallback("SdkLogoutEvent", nullptr);
}

} // namespace

namespace {

TEST_F(Bridge, HotfixHooksFromTheGamesScriptsReplaceOperations)
{
    platform::LuaEnvironment env;
    env.DoString(R"(
        xlua.hotfix("Game.SdkApi", "OpenUrl", function(self, url) opened = url end)
    )",
                 "hotfix_script");
    SdkApi::Instance()->OpenUrl("https://example.org/help");
    EXPECT_TRUE(FakeNative::calls.empty());
    EXPECT_EQ(env.Global().Get<std::string>("opened"), "https://example.org/help");
    env.DoString("xlua.hotfix('Game.SdkApi', 'OpenUrl', nil)", "hotfix_script");
    SdkApi::Instance()->OpenUrl("https://example.org/");
    EXPECT_EQ(FakeNative::calls.size(), 1u);
}

} // namespace
