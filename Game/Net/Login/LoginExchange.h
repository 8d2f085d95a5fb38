#pragma once
// The login exchange: the category handler of login messages
// (doClientLoginCmd), the connection flow that opens the login-server and
// game-server connections, and the login module's part in it. The flow:
// hello -> challenge -> account or platform-account login -> login result
// (-> enter with a role when re-logging in) -> session key and game-server
// address -> close, reconnect 0.2 s later to the game server -> entry request
// -> entry result and the entry window.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Game/Core/Singleton.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Game/Net/Connection/ServerConnection.h"
#include "Game/Net/Dispatch/MessageDispatcher.h"

namespace game::net {

struct LoginMsg_04;
struct LoginMsg_08;

// The server's login results and role-creation results, with their texts.
enum class LoginError : int32_t {};
enum class RoleCreateError : int32_t {};

// Deployment settings of the login. Nothing secret is compiled in: the
// platform-login signature key has no default, and without one the platform
// login is refused.
struct LoginSettings {
    uint32_t helloConstant = 0x4C474D51; // shared with the server
    std::string signatureKey;            // the platform login's signing key
    std::string signatureFormat = "{0}{1}{2}{3}"; // account, time, server number, key
    std::string fixedTexts[4];           // the four text[48] fields of the platform login
    std::string jsonNames[5] = {"uid", "token", "channel", "sdkVersion", "extra"};
    std::string placeholderHost = "0.0.0.0";
    // Hosts a game-server address may name besides the login server's own
    // host (the server directory's host, for one).
    std::vector<std::string> allowedHosts;
    std::string switchFailedTip = "Entering the game server failed.";
    std::string noticeConfirm = "OK";
    std::string noticeQuit = "Quit";
};

// The game services the exchange calls besides the connection's.
struct LoginServices {
    std::function<void()> openEntryWindow;          // SessionFlow.OpenEntryWindow
    std::function<void(bool keep)> requestRoleScene; // the scene change after a login
    std::function<void(const std::string& text, std::function<void()> first, std::function<void()> second,
                       const std::string& firstCaption, const std::string& secondCaption)>
        showBox;                                    // MessageBox.Show
    std::function<void()> quit;                     // QueltEngine.Application::Quit
    std::function<void()> pingReply;                // PingMonitor.OnReply
    std::function<void(int32_t code)> loginErrorShown; // after ShowLoginError
    std::function<void(scriptruntime::Object* message, uint16_t id)> other; // the login module's other cases
};

class LoginExchange {
public:
    static LoginSettings& Settings();
    static LoginServices& Services();
    // The connection the exchange runs over (the program's by default).
    static void SetConnection(ServerConnection* connection);
    static ServerConnection& Connection();
    // SettingsStore's remembered role name.
    static std::string& LastRoleName();
    // The LoginError text of a result code (empty for a code without one).
    static std::string LoginErrorText(int32_t code);
    // The RoleCreateError text of a role-creation result byte.
    static std::string RoleCreateErrorText(uint8_t result);
};

// The connection flow (its least form): connects to the login server, says
// hello when the connection opens and switches to the game server.
class ConnectionFlow {
public:
    static ConnectionFlow& Instance();
    // Re-arms the answer watch, listens for the connection's state and
    // connects to GameData.ServerHost at the login server port with the
    // dispatcher as message handler.
    void Start();
    void SendHello();
    // Closes, then 0.2 s of game time later connects to the game server.
    void SwitchToGameServer();
    void OnGameServerConnected(bool success);
    // Runs the delayed game-server connect; once per frame.
    void Update();
    int32_t RetryCount() const { return m_Retries; }
    void Reset();

private:
    bool m_SwitchPending = false;
    float m_SwitchAt = 0.0f;
    int32_t m_Retries = 0;
};

// The login module's part of the exchange.
class LoginModule {
public:
    static void OnLoginResult(LoginMsg_04* message);
    static void ShowLoginError(int32_t code);
};

// The category handler of login messages (category 0x01).
class doClientLoginCmd : public CategoryHandler {
public:
    void Handle(const Bytes& payload) override;
    // Sends a pooled GameMsg_07 with the byte and the 64-bit value.
    static void SendGameMsg07(uint8_t value, int64_t id);

private:
    void OnChallenge(const Bytes& payload);
    void OnGameServerAddress(const Bytes& payload);
};

// The category handler of signal messages (category 0xFF): a SignalMsg_FE is
// answered with its flag flipped.
class doClientSignalCmd : public CategoryHandler {
public:
    void Handle(const Bytes& payload) override;
};

// CRC-32 (zlib's reflected table-driven form) of the text's bytes in the
// game text encoding: the login request's password checksum.
uint32_t Crc32OfText(const std::string& text);

// Registers the two handler classes by name with the handler registry.
void RegisterLoginHandlers();

} // namespace game::net

namespace game::net {

// The category handler of ranking messages (category 0x20): a RankingMsg_16
// with status 0 goes to the scripts' text command function as the prefix
// followed by the message as JSON; any other status calls nothing.
class doClientRankingCmd : public CategoryHandler {
public:
    // Fixed texts shared with the script side.
    static constexpr const char* kPrefix = "ranking:";
    static constexpr const char* kTextCommandFunction = "OnTextCommand";
    // Where the text goes; by default the scripts' function through the Lua
    // manager (nothing while the script environment does not exist).
    using TextSink = std::function<void(const std::string& function, const std::string& text)>;
    static void SetTextSink(TextSink sink);

    doClientRankingCmd() : m_Prefix(kPrefix) {}
    void Handle(const Bytes& payload) override;

private:
    std::string m_Prefix;
};

// A message or record object as a JSON object text: one member per field in
// field order, nested records as objects, arrays as arrays.
std::string MessageToJson(scriptruntime::Object* message);

} // namespace game::net
