// The login exchange against the scripted test game server on 127.0.0.1:
// the full login, its refusals and failures, drops and a restarted server,
// frames split or coalesced, and the signal answer.
#include <gtest/gtest.h>

#include <mbedtls/md5.h>
#include <zlib.h>

#include <chrono>
#include <thread>

#include "Game/Core/GameLog.h"
#include "Game/Net/Codec/GameMessages.h"
#include "Game/Net/Codec/MessageFactory.h"
#include "Game/Net/Login/LoginExchange.h"
#include "Game/Net/Socket/WireFrame.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "tools/testgameserver/TestGameServer.h"

namespace {

using namespace game::net;
using namespace std::chrono_literals;
namespace sr = scriptruntime;
using testserver::ServerScript;
using testserver::TestGameServer;

class LoginExchangeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sr::Initialize();
        sr::CreateRootDomain("login");
        GameData::Instance() = GameData{};
        SdkAccountInfo::Instance() = SdkAccountInfo{};
        GameData& d = GameData::Instance();
        d.Account = "player";
        d.Password = "secret";
        d.LoginText = "text";
        d.ServerNumber = 1;
        d.ServerHost = "127.0.0.1";
        ConnectionFlow::Instance().Reset();
        LoginExchange::LastRoleName().clear();
        LoginExchange::Settings() = LoginSettings{};
        game::GameTime::SetSource([this] { return m_GameSeconds; });
        game::GameLog::SetSink([this](game::LogLevel level, const std::string& m) {
            std::lock_guard<std::mutex> g(m_LogLock);
            m_Log.push_back(m);
            (void)level;
        });
        m_Conn = std::make_unique<ServerConnection>();
        LoginExchange::SetConnection(m_Conn.get());
        m_Conn->Awake();
        ConnectionServices& s = m_Conn->Services();
        s.currentSceneId = [this] { return m_Scene; };
        s.showTip = [this](const std::string& t) { m_Tips.push_back(t); };
        s.showOk = [this](const std::string& t, std::function<void()>, const std::string&) { m_Prompts.push_back(t); };
        s.resetSession = [this] { ++m_Resets; };
        s.startConnectionFlow = [this] { ++m_FlowRestarts; };
        LoginServices& l = LoginExchange::Services();
        l = LoginServices{};
        l.openEntryWindow = [this] { m_Entered = true; };
        // The player picks the selected role in the role scene.
        l.requestRoleScene = [](bool) {
            auto* enter = MessageFactory::Get<LoginMsg_07>();
            enter->field1 = 0;
            std::string name = GameData::Instance().RoleName;
            sr::WriteBarrier(&enter->field2, sr::NewStringUtf8(name.data(), name.size()));
            enter->field3 = 1;
            MessageFactory::Send(enter, true);
        };
    }
    void TearDown() override
    {
        m_Conn.reset();
        LoginExchange::SetConnection(nullptr);
        game::GameLog::SetSink({});
        game::GameTime::SetSource({});
        MessageFactory::ClearPools();
        sr::Shutdown();
    }
    // Frames of the main loop: the connection's pump and the flow, game time
    // moving 50 ms a frame.
    template <class Pred>
    bool RunUntil(Pred pred, int frames = 2000)
    {
        for (int i = 0; i < frames; ++i) {
            m_Conn->Update();
            ConnectionFlow::Instance().Update();
            if (pred())
                return true;
            m_GameSeconds += 0.05f;
            std::this_thread::sleep_for(2ms);
        }
        return false;
    }
    void StartLogin(TestGameServer& server)
    {
        GameData::Instance().LoginServerPort = server.LoginPort();
        ConnectionFlow::Instance().Start();
    }
    bool LogHas(const std::string& text)
    {
        std::lock_guard<std::mutex> g(m_LogLock);
        for (const std::string& line : m_Log)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    int32_t m_Scene = 2;
    float m_GameSeconds = 0.0f;
    bool m_Entered = false;
    int m_Resets = 0, m_FlowRestarts = 0;
    std::vector<std::string> m_Tips, m_Prompts;
    std::mutex m_LogLock;
    std::vector<std::string> m_Log;
    std::unique_ptr<ServerConnection> m_Conn;
};

ServerScript Script(ServerScript::Writes writes = ServerScript::Writes::Coalesced)
{
    ServerScript s;
    for (int i = 0; i < 24; ++i)
        s.sessionKey[i] = uint8_t(0xA0 + i);
    s.writes = writes;
    return s;
}

TEST_F(LoginExchangeTest, FullLoginReachesTheGameServerWithFramesWholeSplitOrCoalesced)
{
    for (auto writes : {ServerScript::Writes::Coalesced, ServerScript::Writes::Whole, ServerScript::Writes::Split}) {
        SCOPED_TRACE(int(writes));
        m_Entered = false;
        GameData::Instance().ServerHost = "127.0.0.1";
        TestGameServer server(Script(writes));
        StartLogin(server);
        ASSERT_TRUE(RunUntil([&] { return m_Entered; }));
        EXPECT_EQ(server.Received(), (std::vector<uint16_t>{0x0101, 0x0301, 0x0701, 0x0501}));
        GameData& d = GameData::Instance();
        EXPECT_EQ(d.AccountNumber, 4242u);
        EXPECT_EQ(d.SessionNumber, 77u);
        EXPECT_EQ(d.SessionKey[0], 0xA0);
        EXPECT_EQ(d.RoleName, "hero");
        EXPECT_EQ(d.RoleId, 123456789);
        EXPECT_EQ(d.GameServerPort, server.GamePort());
        EXPECT_EQ(LoginExchange::LastRoleName(), "hero");
        EXPECT_TRUE(m_Conn->IsConnected());

        // The account request: the challenge digest and the password's CRC-32.
        std::vector<testserver::Bytes> login = server.ReceivedPayloads(0x0301);
        ASSERT_EQ(login.size(), 1u);
        ASSERT_GE(login[0].size(), 216u); // the frame's padding arrives with it
        uint32_t challenge[2] = {0x11223344, 0x55667788};
        testserver::Bytes digest = testserver::LoginDigest(challenge, "secret");
        EXPECT_TRUE(std::equal(digest.begin(), digest.end(), login[0].begin() + 2 + 193));
        uint32_t crc = 0;
        std::memcpy(&crc, login[0].data() + 2 + 193 + 16, 4);
        EXPECT_EQ(crc, uint32_t(crc32(0L, reinterpret_cast<const Bytef*>("secret"), 6)));
        // Nothing secret reached the log.
        EXPECT_FALSE(LogHas("secret"));
        m_Conn->Close();
    }
}

TEST_F(LoginExchangeTest, APooledRequestIsSetWholeBeforeItIsSent)
{
    // A request given back to the pool with other values is reused as a whole.
    auto* stale = NewRecord<LoginMsg_03>();
    stale->field1 = NewRecord<LoginRecordA>();
    stale->field1->field1 = 9;
    stale->field1->field5 = 7;
    stale->field1->field7 = sr::NewStringUtf8("old-device", 10);
    stale->field4 = 5;
    ASSERT_TRUE(MessageFactory::Recycle(stale));
    TestGameServer server(Script());
    StartLogin(server);
    ASSERT_TRUE(RunUntil([&] { return m_Entered; }));
    testserver::Bytes request = server.ReceivedPayloads(0x0301).at(0);
    const uint8_t identity[5] = {0, 0, 1, 1, 255};
    EXPECT_TRUE(std::equal(identity, identity + 5, request.begin() + 2));
    EXPECT_EQ(request[2 + 9], 0); // the device text is empty
    EXPECT_EQ(request[2 + 193 + 16 + 4], 0);
    EXPECT_EQ(MessageFactory::PooledCount(sr::ClassOf<LoginMsg_03>::Get()), 0u); // it was the one sent
}

TEST_F(LoginExchangeTest, ADropAtEachStepTakesTheScenesRecoveryPath)
{
    for (uint16_t step : {uint16_t(0x0101), uint16_t(0x0301), uint16_t(0x0701), uint16_t(0x0501)}) {
        for (int32_t scene : {2, 5}) {
            SCOPED_TRACE(std::to_string(step) + " in scene " + std::to_string(scene));
            m_Scene = scene;
            m_Prompts.clear();
            int flows = m_FlowRestarts;
            ConnectionFlow::Instance().Reset();
            GameData::Instance().ServerHost = "127.0.0.1";
            ServerScript s = Script();
            s.dropOn = step;
            TestGameServer server(s);
            StartLogin(server);
            if (scene == 2)
                ASSERT_TRUE(RunUntil([&] { return m_FlowRestarts == flows + 1; }));
            else
                ASSERT_TRUE(RunUntil([&] { return m_Prompts.size() == 1; }));
            EXPECT_EQ(server.Received().back(), step);
            m_Conn->HandleConnectionLost(); // back to the start for the next case
        }
    }
    EXPECT_EQ(m_Prompts, std::vector<std::string>{m_Conn->Texts().retryPrompt});
}

TEST_F(LoginExchangeTest, AReLoginEntersWithTheRememberedRoleByItself)
{
    TestGameServer server(Script());
    LoginExchange::Services().requestRoleScene = nullptr; // no player choice needed
    GameData::Instance().Reconnecting = true;
    StartLogin(server);
    ASSERT_TRUE(RunUntil([&] { return m_Entered; }));
    EXPECT_FALSE(GameData::Instance().Reconnecting);
    std::vector<testserver::Bytes> enter = server.ReceivedPayloads(0x0701);
    ASSERT_EQ(enter.size(), 1u);
    EXPECT_EQ(enter[0][6], 'h'); // u32 0, then the role name
    EXPECT_EQ(enter[0][2 + 4 + 48], 1);
}

TEST_F(LoginExchangeTest, RefusalsAndBadNumbersEndTheLoginWithASessionReset)
{
    {
        ServerScript s = Script();
        s.refusal = 1;
        TestGameServer server(s);
        StartLogin(server);
        ASSERT_TRUE(RunUntil([&] { return m_Resets == 1; }));
        EXPECT_EQ(server.Received(), std::vector<uint16_t>{0x0101});
    }
    {
        // A negative server number: a shown error and a reset, not a hang.
        TestGameServer server(Script());
        GameData::Instance().ServerNumber = -1;
        StartLogin(server);
        ASSERT_TRUE(RunUntil([&] { return m_Resets == 2; }));
        EXPECT_FALSE(m_Tips.empty());
        EXPECT_EQ(server.Received(), std::vector<uint16_t>{0x0101});
        GameData::Instance().ServerNumber = 1;
    }
    {
        // A wrong password: the login error's one-button box.
        TestGameServer server(Script());
        GameData::Instance().Password = "wrong";
        StartLogin(server);
        ASSERT_TRUE(RunUntil([&] { return !m_Prompts.empty(); }));
        EXPECT_EQ(m_Prompts[0], "\xE5\xAF\x86\xE7\xA0\x81\xE9\x94\x99\xE8\xAF\xAF"); // the wrong-password text
        m_Conn->HandleConnectionLost(); // the box's button
        RunUntil([] { return false; }, 5);
    }
    {
        // The platform login without a configured signature key is refused.
        TestGameServer server(Script());
        SdkAccountInfo::Instance().LoginMode = 2;
        int before = m_Resets;
        StartLogin(server);
        ASSERT_TRUE(RunUntil([&] { return m_Resets == before + 1; }));
        EXPECT_EQ(server.Received(), std::vector<uint16_t>{0x0101});
        SdkAccountInfo::Instance().LoginMode = 0;
    }
}

TEST_F(LoginExchangeTest, ErrorTextsComeFromTheTaggedEnumerationsAndMinus102RestartsTheSdk)
{
    EXPECT_EQ(LoginExchange::LoginErrorText(-101), "\xE5\xB8\x90\xE5\x8F\xB7\xE5\xB7\xB2\xE7\x99\xBB\xE9\x99\x86");
    EXPECT_EQ(LoginExchange::LoginErrorText(-123), "\xE7\x99\xBB\xE5\xBD\x95\xE9\xAA\x8C\xE8\xAF\x81\xE4\xB8\x8D\xE9\x80\x9A\xE8\xBF\x87");
    EXPECT_EQ(LoginExchange::LoginErrorText(5), "");
    EXPECT_EQ(LoginExchange::RoleCreateErrorText(255), "\xE6\x9C\x89\xE9\x9D\x9E\xE6\xB3\x95\xE5\xAD\x97\xE7\xAC\xA6");
    EXPECT_EQ(LoginExchange::RoleCreateErrorText(243), "\xE5\x9B\xBD\xE5\xAE\xB6\xE4\xBF\xA1\xE6\x81\xAF\xE6\xB2\xA1\xE6\x9C\x89\xE6\x89\xBE\xE5\x88\xB0");

    std::vector<std::function<void()>> actions;
    m_Conn->Services().showOk = [&](const std::string&, std::function<void()> a, const std::string&) {
        actions.push_back(std::move(a));
    };
    int inits = 0;
    SdkManager::Instance().onInit = [&] { ++inits; };
    LoginModule::ShowLoginError(-102);
    LoginModule::ShowLoginError(-103);
    ASSERT_EQ(actions.size(), 2u);
    actions[0]();
    EXPECT_EQ(inits, 1);
    EXPECT_EQ(m_Resets, 0);
    actions[1]();
    EXPECT_EQ(m_Resets, 1);
    SdkManager::Instance().onInit = nullptr;
}

TEST_F(LoginExchangeTest, PlatformLoginSignsWithTheConfiguredKey)
{
    ServerScript s = Script();
    TestGameServer server(s);
    SdkAccountInfo::Instance().LoginMode = 2;
    SdkAccountInfo::Instance().DeviceId = "device-1";
    LoginExchange::Settings().signatureKey = "deployment-key";
    StartLogin(server);
    ASSERT_TRUE(RunUntil([&] { return server.ReceivedPayloads(0x0301).size() == 1; }));
    testserver::Bytes request = server.ReceivedPayloads(0x0301)[0];
    ASSERT_GE(request.size(), 2851u);
    EXPECT_EQ(request[2 + 1], 1); // the platform identity bytes 0, 1, 1, 0, 255
    EXPECT_EQ(request[2 + 3], 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(request.data()) + 2 + 9), "device-1"); // after five bytes and the f32
    // The signature over account, time, server number and key.
    std::string time(reinterpret_cast<const char*>(request.data()) + 2 + 193 + 8);
    std::string signature(reinterpret_cast<const char*>(request.data()) + 2 + 193 + 8 + 48);
    std::string signedText = "player" + time + "1" + "deployment-key";
    uint8_t md5[16];
    mbedtls_md5_ret(reinterpret_cast<const uint8_t*>(signedText.data()), signedText.size(), md5);
    char hex[33];
    for (int i = 0; i < 16; ++i)
        std::snprintf(hex + 2 * i, 3, "%02x", md5[i]);
    EXPECT_EQ(signature, std::string(hex));
    EXPECT_FALSE(LogHas("deployment-key"));
}

TEST_F(LoginExchangeTest, AGameServerOutsideTheAllowedHostsTakesTheFailurePath)
{
    ServerScript s = Script();
    s.gameAddress[0] = 10;
    s.gameAddress[1] = 0;
    s.gameAddress[2] = 0;
    s.gameAddress[3] = 7;
    TestGameServer server(s);
    int loads = 0;
    m_Conn->Services().loadStartScene = [&] { ++loads; };
    StartLogin(server);
    ASSERT_TRUE(RunUntil([&] { return loads == 1; }));
    EXPECT_EQ(m_Tips, std::vector<std::string>{LoginExchange::Settings().switchFailedTip});
    EXPECT_FALSE(m_Conn->IsConnected());
    EXPECT_EQ(GameData::Instance().ServerHost, "127.0.0.1");
    for (int i = 0; i < 20; ++i)
        RunUntil([] { return false; }, 1);
    EXPECT_EQ(server.ReceivedPayloads(0x0501).size(), 0u);
}

TEST_F(LoginExchangeTest, ADropRestartsTheFlowAndARestartedServerCompletesTheLogin)
{
    ServerScript s = Script();
    s.dropOn = 0x0301;
    {
        TestGameServer dropping(s);
        StartLogin(dropping);
        ASSERT_TRUE(RunUntil([&] { return m_FlowRestarts == 1; })); // scene 2: the flow restarts
        EXPECT_TRUE(LogHas("closed: NoRecovery"));
    }
    TestGameServer restarted(Script());
    StartLogin(restarted);
    ASSERT_TRUE(RunUntil([&] { return m_Entered; }));

    // An oversize header closes the connection with an error; a new connect works.
    m_Conn->Close();
    TestGameServer third(Script());
    m_Entered = false;
    StartLogin(third);
    ASSERT_TRUE(RunUntil([&] { return !third.Received().empty(); }));
    int before = m_FlowRestarts;
    third.SendRawToLoginPeer({0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0});
    ASSERT_TRUE(RunUntil([&] { return m_FlowRestarts > before; }));
    TestGameServer fourth(Script());
    StartLogin(fourth);
    ASSERT_TRUE(RunUntil([&] { return m_Entered; }));
}

TEST_F(LoginExchangeTest, SignalsAreAnsweredWithTheFlagFlippedAndUnknownLoginIdsIgnored)
{
    TestGameServer server(Script());
    // Connected to the game server, which starts nothing by itself.
    bool connected = false;
    m_Conn->SetStateListener([&](bool c) { connected = c; });
    m_Conn->Connect("127.0.0.1", server.GamePort(), [](const Bytes& p) { MessageDispatcher::Instance()->Dispatch(p); });
    ASSERT_TRUE(RunUntil([&] { return connected; }));
    doClientSignalCmd signal;
    for (auto [flag, answer] : {std::pair<uint8_t, uint8_t>{0, 1}, {1, 0}, {7, 1}}) {
        SCOPED_TRACE(int(flag));
        size_t before = server.ReceivedPayloads(0xFEFF).size();
        signal.Handle({0xFF, 0xFE, flag, 0x5A});
        ASSERT_TRUE(RunUntil([&] { return server.ReceivedPayloads(0xFEFF).size() == before + 1; }));
        testserver::Bytes got = server.ReceivedPayloads(0xFEFF).back();
        // 4 bytes padded to the frame's 8-byte multiple on the wire.
        ASSERT_GE(got.size(), 4u);
        EXPECT_EQ(got[2], answer);
        EXPECT_EQ(got[3], 0x5A);
    }
    doClientLoginCmd login;
    size_t received = server.Received().size();
    login.Handle({0x01, 0x01, 0, 0});
    login.Handle({0x01, 0x2C});
    login.Handle({0x01, 0x1E}); // a probe reply of any length
    for (int i = 0; i < 10; ++i)
        RunUntil([] { return false; }, 1);
    EXPECT_EQ(server.Received().size(), received);
}

TEST_F(LoginExchangeTest, RankingListsGoToTheScriptsAsJsonOnlyWithStatusZero)
{
    std::vector<std::pair<std::string, std::string>> calls;
    doClientRankingCmd::SetTextSink([&](const std::string& f, const std::string& t) { calls.emplace_back(f, t); });
    doClientRankingCmd ranking;
    auto* msg = NewRecord<RankingMsg_16>();
    msg->field2 = 7;
    std::vector<uint8_t> empty = MessageFactory::SerializeBytes(msg);
    ranking.Handle(empty);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, doClientRankingCmd::kTextCommandFunction);
    const std::string prefix = doClientRankingCmd::kPrefix;
    ASSERT_EQ(calls[0].second.compare(0, prefix.size(), prefix), 0);
    EXPECT_NE(calls[0].second.find("\"field2\":7"), std::string::npos);
    EXPECT_NE(calls[0].second.find("\"field6\":[]"), std::string::npos);

    // One record: its texts and numbers as a nested object.
    auto* row = NewRecord<RankingRecordA>();
    row->field1 = sr::NewStringUtf8("hero", 4);
    row->field5 = -5;
    msg->field6 = sr::NewArray(sr::ClassOf<RankingRecordA>::Get(), 1);
    ArrayData<RankingRecordA*>(msg->field6)[0] = row;
    ranking.Handle(MessageFactory::SerializeBytes(msg));
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_NE(calls[1].second.find("[{\"field1\":\"hero\""), std::string::npos);
    EXPECT_NE(calls[1].second.find("\"field5\":-5"), std::string::npos);

    // Another status, or another id of the category, calls nothing.
    msg->field1 = 1;
    ranking.Handle(MessageFactory::SerializeBytes(msg));
    ranking.Handle({0x20, 0x17, 0, 0});
    EXPECT_EQ(calls.size(), 2u);
    doClientRankingCmd::SetTextSink(nullptr);
}

} // namespace
