// The server connection against a real TCP listener on 127.0.0.1: the frame
// pump, connection events, and the recovery policy on stepped clocks.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <mutex>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "Game/Core/GameLog.h"
#include "Game/Net/Codec/GameMessages.h"
#include "Game/Net/Codec/MessageFactory.h"
#include "Game/Net/Connection/ServerConnection.h"
#include "Game/Net/Codec/CodecRegistry.h"
#include "Game/Net/Socket/WireFrame.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace {

using namespace game::net;
using namespace std::chrono_literals;
namespace sr = scriptruntime;

// A TCP listener on 127.0.0.1 with an ephemeral port; one peer at a time.
class Listener {
public:
    Listener()
    {
        m_Fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(m_Fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)), 0);
        EXPECT_EQ(::listen(m_Fd, 4), 0);
        socklen_t len = sizeof(a);
        ::getsockname(m_Fd, reinterpret_cast<sockaddr*>(&a), &len);
        m_Port = ntohs(a.sin_port);
    }
    ~Listener()
    {
        ClosePeer();
        if (m_Fd >= 0)
            ::close(m_Fd);
    }
    int Port() const { return m_Port; }
    void Accept()
    {
        m_Peer = ::accept(m_Fd, nullptr, nullptr);
        ASSERT_GE(m_Peer, 0);
    }
    void Write(const Bytes& bytes)
    {
        ASSERT_EQ(::send(m_Peer, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
    }
    Bytes ReadExactly(size_t n)
    {
        Bytes out(n);
        size_t got = 0;
        while (got < n) {
            ssize_t r = ::recv(m_Peer, out.data() + got, n - got, 0);
            if (r <= 0)
                break;
            got += size_t(r);
        }
        out.resize(got);
        return out;
    }
    void ClosePeer()
    {
        if (m_Peer >= 0)
            ::close(m_Peer);
        m_Peer = -1;
    }
    void Stop()
    {
        ::close(m_Fd);
        m_Fd = -1;
    }

private:
    int m_Fd = -1;
    int m_Peer = -1;
    int m_Port = 0;
};

// A port on 127.0.0.1 where nothing listens (a listener bound and closed).
int RefusingPort()
{
    Listener l;
    int port = l.Port();
    l.Stop();
    return port;
}

// What the recovery policy asked of the game around it.
struct Calls {
    std::vector<std::string> prompts, tips, sentTexts;
    std::vector<std::function<void()>> actions;
    std::vector<bool> restores, indicator;
    int flows = 0, resets = 0, startScenes = 0, sdkInits = 0;
};

class ServerConnectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GameData::Instance() = GameData{};
        game::GameTime::SetSource([this] { return m_GameSeconds; });
        game::GameLog::SetSink([this](game::LogLevel level, const std::string& m) {
            std::lock_guard<std::mutex> g(m_LogLock);
            if (level == game::LogLevel::Error)
                m_Errors.push_back(m);
        });
        ConnectionServices& s = m_Conn.Services();
        s.currentSceneId = [this] { return m_Scene; };
        s.showOk = [this](const std::string& text, std::function<void()> action, const std::string&) {
            m_Calls.prompts.push_back(text);
            m_Calls.actions.push_back(std::move(action));
        };
        s.showTip = [this](const std::string& text) { m_Calls.tips.push_back(text); };
        s.startConnectionFlow = [this] { ++m_Calls.flows; };
        s.resetSession = [this] { ++m_Calls.resets; };
        s.loadStartScene = [this] { ++m_Calls.startScenes; };
        s.setWaitIndicator = [this](bool v) { m_Calls.indicator.push_back(v); };
        SdkManager::Instance().onInit = [this] { ++m_Calls.sdkInits; };
        s.sendText = [this](const std::string& t) { m_Calls.sentTexts.push_back(t); };
        s.restoreSavedLogin = [this](bool withServer) { m_Calls.restores.push_back(withServer); };
        m_Conn.SetClock([this] { return m_Millis; });
        m_Conn.SetStateListener([this](bool connected) { m_States.push_back(connected); });
    }
    void TearDown() override
    {
        SdkManager::Instance().onInit = nullptr;
        game::GameLog::SetSink({});
        game::GameTime::SetSource({});
    }
    // Runs updates until the condition holds (10 s at most).
    template <class Pred>
    bool PumpUntil(Pred pred)
    {
        for (int i = 0; i < 1000; ++i) {
            m_Conn.Update();
            if (pred())
                return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }
    template <class Pred>
    static bool WaitUntil(Pred pred)
    {
        for (int i = 0; i < 1000; ++i) {
            if (pred())
                return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }
    void ConnectTo(Listener& server)
    {
        m_Conn.Connect("127.0.0.1", server.Port(), [this](const Bytes& p) { Handle(p); });
        server.Accept();
        ASSERT_TRUE(PumpUntil([&] { return !m_States.empty(); }));
        ASSERT_EQ(m_States, std::vector<bool>{true});
        m_States.clear();
    }
    void Handle(const Bytes& p)
    {
        m_Delivered.push_back(p);
        if (p.size() > 2 && p[2] == 'X')
            throw std::runtime_error("handler failed on purpose");
    }
    std::vector<std::string> Errors()
    {
        std::lock_guard<std::mutex> g(m_LogLock);
        return m_Errors;
    }

    int32_t m_Scene = 5;
    float m_GameSeconds = 0.0f;
    int64_t m_Millis = 0;
    Calls m_Calls;
    std::vector<bool> m_States;
    std::vector<Bytes> m_Delivered;
    std::mutex m_LogLock;
    std::vector<std::string> m_Errors;
    ServerConnection m_Conn; // last: gone before what its handlers use
};

// A 10-byte payload (its frame needs no padding, so it arrives as sent).
Bytes P(char tag)
{
    return {0x02, 0x01, uint8_t(tag), 0, 0, 0, 0, 0, 0, 0};
}

Bytes Frames(std::initializer_list<Bytes> payloads)
{
    Bytes all;
    for (const Bytes& p : payloads) {
        Bytes f = BuildFrame(p, false);
        all.insert(all.end(), f.begin(), f.end());
    }
    return all;
}

TEST_F(ServerConnectionTest, PayloadsGoOutInArrivalOrderInOneUpdateAndAFailingHandlerEndsOnlyThatFramesPump)
{
    Listener server;
    ASSERT_NO_FATAL_FAILURE(ConnectTo(server));
    const Bytes a = P('a'), b = P('b'), c = P('c');
    server.Write(Frames({a, b, c}));
    ASSERT_TRUE(WaitUntil([&] { return m_Conn.ReceivedPayloads() == 3; }));
    m_Conn.Update();
    EXPECT_EQ(m_Delivered, (std::vector<Bytes>{a, b, c}));

    // The second payload's handler raises: it is logged, not delivered again,
    // and the third goes first in the next update, before what came later.
    const Bytes bad = P('X'), d = P('d'), e = P('e');
    m_Delivered.clear();
    server.Write(Frames({a, bad, c}));
    ASSERT_TRUE(WaitUntil([&] { return m_Conn.ReceivedPayloads() == 3; }));
    m_Conn.Update();
    EXPECT_EQ(m_Delivered, (std::vector<Bytes>{a, bad}));
    EXPECT_EQ(m_Conn.PendingPayloads(), 1u);
    ASSERT_FALSE(Errors().empty());
    EXPECT_NE(Errors().back().find("handler failed on purpose"), std::string::npos);
    server.Write(Frames({d, e}));
    ASSERT_TRUE(WaitUntil([&] { return m_Conn.ReceivedPayloads() == 2; }));
    m_Conn.Update();
    EXPECT_EQ(m_Delivered, (std::vector<Bytes>{a, bad, c, d, e}));
    EXPECT_TRUE(m_Conn.IsConnected());
}

TEST_F(ServerConnectionTest, ConnectAndCloseBeforeOneUpdateGiveOnlyTheCloseAndALoggedCode)
{
    Listener server;
    m_Conn.Connect("127.0.0.1", server.Port(), [this](const Bytes& p) { Handle(p); });
    server.Accept();
    server.ClosePeer();
    ASSERT_TRUE(WaitUntil([&] { return m_Conn.Client() && !m_Conn.Client()->IsConnected() && !Errors().empty(); }));
    m_Conn.Update();
    EXPECT_EQ(m_States, std::vector<bool>{false});
    EXPECT_NE(Errors()[0].find("127.0.0.1:" + std::to_string(server.Port())), std::string::npos);
    EXPECT_NE(Errors()[0].find("NoRecovery"), std::string::npos);

    // A refused connect arrives as the closed event too; the kept client is
    // reused with the new host and port, and then connects.
    SocketClient* kept = m_Conn.Client();
    m_States.clear();
    int refused = RefusingPort();
    m_Conn.Connect("127.0.0.1", refused, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return !m_States.empty(); }));
    EXPECT_EQ(m_States, std::vector<bool>{false});
    EXPECT_NE(Errors().back().find("ConnectionRefused"), std::string::npos);
    EXPECT_EQ(m_Conn.Client(), kept);
    m_States.clear();
    Listener next;
    ASSERT_NO_FATAL_FAILURE(ConnectTo(next));
    EXPECT_EQ(m_Conn.Client(), kept);
    EXPECT_EQ(m_Conn.Client()->Port(), next.Port());
}

TEST_F(ServerConnectionTest, ConnectWhileConnectedClosesTheOldClientWithoutAnEventAndCloseDropsQueuedPayloads)
{
    Listener first, second;
    ASSERT_NO_FATAL_FAILURE(ConnectTo(first));
    first.Write(Frames({{0x02, 0x01, 'a'}}));
    ASSERT_TRUE(WaitUntil([&] { return m_Conn.ReceivedPayloads() == 1; }));
    ASSERT_NO_FATAL_FAILURE(ConnectTo(second)); // asserts the only event is the new connect
    EXPECT_EQ(m_Conn.Client()->Port(), second.Port());
    EXPECT_TRUE(first.ReadExactly(1).empty()); // the old connection was closed
    EXPECT_TRUE(m_Delivered.empty()); // the old connection's payload was dropped with it
    for (int i = 0; i < 5; ++i)
        m_Conn.Update();
    EXPECT_TRUE(m_States.empty());

    m_Conn.Close();
    EXPECT_FALSE(m_Conn.IsConnected());
    EXPECT_EQ(m_Conn.Client(), nullptr);
    m_Conn.Close(); // nothing
    for (int i = 0; i < 5; ++i)
        m_Conn.Update();
    EXPECT_TRUE(m_States.empty()); // the game's own close raises no event
}

TEST_F(ServerConnectionTest, LostConnectionInPlayPromptsFourTimesThenGivesUpAndInTheConnectSceneRestartsTheFlow)
{
    m_Conn.ClearStateListener();
    // Sends on a dead connection are dropped and ask to reconnect.
    for (int i = 0; i < 5; ++i)
        m_Conn.Send({0x02, 0x01});
    ASSERT_EQ(m_Calls.prompts.size(), 5u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(m_Calls.prompts[size_t(i)], m_Conn.Texts().retryPrompt);
    EXPECT_EQ(m_Calls.prompts[4], m_Conn.Texts().giveUpPrompt);

    // Retry: close and re-login with the saved server; give up: back to start.
    m_Calls.actions[0]();
    EXPECT_EQ(m_Calls.restores, std::vector<bool>{true});
    EXPECT_EQ(m_Calls.flows, 1);
    EXPECT_TRUE(GameData::Instance().Reconnecting);
    m_Calls.actions[4]();
    EXPECT_EQ(m_Calls.resets, 1);
    EXPECT_EQ(m_Calls.startScenes, 1);
    EXPECT_FALSE(GameData::Instance().Reconnecting);
    EXPECT_EQ(m_Conn.ReconnectAttempts(), 0);

    // While a re-login runs, sends are dropped quietly.
    GameData::Instance().Reconnecting = true;
    m_Conn.Send({0x02, 0x01});
    EXPECT_EQ(m_Calls.prompts.size(), 5u);
    GameData::Instance().Reconnecting = false;

    // Skipping the prompt re-logs in at once, keeping the current server.
    GameData::Instance().SkipReconnectPrompt = true;
    m_Conn.Reconnect(true);
    EXPECT_EQ(m_Calls.restores, (std::vector<bool>{true, false}));
    GameData::Instance().SkipReconnectPrompt = false;

    // The connect scene restarts the flow with a tip; other scenes and no
    // scene do nothing.
    m_Scene = 2;
    m_Conn.Reconnect(true);
    EXPECT_EQ(m_Calls.flows, 3);
    EXPECT_EQ(m_Calls.tips, std::vector<std::string>{m_Conn.Texts().restartTip});
    for (int32_t scene : {3, -1}) {
        m_Scene = scene;
        m_Conn.Reconnect(true);
    }
    EXPECT_EQ(m_Calls.flows, 3);
    EXPECT_EQ(m_Calls.prompts.size(), 5u);
}

TEST_F(ServerConnectionTest, AnswerWatchResetsTheSessionFourTimesThenRestartsTheSdk)
{
    // A second start replaces the first: only one timeout, 6 s after it.
    m_Conn.StartAnswerWatch();
    m_GameSeconds = 3.0f;
    m_Conn.StartAnswerWatch();
    m_GameSeconds = 8.9f;
    m_Conn.Update();
    EXPECT_EQ(m_Calls.resets, 0);
    m_GameSeconds = 9.0f;
    m_Conn.Update();
    m_Conn.Update();
    EXPECT_EQ(m_Calls.resets, 1);
    EXPECT_EQ(m_Calls.tips, std::vector<std::string>{m_Conn.Texts().answerTimeoutTip});

    // An answer ends the watch quietly.
    m_Conn.StartAnswerWatch();
    m_Conn.MarkAnswered();
    m_GameSeconds += 10.0f;
    m_Conn.Update();
    EXPECT_EQ(m_Calls.resets, 1);

    // Timeouts 2 to 4 reset the session, the 5th re-initialises the SDK.
    for (int i = 2; i <= 5; ++i) {
        m_Conn.StartAnswerWatch();
        m_GameSeconds += 6.0f;
        m_Conn.Update();
    }
    EXPECT_EQ(m_Calls.resets, 4);
    EXPECT_EQ(m_Calls.sdkInits, 1);
    EXPECT_EQ(m_Conn.AnswerTimeouts(), 0);
}

TEST_F(ServerConnectionTest, IdleProbeFiresOncePerSilenceOverFiveSecondsWhilePlaying)
{
    m_Conn.StartIdleWatch();
    m_Millis = 5000;
    m_Conn.Update();
    EXPECT_TRUE(m_Calls.sentTexts.empty());
    m_Millis = 5001;
    m_Conn.Update();
    m_Millis = 20000;
    m_Conn.Update();
    EXPECT_EQ(m_Calls.sentTexts, std::vector<std::string>{m_Conn.Texts().idleCommand});

    // Re-armed, it fires again; paused, in another scene or disabled it does not.
    m_Conn.StartIdleWatch();
    m_Millis = 25001;
    m_Conn.Update();
    EXPECT_EQ(m_Calls.sentTexts.size(), 2u);
    for (int variant = 0; variant < 3; ++variant) {
        GameData::Instance().IdleCheckPaused = variant == 0;
        m_Scene = variant == 1 ? 2 : 5;
        m_Conn.SetIdleCheckEnabled(variant != 2);
        m_Conn.StartIdleWatch();
        m_Millis += 6000;
        m_Conn.Update();
    }
    EXPECT_EQ(m_Calls.sentTexts.size(), 2u);
}

TEST_F(ServerConnectionTest, NetworkChangeWhileConnectedClosesAndReconnectsOncePerChange)
{
    Listener server;
    ASSERT_NO_FATAL_FAILURE(ConnectTo(server));
    m_Scene = 2;
    m_Conn.OnNetworkChanged(2); // from the start-up value -1: a change
    EXPECT_FALSE(m_Conn.IsConnected());
    EXPECT_EQ(m_Calls.flows, 1);
    Listener again;
    ASSERT_NO_FATAL_FAILURE(ConnectTo(again));
    m_Conn.OnNetworkChanged(2); // the same type: nothing
    EXPECT_TRUE(m_Conn.IsConnected());
    m_Conn.OnNetworkChanged(7); // recorded only
    EXPECT_TRUE(m_Conn.IsConnected());
    m_Conn.OnNetworkChanged(0);
    EXPECT_FALSE(m_Conn.IsConnected());
    EXPECT_EQ(m_Calls.flows, 2);
}

TEST_F(ServerConnectionTest, StartUpFillsTheCodecRegistryAndMessagesAreSentThroughTheConnection)
{
    sr::Initialize();
    sr::CreateRootDomain("connection");
    m_Conn.Awake();
    EXPECT_EQ(CodecRegistry::Instance().Rows().size(), 50u);
    Listener server;
    ASSERT_NO_FATAL_FAILURE(ConnectTo(server));

    // A connect result opens the login: a pooled LoginMsg_01 goes out and
    // the answer watch starts.
    m_Conn.OnConnectResult(true);
    Bytes frame = server.ReadExactly(16); // 10-byte payload padded to 16
    ASSERT_EQ(frame.size(), 16u);
    EXPECT_EQ(frame[6], 0x01);
    EXPECT_EQ(frame[7], 0x01);
    EXPECT_EQ(MessageFactory::PooledCount(sr::ClassOf<LoginMsg_01>::Get()), 1u);
    m_GameSeconds = 6.0f;
    m_Conn.Update();
    EXPECT_EQ(m_Calls.resets, 1); // no answer marked: the watch timed out

    // A failed connect result re-logs in.
    m_Conn.OnConnectResult(false);
    EXPECT_EQ(m_Calls.flows, 1);
    SetServerConnectionSend(nullptr);
    MessageFactory::ClearPools();
    sr::Shutdown();
}

} // namespace
