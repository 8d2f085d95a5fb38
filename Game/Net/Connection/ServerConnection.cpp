#include "Game/Net/Connection/ServerConnection.h"

#include <exception>
#include <utility>

#include "Game/Core/GameLog.h"
#include "Game/Net/Codec/GameMessages.h"
#include "Game/Net/Codec/MessageFactory.h"
#include "Game/Net/Codec/CodecRegistry.h"

namespace game::net {

namespace {

// The symbolic name of a socket error number, for the close log line.
std::string SocketErrorName(SocketErrorCode code)
{
    struct Row { SocketErrorCode code; const char* name; };
    static constexpr Row kNames[] = {
        {0, "Success"}, {995, "OperationAborted"}, {997, "IOPending"}, {10004, "Interrupted"},
        {10013, "AccessDenied"}, {10014, "Fault"}, {10022, "InvalidArgument"}, {10024, "TooManyOpenSockets"},
        {10035, "WouldBlock"}, {10036, "InProgress"}, {10037, "AlreadyInProgress"}, {10038, "NotSocket"},
        {10040, "MessageSize"}, {10041, "ProtocolType"}, {10043, "ProtocolNotSupported"},
        {10047, "AddressFamilyNotSupported"}, {10048, "AddressAlreadyInUse"}, {10049, "AddressNotAvailable"},
        {10050, "NetworkDown"}, {10051, "NetworkUnreachable"}, {10052, "NetworkReset"},
        {10053, "ConnectionAborted"}, {10054, "ConnectionReset"}, {10055, "NoBufferSpaceAvailable"},
        {10056, "IsConnected"}, {10057, "NotConnected"}, {10058, "Shutdown"}, {10060, "TimedOut"},
        {10061, "ConnectionRefused"}, {10064, "HostDown"}, {10065, "HostUnreachable"},
        {10109, "TypeNotFound"}, {11003, "NoRecovery"},
    };
    for (const Row& row : kNames)
        if (row.code == code)
            return row.name;
    return std::to_string(code);
}

} // namespace

GameData& GameData::Instance()
{
    static GameData data;
    return data;
}

SdkAccountInfo& SdkAccountInfo::Instance()
{
    static SdkAccountInfo info;
    return info;
}

SdkManager& SdkManager::Instance()
{
    static SdkManager manager;
    return manager;
}

ServerConnection& ServerConnection::Instance()
{
    static ServerConnection* connection = [] {
        auto* c = new ServerConnection(); // lives for the whole run
        c->Awake();
        return c;
    }();
    return *connection;
}

ServerConnection::ServerConnection() = default;

ServerConnection::~ServerConnection()
{
    if (m_Awake)
        SetServerConnectionSend(nullptr);
    if (m_Link) {
        std::scoped_lock guard(m_IncomingLock, m_EventLock);
        m_Link->live = false;
    }
    m_Client.reset();
}

void ServerConnection::Awake()
{
    if (m_Awake)
        return;
    m_Awake = true;
    CodecRegistry& registry = CodecRegistry::Instance();
    if (registry.Rows().empty())
        registry.Init();
    SetServerConnectionSend([this](const std::vector<uint8_t>& bytes) { Send(bytes); });
}

int64_t ServerConnection::NowMillis() const
{
    if (m_Clock)
        return m_Clock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void ServerConnection::Connect(const std::string& host, int32_t port, MessageHandler handler)
{
    m_MessageHandler = std::move(handler);
    if (m_Client && m_Client->IsConnected())
        Close();
    if (!m_Client) {
        // The handlers hold the link, not the connection's state: Close cuts
        // them off before the client goes, so nothing of an old connection
        // reaches the queues.
        auto link = std::make_shared<Link>();
        auto client = std::make_unique<SocketClient>(host, port, kBufferSize);
        client->onConnect.push_back([this, link](SocketClient&, SocketErrorCode) { OnSocketConnected(link); });
        client->onClose.push_back(
            [this, link](SocketClient& c, SocketErrorCode code) { OnSocketClosed(link, c, code); });
        client->onReceiveWait = [this, link](bool waiting) { OnReceiveWait(link, waiting); };
        // Attached once per client (a reused client keeps it).
        client->onMessage.push_back([this, link](SocketClient&, const Bytes& p) { OnSocketMessage(link, p); });
        m_Link = std::move(link);
        m_Client = std::move(client);
    }
    m_Client->Connect(host, port);
}

void ServerConnection::Send(const Bytes& payload)
{
    if (m_Client && m_Client->IsConnected()) {
        m_Client->Send(payload, false); // the game never compresses outgoing frames
        return;
    }
    GameData& data = GameData::Instance();
    if (data.Reconnecting || data.SkipReconnectPrompt)
        return;
    Reconnect(true);
}

bool ServerConnection::IsConnected() const
{
    return m_Client && m_Client->IsConnected();
}

void ServerConnection::Close()
{
    if (!m_Client || !m_Client->IsConnected())
        return; // an unconnected client is kept for the next connect
    {
        std::scoped_lock guard(m_IncomingLock, m_EventLock);
        m_Link->live = false;
        m_IncomingFrames.clear();
    }
    m_Client->Close(socket_error::kOwnerClose);
    m_PendingFrames.clear();
    m_Client.reset();
    m_Link.reset();
}

// --- socket handlers (worker threads) ---------------------------------------

void ServerConnection::OnSocketMessage(const std::shared_ptr<Link>& link, const Bytes& payload)
{
    std::lock_guard<std::mutex> guard(m_IncomingLock);
    if (link->live)
        m_IncomingFrames.push_back(payload);
}

void ServerConnection::OnSocketConnected(const std::shared_ptr<Link>& link)
{
    std::lock_guard<std::mutex> guard(m_EventLock);
    if (link->live)
        m_PendingEvent = 1;
}

void ServerConnection::OnSocketClosed(const std::shared_ptr<Link>& link, SocketClient& client, SocketErrorCode code)
{
    GameLog::Error("Connection to " + client.Host() + ":" + std::to_string(client.Port()) + " closed: " +
                   SocketErrorName(code));
    std::lock_guard<std::mutex> guard(m_EventLock);
    if (link->live)
        m_PendingEvent = 2;
}

void ServerConnection::OnReceiveWait(const std::shared_ptr<Link>& link, bool waiting)
{
    std::lock_guard<std::mutex> guard(m_IdleLock);
    if (waiting) {
        m_IdleState = 1;
        m_IdleSince = NowMillis();
    } else {
        m_IdleState = 2;
    }
}

// --- the frame pump (main thread) -------------------------------------------

void ServerConnection::Update()
{
    AnswerWatch();
    {
        std::lock_guard<std::mutex> guard(m_IncomingLock);
        while (!m_IncomingFrames.empty()) {
            m_PendingFrames.push_back(std::move(m_IncomingFrames.front()));
            m_IncomingFrames.pop_front();
        }
    }
    while (!m_PendingFrames.empty()) {
        Bytes payload = std::move(m_PendingFrames.front());
        m_PendingFrames.pop_front();
        if (!m_MessageHandler)
            continue; // nobody listens: dropped, so the pump never stalls
        try {
            m_MessageHandler(payload);
        } catch (const std::exception& e) {
            // The payload is not delivered again; the rest go first next frame.
            GameLog::Error(std::string("A received message failed: ") + e.what());
            return;
        } catch (...) {
            GameLog::Error("A received message failed");
            return;
        }
    }
    int32_t event;
    {
        std::lock_guard<std::mutex> guard(m_EventLock);
        event = m_PendingEvent;
        m_PendingEvent = 0;
    }
    if (event == 1)
        HandleConnectedEvent();
    else if (event == 2)
        HandleClosedEvent();
    std::lock_guard<std::mutex> guard(m_IdleLock);
    if (ShouldCheckIdle() && m_IdleState == 1 && NowMillis() - m_IdleSince > kIdleMillis) {
        m_IdleState = 0;
        OnIdleTimeout();
    }
}

void ServerConnection::HandleConnectedEvent()
{
    if (m_StateListener)
        m_StateListener(true);
}

void ServerConnection::HandleClosedEvent()
{
    if (m_Services.setWaitIndicator)
        m_Services.setWaitIndicator(false);
    if (m_StateListener)
        m_StateListener(false);
    else
        Reconnect(true);
}

// --- recovery (main thread) -------------------------------------------------

void ServerConnection::Reconnect(bool ask)
{
    if (IsConnected())
        return;
    int32_t scene = m_Services.CurrentSceneId();
    if (scene < 0)
        return;
    if (scene == kPlayScene) {
        if (GameData::Instance().SkipReconnectPrompt || !ask) {
            Close();
            Relogin();
            return;
        }
        int32_t n = m_ReconnectAttempts++;
        if (!m_Services.showOk)
            return;
        if (n < 4)
            m_Services.showOk(m_Texts.retryPrompt, [this] { RetryAction(); }, m_Texts.promptButton);
        else
            m_Services.showOk(m_Texts.giveUpPrompt, [this] { GiveUpAction(); }, m_Texts.promptButton);
    } else if (scene == kConnectScene) {
        if (m_Services.startConnectionFlow)
            m_Services.startConnectionFlow();
        if (m_Services.showTip)
            m_Services.showTip(m_Texts.restartTip);
    }
}

void ServerConnection::Relogin()
{
    int32_t scene = m_Services.CurrentSceneId();
    if (scene >= 0 && scene != kPlayScene)
        return;
    if (m_Services.setWaitIndicator)
        m_Services.setWaitIndicator(true);
    GameData& data = GameData::Instance();
    data.Reconnecting = true;
    data.SessionRestarted = true;
    if (m_Services.restoreSavedLogin)
        m_Services.restoreSavedLogin(!data.SkipReconnectPrompt);
    if (m_Services.startConnectionFlow)
        m_Services.startConnectionFlow();
}

void ServerConnection::ForceRelogin()
{
    if (!IsConnected())
        return;
    Close();
    Relogin();
}

void ServerConnection::ReconnectNow()
{
    Close();
    if (m_Services.startConnectionFlow)
        m_Services.startConnectionFlow();
}

void ServerConnection::HandleConnectionLost()
{
    if (m_Services.resetSession)
        m_Services.resetSession();
    GameData& data = GameData::Instance();
    data.Reconnecting = false;
    data.SessionRestarted = true;
    if (m_Services.loadStartScene)
        m_Services.loadStartScene();
    if (m_Services.setWaitIndicator)
        m_Services.setWaitIndicator(false);
    m_ReconnectAttempts = 0;
    Close();
}

void ServerConnection::OnNetworkChanged(int32_t type)
{
    if (type == m_NetworkType)
        return;
    m_NetworkType = type;
    if ((type == 0 || type == 1 || type == 2) && IsConnected()) {
        Close();
        Reconnect(true);
    }
}

void ServerConnection::OnConnectResult(bool connected)
{
    ClearStateListener();
    if (!connected) {
        Relogin();
        return;
    }
    auto* hello = MessageFactory::Get<LoginMsg_01>();
    MessageFactory::Send(hello, true);
    MarkAnswered();
    StartAnswerWatch();
}

// --- the answer watch and the idle probe -------------------------------------

void ServerConnection::StartAnswerWatch()
{
    m_Answered = false;
    // A watch still running is replaced: only the newest can time out.
    m_WatchRunning = true;
    m_WatchDeadline = GameTime::Now() + kAnswerSeconds;
}

void ServerConnection::AnswerWatch()
{
    if (!m_WatchRunning || GameTime::Now() < m_WatchDeadline)
        return;
    m_WatchRunning = false;
    if (m_Answered)
        return;
    if (m_Services.showTip)
        m_Services.showTip(m_Texts.answerTimeoutTip);
    int32_t n = m_AnswerTimeouts++;
    if (n < 4) {
        HandleConnectionLost();
    } else {
        SdkManager::Instance().Init();
        m_AnswerTimeouts = 0;
    }
}

void ServerConnection::StartIdleWatch()
{
    std::lock_guard<std::mutex> guard(m_IdleLock);
    m_IdleState = 1;
    m_IdleSince = NowMillis();
}

bool ServerConnection::ShouldCheckIdle() const
{
    return m_IdleCheckEnabled && m_Services.CurrentSceneId() == kPlayScene && !GameData::Instance().IdleCheckPaused;
}

void ServerConnection::OnIdleTimeout()
{
    if (m_Services.sendText)
        m_Services.sendText(m_Texts.idleCommand);
}

} // namespace game::net
