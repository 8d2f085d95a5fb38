#include "Game/Bridge/SdkApi.h"

#include <cctype>
#include <charconv>
#include <cstring>
#include <string_view>

#include "Game/Core/GameLog.h"

namespace game {
namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(uint8_t(a[i])) != std::tolower(uint8_t(b[i])))
            return false;
    return true;
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && std::isspace(uint8_t(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(uint8_t(s.back())))
        s.remove_suffix(1);
    return s;
}

ZTNativeBridgeManager::Callback BoolHandler(SdkApi::BoolAnswer callback)
{
    if (!callback)
        return nullptr;
    return [callback](const std::string& text) { callback(SdkApi::ToBool(&text)); };
}

template <class T>
ZTNativeBridgeManager::Callback RecordHandler(SdkApi::Answer<T> callback)
{
    if (!callback)
        return nullptr;
    return [callback](const std::string& text) { callback(SdkApi::ToRecord<T>(text)); };
}

} // namespace

bool SdkApi::ToBool(const std::string* text)
{
    if (text == nullptr || EqualsIgnoringCase(*text, kSuccessText))
        return true;
    const std::string_view t = Trim(*text);
    if (EqualsIgnoringCase(t, "true"))
        return true;
    if (!EqualsIgnoringCase(t, "false"))
        GameLog::Warning("SDK answer is not a truth value; taken as false");
    return false;
}

int32_t SdkApi::ToNetworkState(const std::string& text)
{
    int32_t value = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    if (begin != end && *begin == '+')
        ++begin;
    auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || ptr != end || begin == end)
        return 0;
    return value;
}

template <class T>
std::optional<T> SdkApi::ToRecord(const std::string& text)
{
    nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_discarded() && json.is_object())
    {
        try
        {
            return json.get<T>();
        }
        catch (const nlohmann::json::exception&)
        {
        }
    }
    // The text may hold tokens or ids: only its size is logged.
    GameLog::Error("SDK answer cannot be read as a record (" + std::to_string(text.size()) + " bytes)");
    return std::nullopt;
}

template std::optional<LoginResult> SdkApi::ToRecord<LoginResult>(const std::string&);
template std::optional<DeviceInfo> SdkApi::ToRecord<DeviceInfo>(const std::string&);
template std::optional<DeviceStatus> SdkApi::ToRecord<DeviceStatus>(const std::string&);
template std::optional<GameRecord> SdkApi::ToRecord<GameRecord>(const std::string&);
template std::optional<ChannelState> SdkApi::ToRecord<ChannelState>(const std::string&);

template <class T>
std::optional<std::string> SdkApi::GuardedJson(const T* record)
{
    if (record == nullptr)
        return std::nullopt;
    try
    {
        return nlohmann::json(*record).dump();
    }
    catch (const nlohmann::json::exception&)
    {
        GameLog::Warning("SDK record cannot be written as JSON; sent without data");
        return std::nullopt;
    }
}

IdCount::IdCount(const char* text, char separator)
{
    if (text == nullptr)
    {
        GameLog::Warning("IdCount built from no text");
        return;
    }
    const std::string_view all(text);
    const size_t cut = all.find(separator);
    if (cut == std::string_view::npos)
        return;
    const std::string_view first = all.substr(0, cut);
    std::string_view second = all.substr(cut + 1);
    second = second.substr(0, second.find(separator));
    uint32_t id = 0;
    int32_t count = 0;
    auto [p1, e1] = std::from_chars(first.data(), first.data() + first.size(), id);
    auto [p2, e2] = std::from_chars(second.data(), second.data() + second.size(), count);
    if (e1 == std::errc() && p1 == first.data() + first.size())
        Id = id;
    if (e2 == std::errc() && p2 == second.data() + second.size())
        Count = count;
}

void SdkApi::SdkInit(BoolAnswer callback)
{
    QUELT_HOTFIX(hotfix_SdkInit, void, this, callback);
    Bridge().Call("SdkInit", std::nullopt, BoolHandler(std::move(callback)));
}
void SdkApi::Login(Answer<LoginResult> callback)
{
    QUELT_HOTFIX(hotfix_Login, void, this, callback);
    Bridge().Call("Login", std::nullopt, RecordHandler<LoginResult>(std::move(callback)));
}
void SdkApi::Logout(BoolAnswer callback)
{
    QUELT_HOTFIX(hotfix_Logout, void, this, callback);
    Bridge().Call("Logout", std::nullopt, BoolHandler(std::move(callback)));
}
void SdkApi::Pay(const PayOrder& order, BoolAnswer callback)
{
    QUELT_HOTFIX(hotfix_Pay, void, this, order, callback);
    Bridge().Call("Pay", nlohmann::json(order).dump(), BoolHandler(std::move(callback)));
}
void SdkApi::ExitGame(BoolAnswer callback)
{
    QUELT_HOTFIX(hotfix_ExitGame, void, this, callback);
    Bridge().Call("ExitGame", std::nullopt, BoolHandler(std::move(callback)));
}
void SdkApi::GetDeviceInfo(Answer<DeviceInfo> callback)
{
    QUELT_HOTFIX(hotfix_GetDeviceInfo, void, this, callback);
    Bridge().Call("GetDeviceInfo", std::nullopt, RecordHandler<DeviceInfo>(std::move(callback)));
}
void SdkApi::GetDeviceStatus(Answer<DeviceStatus> callback)
{
    QUELT_HOTFIX(hotfix_GetDeviceStatus, void, this, callback);
    Bridge().Call("GetDeviceStatus", std::nullopt, RecordHandler<DeviceStatus>(std::move(callback)));
}
void SdkApi::SetPasteboard(const std::string& text)
{
    QUELT_HOTFIX(hotfix_SetPasteboard, void, this, text);
    Bridge().Call("SetPasteboard", text, nullptr);
}
void SdkApi::GetPasteboard(TextAnswer callback)
{
    QUELT_HOTFIX(hotfix_GetPasteboard, void, this, callback);
    Bridge().Call("GetPasteboard", std::nullopt, std::move(callback));
}

void SdkApi::ShowFloat()
{
    QUELT_HOTFIX(hotfix_ShowFloat, void, this);
    Bridge().Call("ShowFloat", std::nullopt, nullptr);
}
void SdkApi::HideFloat()
{
    QUELT_HOTFIX(hotfix_HideFloat, void, this);
    Bridge().Call("HideFloat", std::nullopt, nullptr);
}
void SdkApi::NotifyA()
{
    QUELT_HOTFIX(hotfix_NotifyA, void, this);
    Bridge().Call(kNotifyA, std::nullopt, nullptr);
}
void SdkApi::SelectServer(const ServerInfo* server)
{
    QUELT_HOTFIX(hotfix_SelectServer, void, this, server);
    Bridge().Call("SelectServer", GuardedJson(server), nullptr);
}
void SdkApi::CreateRole(const RoleInfo* role)
{
    QUELT_HOTFIX(hotfix_CreateRole, void, this, role);
    Bridge().Call("CreateRole", GuardedJson(role), nullptr);
}
void SdkApi::SelectRole(const RoleInfo* role)
{
    QUELT_HOTFIX(hotfix_SelectRole, void, this, role);
    Bridge().Call("SelectRole", GuardedJson(role), nullptr);
}
void SdkApi::EnterGame()
{
    QUELT_HOTFIX(hotfix_EnterGame, void, this);
    Bridge().Call("EnterGame", std::nullopt, nullptr);
}
void SdkApi::LevelUp(const RoleInfo* role)
{
    QUELT_HOTFIX(hotfix_LevelUp, void, this, role);
    Bridge().Call("LevelUp", GuardedJson(role), nullptr);
}
void SdkApi::ReportRecord(const GameRecord* record)
{
    QUELT_HOTFIX(hotfix_ReportRecord, void, this, record);
    Bridge().Call(kReportRecord, GuardedJson(record), nullptr);
}
void SdkApi::NotifyB()
{
    QUELT_HOTFIX(hotfix_NotifyB, void, this);
    Bridge().Call(kNotifyB, std::nullopt, nullptr);
}
void SdkApi::SetEventCallback(const std::string& name, TextAnswer callback)
{
    QUELT_HOTFIX(hotfix_SetEventCallback, void, this, name, callback);
    Bridge().SetCallback(name, std::move(callback));
}
void SdkApi::GetNetWorkChanged(std::function<void(int32_t)> callback)
{
    QUELT_HOTFIX(hotfix_GetNetWorkChanged, void, this, callback);
    ZTNativeBridgeManager::Callback handler;
    if (callback)
        handler = [callback](const std::string& text) { callback(ToNetworkState(text)); };
    Bridge().Call("GetNetWorkChanged", std::nullopt, std::move(handler));
}
void SdkApi::OpenUrl(const std::string& url)
{
    QUELT_HOTFIX(hotfix_OpenUrl, void, this, url);
    Bridge().Call("OpenUrl", url, nullptr);
}
void SdkApi::OpenBrowser(const std::string& url)
{
    QUELT_HOTFIX(hotfix_OpenBrowser, void, this, url);
    Bridge().Call("OpenBrowser", url, nullptr);
}
void SdkApi::QueryRecord(Answer<GameRecord> callback)
{
    QUELT_HOTFIX(hotfix_QueryRecord, void, this, callback);
    Bridge().Call(kQueryRecord, std::nullopt, RecordHandler<GameRecord>(std::move(callback)));
}
void SdkApi::NotifyC()
{
    QUELT_HOTFIX(hotfix_NotifyC, void, this);
    Bridge().Call(kNotifyC, std::nullopt, nullptr);
}
void SdkApi::SendRecord(const GameRecord& record)
{
    QUELT_HOTFIX(hotfix_SendRecord, void, this, record);
    Bridge().Call(kSendRecord, nlohmann::json(record).dump(), nullptr);
}
void SdkApi::QueryFlag(BoolAnswer callback)
{
    QUELT_HOTFIX(hotfix_QueryFlag, void, this, callback);
    Bridge().Call(kQueryFlag, std::nullopt, BoolHandler(std::move(callback)));
}

void SdkApi::UpdateUserGoods(const GoodsInfo* goods)
{
    Bridge().Call("UpdateUserGoods", GuardedJson(goods), nullptr);
}
void SdkApi::QueryChannelState(Answer<ChannelState> callback)
{
    Bridge().Call(kQueryChannelState, std::nullopt, RecordHandler<ChannelState>(std::move(callback)));
}
void SdkApi::ChannelAction()
{
    Bridge().Call(kChannelAction, std::nullopt, nullptr);
}

} // namespace game
