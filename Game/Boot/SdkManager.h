#pragma once
// The game-side flow around the platform SDK: initialisation, login and
// logout, the account data of the login answer, payments, the server, role
// and goods reports, the three web reports and the native side's unasked
// events. Every SDK operation goes through SdkApiProvider::Instance().
//
// The login answer's token, user id and channel secret stay in memory
// (SdkSettings); they are never logged nor written to the preferences.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Game/Assets/SdkSettings.h"
#include "Game/Bridge/SdkApi.h"
#include "Game/Boot/StartupServices.h"
#include "Game/Core/GenericUtil.h"

namespace game {

// The native bridge's game side.
using NativeBridge = ZTNativeBridgeManager;
using SdkLoginResult = LoginResult;
using SdkDeviceInfo = DeviceInfo;
using SdkDeviceStatus = DeviceStatus;
using SdkServerInfo = ServerInfo;
using SdkRoleInfo = RoleInfo;
using SdkGoodsInfo = GoodsInfo;
using SdkPayInfo = PayOrder;
using SdkChannelState = ChannelState;
using SdkExtraInfo = GameRecord;
enum class SdkNetworkState : int32_t { None = 0, Mobile = 1, Local = 2 };

// Conversions between answer texts and values.
class SdkConvert {
public:
    // Null and "true" (any case, blanks around) give true; "false" false;
    // anything else false with one warning.
    static bool ToBool(const std::string* text) { return SdkApi::ToBool(text); }
    // The record's JSON text, or none when it cannot be written.
    template <class T>
    static std::optional<std::string> ToJson(const T& record)
    {
        try
        {
            return nlohmann::json(record).dump();
        }
        catch (const nlohmann::json::exception&)
        {
            return std::nullopt;
        }
    }
    // One object slot the scripts may use; no game code reads it.
    static inline std::shared_ptr<void> Shared;
};

// The native SDK variant: every operation as SdkApi sends it.
class NativeSdkApi : public SdkApi {};

// A variant that answers locally at once with fixed values (no native
// side); the provider never picks it.
class StandaloneSdkApi : public SdkApi {
public:
    static constexpr const char* kUid = "standalone";
    void SdkInit(BoolAnswer callback) override;
    void Login(Answer<LoginResult> callback) override;
    void Logout(BoolAnswer callback) override;
    void Pay(const PayOrder& order, BoolAnswer callback) override;
    void ExitGame(BoolAnswer callback) override;
    void GetDeviceInfo(Answer<DeviceInfo> callback) override;
    void GetDeviceStatus(Answer<DeviceStatus> callback) override;
    void SetPasteboard(const std::string& text) override;
    void GetPasteboard(TextAnswer callback) override;
};

// The engine's system copy buffer (in memory; nothing reaches a host
// clipboard).
class GUIUtility {
public:
    static std::string get_systemCopyBuffer() { return buffer_; }
    static void set_systemCopyBuffer(const std::string& text) { buffer_ = text; }

private:
    static inline std::string buffer_;
};

class SdkApiProvider {
public:
    // The SdkApi in use: a NativeSdkApi created on first call, never replaced.
    static SdkApi& Instance();
};

// The logic module that announces the login view (message kind 10).
class LoginModule : public GameModuleBase {
public:
    static constexpr int32_t kKey = 16;
    int32_t ModuleKey() const override { return kKey; }
};

class SdkManager {
public:
    static constexpr const char* kExitEvent = "SdkExitEvent";
    static constexpr const char* kSwitchEvent = "SdkSwitchAccountEvent";
    static constexpr const char* kLogoutEvent = "SdkLogoutEvent";
    static constexpr const char* kLoginViewName = "LoginView";
    static constexpr const char* kInitFailedText = "The platform service could not start. The game will close.";
    static constexpr const char* kLoginFailedText = "Login failed. Try again?";
    static constexpr const char* kQuitConfirmText = "Leave the game?";
    static constexpr const char* kAccountFormat = "{0}_{1}";
    static constexpr const char* kDeviceSeparator = "_";
    static constexpr const char* kPayNoItemLog = "Pay: no item";
    static constexpr const char* kPayFixedText = "quelt";
    static constexpr const char* kChannelTextFormat = "channelstate {0} {1}";
    static constexpr int32_t kLoginViewKind = 10;

    static SdkManager& Instance();

    bool UsesSdk() const;
    void Init();
    void Run();
    void EnterWithoutSdk();
    void Login();
    void AfterLogin(bool entered);
    void Logout();
    void OnSignedOut();
    void SetFloatVisible(bool visible);
    // Pays for the channel pay item of the key (the checked remote table);
    // a key without an item logs a line and sends nothing.
    void Pay(const PayItem* item);
    // The scripts' payment: the item of the key in the pay-item registry.
    void PayByKey(int32_t key);
    void ExitGame();
    void ChannelAction();
    void OnAccountSwitch();
    void Quit(bool atOnce);
    void ReportSelectServer();
    void ReportCreateRole(int64_t createTime);
    void ReportSelectRole(int64_t createTime, int64_t updateTime);
    void ReportLevelUp(int64_t updateTime);
    void ReportGoods(const std::string& consumCoin, uint32_t remainCoin, const std::string& consumeBind,
                     uint32_t remainBind, const std::string& itemName, const std::string& itemCount,
                     const std::string& itemDes);
    void GetDeviceStatus(SdkApi::Answer<DeviceStatus> callback);
    void WatchNetwork(std::function<void(int32_t)> callback);
    void QueryChannelState();
    void ReportLaunch();
    void ReportDevice();
    void ReportLogin();
    void SetPasteboard(const std::string& text);
    void GetPasteboard(const SdkApi::TextAnswer& callback);

    void OnInitAnswer(bool ok);
    void OnLoginAnswer(const std::optional<SdkLoginResult>& result);
    void OnChannelState(const std::optional<SdkChannelState>& state);

    bool loggedIn = false;
    bool signedOut = false;

    // The text request of the game's network layer (NetRequest.SendText).
    static inline std::function<void(const std::string&)> sendText;
    // What the connection does when the account signs out (resets the
    // connection and loads the login scene again).
    static inline std::function<void()> connectionLost;

private:
    SdkManager();
    SdkRoleInfo RoleRecord(const std::optional<int64_t>& createTime, const std::optional<int64_t>& updateTime) const;
};

// The login scene's controller: on entering broadcasts LoginEntryEvent and,
// unless the game reconnects, continues the SDK flow.
class LoginSceneController : public SceneController {
public:
    static constexpr const char* kSceneName = "Login";
    int32_t GetKind() const override { return 3; }
    void Enter();
};

} // namespace game
