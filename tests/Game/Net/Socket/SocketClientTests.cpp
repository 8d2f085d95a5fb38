#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "Game/Net/Socket/SocketClient.h"

namespace {

using namespace game::net;
using namespace std::chrono_literals;

// A TCP listener on 127.0.0.1 with an ephemeral port; accepts one peer at a time.
class Listener {
public:
    Listener()
    {
        m_Fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(m_Fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)), 0);
        EXPECT_EQ(::listen(m_Fd, 1), 0);
        socklen_t len = sizeof(a);
        ::getsockname(m_Fd, reinterpret_cast<sockaddr*>(&a), &len);
        m_Port = ntohs(a.sin_port);
    }
    ~Listener()
    {
        if (m_Peer >= 0)
            ::close(m_Peer);
        ::close(m_Fd);
    }
    int Port() const { return m_Port; }
    void Accept() { m_Peer = ::accept(m_Fd, nullptr, nullptr); ASSERT_GE(m_Peer, 0); }
    void Write(const Bytes& bytes) { ASSERT_EQ(::send(m_Peer, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size())); }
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
    void ClosePeer() { ::close(m_Peer); m_Peer = -1; }

private:
    int m_Fd = -1;
    int m_Peer = -1;
    int m_Port = 0;
};

// What the client reported, gathered from its worker threads.
struct Recorder {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<SocketErrorCode> connects, closes;
    std::vector<Bytes> messages;

    void Attach(SocketClient& client)
    {
        client.onConnect.push_back([this](SocketClient&, SocketErrorCode c) { Add(connects, c); });
        client.onClose.push_back([this](SocketClient&, SocketErrorCode c) { Add(closes, c); });
        client.onMessage.push_back([this](SocketClient&, const Bytes& p) {
            std::lock_guard<std::mutex> g(lock);
            messages.push_back(p);
            changed.notify_all();
        });
    }
    void Add(std::vector<SocketErrorCode>& list, SocketErrorCode c)
    {
        std::lock_guard<std::mutex> g(lock);
        list.push_back(c);
        changed.notify_all();
    }
    template <class Pred>
    bool WaitFor(Pred pred)
    {
        std::unique_lock<std::mutex> g(lock);
        return changed.wait_for(g, 10s, pred);
    }
};

// The owner's connect, accepted by the listener and reported by onConnect.
void ConnectAndAccept(SocketClient& client, Listener& server, Recorder& rec)
{
    client.Connect("127.0.0.1", server.Port());
    server.Accept();
    ASSERT_TRUE(rec.WaitFor([&] { return rec.connects.size() == 1; }));
}

Bytes Concat(const Bytes& a, const Bytes& b)
{
    Bytes all = a;
    all.insert(all.end(), b.begin(), b.end());
    return all;
}

TEST(SocketClientTest, ReceivesFramesWholeCoalescedAndSplitInOrder)
{
    Listener server;
    SocketClient client("127.0.0.1", server.Port(), 8192);
    Recorder rec;
    rec.Attach(client);
    ASSERT_NO_FATAL_FAILURE(ConnectAndAccept(client, server, rec));
    EXPECT_EQ(rec.connects[0], 0);
    EXPECT_TRUE(client.IsConnected());

    Bytes big(5000, 'x');
    Bytes f1 = BuildFrame({0x01, 0x02, 0x03}, false);
    Bytes f2 = BuildFrame(big, true);
    Bytes f3 = BuildFrame({0xFF, 0xFE}, false);
    server.Write(f1);
    server.Write(Concat(f2, f3)); // coalesced
    Bytes f4 = BuildFrame(Bytes(40, 7), false);
    for (uint8_t b : f4) // split down to single bytes
        server.Write(Bytes{b});
    ASSERT_TRUE(rec.WaitFor([&] { return rec.messages.size() == 4; }));
    EXPECT_EQ(rec.messages[0], (Bytes{1, 2, 3, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(rec.messages[1], big);
    EXPECT_EQ(rec.messages[2], (Bytes{0xFF, 0xFE}));
    EXPECT_EQ(rec.messages[3].size(), 42u);

    client.Close(socket_error::kOwnerClose);
    EXPECT_FALSE(client.IsConnected());
    EXPECT_EQ(client.Socket(), -1);
    client.Close(123); // already closed: nothing
    std::lock_guard<std::mutex> g(rec.lock);
    EXPECT_TRUE(rec.closes.empty());
}

TEST(SocketClientTest, SendsFramedPayloadsInOrder)
{
    Listener server;
    SocketClient client("127.0.0.1", server.Port(), 16);
    Recorder rec;
    rec.Attach(client);
    client.Send({1, 2}, false); // not connected: dropped
    ASSERT_NO_FATAL_FAILURE(ConnectAndAccept(client, server, rec));
    Bytes longPayload(100, 'q');
    client.Send({1, 2, 3}, false);
    client.Send(longPayload, true);
    client.Send(Bytes(64, 5), true);
    Bytes expected = Concat(Concat(BuildFrame({1, 2, 3}, false), BuildFrame(longPayload, true)), BuildFrame(Bytes(64, 5), true));
    EXPECT_EQ(server.ReadExactly(expected.size()), expected);
}

TEST(SocketClientTest, MalformedHeaderAndPeerCloseEndTheConnectionWithAnError)
{
    for (bool malformed : {true, false}) {
        SCOPED_TRACE(malformed);
        Listener server;
        SocketClient client("127.0.0.1", server.Port(), 8192);
        Recorder rec;
        rec.Attach(client);
        ASSERT_NO_FATAL_FAILURE(ConnectAndAccept(client, server, rec));
        if (malformed) {
            Bytes bad(8, 0);
            WriteInt32LE(bad.data(), -6);
            server.Write(Concat(BuildFrame({1, 1}, false), bad));
        } else {
            server.ClosePeer();
        }
        ASSERT_TRUE(rec.WaitFor([&] { return rec.closes.size() == 1; }));
        EXPECT_EQ(rec.closes[0], socket_error::kReceiveFailed);
        EXPECT_TRUE(rec.messages.empty()); // frames cut with the bad header are not delivered
        EXPECT_FALSE(client.IsConnected());
    }
}

TEST(SocketClientTest, RefusedConnectReportsItsErrorAndTheClientCanConnectAgain)
{
    int port;
    {
        Listener gone;
        port = gone.Port();
    }
    SocketClient client("127.0.0.1", port, 8192);
    Recorder rec;
    rec.Attach(client);
    client.Connect();
    ASSERT_TRUE(rec.WaitFor([&] { return rec.closes.size() == 1; }));
    EXPECT_EQ(rec.closes[0], 10061); // connection refused
    EXPECT_FALSE(client.IsConnected());

    // Unresolvable hosts and bad ports do nothing and report nothing.
    client.Connect("", 80);
    client.Connect("127.0.0.1", 0);
    client.Connect("no-such-host.invalid", 80);
    EXPECT_EQ(client.Port(), port);

    Listener server;
    ASSERT_NO_FATAL_FAILURE(ConnectAndAccept(client, server, rec));
    EXPECT_EQ(client.Port(), server.Port());
    client.Close(socket_error::kSendFailed);
    std::lock_guard<std::mutex> g(rec.lock);
    EXPECT_EQ(rec.closes, (std::vector<SocketErrorCode>{10061, socket_error::kSendFailed}));
}

TEST(SocketClientTest, ConnectAskedWhileAnotherIsInFlightTakesTheNewTarget)
{
    // A listener whose backlog is full leaves the first connect in flight
    // (its handshake is not answered) until a queued peer is accepted.
    Listener busy, target;
    std::vector<int> fillers;
    for (int i = 0; i < 2; ++i) {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(uint16_t(busy.Port()));
        ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        fillers.push_back(fd);
    }
    SocketClient client("127.0.0.1", busy.Port(), 8192);
    Recorder rec;
    rec.Attach(client);
    client.Connect();
    client.Connect("127.0.0.1", target.Port());
    EXPECT_FALSE(client.IsConnected());
    busy.Accept(); // a free slot lets the first attempt complete on its retry
    target.Accept();
    // Polled outside the recorder's lock: the client raises its events under
    // its own lock, so asking the client while holding the recorder's would
    // take the two locks in the opposite order.
    bool reached = false;
    for (int i = 0; i < 1000 && !reached; ++i) {
        reached = client.IsConnected() && client.Port() == target.Port();
        if (!reached)
            std::this_thread::sleep_for(10ms);
    }
    ASSERT_TRUE(reached);
    EXPECT_EQ(client.Host(), "127.0.0.1");
    client.Send({0x01, 0x02}, false);
    EXPECT_EQ(target.ReadExactly(8), BuildFrame({0x01, 0x02}, false));
    for (int fd : fillers)
        ::close(fd);
}

TEST(SocketClientTest, MapsErrnoToSocketErrorNumbers)
{
    EXPECT_EQ(SocketErrorFromErrno(ECONNREFUSED), 10061);
    EXPECT_EQ(SocketErrorFromErrno(ECONNRESET), 10054);
    EXPECT_EQ(SocketErrorFromErrno(ETIMEDOUT), 10060);
    EXPECT_EQ(SocketErrorFromErrno(EHOSTUNREACH), 10065);
    EXPECT_EQ(SocketErrorFromErrno(0), socket_error::kReceiveFailed);
}

} // namespace
