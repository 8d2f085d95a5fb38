#pragma once
// A scripted game server for tests and local runs: a login server and a game
// server listening on 127.0.0.1 (ephemeral ports by default), speaking the
// game's wire frame through the project's frame codec. The login server
// answers the hello with a challenge, checks the account login's digest
// against its password, sends the login result with one role, and answers
// the role choice with the session key and the game server's address; the
// game server checks the entry request's session key and answers with the
// entry result. Steps can be made to drop the connection, to refuse, or to
// write their frames split across pauses or coalesced.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testserver {

using Bytes = std::vector<uint8_t>;

struct ServerScript {
    uint32_t helloConstant = 0x4C474D51;
    std::string account = "player";
    std::string password = "secret";
    uint32_t challenge[2] = {0x11223344, 0x55667788};
    int32_t refusal = 0;            // LoginMsg_02's refusal field
    int32_t loginResult = 0;        // LoginMsg_04's result when the digest matches
    int32_t wrongPasswordResult = -103; // the wrong-password login result
    std::string roleName = "hero";
    uint32_t accountNumber = 4242;
    uint32_t sessionNumber = 77;
    uint8_t sessionKey[24] = {};
    uint32_t entryNumber = 9;
    int64_t roleId = 123456789;
    uint8_t gameAddress[4] = {127, 0, 0, 1};
    int32_t entryResult = 0;
    // Close the connection instead of answering the message with this id.
    uint16_t dropOn = 0;
    // How answers go out: whole, one byte at a time with pauses, or all the
    // answers to one request in one write.
    enum class Writes { Whole, Split, Coalesced } writes = Writes::Coalesced;
};

class TestGameServer {
public:
    explicit TestGameServer(ServerScript script = {}, int loginPort = 0, int gamePort = 0);
    ~TestGameServer();
    TestGameServer(const TestGameServer&) = delete;
    TestGameServer& operator=(const TestGameServer&) = delete;

    int LoginPort() const { return m_LoginPort; }
    int GamePort() const { return m_GamePort; }
    // The ids of the messages the servers received, in order.
    std::vector<uint16_t> Received();
    // The payloads received with that id.
    std::vector<Bytes> ReceivedPayloads(uint16_t id);
    // Writes raw bytes to the login server's current peer (tests of frames
    // the client must refuse).
    void SendRawToLoginPeer(const Bytes& bytes);
    void Stop();

private:
    void Serve(int listenFd, bool game);
    void Converse(int fd, bool game);
    void Write(int fd, const std::vector<Bytes>& payloads);

    ServerScript m_Script;
    int m_LoginFd = -1, m_GameFd = -1;
    int m_LoginPort = 0, m_GamePort = 0;
    std::atomic<bool> m_Stopping{false};
    std::atomic<int> m_LoginPeer{-1};
    std::mutex m_Lock;
    std::vector<std::pair<uint16_t, Bytes>> m_Received;
    std::vector<std::thread> m_Threads;
};

// The 16-byte MD5 the login digest is made of (exposed for tests).
Bytes LoginDigest(const uint32_t challenge[2], const std::string& password);

} // namespace testserver
