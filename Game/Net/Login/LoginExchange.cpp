#include "Game/Net/Login/LoginExchange.h"

#include <zlib.h>

#include <mbedtls/md5.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "Game/Core/GameLog.h"
#include "Game/Net/Codec/GameMessages.h"
#include "Game/Net/Codec/GameTextEncoding.h"
#include "Game/Net/Codec/MessageFactory.h"
#include "Game/Net/Socket/BytesUtil.h"
#include "Game/Net/Socket/HashUtil.h"

namespace game::net {

namespace sr = scriptruntime;

namespace {

ServerConnection* g_Connection = nullptr;

sr::String* Text(const std::string& utf8) { return sr::NewStringUtf8(utf8.data(), utf8.size()); }

// The text's bytes in the game text encoding.
Bytes GameBytes(const std::string& utf8)
{
    sr::String* s = Text(utf8);
    Bytes out;
    GameTextEncoding::Current().Encode(sr::StringView(s), out);
    return out;
}

std::array<uint8_t, 16> Md5(const uint8_t* data, size_t size)
{
    std::array<uint8_t, 16> digest{};
    mbedtls_md5_ret(data, size, digest.data());
    return digest;
}

// A number that must not be negative where the request holds it unsigned.
uint32_t Unsigned(int32_t value, const char* what)
{
    if (value < 0)
        throw std::overflow_error(std::string(what) + " is negative");
    return uint32_t(value);
}

sr::Array* NewBytes(const uint8_t* data, size_t size)
{
    sr::Array* a = sr::NewArray(sr::PrimitiveClass(sr::ElementType::U1), size);
    if (size)
        std::memcpy(sr::ArrayElements(a), data, size);
    return a;
}

// The identity block at the head of both login requests; every field set.
void FillIdentity(LoginRecordA* r, bool platform, const std::string& device)
{
    GameData& data = GameData::Instance();
    r->field1 = 0;
    r->field2 = platform ? 1 : 0;
    r->field3 = 1;
    r->field4 = platform ? 0 : 1;
    r->field5 = 255;
    r->field6 = 1.0f;
    sr::WriteBarrier(&r->field7, Text(device));
    sr::WriteBarrier(&r->field8, Text(data.Account));
    sr::WriteBarrier(&r->field9, Text(""));
    sr::WriteBarrier(&r->field10, Text(data.LoginText));
    r->field11 = Unsigned(data.ServerNumber, "the server number");
    r->field12 = Unsigned(data.SecondLoginNumber, "the second login number");
}

std::string Format(std::string format, const std::vector<std::string>& args)
{
    for (size_t i = 0; i < args.size(); ++i) {
        std::string key = "{" + std::to_string(i) + "}";
        for (size_t at = format.find(key); at != std::string::npos; at = format.find(key, at + args[i].size()))
            format.replace(at, key.size(), args[i]);
    }
    return format;
}

std::string JsonString(const std::string& s)
{
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\')
            out += '\\', out += c;
        else if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof(buf), "\\u%04x", c);
            out += buf;
        } else
            out += c;
    }
    return out + "\"";
}

// The login ends with a shown error and a session reset.
void FailLogin(const std::string& why)
{
    GameLog::Error("Login request not sent: " + why);
    ServerConnection& conn = LoginExchange::Connection();
    if (conn.Services().showTip)
        conn.Services().showTip(why);
    conn.HandleConnectionLost();
}

bool HostAllowed(const std::string& host)
{
    const LoginSettings& s = LoginExchange::Settings();
    GameData& data = GameData::Instance();
    return host == data.ServerHost ||
           std::find(s.allowedHosts.begin(), s.allowedHosts.end(), host) != s.allowedHosts.end();
}

} // namespace

LoginSettings& LoginExchange::Settings()
{
    static LoginSettings settings;
    return settings;
}

LoginServices& LoginExchange::Services()
{
    static LoginServices services;
    return services;
}

void LoginExchange::SetConnection(ServerConnection* connection) { g_Connection = connection; }

ServerConnection& LoginExchange::Connection() { return g_Connection ? *g_Connection : ServerConnection::Instance(); }

std::string& LoginExchange::LastRoleName()
{
    static std::string name;
    return name;
}

// --- the connection flow ------------------------------------------------------

ConnectionFlow& ConnectionFlow::Instance()
{
    static ConnectionFlow flow;
    return flow;
}

void ConnectionFlow::Reset()
{
    m_SwitchPending = false;
    m_Retries = 0;
}

void ConnectionFlow::Start()
{
    ServerConnection& conn = LoginExchange::Connection();
    conn.MarkAnswered();
    conn.StartAnswerWatch();
    conn.SetStateListener([this](bool connected) {
        LoginExchange::Connection().ClearStateListener();
        if (connected)
            SendHello();
        else
            LoginExchange::Connection().Reconnect(true);
    });
    GameData& data = GameData::Instance();
    conn.Connect(data.ServerHost, data.LoginServerPort,
                 [](const Bytes& payload) { MessageDispatcher::Instance()->Dispatch(payload); });
}

void ConnectionFlow::SendHello()
{
    auto* hello = MessageFactory::Get<LoginMsg_01>();
    hello->field1 = LoginExchange::Settings().helloConstant; // a pooled request is set whole
    hello->field2 = 0;
    MessageFactory::Send(hello, true);
    ServerConnection& conn = LoginExchange::Connection();
    conn.MarkAnswered();
    conn.StartAnswerWatch();
}

void ConnectionFlow::SwitchToGameServer()
{
    LoginExchange::Connection().Close();
    m_SwitchPending = true;
    m_SwitchAt = GameTime::Now() + 0.2f;
}

void ConnectionFlow::Update()
{
    if (!m_SwitchPending || GameTime::Now() < m_SwitchAt)
        return;
    m_SwitchPending = false;
    ServerConnection& conn = LoginExchange::Connection();
    conn.SetStateListener([this](bool connected) { OnGameServerConnected(connected); });
    GameData& data = GameData::Instance();
    conn.Connect(data.ServerHost, data.GameServerPort,
                 [](const Bytes& payload) { MessageDispatcher::Instance()->Dispatch(payload); });
}

void ConnectionFlow::OnGameServerConnected(bool success)
{
    ServerConnection& conn = LoginExchange::Connection();
    conn.ClearStateListener();
    if (!success) {
        m_Retries = std::min(m_Retries + 1, 3);
        conn.Reconnect(true);
        return;
    }
    GameData& data = GameData::Instance();
    auto* entry = MessageFactory::Get<LoginMsg_05>();
    entry->field1 = data.AccountNumber;
    entry->field2 = data.SessionNumber;
    entry->field3 = 255;
    entry->field4 = 1.0f;
    sr::WriteBarrier(&entry->field5, NewBytes(data.SessionKey.data(), data.SessionKey.size()));
    entry->field6 = data.EntryNumber;
    entry->field7 = data.EntryByte;
    sr::WriteBarrier(&entry->field8, Text(data.Account));
    sr::WriteBarrier(&entry->field9, Text(data.RoleName));
    sr::WriteBarrier(&entry->field10, Text(data.LoginText));
    sr::WriteBarrier(&entry->field11, Text(data.PlatformTexts[4]));
    entry->field12 = data.RoleId;
    entry->field13 = 1;
    entry->field14 = uint32_t(data.SecondLoginNumber);
    MessageFactory::Send(entry, true);
    m_Retries = 0;
}

// --- the login module's part -----------------------------------------------------

void LoginModule::ShowLoginError(int32_t code)
{
    ServerConnection& conn = LoginExchange::Connection();
    std::function<void()> action;
    if (code == -102)
        action = [] {
            SdkManager::Instance().Init();
        };
    else
        action = [] { LoginExchange::Connection().HandleConnectionLost(); };
    if (conn.Services().showOk)
        conn.Services().showOk(LoginExchange::LoginErrorText(code), action, LoginExchange::Settings().noticeConfirm);
    if (LoginExchange::Services().loginErrorShown)
        LoginExchange::Services().loginErrorShown(code);
}

void LoginModule::OnLoginResult(LoginMsg_04* message)
{
    if (message->field1 != 0) {
        ShowLoginError(message->field1);
        return;
    }
    GameData& data = GameData::Instance();
    data.AccountNumber = message->field2;
    sr::Array* roles = message->field9;
    int32_t n = ArrayLength(roles);
    if (n > 0) {
        auto** items = ArrayData<LoginRecordB*>(roles);
        int32_t chosen = 0;
        const std::string& remembered = LoginExchange::LastRoleName();
        if (!remembered.empty()) {
            for (int32_t i = 0; i < n; ++i)
                if (items[i]->field1 && sr::StringToUtf8(items[i]->field1) == remembered)
                    chosen = i; // the last match
        } else {
            for (int32_t i = 1; i < n; ++i)
                if (items[i]->field12 > items[chosen]->field12)
                    chosen = i;
        }
        data.RoleName = items[chosen]->field1 ? sr::StringToUtf8(items[chosen]->field1) : std::string();
    }
    if (data.Reconnecting) {
        auto* enter = MessageFactory::Get<LoginMsg_07>();
        enter->field1 = 0;
        sr::WriteBarrier(&enter->field2, Text(data.RoleName));
        enter->field3 = 1;
        MessageFactory::Send(enter, true);
        data.Reconnecting = false;
    } else if (LoginExchange::Services().requestRoleScene) {
        LoginExchange::Services().requestRoleScene(!data.RoleSceneFlag);
    }
}

// --- the login handler -----------------------------------------------------------

void doClientLoginCmd::SendGameMsg07(uint8_t value, int64_t id)
{
    auto* msg = MessageFactory::Get<GameMsg_07>();
    msg->field1 = value;
    msg->field2 = id;
    MessageFactory::Send(msg, false);
}

void doClientLoginCmd::Handle(const Bytes& payload)
{
    if (payload.size() < 2)
        return;
    const uint16_t id = uint16_t(payload[0] | payload[1] << 8);
    ServerConnection& conn = LoginExchange::Connection();
    LoginServices& services = LoginExchange::Services();
    GameData& data = GameData::Instance();
    switch (id) {
    case 0x0201:
        GameLog::Error("Login: challenge received");
        conn.MarkAnswered();
        OnChallenge(payload);
        break;
    case 0x0401: {
        GameLog::Error("Login: result received");
        conn.MarkAnswered();
        LoginModule::OnLoginResult(MessageFactory::Parse<LoginMsg_04>(payload.data(), payload.size()));
        break;
    }
    case 0x0601: {
        auto* msg = MessageFactory::Parse<LoginMsg_06>(payload.data(), payload.size());
        data.EntryByte = 0;
        if (msg->field7 != 0) {
            if (conn.Services().showTip)
                conn.Services().showTip(LoginExchange::LoginErrorText(msg->field7));
        } else {
            data.RoleSceneFlag = false;
            if (services.openEntryWindow)
                services.openEntryWindow();
        }
        break;
    }
    case 0x0801:
        OnGameServerAddress(payload);
        break;
    case 0x0901: {
        auto* msg = MessageFactory::Parse<LoginMsg_09>(payload.data(), payload.size());
        data.SessionNumber = msg->field1;
        data.SessionKey.fill(0);
        std::memcpy(data.SessionKey.data(), sr::ArrayElements(msg->field2),
                    std::min<size_t>(24, ArrayLength(msg->field2)));
        break;
    }
    case 0x0C01: {
        conn.Close();
        auto* msg = MessageFactory::Parse<LoginMsg_0C>(payload.data(), payload.size());
        if (services.showBox)
            services.showBox(msg->field1 ? sr::StringToUtf8(msg->field1) : std::string(),
                             [] { LoginExchange::Connection().HandleConnectionLost(); },
                             [] {
                                 if (LoginExchange::Services().quit)
                                     LoginExchange::Services().quit();
                             },
                             LoginExchange::Settings().noticeConfirm, LoginExchange::Settings().noticeQuit);
        break;
    }
    case 0x1E01:
        if (services.pingReply)
            services.pingReply();
        break;
    case 0x2D01:
    case 0x2F01:
    case 0x3001:
    case 0x3601:
    case 0x3701: {
        const MessageClassInfo* info = nullptr;
        for (const MessageClassInfo& c : AllMessageClasses())
            if (c.isMessage && c.id == id && c.form == 1)
                info = &c;
        sr::Object* msg = info ? MessageFactory::Parse(*info, payload.data(), payload.size()) : nullptr;
        if (id == 0x2F01)
            GameLog::Info("Login: plain role list received");
        if (msg && services.other)
            services.other(msg, id);
        break;
    }
    default:
        break; // an id without a case is ignored
    }
}

void doClientLoginCmd::OnChallenge(const Bytes& payload)
{
    auto* challenge = MessageFactory::Parse<LoginMsg_02>(payload.data(), payload.size());
    ServerConnection& conn = LoginExchange::Connection();
    if (challenge->field3 != 0) {
        conn.HandleConnectionLost();
        return;
    }
    GameData& data = GameData::Instance();
    const LoginSettings& settings = LoginExchange::Settings();
    try {
        if (!SdkManager::Instance().UsesPlatformLogin()) {
            auto* request = MessageFactory::Get<LoginMsg_03>();
            if (!request->field1)
                sr::WriteBarrier(&request->field1, NewRecord<LoginRecordA>());
            FillIdentity(request->field1, false, "");
            uint8_t proof[24];
            std::memcpy(proof, sr::ArrayElements(challenge->field2), 8); // word 0 then word 1, little-endian
            Bytes password = GameBytes(data.Password);
            std::array<uint8_t, 16> passwordMd5 = Md5(password.data(), password.size());
            std::memcpy(proof + 8, passwordMd5.data(), 16);
            std::array<uint8_t, 16> digest = Md5(proof, sizeof(proof));
            sr::WriteBarrier(&request->field2, NewBytes(digest.data(), digest.size()));
            request->field3 = Crc32OfText(data.Password);
            request->field4 = 0;
            MessageFactory::Send(request, false);
        } else {
            if (settings.signatureKey.empty()) {
                FailLogin("the platform login has no signature key configured");
                return;
            }
            uint32_t now = BytesUtil::UnixSeconds();
            std::string signed_ = Format(settings.signatureFormat,
                                         {data.Account, std::to_string(now), std::to_string(data.ServerNumber),
                                          settings.signatureKey});
            std::string signature = HashUtil::Md5Hex(sr::StringView(Text(signed_)));
            auto* request = MessageFactory::Get<LoginMsg_03_2>();
            if (!request->field1)
                sr::WriteBarrier(&request->field1, NewRecord<LoginRecordA>());
            SdkAccountInfo& account = SdkAccountInfo::Instance();
            FillIdentity(request->field1, true, account.DeviceId);
            int32_t platformNumber = 0;
            if (!data.PlatformNumberText.empty())
                platformNumber = int32_t(std::stol(data.PlatformNumberText));
            request->field2 = uint32_t(platformNumber);
            request->field3 = 0;
            sr::WriteBarrier(&request->field4, Text(std::to_string(now)));
            sr::WriteBarrier(&request->field5, Text(signature));
            sr::WriteBarrier(&request->field6, Text(std::to_string(data.ServerNumber)));
            sr::WriteBarrier(&request->field7, Text(""));
            request->field8 = 0;
            request->field9 = data.SecondLoginNumber;
            sr::WriteBarrier(&request->field10, Text(settings.fixedTexts[0]));
            sr::WriteBarrier(&request->field11, Text(settings.fixedTexts[1]));
            sr::WriteBarrier(&request->field12, Text(settings.fixedTexts[2]));
            sr::WriteBarrier(&request->field13, Text(settings.fixedTexts[3]));
            std::vector<std::string> values(account.LoginTexts.begin(), account.LoginTexts.end());
            values.push_back(data.PlatformTexts[4]);
            std::string json = "{";
            for (size_t i = 0; i < 5; ++i)
                json += (i ? "," : "") + JsonString(settings.jsonNames[i]) + ":" + JsonString(values[i]);
            json += "}";
            sr::WriteBarrier(&request->field14, Text(json));
            SdkManager::Instance().ReportServer();
            GameLog::Error("Login: platform account request built");
            MessageFactory::Send(request, false);
        }
    } catch (const std::overflow_error& e) {
        FailLogin(e.what());
        return;
    } catch (const std::invalid_argument&) {
        FailLogin("the platform number is not a number");
        return;
    } catch (const std::out_of_range&) {
        FailLogin("the platform number is out of range");
        return;
    }
    conn.MarkAnswered();
    conn.StartAnswerWatch();
}

void doClientLoginCmd::OnGameServerAddress(const Bytes& payload)
{
    auto* msg = MessageFactory::Parse<LoginMsg_08>(payload.data(), payload.size());
    GameData& data = GameData::Instance();
    ServerConnection& conn = LoginExchange::Connection();
    const LoginSettings& settings = LoginExchange::Settings();
    const uint8_t* a = static_cast<const uint8_t*>(sr::ArrayElements(msg->field3));
    std::string host = ArrayLength(msg->field3) < 4 ? std::string()
                                                    : std::to_string(a[0]) + "." + std::to_string(a[1]) + "." +
                                                          std::to_string(a[2]) + "." + std::to_string(a[3]);
    if (host == settings.placeholderHost)
        host = data.ServerHost;
    try {
        // A game server is only ever one of the deployment's hosts.
        if (!HostAllowed(host))
            throw std::runtime_error("game-server address " + host + " is not an allowed host");
        data.ServerHost = host;
        data.GameServerPort = int32_t(msg->field4);
        data.EntryNumber = msg->field6;
        data.RoleId = msg->field7;
        data.RoleName = msg->field2 ? sr::StringToUtf8(msg->field2) : std::string();
        LoginExchange::LastRoleName() = data.RoleName;
        ConnectionFlow::Instance().SwitchToGameServer();
    } catch (const std::exception& e) {
        GameLog::Error(std::string("Login: ") + e.what());
        if (conn.Services().showTip)
            conn.Services().showTip(settings.switchFailedTip);
        conn.Close();
        if (conn.Services().loadStartScene)
            conn.Services().loadStartScene();
    }
}

void doClientSignalCmd::Handle(const Bytes& payload)
{
    if (payload.size() < 2 || uint16_t(payload[0] | payload[1] << 8) != 0xFEFF)
        return;
    auto* signal = MessageFactory::Parse<SignalMsg_FE>(payload.data(), payload.size());
    signal->field1 = signal->field1 == 1 ? 0 : 1;
    MessageFactory::Send(signal, true);
}

uint32_t Crc32OfText(const std::string& text)
{
    Bytes bytes = GameBytes(text);
    return uint32_t(crc32(0L, bytes.data(), uInt(bytes.size())));
}

void RegisterLoginHandlers()
{
    HandlerRegistry::RegisterClass("doClientLoginCmd", [] { return std::make_unique<doClientLoginCmd>(); });
    HandlerRegistry::RegisterClass("doClientSignalCmd", [] { return std::make_unique<doClientSignalCmd>(); });
}

namespace {
// The handler classes are known by name from static initialisation on, as
// every game class chosen by name is.
const bool g_Registered = (RegisterLoginHandlers(), true);
} // namespace

} // namespace game::net
