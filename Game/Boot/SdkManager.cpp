#include "Game/Boot/SdkManager.h"

#include "Game/Assets/AssetPaths.h"
#include "Game/Assets/MessageBox.h"
#include "Game/Boot/StartupPanel.h"
#include "Game/Boot/WebService.h"
#include "Game/Core/EventCenter.h"
#include "Game/Core/EventKeys.h"
#include "Game/Core/GameLog.h"
#include "Game/Core/GenericUtil.h"
#include "Game/Net/Connection/ConnectionServices.h"

namespace game {
namespace {

std::string Format2(std::string format, const std::string& a, const std::string& b)
{
    if (size_t at = format.find("{0}"); at != std::string::npos)
        format.replace(at, 3, a);
    if (size_t at = format.find("{1}"); at != std::string::npos)
        format.replace(at, 3, b);
    return format;
}

const AppEnvironment& App() { return AppEnvironment::Current(); }

} // namespace

void StandaloneSdkApi::SdkInit(BoolAnswer callback)
{
    if (callback)
        callback(true);
}
void StandaloneSdkApi::Login(Answer<LoginResult> callback)
{
    if (!callback)
        return;
    LoginResult result;
    result.IsSuccess = true;
    result.Uid = kUid;
    callback(result);
}
void StandaloneSdkApi::Logout(BoolAnswer callback)
{
    if (callback)
        callback(true);
}
void StandaloneSdkApi::Pay(const PayOrder&, BoolAnswer callback)
{
    if (callback)
        callback(false);
}
void StandaloneSdkApi::ExitGame(BoolAnswer callback)
{
    if (callback)
        callback(false);
}
void StandaloneSdkApi::GetDeviceInfo(Answer<DeviceInfo> callback)
{
    if (!callback)
        return;
    DeviceInfo info;
    info.DeviceId = SdkSettings::GetDeviceId();
    callback(info);
}
void StandaloneSdkApi::GetDeviceStatus(Answer<DeviceStatus> callback)
{
    if (callback)
        callback(DeviceStatus{});
}
void StandaloneSdkApi::SetPasteboard(const std::string& text) { GUIUtility::set_systemCopyBuffer(text); }
void StandaloneSdkApi::GetPasteboard(TextAnswer callback)
{
    if (callback)
        callback(GUIUtility::get_systemCopyBuffer());
}

SdkApi& SdkApiProvider::Instance()
{
    static SdkApi* const api = new NativeSdkApi();
    return *api;
}

SdkManager& SdkManager::Instance()
{
    static SdkManager* const manager = new SdkManager();
    return *manager;
}

SdkManager::SdkManager()
{
    SdkApi& api = SdkApiProvider::Instance();
    api.RegisterEvent(kExitEvent, [](const std::string&) { Instance().ExitGame(); });
    api.RegisterEvent(kSwitchEvent, [](const std::string&) { Instance().OnAccountSwitch(); });
    api.RegisterEvent(kLogoutEvent, [](const std::string&) { Instance().OnSignedOut(); });
}

bool SdkManager::UsesSdk() const
{
    const int32_t mode = SdkSettings::Instance()->channelMode;
    return mode != 0 && mode != 1;
}

void SdkManager::Init()
{
    SdkApiProvider::Instance().SdkInit([](bool ok) { Instance().OnInitAnswer(ok); });
}

void SdkManager::Run()
{
    EnterWithoutSdk();
    Login();
}

void SdkManager::EnterWithoutSdk()
{
    if (!UsesSdk())
        AfterLogin(false);
}

void SdkManager::Login()
{
    if (!UsesSdk() || loggedIn)
    {
        AfterLogin(true);
        return;
    }
    SdkApiProvider::Instance().Login([](std::optional<LoginResult> result) { Instance().OnLoginAnswer(result); });
}

void SdkManager::OnInitAnswer(bool ok)
{
    if (ok)
    {
        EnterWithoutSdk();
        Login();
        return;
    }
    MessageBoxes::Show([] { AppActions::Quit(); }, kInitFailedText);
}

void SdkManager::OnLoginAnswer(const std::optional<SdkLoginResult>& result)
{
    if (!result || !result->IsSuccess)
    {
        MessageBoxes::Show([] { Instance().Login(); }, kLoginFailedText);
        EventCenter::Instance()->Broadcast(EventKeys::LoginEntryEvent);
        return;
    }
    if (loggedIn || SceneLoader::Instance().CurrentKind() == 5)
        return;
    loggedIn = true;
    net::GameData& data = net::GameData::Instance();
    data.GameId = result->game_id;
    data.ChannelId = result->channel_id;
    data.GameChannelId = result->game_channel_id;
    data.Channel = result->channel;
    data.ProductCode = result->productCode;
    SdkSettings& settings = *SdkSettings::Instance();
    settings.userId = result->Uid;
    settings.token = result->Token;
    settings.channelSecret = result->game_secret; // memory only
    settings.account = Format2(kAccountFormat, settings.accountPrefix, settings.userId);
    SettingsStore::SetAccount(settings.account);
    SetFloatVisible(true);
    AfterLogin(true);
    ReportLaunch();
    ReportDevice();
    QueryChannelState();
}

void SdkManager::AfterLogin(bool entered)
{
    auto dispatch = [] { ModuleMessenger::Instance()->Dispatch(GameModule::Get<LoginModule>(), kLoginViewKind); };
    if (!UsesSdk())
    {
        if (UIViewPtr view = AssetCache::Instance().GetOrLoad(kLoginViewName, ""))
            view->SetVisible(true, true);
        if (!entered)
        {
            dispatch();
            return;
        }
    }
    if (entered)
        EventCenter::Instance()->Broadcast(EventKeys::LoginEntryEvent);
    else
        ReportDevice();
    dispatch();
}

void SdkManager::Logout()
{
    SdkApiProvider::Instance().Logout([](bool) { Instance().OnSignedOut(); });
}

void SdkManager::OnSignedOut()
{
    loggedIn = false;
    signedOut = true;
    SetFloatVisible(false);
    if (connectionLost)
        connectionLost();
}

void SdkManager::SetFloatVisible(bool visible)
{
    if (visible)
        SdkApiProvider::Instance().ShowFloat();
    else
        SdkApiProvider::Instance().HideFloat();
}

void SdkManager::Pay(const PayItem* item)
{
    if (item == nullptr)
    {
        GameLog::Info(kPayNoItemLog);
        return;
    }
    const SdkSettings& s = *SdkSettings::Instance();
    // The order names the item, so the order service prices it from its own
    // table and can refuse an amount the client made up.
    const PayItem copy = *item;
    WebServiceRequest::SendOrder(
        {{"account", s.account},
         {"roleName", s.roleName},
         {"serverId", std::to_string(net::GameData::Instance().ServerId)},
         {"appIdentifier", s.appIdentifier},
         {"appVersion", s.appVersion},
         {"deviceId", s.deviceId},
         {"itemKey", std::to_string(copy.key)},
         {"itemCode", copy.code}},
        [copy](const std::string& answer) {
            if (answer.empty())
                return;
            SdkPayInfo info;
            info.OrderId = WebServiceRequest::lastOrderId;
            info.Price = std::to_string(copy.amount);
            info.ProductId = copy.code;
            info.Title = copy.label;
            info.ServerId = std::to_string(copy.key);
            info.Des = copy.note;
            info.RoleId = std::to_string(copy.ordinal);
            info.RoleName = kPayFixedText;
            info.Currency = std::to_string(copy.keyAlias);
            info.Extra = "";
            SdkApiProvider::Instance().Pay(info, [](bool) {});
        });
}

void SdkManager::PayByKey(int32_t key)
{
    const std::shared_ptr<PayItem> item = PayItemRegistry::Instance()->Get(key);
    Pay(item.get());
}

void SdkManager::ExitGame()
{
    SdkApiProvider::Instance().ExitGame([](bool atOnce) { Instance().Quit(atOnce); });
}

void SdkManager::ChannelAction() { SdkApiProvider::Instance().ChannelAction(); }

void SdkManager::OnAccountSwitch()
{
    EventCenter::Instance()->Broadcast(EventKeys::LoginEntryEvent);
    SetFloatVisible(false);
    EnterWithoutSdk();
}

void SdkManager::Quit(bool atOnce)
{
    if (atOnce)
    {
        AppActions::Quit();
        return;
    }
    ConfirmDialog::Show(kQuitConfirmText, [] { AppActions::Quit(); });
}

SdkRoleInfo SdkManager::RoleRecord(const std::optional<int64_t>& createTime,
                                   const std::optional<int64_t>& updateTime) const
{
    const SdkSettings& s = *SdkSettings::Instance();
    SdkRoleInfo role;
    role.RoleId = s.roleId;
    role.RoleName = s.roleName;
    role.RoleLevel = std::to_string(s.roleLevel);
    role.RoleVipLevel = std::to_string(s.roleVipLevel);
    role.RoleGold = std::to_string(s.roleGold);
    if (createTime)
        role.RoleCreateTime = std::to_string(*createTime);
    if (updateTime)
        role.RoleUpdateTime = std::to_string(*updateTime);
    return role;
}

void SdkManager::ReportSelectServer()
{
    const net::GameData& data = net::GameData::Instance();
    SdkServerInfo server{std::to_string(data.ServerId), data.ServerName};
    SdkApiProvider::Instance().SelectServer(&server);
}
void SdkManager::ReportCreateRole(int64_t createTime)
{
    const SdkRoleInfo role = RoleRecord(createTime, std::nullopt);
    SdkApiProvider::Instance().CreateRole(&role);
}
void SdkManager::ReportSelectRole(int64_t createTime, int64_t updateTime)
{
    const SdkRoleInfo role = RoleRecord(createTime, updateTime);
    SdkApiProvider::Instance().SelectRole(&role);
}
void SdkManager::ReportLevelUp(int64_t updateTime)
{
    const SdkRoleInfo role = RoleRecord(std::nullopt, updateTime);
    SdkApiProvider::Instance().LevelUp(&role);
}
void SdkManager::ReportGoods(const std::string& consumCoin, uint32_t remainCoin, const std::string& consumeBind,
                             uint32_t remainBind, const std::string& itemName, const std::string& itemCount,
                             const std::string& itemDes)
{
    const SdkGoodsInfo goods{consumCoin,    std::to_string(remainCoin), consumeBind, std::to_string(remainBind),
                             itemName, itemCount, itemDes};
    SdkApiProvider::Instance().UpdateUserGoods(&goods);
}

void SdkManager::GetDeviceStatus(SdkApi::Answer<DeviceStatus> callback)
{
    SdkApiProvider::Instance().GetDeviceStatus(std::move(callback));
}
void SdkManager::WatchNetwork(std::function<void(int32_t)> callback)
{
    SdkApiProvider::Instance().GetNetWorkChanged(std::move(callback));
}
void SdkManager::QueryChannelState()
{
    SdkApiProvider::Instance().QueryChannelState(
        [](std::optional<ChannelState> state) { Instance().OnChannelState(state); });
}

void SdkManager::OnChannelState(const std::optional<SdkChannelState>& state)
{
    if (!state)
        return;
    net::GameData& data = net::GameData::Instance();
    data.ChannelStateValue = state->State;
    auto send = [](int32_t a, int32_t b) {
        if (sendText)
            sendText(Format2(kChannelTextFormat, std::to_string(a), std::to_string(b)));
    };
    if (state->State == 40 || (state->State == 41 && !state->Flag))
    {
        data.ChannelFlag = false;
        data.ChannelValue = 0;
        send(0, 0);
    }
    else if (state->State == 41)
    {
        data.ChannelFlag = true;
        data.ChannelValue = state->Value;
        send(1, state->Value);
    }
    else if (state->State == 42)
        ReportLogin();
}

void SdkManager::ReportLaunch()
{
    WebServiceRequest::Send(WebServiceRequest::Kind::LaunchReport,
                            {{"appIdentifier", App().identifier}, {"appVersion", App().version}},
                            [](const std::string&) { startup::StartupPanel::ShowAfterReport(1); });
}

void SdkManager::ReportDevice()
{
    const SdkSettings& s = *SdkSettings::Instance();
    WebServiceRequest::Send(WebServiceRequest::Kind::DeviceReport,
                            {{"appIdentifier", App().identifier},
                             {"appVersion", App().version},
                             {"account", s.accountPrefix + kDeviceSeparator + s.userId},
                             {"deviceId", s.deviceId},
                             {"extra", ""}},
                            [](const std::string&) { startup::StartupPanel::ShowAfterReport(2); });
}

void SdkManager::ReportLogin()
{
    const SdkSettings& s = *SdkSettings::Instance();
    const net::GameData& data = net::GameData::Instance();
    WebServiceRequest::Send(WebServiceRequest::Kind::LoginReport,
                            {{"appIdentifier", App().identifier},
                             {"userId", s.userId},
                             {"appVersion", App().version},
                             {"gameId", data.GameId},
                             {"channelId", data.ChannelId},
                             {"gameChannelId", data.GameChannelId}},
                            nullptr);
}

void SdkManager::SetPasteboard(const std::string& text) { GUIUtility::set_systemCopyBuffer(text); }
void SdkManager::GetPasteboard(const SdkApi::TextAnswer& callback)
{
    if (callback)
        callback(GUIUtility::get_systemCopyBuffer());
}

void LoginSceneController::Enter()
{
    EventCenter::Instance()->Broadcast(EventKeys::LoginEntryEvent);
    if (net::GameData::Instance().Reconnecting)
        return;
    SdkManager& sdk = SdkManager::Instance();
    if (sdk.loggedIn)
        sdk.AfterLogin(false);
    else if (sdk.signedOut)
        sdk.Run();
    else
        sdk.Init();
}

} // namespace game
