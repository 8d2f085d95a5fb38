#pragma once
// The game's one connection to its server. It owns at most one SocketClient,
// moves the payloads received on worker threads to the main thread once per
// frame (Update), hands each to the message handler given at connect time,
// turns socket events into main-thread events for one state listener and
// carries the recovery policy: reconnect prompts with an attempt counter, the
// automatic re-login, a 6-second watch for the answer to a login request
// (game time), the idle probe after more than 5 seconds without data and the
// return to the start scene. Worker threads enter only the four socket
// handlers; everything else runs on the main thread.
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "Game/Net/Connection/ConnectionServices.h"
#include "Game/Net/Socket/SocketClient.h"

namespace game::net {

class ServerConnection {
public:
    using MessageHandler = std::function<void(const Bytes& payload)>;
    using StateListener = std::function<void(bool connected)>;
    // Milliseconds of a monotonic clock (the idle watch's "now").
    using Clock = std::function<int64_t()>;

    static constexpr int32_t kPlayScene = 5;       // asked about reconnecting
    static constexpr int32_t kConnectScene = 2;    // a lost connection restarts the flow
    static constexpr int64_t kIdleMillis = 5000;   // silence before the idle probe
    static constexpr float kAnswerSeconds = 6.0f;  // the answer watch, in game time
    static constexpr int32_t kBufferSize = 8192;

    // The program's connection, created (and started) on first use.
    static ServerConnection& Instance();

    ServerConnection();
    ~ServerConnection();
    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;

    // Start-up: fills the codec registry's table and becomes the connection
    // the message factory sends through.
    void Awake();
    // Once per frame on the main thread.
    void Update();

    void Connect(const std::string& host, int32_t port, MessageHandler handler);
    void Send(const Bytes& payload);
    bool IsConnected() const;
    void Close();
    void SetStateListener(StateListener listener) { m_StateListener = std::move(listener); }
    void ClearStateListener() { m_StateListener = nullptr; }

    void Reconnect(bool ask);
    void Relogin();
    void ForceRelogin();
    void ReconnectNow();
    void HandleConnectionLost();
    void StartAnswerWatch();
    void MarkAnswered() { m_Answered = true; }
    void StartIdleWatch();
    void OnIdleTimeout();
    void OnNetworkChanged(int32_t type);
    void OnConnectResult(bool connected);
    void Shutdown() { Close(); }
    // The prompts' button actions: close and re-login; reset and go back.
    void RetryAction()
    {
        Close();
        Relogin();
    }
    void GiveUpAction() { HandleConnectionLost(); }

    ConnectionServices& Services() { return m_Services; }
    ConnectionTexts& Texts() { return m_Texts; }
    void SetClock(Clock clock) { m_Clock = std::move(clock); }
    void SetIdleCheckEnabled(bool enabled) { m_IdleCheckEnabled = enabled; }

    int32_t ReconnectAttempts() const { return m_ReconnectAttempts; }
    int32_t AnswerTimeouts() const { return m_AnswerTimeouts; }
    size_t PendingPayloads() const { return m_PendingFrames.size(); }
    // Payloads received and not yet taken by an update.
    size_t ReceivedPayloads()
    {
        std::lock_guard<std::mutex> guard(m_IncomingLock);
        return m_IncomingFrames.size();
    }
    SocketClient* Client() const { return m_Client.get(); }

private:
    // Ties a client's handlers to this connection until Close cuts them off.
    struct Link {
        bool live = true; // guarded by both the incoming and the event lock
    };

    void OnSocketConnected(const std::shared_ptr<Link>& link);
    void OnSocketClosed(const std::shared_ptr<Link>& link, SocketClient& client, SocketErrorCode code);
    void OnReceiveWait(const std::shared_ptr<Link>& link, bool waiting);
    void OnSocketMessage(const std::shared_ptr<Link>& link, const Bytes& payload);
    void HandleConnectedEvent();
    void HandleClosedEvent();
    bool ShouldCheckIdle() const;
    // The watch routine: once its 6 seconds of game time have passed, a
    // missing answer times out.
    void AnswerWatch();
    int64_t NowMillis() const;

    ConnectionServices m_Services;
    ConnectionTexts m_Texts;
    Clock m_Clock;

    MessageHandler m_MessageHandler;
    StateListener m_StateListener;

    std::mutex m_IncomingLock;
    std::deque<Bytes> m_IncomingFrames;
    std::deque<Bytes> m_PendingFrames;

    std::mutex m_EventLock;
    int32_t m_PendingEvent = 0; // 0 none, 1 connected, 2 closed

    std::mutex m_IdleLock;
    int32_t m_IdleState = 0; // 0 fired or never armed, 1 armed, 2 data arriving
    int64_t m_IdleSince = 0;

    bool m_IdleCheckEnabled = true;
    int32_t m_ReconnectAttempts = 0;
    int32_t m_NetworkType = -1;
    bool m_Answered = false;
    int32_t m_AnswerTimeouts = 0;
    bool m_WatchRunning = false;
    float m_WatchDeadline = 0.0f;
    bool m_Awake = false;

    std::shared_ptr<Link> m_Link;
    // Declared last: destroyed first, so its workers are gone before the
    // state their handlers touch.
    std::unique_ptr<SocketClient> m_Client;
};

} // namespace game::net
