#pragma once
// The scripts' SDK interface: one operation per bridge function, each turning
// its arguments into the data text (JSON for records) and the answer text
// into a typed value for the caller's callback. Answers reach the callback
// most recently registered for the function name, later, never inside the call.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Game/Bridge/ZTNativeBridgeManager.h"
#include "Game/Core/Singleton.h"
#include "Game/Script/LuaOptional.h"
#include "Platform/LuaBinding/Hotfix.h"

namespace game {

struct DeviceInfo {
    std::string BundleVersion, Version, DeviceId;
};
struct DeviceStatus {
    double Power = 0;
};
struct LoginResult {
    bool IsSuccess = false;
    std::string Uid, Token, Channel, Extra;
    // The channel's account data of the aggregated login answer.
    std::string game_id, channel_id, game_channel_id, pfid, channel, productCode, game_secret;
};
struct PayOrder {
    std::string Title, ProductId, OrderId, Des, Price, ServerId, RoleId, RoleName, Currency, Extra;
};
struct ServerInfo {
    std::string ServerId, ServerName;
};
struct RoleInfo {
    std::string RoleId, RoleName, RoleLevel, RoleCreateTime, RoleVipLevel, RoleGold, CpUid, RoleUpdateTime;
};
struct ChatPayload {
    std::string Text;
    int32_t Channel = 0;
    std::string Target;
};
// Two numbers, or built from "<unsigned><separator><signed>".
struct IdCount {
    uint32_t Id = 0;
    int32_t Count = 0;
    IdCount() = default;
    IdCount(uint32_t id, int32_t count) : Id(id), Count(count) {}
    IdCount(const char* text, char separator);
};
struct GoodsInfo {
    std::string ConsumCoin, RemainCoin, ConsumeBind, RemainBind, ItemName, ItemCount, ItemDes;
};
// The channel's state answer: the state, a value and a flag.
struct ChannelState {
    int32_t State = 0;
    int32_t Value = 0;
    bool Flag = false;
};
// A record that scripts fill for the report and query operations.
struct GameRecord {
    nlohmann::json Data = nlohmann::json::object();
};

NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(DeviceInfo, BundleVersion, Version, DeviceId)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(DeviceStatus, Power)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(LoginResult, IsSuccess, Uid, Token, Channel, Extra, game_id, channel_id,
                                                game_channel_id, pfid, channel, productCode, game_secret)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(GoodsInfo, ConsumCoin, RemainCoin, ConsumeBind, RemainBind, ItemName,
                                                ItemCount, ItemDes)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(ChannelState, State, Value, Flag)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(PayOrder, Title, ProductId, OrderId, Des, Price, ServerId, RoleId,
                                                RoleName, Currency, Extra)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(ServerInfo, ServerId, ServerName)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(RoleInfo, RoleId, RoleName, RoleLevel, RoleCreateTime, RoleVipLevel,
                                                RoleGold, CpUid, RoleUpdateTime)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(ChatPayload, Text, Channel, Target)
inline void to_json(nlohmann::json& j, const GameRecord& r) { j = r.Data; }
inline void from_json(const nlohmann::json& j, GameRecord& r) { r.Data = j; }

class SdkApi : public Singleton<SdkApi> {
    // Every operation first hands over to a hot-fix hook when the game's
    // scripts installed one.
    QUELT_HOTFIX_SLOT(hotfix_SdkInit, "Game.SdkApi", "SdkInit");
    QUELT_HOTFIX_SLOT(hotfix_Login, "Game.SdkApi", "Login");
    QUELT_HOTFIX_SLOT(hotfix_Logout, "Game.SdkApi", "Logout");
    QUELT_HOTFIX_SLOT(hotfix_Pay, "Game.SdkApi", "Pay");
    QUELT_HOTFIX_SLOT(hotfix_ExitGame, "Game.SdkApi", "ExitGame");
    QUELT_HOTFIX_SLOT(hotfix_GetDeviceInfo, "Game.SdkApi", "GetDeviceInfo");
    QUELT_HOTFIX_SLOT(hotfix_GetDeviceStatus, "Game.SdkApi", "GetDeviceStatus");
    QUELT_HOTFIX_SLOT(hotfix_SetPasteboard, "Game.SdkApi", "SetPasteboard");
    QUELT_HOTFIX_SLOT(hotfix_GetPasteboard, "Game.SdkApi", "GetPasteboard");
    QUELT_HOTFIX_SLOT(hotfix_ShowFloat, "Game.SdkApi", "ShowFloat");
    QUELT_HOTFIX_SLOT(hotfix_HideFloat, "Game.SdkApi", "HideFloat");
    QUELT_HOTFIX_SLOT(hotfix_NotifyA, "Game.SdkApi", "NotifyA");
    QUELT_HOTFIX_SLOT(hotfix_SelectServer, "Game.SdkApi", "SelectServer");
    QUELT_HOTFIX_SLOT(hotfix_CreateRole, "Game.SdkApi", "CreateRole");
    QUELT_HOTFIX_SLOT(hotfix_SelectRole, "Game.SdkApi", "SelectRole");
    QUELT_HOTFIX_SLOT(hotfix_EnterGame, "Game.SdkApi", "EnterGame");
    QUELT_HOTFIX_SLOT(hotfix_LevelUp, "Game.SdkApi", "LevelUp");
    QUELT_HOTFIX_SLOT(hotfix_ReportRecord, "Game.SdkApi", "ReportRecord");
    QUELT_HOTFIX_SLOT(hotfix_NotifyB, "Game.SdkApi", "NotifyB");
    QUELT_HOTFIX_SLOT(hotfix_SetEventCallback, "Game.SdkApi", "SetEventCallback");
    QUELT_HOTFIX_SLOT(hotfix_GetNetWorkChanged, "Game.SdkApi", "GetNetWorkChanged");
    QUELT_HOTFIX_SLOT(hotfix_OpenUrl, "Game.SdkApi", "OpenUrl");
    QUELT_HOTFIX_SLOT(hotfix_OpenBrowser, "Game.SdkApi", "OpenBrowser");
    QUELT_HOTFIX_SLOT(hotfix_QueryRecord, "Game.SdkApi", "QueryRecord");
    QUELT_HOTFIX_SLOT(hotfix_NotifyC, "Game.SdkApi", "NotifyC");
    QUELT_HOTFIX_SLOT(hotfix_SendRecord, "Game.SdkApi", "SendRecord");
    QUELT_HOTFIX_SLOT(hotfix_QueryFlag, "Game.SdkApi", "QueryFlag");

public:
    template <class T>
    using Answer = std::function<void(std::optional<T>)>;
    using BoolAnswer = std::function<void(bool)>;
    using TextAnswer = std::function<void(const std::string&)>;

    // Bridge names of the operations the native vocabulary leaves to the game.
    static constexpr const char* kNotifyA = "OpenUserCenter";
    static constexpr const char* kReportRecord = "ReportData";
    static constexpr const char* kNotifyB = "SwitchAccount";
    static constexpr const char* kQueryRecord = "QueryRealName";
    static constexpr const char* kNotifyC = "OpenCustomerService";
    static constexpr const char* kSendRecord = "SendGameData";
    static constexpr const char* kQueryFlag = "QueryAntiAddiction";
    static constexpr const char* kQueryChannelState = "QueryChannelState";
    static constexpr const char* kChannelAction = "ChannelAction";
    // The answer text that means success besides "true" (any case).
    static constexpr const char* kSuccessText = "success";

    virtual ~SdkApi() = default;

    virtual void SdkInit(BoolAnswer callback);
    virtual void Login(Answer<LoginResult> callback);
    virtual void Logout(BoolAnswer callback);
    virtual void Pay(const PayOrder& order, BoolAnswer callback);
    virtual void ExitGame(BoolAnswer callback);
    virtual void GetDeviceInfo(Answer<DeviceInfo> callback);
    virtual void GetDeviceStatus(Answer<DeviceStatus> callback);
    virtual void SetPasteboard(const std::string& text);
    virtual void GetPasteboard(TextAnswer callback);

    void ShowFloat();
    void HideFloat();
    void NotifyA();
    void SelectServer(const ServerInfo* server);
    void CreateRole(const RoleInfo* role);
    void SelectRole(const RoleInfo* role);
    void EnterGame();
    void LevelUp(const RoleInfo* role);
    void ReportRecord(const GameRecord* record);
    void NotifyB();
    void SetEventCallback(const std::string& name, TextAnswer callback);
    // Registers a handler for the native side's unasked event of the name.
    void RegisterEvent(const std::string& name, TextAnswer callback) { SetEventCallback(name, std::move(callback)); }
    void GetNetWorkChanged(std::function<void(int32_t)> callback);
    void OpenUrl(const std::string& url);
    void OpenBrowser(const std::string& url);
    void QueryRecord(Answer<GameRecord> callback);
    void NotifyC();
    void SendRecord(const GameRecord& record);
    void QueryFlag(BoolAnswer callback);
    void UpdateUserGoods(const GoodsInfo* goods);
    void QueryChannelState(Answer<ChannelState> callback);
    void ChannelAction();

    // The answer conversions.
    static bool ToBool(const std::string* text);
    static int32_t ToNetworkState(const std::string& text);
    template <class T>
    static std::optional<T> ToRecord(const std::string& text);

private:
    static ZTNativeBridgeManager& Bridge() { return *ZTNativeBridgeManager::Instance(); }
    template <class T>
    static std::optional<std::string> GuardedJson(const T* record);
};

} // namespace game
