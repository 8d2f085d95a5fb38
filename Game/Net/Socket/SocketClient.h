#pragma once
// The client end of the game's TCP connection. It resolves the host, connects
// on a worker thread, frames outgoing payloads (one sender thread keeps at
// most one send in flight), cuts the received stream into frames on the
// receive thread and reports through its callbacks. It knows nothing of
// message ids. Attach handlers before connecting; onMessage, onReceiveWait
// and onClose may run on worker threads and must be thread-safe.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <netinet/in.h>
#include <sys/socket.h>

#include "Game/Net/Socket/PacketBuffer.h"

namespace game::net {

// 0 for success, otherwise a Windows Sockets error number.
using SocketErrorCode = int32_t;
namespace socket_error {
constexpr SocketErrorCode kSuccess = 0;
constexpr SocketErrorCode kReceiveFailed = 11003;  // WSANO_RECOVERY
constexpr SocketErrorCode kSendNotStarted = 997;   // WSA_IO_PENDING
constexpr SocketErrorCode kSendFailed = 995;       // WSA_OPERATION_ABORTED
constexpr SocketErrorCode kOwnerClose = 10109;     // WSATYPE_NOT_FOUND
} // namespace socket_error

// The socket error number for a POSIX errno value.
SocketErrorCode SocketErrorFromErrno(int err);

class SocketClient;
using SocketEventHandler = std::function<void(SocketClient&, SocketErrorCode)>;
using SocketMessageHandler = std::function<void(SocketClient&, const Bytes&)>;
using ReceiveWaitHandler = std::function<void(bool waiting)>;

class SocketClient {
public:
    SocketClient(std::string host, int32_t port, int32_t bufferSize);
    ~SocketClient();
    SocketClient(const SocketClient&) = delete;
    SocketClient& operator=(const SocketClient&) = delete;

    std::vector<SocketEventHandler> onConnect;
    std::vector<SocketEventHandler> onClose;
    std::vector<SocketMessageHandler> onMessage;
    ReceiveWaitHandler onReceiveWait;

    // Connects to a (possibly new) host and port. Nothing happens for an
    // empty host, a port below 1, a host that does not resolve or while
    // connected. Asked while a connect is in flight, the new target is kept
    // and taken as soon as that attempt has reported.
    void Connect(const std::string& host, int32_t port);
    // Connects to the stored endpoint.
    void Connect();
    // Frames and queues one payload; dropped silently while not connected.
    void Send(const Bytes& payload, bool compress);
    // Closes; onClose is raised with the code unless it is 10109 (the owner's
    // own close). No effect while closed.
    void Close(SocketErrorCode code);

    bool IsConnected() const;
    std::string Host() const;
    int32_t Port() const;
    // The socket's descriptor, or -1 while closed.
    int Socket() const;

private:
    struct Session;
    struct Endpoint {
        sockaddr_storage address{};
        socklen_t length = 0;
        bool valid = false;
    };
    static Endpoint Resolve(const std::string& host, int32_t port);
    void StartConnect(std::unique_lock<std::recursive_mutex>& lock);
    void LaunchAttempt();
    void RunConnection(std::shared_ptr<Session> session);
    void RunSender(std::shared_ptr<Session> session);
    void OnConnectCompleted(const std::shared_ptr<Session>& session, SocketErrorCode code);
    void CloseSession(const std::shared_ptr<Session>& session, SocketErrorCode code);
    void SendFrame(Bytes frame);
    void JoinWorkers();

    mutable std::recursive_mutex m_Lock; // the client's own lock (Close, connect state)
    std::string m_Host;
    int32_t m_Port;
    int32_t m_BufferSize;
    Endpoint m_Endpoint;
    bool m_Connecting = false;
    bool m_HasPendingTarget = false;
    std::string m_PendingHost;
    int32_t m_PendingPort = 0;
    std::shared_ptr<Session> m_Session;

    std::mutex m_SendLock; // guards the send buffer
    std::condition_variable m_SendReady;
    PacketBuffer m_SendBuffer;
    std::vector<std::thread> m_Workers;
};

} // namespace game::net
