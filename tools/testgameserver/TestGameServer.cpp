#include "tools/testgameserver/TestGameServer.h"

#include <arpa/inet.h>
#include <mbedtls/md5.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "Game/Net/Socket/PacketBuffer.h"
#include "Game/Net/Socket/WireFrame.h"

namespace testserver {

namespace {

// Little-endian message bytes, field by field.
class Writer {
public:
    explicit Writer(uint16_t id) { U16(id); }
    Writer& U8(uint8_t v) { b.push_back(v); return *this; }
    Writer& U16(uint16_t v) { return Raw(&v, 2); }
    Writer& U32(uint32_t v) { return Raw(&v, 4); }
    Writer& I32(int32_t v) { return Raw(&v, 4); }
    Writer& I64(int64_t v) { return Raw(&v, 8); }
    Writer& Zeros(size_t n) { b.resize(b.size() + n, 0); return *this; }
    Writer& Text(const std::string& s, size_t width)
    {
        size_t n = std::min(s.size(), width);
        b.insert(b.end(), s.begin(), s.begin() + long(n));
        return Zeros(width - n);
    }
    Writer& Raw(const void* p, size_t n)
    {
        auto* c = static_cast<const uint8_t*>(p);
        b.insert(b.end(), c, c + n);
        return *this;
    }
    Bytes b;
};

int Listen(int port, int& boundPort)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(port));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 || ::listen(fd, 8) != 0) {
        ::close(fd);
        return -1;
    }
    socklen_t len = sizeof(a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    boundPort = ntohs(a.sin_port);
    return fd;
}

uint16_t IdOf(const Bytes& p) { return p.size() < 2 ? 0 : uint16_t(p[0] | p[1] << 8); }

} // namespace

Bytes LoginDigest(const uint32_t challenge[2], const std::string& password)
{
    uint8_t proof[24];
    std::memcpy(proof, &challenge[0], 4);
    std::memcpy(proof + 4, &challenge[1], 4);
    mbedtls_md5_ret(reinterpret_cast<const uint8_t*>(password.data()), password.size(), proof + 8);
    Bytes digest(16);
    mbedtls_md5_ret(proof, sizeof(proof), digest.data());
    return digest;
}

TestGameServer::TestGameServer(ServerScript script, int loginPort, int gamePort) : m_Script(script)
{
    m_LoginFd = Listen(loginPort, m_LoginPort);
    m_GameFd = Listen(gamePort, m_GamePort);
    if (m_LoginFd >= 0)
        m_Threads.emplace_back([this] { Serve(m_LoginFd, false); });
    if (m_GameFd >= 0)
        m_Threads.emplace_back([this] { Serve(m_GameFd, true); });
}

TestGameServer::~TestGameServer() { Stop(); }

void TestGameServer::Stop()
{
    if (m_Stopping.exchange(true))
        return;
    for (std::thread& t : m_Threads)
        t.join();
    if (m_LoginFd >= 0)
        ::close(m_LoginFd);
    if (m_GameFd >= 0)
        ::close(m_GameFd);
}

std::vector<uint16_t> TestGameServer::Received()
{
    std::lock_guard<std::mutex> g(m_Lock);
    std::vector<uint16_t> ids;
    for (auto& [id, p] : m_Received)
        ids.push_back(id);
    return ids;
}

std::vector<Bytes> TestGameServer::ReceivedPayloads(uint16_t id)
{
    std::lock_guard<std::mutex> g(m_Lock);
    std::vector<Bytes> out;
    for (auto& [i, p] : m_Received)
        if (i == id)
            out.push_back(p);
    return out;
}

void TestGameServer::SendRawToLoginPeer(const Bytes& bytes)
{
    int fd = m_LoginPeer.load();
    if (fd >= 0)
        ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

// Accepts peers one after another until stopped (polling, so Stop is quick).
void TestGameServer::Serve(int listenFd, bool game)
{
    while (!m_Stopping) {
        pollfd p{listenFd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0)
            continue;
        int fd = ::accept(listenFd, nullptr, nullptr);
        if (fd < 0)
            continue;
        if (!game)
            m_LoginPeer = fd;
        Converse(fd, game);
        if (!game)
            m_LoginPeer = -1;
        ::close(fd);
    }
}

void TestGameServer::Converse(int fd, bool game)
{
    using namespace game::net;
    PacketBuffer buffer(8192);
    PayloadQueue frames;
    uint8_t chunk[4096];
    while (!m_Stopping) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0)
            continue;
        ssize_t n = ::recv(fd, chunk, sizeof(chunk), 0);
        if (n <= 0)
            return;
        buffer.Write(chunk, 0, size_t(n));
        if (!buffer.TryCut(frames))
            return;
        while (!frames.empty()) {
            Bytes payload = std::move(frames.front());
            frames.pop_front();
            uint16_t id = IdOf(payload);
            {
                std::lock_guard<std::mutex> g(m_Lock);
                m_Received.emplace_back(id, payload);
            }
            if (m_Script.dropOn != 0 && id == m_Script.dropOn)
                return;
            const ServerScript& s = m_Script;
            if (!game && id == 0x0101) {
                uint32_t hello = 0;
                if (payload.size() >= 6)
                    std::memcpy(&hello, payload.data() + 2, 4);
                if (hello != s.helloConstant)
                    return;
                Write(fd, {Writer(0x0201).U32(0).U32(s.challenge[0]).U32(s.challenge[1]).I32(s.refusal).Zeros(16).b});
            } else if (!game && id == 0x0301) {
                // LoginRecordA (193 bytes), then the 16-byte digest.
                Bytes expected = LoginDigest(s.challenge, s.password);
                bool ok = payload.size() >= 2 + 193 + 16 &&
                          std::equal(expected.begin(), expected.end(), payload.begin() + 2 + 193);
                Writer r(0x0401);
                r.I32(ok ? s.loginResult : s.wrongPasswordResult).U32(s.accountNumber).U32(0).Zeros(8).I32(0).I32(1);
                // LoginRecordB: name, 58 bytes up to the role rank, rank, two u32, u8[4].
                r.Text(s.roleName, 48).Zeros(58).U32(5).U32(0).U32(0).Zeros(4);
                Write(fd, {r.b});
            } else if (!game && id == 0x0701) {
                Writer key(0x0901);
                key.U32(s.sessionNumber).Raw(s.sessionKey, 24);
                Writer address(0x0801);
                address.I32(0).Text(s.roleName, 48).Raw(s.gameAddress, 4).U16(uint16_t(m_GamePort)).U32(0)
                    .U32(s.entryNumber).I64(s.roleId).U8(0).Zeros(260).U32(0);
                Write(fd, {key.b, address.b});
            } else if (game && id == 0x0501) {
                // account number, session number, u8, f32, then the key.
                bool ok = payload.size() >= 2 + 13 + 24 &&
                          std::memcmp(payload.data() + 2 + 13, s.sessionKey, 24) == 0;
                Write(fd, {Writer(0x0601).I32(0).U32(0).Zeros(8).I32(ok ? s.entryResult : 1).Zeros(16).b});
            }
        }
    }
}

void TestGameServer::Write(int fd, const std::vector<Bytes>& payloads)
{
    Bytes all;
    for (const Bytes& p : payloads) {
        Bytes frame = game::net::BuildFrame(p, false);
        if (m_Script.writes == ServerScript::Writes::Whole) {
            ::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
        } else if (m_Script.writes == ServerScript::Writes::Split) {
            for (uint8_t byte : frame) {
                ::send(fd, &byte, 1, MSG_NOSIGNAL);
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        } else {
            all.insert(all.end(), frame.begin(), frame.end());
        }
    }
    if (!all.empty())
        ::send(fd, all.data(), all.size(), MSG_NOSIGNAL);
}

} // namespace testserver
