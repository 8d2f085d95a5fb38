// The SDK manager over a scripted native side: the native entry records the
// calls, answers and events come back through the native-to-scene queue.
#include "BootTestSupport.h"
#include "LocalServer.h"

#include "Game/Boot/WebService.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "Game/Assets/SdkSettings.h"
#include "Game/Boot/SdkManager.h"
#include "Game/Boot/SdkSelfTest.h"
#include "Game/Core/EventKeys.h"
#include "Game/Core/GenericUtil.h"
#include "Platform/LuaBinding/LuaEnvironment.h"

namespace {

using namespace game;

struct FakeNative {
    static inline std::vector<std::pair<std::string, std::string>> calls;
    static void Entry(const char* name, const char* data) { calls.emplace_back(name, data ? data : ""); }
    static void Answer(const std::string& funcName, const std::string& strData)
    {
        NativeMessageQueue::Main().QueueSendMessage("ZTNativeBridgeManager", "OnNativeCall",
                                                    nlohmann::json{{"funcName", funcName}, {"strData", strData}}.dump());
    }
    static std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (const auto& call : calls)
            names.push_back(call.first);
        return names;
    }
};

struct KindRecorder : ModuleListener {
    std::vector<int32_t> kinds;
    int32_t OnModuleMessage(GameModuleBase*, int32_t kind, const std::shared_ptr<void>&) override
    {
        kinds.push_back(kind);
        return 0;
    }
};

class Sdk : public boottest::BootFixture {
protected:
    void SetUp() override
    {
        BootFixture::SetUp();
        FakeNative::calls.clear();
        ZTNativeBridgeManager::SetNativeEntry(&FakeNative::Entry);
        SdkManager& sdk = SdkManager::Instance();
        sdk.loggedIn = false;
        sdk.signedOut = false;
        SdkSettings::Instance()->ResetToDefaults();
        SdkSettings::Instance()->reportServiceUrl = web.Url("/report");
        SdkSettings::Instance()->deviceServiceUrl = web.Url("/device");
        SdkSettings::Instance()->orderServiceUrl = web.Url("/order");
        ModuleMessenger::Instance()->AddListener(LoginModule::kKey, &kinds);
        EventCenter::Instance()->AddListener(EventKeys::LoginEntryEvent,
                                             EventCallback<>(this, &entries, [this] { ++entries; }));
        SdkManager::sendText = [this](const std::string& text) { texts.push_back(text); };
        SdkManager::connectionLost = [this] { ++lost; };
        web.server.Get("/report", [this](const httplib::Request& r, httplib::Response& s) {
            web.Record(r);
            s.set_content("ok", "text/plain");
        });
        web.server.Get("/device", [this](const httplib::Request& r, httplib::Response& s) {
            web.Record(r);
            s.set_content("ok", "text/plain");
        });
        web.server.Get("/order", [this](const httplib::Request& r, httplib::Response& s) {
            web.Record(r);
            s.set_content(orderAnswer, "application/json");
        });
    }
    void TearDown() override
    {
        ModuleMessenger::Instance()->RemoveListener(LoginModule::kKey, &kinds);
        ZTNativeBridgeManager::SetNativeEntry(nullptr);
        SdkManager::sendText = nullptr;
        SdkManager::connectionLost = nullptr;
        BootFixture::TearDown();
    }
    boottest::LocalServer web;
    KindRecorder kinds;
    int entries = 0;
    int lost = 0;
    std::vector<std::string> texts;
    std::string orderAnswer;
};

TEST_F(Sdk, AdaptersConvertAnswersAsTheTableSays)
{
    SdkApi& api = SdkApiProvider::Instance();
    EXPECT_EQ(&api, &SdkApiProvider::Instance());
    EXPECT_NE(dynamic_cast<NativeSdkApi*>(&api), nullptr);
    struct BoolCase {
        const char* text;
        bool value;
        bool warns;
    };
    for (const BoolCase& c : {BoolCase{"true", true, false}, BoolCase{" TRUE ", true, false},
                              BoolCase{"True", true, false}, BoolCase{"false", false, false},
                              BoolCase{"yes", false, true}, BoolCase{"", false, true}})
    {
        log.clear();
        const std::string text = c.text;
        EXPECT_EQ(SdkConvert::ToBool(&text), c.value) << c.text;
        EXPECT_EQ(!log.empty(), c.warns) << c.text;
    }
    EXPECT_TRUE(SdkConvert::ToBool(nullptr));

    std::vector<int32_t> states;
    api.GetNetWorkChanged([&](int32_t s) { states.push_back(s); });
    for (const char* answer : {"2", "1", "0", "abc", "7"})
        FakeNative::Answer("GetNetWorkChanged", answer);
    Frame();
    EXPECT_EQ(states, (std::vector<int32_t>{2, 1, 0, 0, 7}));

    int firstCaller = 0;
    std::vector<std::optional<SdkLoginResult>> logins;
    api.Login([&](std::optional<SdkLoginResult>) { ++firstCaller; });
    api.Login([&](std::optional<SdkLoginResult> r) { logins.push_back(r); });
    FakeNative::Answer("Login", R"({"IsSuccess": false})");
    FakeNative::Answer("Login", "not json");
    log.clear();
    Frame();
    EXPECT_EQ(firstCaller, 0) << "only the second callback is registered";
    ASSERT_EQ(logins.size(), 2u);
    ASSERT_TRUE(logins[0]);
    EXPECT_FALSE(logins[0]->IsSuccess);
    EXPECT_TRUE(logins[0]->Uid.empty());
    EXPECT_FALSE(logins[1]);
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& l) { return l.find("cannot be read") != std::string::npos; }),
              1);

    StandaloneSdkApi standalone;
    standalone.SetPasteboard("x");
    std::string pasted;
    standalone.GetPasteboard([&](const std::string& t) { pasted = t; });
    EXPECT_EQ(pasted, "x");
    EXPECT_EQ(FakeNative::calls.size(), 3u) << "standalone answers locally";
}

TEST_F(Sdk, LoginFlowFillsTheAccountAndReportsWithoutLeakingSecrets)
{
    SdkSettings::Instance()->channelMode = 2;
    SdkSettings::Instance()->accountPrefix = "qa";
    SdkManager& sdk = SdkManager::Instance();
    sdk.Init();
    EXPECT_EQ(FakeNative::Names(), (std::vector<std::string>{"SdkInit"}));
    FakeNative::Answer("SdkInit", "true");
    EXPECT_EQ(FakeNative::calls.size(), 1u) << "no answer arrives inside its call";
    Frame();
    EXPECT_EQ(FakeNative::Names(), (std::vector<std::string>{"SdkInit", "Login"}));
    EXPECT_TRUE(kinds.kinds.empty()) << "with the SDK in use nothing is entered before the login";

    FakeNative::Answer("Login", R"({"IsSuccess": true, "Uid": "u-77", "Token": "tok-secret", "game_id": "g1",
        "channel_id": "c1", "game_channel_id": "gc1", "channel": "ch", "productCode": "p1", "game_secret": "gs-secret"})");
    Frame();
    EXPECT_TRUE(sdk.loggedIn);
    const net::GameData& data = net::GameData::Instance();
    EXPECT_EQ(data.GameId, "g1");
    EXPECT_EQ(data.ChannelId, "c1");
    EXPECT_EQ(data.GameChannelId, "gc1");
    EXPECT_EQ(data.Channel, "ch");
    EXPECT_EQ(data.ProductCode, "p1");
    EXPECT_EQ(SdkSettings::Instance()->userId, "u-77");
    EXPECT_EQ(SdkSettings::Instance()->token, "tok-secret");
    EXPECT_EQ(SdkSettings::Instance()->channelSecret, "gs-secret");
    EXPECT_EQ(SdkSettings::Instance()->account, "qa_u-77");
    EXPECT_EQ(PrefsUtil::GetString(SettingsStore::kAccount), "qa_u-77");
    EXPECT_EQ(FakeNative::Names(),
              (std::vector<std::string>{"SdkInit", "Login", "ShowFloat", SdkApi::kQueryChannelState}));
    EXPECT_EQ(entries, 1);
    EXPECT_EQ(kinds.kinds, (std::vector<int32_t>{10}));
    ASSERT_TRUE(FramesUntil([&] { return web.count.load() >= 2; }));

    // A second login answer is ignored.
    FakeNative::Answer("Login", R"({"IsSuccess": true, "Uid": "other"})");
    Frame();
    EXPECT_EQ(SdkSettings::Instance()->userId, "u-77");

    // Channel states 41 (flag set), 40 and 42.
    FakeNative::Answer(SdkApi::kQueryChannelState, R"({"State": 41, "Value": 3, "Flag": true})");
    Frame();
    EXPECT_TRUE(data.ChannelFlag);
    EXPECT_EQ(data.ChannelValue, 3);
    FakeNative::Answer(SdkApi::kQueryChannelState, R"({"State": 40, "Value": 9, "Flag": true})");
    Frame();
    EXPECT_FALSE(data.ChannelFlag);
    EXPECT_EQ(texts, (std::vector<std::string>{"channelstate 1 3", "channelstate 0 0"}));
    FakeNative::Answer(SdkApi::kQueryChannelState, R"({"State": 42})");
    Frame();
    EXPECT_EQ(data.ChannelStateValue, 42);
    EXPECT_EQ(texts.size(), 2u);
    ASSERT_TRUE(FramesUntil([&] { return web.count.load() >= 3; })) << "state 42 sends the login report";

    for (const std::string& line : log)
    {
        EXPECT_EQ(line.find("tok-secret"), std::string::npos) << line;
        EXPECT_EQ(line.find("gs-secret"), std::string::npos) << line;
        EXPECT_EQ(line.find("u-77"), std::string::npos) << line;
    }

    // The native side's sign-out event.
    FakeNative::calls.clear();
    FakeNative::Answer(SdkManager::kLogoutEvent, "true");
    Frame();
    EXPECT_FALSE(sdk.loggedIn);
    EXPECT_TRUE(sdk.signedOut);
    EXPECT_EQ(FakeNative::Names(), (std::vector<std::string>{"HideFloat"}));
    EXPECT_EQ(lost, 1);
}

TEST_F(Sdk, FailedInitAndLoginShowTheirBoxes)
{
    SdkSettings::Instance()->channelMode = 2;
    SdkManager& sdk = SdkManager::Instance();
    sdk.OnInitAnswer(false);
    EXPECT_EQ(Box()->label, SdkManager::kInitFailedText);
    Box()->OnConfirm();
    EXPECT_EQ(quits, 1);
    sdk.OnLoginAnswer(SdkLoginResult{});
    EXPECT_EQ(Box()->label, SdkManager::kLoginFailedText);
    EXPECT_EQ(entries, 1);
    EXPECT_FALSE(sdk.loggedIn);
    Box()->OnConfirm();
    EXPECT_EQ(FakeNative::Names(), (std::vector<std::string>{"Login"})) << "confirm retries the login";

    // While the current scene is of kind 5 a login answer is ignored.
    struct Kind5 : SceneController {
        int32_t GetKind() const override { return 5; }
    } kind5;
    SceneLoader::Instance().current = &kind5;
    SdkLoginResult ok;
    ok.IsSuccess = true;
    sdk.OnLoginAnswer(ok);
    EXPECT_FALSE(sdk.loggedIn);
    SceneLoader::Instance().current = nullptr;
}

TEST_F(Sdk, WithoutTheSdkRunMakesNoNativeCall)
{
    for (int32_t mode : {0, 1})
    {
        SdkSettings::Instance()->channelMode = mode;
        kinds.kinds.clear();
        entries = 0;
        SdkManager::Instance().Run();
        EXPECT_TRUE(FakeNative::calls.empty()) << mode;
        EXPECT_EQ(kinds.kinds, (std::vector<int32_t>{10, 10})) << mode;
        EXPECT_EQ(entries, 1) << mode;
        EXPECT_TRUE(AssetCache::Instance().Get(SdkManager::kLoginViewName)->visible);
    }
}

TEST_F(Sdk, PayOrdersTheNamedItemThenSendsPay)
{
    SdkSettings::Instance()->account = "qa_u";
    SdkManager::Instance().Pay(nullptr);
    EXPECT_TRUE(Logged(SdkManager::kPayNoItemLog));

    // Pay items are the published table's rows of the current channel mode.
    SdkSettings::Instance()->channelMode = 2;
    PayItemRegistry::Instance()->Replace(PayItemRegistry::BuildFromTable(
        "id,label,mode,amount,code,key,note\n1,100 gems,2,600,gem100,7,note\n2,cheap,3,1,gem100,8,x\n", 2));
    SdkManager::Instance().PayByKey(8);
    EXPECT_EQ(web.count.load(), 0) << "a key of another channel mode has no item";
    const PayItem item = *PayItemRegistry::Instance()->Get(7);
    orderAnswer = R"({"code": 1, "orderId": "o-9"})";
    SdkManager::Instance().PayByKey(7);
    ASSERT_TRUE(FramesUntil([] { return !FakeNative::calls.empty(); }));
    ASSERT_EQ(FakeNative::calls[0].first, "Pay");
    const nlohmann::json pay = nlohmann::json::parse(FakeNative::calls[0].second);
    EXPECT_EQ(pay["OrderId"], "o-9");
    EXPECT_EQ(pay["Price"], "600");
    EXPECT_EQ(pay["ProductId"], "gem100");
    const std::string order = web.Requests().at(0);
    EXPECT_NE(order.find("itemKey=7"), std::string::npos) << order;
    EXPECT_NE(order.find("itemCode=gem100"), std::string::npos) << order;

    // An empty order answer sends nothing; a refused one shows the tip.
    FakeNative::calls.clear();
    orderAnswer = "";
    SdkManager::Instance().Pay(&item);
    ASSERT_TRUE(FramesUntil([&] { return web.count.load() == 2; }));
    for (int i = 0; i < 5; ++i)
        Frame();
    orderAnswer = R"({"code": 0})";
    TipUtil::shown.clear();
    SdkManager::Instance().Pay(&item);
    ASSERT_TRUE(FramesUntil([] { return !TipUtil::shown.empty(); }));
    EXPECT_TRUE(FakeNative::calls.empty());
}

TEST_F(Sdk, SelfTestDrivesEveryOperationOnceInOrderWithoutLoggingTheAccount)
{
    SdkSelfTest().Start();
    FakeNative::Answer("SdkInit", "true");
    Frame();
    FakeNative::Answer("Login", R"({"IsSuccess": true, "Uid": "u-1", "Token": "tok-2", "game_secret": "gs-3"})");
    Frame();
    EXPECT_EQ(FakeNative::Names(),
              (std::vector<std::string>{"SdkInit", "Login", "ShowFloat", "HideFloat", "SelectServer", "CreateRole",
                                        "SelectRole", "EnterGame", "LevelUp", "UpdateUserGoods", "GetDeviceInfo",
                                        "GetDeviceStatus", "GetNetWorkChanged", "Pay", "Logout", "ExitGame",
                                        SdkApi::kNotifyC, SdkApi::kSendRecord, SdkApi::kQueryChannelState}));
    EXPECT_NE(FakeNative::calls[5].second.find(SdkSelfTest::kRoleId), std::string::npos);
    for (const std::string& line : log)
        for (const char* secret : {"u-1", "tok-2", "gs-3"})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
    EXPECT_TRUE(Logged("login succeeded"));
}

TEST_F(Sdk, ScriptsReachTheManager)
{
    platform::LuaEnvironment env;
    env.DoString(R"(
        local sdk = CS.Game.SdkManager.Instance()
        sdk:SetPasteboard("copied")
        sdk:GetPasteboard(function(text) pasted = text end)
        sdk:Logout()
        wasSignedOut = sdk.signedOut
    )", "sdk_script");
    EXPECT_EQ(env.Global().Get<std::string>("pasted"), "copied");
    EXPECT_EQ(FakeNative::Names(), (std::vector<std::string>{"Logout"}));
    EXPECT_FALSE(env.Global().Get<bool>("wasSignedOut")) << "the answer comes later";
    FakeNative::Answer("Logout", "true");
    Frame();
    EXPECT_TRUE(SdkManager::Instance().signedOut);
}

} // namespace
