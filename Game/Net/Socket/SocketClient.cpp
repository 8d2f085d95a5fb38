#include "Game/Net/Socket/SocketClient.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <unistd.h>

namespace game::net {

SocketErrorCode SocketErrorFromErrno(int err)
{
    struct Row { int err; SocketErrorCode code; };
    static constexpr Row kTable[] = {
        {EINTR, 10004}, {EBADF, 10009}, {EACCES, 10013}, {EFAULT, 10014}, {EINVAL, 10022},
        {EMFILE, 10024}, {EWOULDBLOCK, 10035}, {EINPROGRESS, 10036}, {EALREADY, 10037},
        {ENOTSOCK, 10038}, {EMSGSIZE, 10040}, {EPROTOTYPE, 10041}, {EPROTONOSUPPORT, 10043},
        {EAFNOSUPPORT, 10047}, {EADDRINUSE, 10048}, {EADDRNOTAVAIL, 10049}, {ENETDOWN, 10050},
        {ENETUNREACH, 10051}, {ENETRESET, 10052}, {ECONNABORTED, 10053}, {ECONNRESET, 10054},
        {ENOBUFS, 10055}, {EISCONN, 10056}, {ENOTCONN, 10057}, {ESHUTDOWN, 10058},
        {ETIMEDOUT, 10060}, {ECONNREFUSED, 10061}, {EHOSTDOWN, 10064}, {EHOSTUNREACH, 10065},
        {EPIPE, 10058},
    };
    for (const Row& row : kTable)
        if (row.err == err)
            return row.code;
    return socket_error::kReceiveFailed;
}

// One connection attempt and its socket. Worker threads hold it, so the
// descriptor is only released once no thread can still use it.
struct SocketClient::Session {
    int fd = -1;
    Endpoint endpoint;
    std::atomic<bool> connected{false};
    std::atomic<bool> closed{false};
    ~Session()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

SocketClient::SocketClient(std::string host, int32_t port, int32_t bufferSize)
    : m_Host(std::move(host)), m_Port(port), m_BufferSize(bufferSize > 0 ? bufferSize : 8192),
      m_SendBuffer(m_BufferSize)
{
    m_Endpoint = Resolve(m_Host, m_Port);
}

SocketClient::~SocketClient()
{
    Close(socket_error::kOwnerClose);
    {
        std::lock_guard<std::recursive_mutex> guard(m_Lock);
        if (m_Session) {
            ::shutdown(m_Session->fd, SHUT_RDWR);
            m_Session->closed = true;
        }
        m_Session.reset();
    }
    m_SendReady.notify_all();
    JoinWorkers();
}

SocketClient::Endpoint SocketClient::Resolve(const std::string& host, int32_t port)
{
    Endpoint ep;
    if (host.empty() || port < 1 || port > 65535)
        return ep;
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    // Numeric addresses parse without a lookup; names take the first answer.
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &result) != 0 || result == nullptr)
        return ep;
    std::memcpy(&ep.address, result->ai_addr, result->ai_addrlen);
    ep.length = result->ai_addrlen;
    ::freeaddrinfo(result);
    if (ep.address.ss_family == AF_INET)
        reinterpret_cast<sockaddr_in*>(&ep.address)->sin_port = htons(uint16_t(port));
    else if (ep.address.ss_family == AF_INET6)
        reinterpret_cast<sockaddr_in6*>(&ep.address)->sin6_port = htons(uint16_t(port));
    else
        return Endpoint{};
    ep.valid = true;
    return ep;
}

void SocketClient::Connect(const std::string& host, int32_t port)
{
    std::unique_lock<std::recursive_mutex> lock(m_Lock);
    if (host.empty() || port < 1)
        return;
    if (m_Connecting) {
        m_PendingHost = host;
        m_PendingPort = port;
        m_HasPendingTarget = true;
        return;
    }
    if (m_Session && m_Session->connected)
        return;
    Endpoint ep = Resolve(host, port);
    if (!ep.valid)
        return;
    {
        std::lock_guard<std::mutex> sendGuard(m_SendLock);
        m_SendBuffer.Clear();
    }
    m_Host = host;
    m_Port = port;
    m_Endpoint = ep;
    StartConnect(lock);
}

void SocketClient::Connect()
{
    std::unique_lock<std::recursive_mutex> lock(m_Lock);
    if (m_Connecting || (m_Session && m_Session->connected) || !m_Endpoint.valid)
        return;
    StartConnect(lock);
}

void SocketClient::StartConnect(std::unique_lock<std::recursive_mutex>& lock)
{
    // Threads of an earlier connection have been told to stop; wait for them
    // outside the lock (they may be closing, which takes it).
    lock.unlock();
    JoinWorkers();
    lock.lock();
    if (m_Connecting || (m_Session && m_Session->connected))
        return;
    {
        std::lock_guard<std::mutex> sendGuard(m_SendLock);
        m_SendBuffer.Clear();
    }
    LaunchAttempt();
}

void SocketClient::LaunchAttempt()
{
    auto session = std::make_shared<Session>();
    session->endpoint = m_Endpoint;
    session->fd = ::socket(m_Endpoint.address.ss_family, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (session->fd < 0) {
        // Nothing can be in flight: report it like a failed connect.
        SocketErrorCode code = SocketErrorFromErrno(errno);
        for (auto& h : onClose)
            h(*this, code);
        return;
    }
    m_Connecting = true;
    m_Session = session;
    m_Workers.emplace_back([this, session] { RunConnection(session); });
}

void SocketClient::RunConnection(std::shared_ptr<Session> session)
{
    int rc = ::connect(session->fd, reinterpret_cast<const sockaddr*>(&session->endpoint.address), session->endpoint.length);
    OnConnectCompleted(session, rc == 0 ? socket_error::kSuccess : SocketErrorFromErrno(errno));
    if (!session->connected)
        return;

    Bytes receiveBuffer(static_cast<size_t>(m_BufferSize));
    PacketBuffer received(m_BufferSize);
    PayloadQueue frames;
    for (;;) {
        if (onReceiveWait)
            onReceiveWait(true);
        ssize_t n = ::recv(session->fd, receiveBuffer.data(), receiveBuffer.size(), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (onReceiveWait)
            onReceiveWait(false);
        if (n <= 0 || session->closed) {
            CloseSession(session, socket_error::kReceiveFailed);
            return;
        }
        try {
            received.Write(receiveBuffer.data(), 0, size_t(n));
            if (!received.TryCut(frames)) {
                // A header failing the length test: the stream cannot be
                // resynchronised, so the connection ends with an error.
                CloseSession(session, socket_error::kReceiveFailed);
                return;
            }
            while (!frames.empty()) {
                Bytes payload = std::move(frames.front());
                frames.pop_front();
                for (auto& h : onMessage)
                    h(*this, payload);
            }
        } catch (...) {
            CloseSession(session, socket_error::kReceiveFailed);
            return;
        }
    }
}

void SocketClient::OnConnectCompleted(const std::shared_ptr<Session>& session, SocketErrorCode code)
{
    std::unique_lock<std::recursive_mutex> lock(m_Lock);
    if (m_Session != session)
        return;
    m_Connecting = false;
    if (code != socket_error::kSuccess) {
        CloseSession(session, code);
    } else {
        session->connected = true;
        for (auto& h : onConnect)
            h(*this, socket_error::kSuccess);
        if (!session->closed)
            m_Workers.emplace_back([this, session] { RunSender(session); });
    }
    // A target asked for while this attempt was in flight is taken now.
    if (m_HasPendingTarget) {
        m_HasPendingTarget = false;
        std::string host = m_PendingHost;
        int32_t port = m_PendingPort;
        if (session->connected && (host != m_Host || port != m_Port)) {
            CloseSession(session, socket_error::kOwnerClose);
        }
        if (!session->connected || session->closed) {
            Endpoint ep = Resolve(host, port);
            if (ep.valid) {
                m_Host = host;
                m_Port = port;
                m_Endpoint = ep;
                LaunchAttempt();
            }
        }
    }
}

void SocketClient::RunSender(std::shared_ptr<Session> session)
{
    for (;;) {
        Bytes chunk;
        {
            std::unique_lock<std::mutex> lock(m_SendLock);
            m_SendReady.wait(lock, [&] { return session->closed || m_SendBuffer.Unread() > 0; });
            if (session->closed)
                return;
            chunk = m_SendBuffer.Read();
        }
        size_t sent = 0;
        while (sent < chunk.size()) {
            ssize_t n = ::send(session->fd, chunk.data() + sent, chunk.size() - sent, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                CloseSession(session, socket_error::kSendFailed);
                return;
            }
            sent += size_t(n);
        }
    }
}

void SocketClient::Send(const Bytes& payload, bool compress)
{
    SendFrame(BuildFrame(payload, compress));
}

void SocketClient::SendFrame(Bytes frame)
{
    if (!IsConnected())
        return;
    {
        std::lock_guard<std::mutex> guard(m_SendLock);
        m_SendBuffer.Write(frame.data(), 0, frame.size());
    }
    m_SendReady.notify_all();
}

void SocketClient::Close(SocketErrorCode code)
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    CloseSession(m_Session, code);
}

void SocketClient::CloseSession(const std::shared_ptr<Session>& session, SocketErrorCode code)
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    if (!session || session != m_Session || session->closed.exchange(true))
        return;
    ::shutdown(session->fd, SHUT_RDWR);
    m_Connecting = false;
    session->connected = false;
    m_SendReady.notify_all();
    if (code != socket_error::kOwnerClose)
        for (auto& h : onClose)
            h(*this, code);
    m_Session.reset();
}

void SocketClient::JoinWorkers()
{
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::recursive_mutex> guard(m_Lock);
        workers.swap(m_Workers);
    }
    for (auto& t : workers) {
        if (t.get_id() == std::this_thread::get_id())
            t.detach(); // a handler reconnecting from its own worker
        else if (t.joinable())
            t.join();
    }
}

bool SocketClient::IsConnected() const
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    return m_Session && m_Session->connected && !m_Session->closed;
}

std::string SocketClient::Host() const
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    return m_Host;
}

int32_t SocketClient::Port() const
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    return m_Port;
}

int SocketClient::Socket() const
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    return m_Session ? m_Session->fd : -1;
}

} // namespace game::net
