#include "Game/Boot/SdkSelfTest.h"

#include "Game/Boot/SdkManager.h"
#include "Game/Core/GameLog.h"

namespace game {
namespace {

void Log(const std::string& text) { GameLog::Info("SDK self-test: " + text); }

void RunOperations()
{
    SdkApi& api = SdkApiProvider::Instance();
    api.ShowFloat();
    api.HideFloat();
    const SdkServerInfo server{SdkSelfTest::kServerId, ""};
    api.SelectServer(&server);
    SdkRoleInfo created;
    created.RoleId = SdkSelfTest::kRoleId;
    api.CreateRole(&created);
    const SdkRoleInfo empty;
    api.SelectRole(&empty);
    api.EnterGame();
    api.LevelUp(&empty);
    const SdkGoodsInfo goods;
    api.UpdateUserGoods(&goods);
    // The answer callbacks capture nothing: made once, reused.
    static const SdkApi::Answer<DeviceInfo> onDeviceInfo = [](std::optional<DeviceInfo> info) {
        Log(std::string("device info ") + (info ? "received" : "none"));
    };
    static const SdkApi::Answer<DeviceStatus> onDeviceStatus = [](std::optional<DeviceStatus> status) {
        Log("device status " + (status ? std::to_string(status->Power) : std::string("none")));
    };
    static const std::function<void(int32_t)> onNetwork = [](int32_t state) { Log("network " + std::to_string(state)); };
    static const SdkApi::BoolAnswer onPay = [](bool) {};
    static const SdkApi::BoolAnswer onLogout = [](bool ok) { Log(std::string("logout ") + (ok ? "true" : "false")); };
    static const SdkApi::BoolAnswer onExit = [](bool ok) { Log(std::string("exit ") + (ok ? "true" : "false")); };
    static const SdkApi::Answer<ChannelState> onChannel = [](std::optional<ChannelState> state) {
        Log("channel state " + (state ? std::to_string(state->State) : std::string("none")));
    };
    api.GetDeviceInfo(onDeviceInfo);
    api.GetDeviceStatus(onDeviceStatus);
    api.GetNetWorkChanged(onNetwork);
    api.Pay(SdkPayInfo{}, onPay);
    api.Logout(onLogout);
    api.ExitGame(onExit);
    api.NotifyC();
    api.SendRecord(SdkExtraInfo{});
    api.QueryChannelState(onChannel);
}

} // namespace

void SdkSelfTest::Start()
{
    Log("start");
    static const SdkApi::Answer<LoginResult> onLogin = [](std::optional<LoginResult> result) {
        Log(std::string("login ") + (result ? (result->IsSuccess ? "succeeded" : "failed") : "none"));
        RunOperations();
    };
    static const SdkApi::BoolAnswer onInit = [](bool ok) {
        Log(std::string("init ") + (ok ? "true" : "false"));
        SdkApiProvider::Instance().Login(onLogin);
    };
    SdkApiProvider::Instance().SdkInit(onInit);
}

} // namespace game
