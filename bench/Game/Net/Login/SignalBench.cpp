// Signals answered over loopback: a peer on 127.0.0.1 writes 100,000
// SignalMsg_FE frames and reads the answers; the client cuts the frames on
// its receive thread, pumps them once per frame into the dispatcher, whose
// signal handler flips the flag and sends the answer through the message
// factory and the connection. Reference: a minimal echo on raw recv/send.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "bench/BenchRatio.h"
#include "Game/Net/Codec/MessageFactory.h"
#include "Game/Net/Login/LoginExchange.h"
#include "Game/Net/Socket/WireFrame.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace {

using namespace game::net;
namespace sr = scriptruntime;

constexpr int kSignals = 100000;

int ListenLoopback(int& port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    ::listen(fd, 1);
    socklen_t len = sizeof(a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    return fd;
}

int ConnectLoopback(int port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(port));
    ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    return fd;
}

Bytes SignalStream()
{
    Bytes frame = BuildFrame(Bytes{0xFF, 0xFE, 0, 0x5A}, false);
    Bytes all;
    for (int i = 0; i < kSignals; ++i)
        all.insert(all.end(), frame.begin(), frame.end());
    return all;
}

// The peer: one thread writes every signal, another reads the answers; done
// once all answer bytes arrived.
void RunPeer(int fd, const Bytes& stream, std::atomic<bool>& done)
{
    std::thread writer([&] {
        size_t sent = 0;
        while (sent < stream.size()) {
            ssize_t n = ::send(fd, stream.data() + sent, stream.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            sent += size_t(n);
        }
    });
    Bytes buffer(65536);
    size_t got = 0;
    while (got < stream.size()) {
        ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (n <= 0)
            break;
        got += size_t(n);
    }
    writer.join();
    done = true;
}

void BM_SignalsAnsweredByTheClient(benchmark::State& state)
{
    sr::Initialize();
    sr::CreateRootDomain("bench");
    const Bytes stream = SignalStream();
    for (auto _ : state) {
        int port = 0;
        int listenFd = ListenLoopback(port);
        auto connection = std::make_unique<ServerConnection>();
        connection->Awake();
        connection->Connect("127.0.0.1", port, [](const Bytes& p) { MessageDispatcher::Instance()->Dispatch(p); });
        int peer = ::accept(listenFd, nullptr, nullptr);
        std::atomic<bool> done{false};
        std::thread peerThread([&] { RunPeer(peer, stream, done); });
        while (!done)
            connection->Update();
        peerThread.join();
        connection.reset();
        ::close(peer);
        ::close(listenFd);
        MessageFactory::ClearPools();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSignals);
    SetServerConnectionSend(nullptr);
    sr::Shutdown();
}
BENCHMARK(BM_SignalsAnsweredByTheClient)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RawEcho_Reference(benchmark::State& state)
{
    const Bytes stream = SignalStream();
    for (auto _ : state) {
        int port = 0;
        int listenFd = ListenLoopback(port);
        int client = ConnectLoopback(port);
        int peer = ::accept(listenFd, nullptr, nullptr);
        std::thread echo([&] {
            Bytes buffer(8192);
            size_t echoed = 0;
            while (echoed < stream.size()) {
                ssize_t n = ::recv(client, buffer.data(), buffer.size(), 0);
                if (n <= 0)
                    return;
                for (ssize_t at = 0; at < n;) {
                    ssize_t w = ::send(client, buffer.data() + at, size_t(n - at), MSG_NOSIGNAL);
                    if (w <= 0)
                        return;
                    at += w;
                }
                echoed += size_t(n);
            }
        });
        std::atomic<bool> done{false};
        RunPeer(peer, stream, done);
        echo.join();
        ::close(client);
        ::close(peer);
        ::close(listenFd);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSignals);
}
BENCHMARK(BM_RawEcho_Reference)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

QUELT_BENCH_MAIN_WITH_RATIOS({"BM_SignalsAnsweredByTheClient/real_time", "BM_RawEcho_Reference/real_time", 0});
