// What scripts reach of the SDK interface: the single SdkApi and its records.
#include "Game/Bridge/SdkApi.h"
#include "Game/Script/LuaOptional.h"
#include "Platform/LuaBinding/LuaBind.h"
#include "Platform/LuaBinding/LuaDelegate.h"

QUELT_LUA_BIND(game::LoginResult, "Game.LoginResult")
{
    using R = game::LoginResult;
    type.Constructor<>();
    type.Field("IsSuccess", &R::IsSuccess).Field("Uid", &R::Uid).Field("Token", &R::Token);
    type.Field("Channel", &R::Channel).Field("Extra", &R::Extra);
    type.Field("game_id", &R::game_id).Field("channel_id", &R::channel_id).Field("game_channel_id", &R::game_channel_id);
    type.Field("pfid", &R::pfid).Field("channel", &R::channel).Field("productCode", &R::productCode);
}

QUELT_LUA_BIND(game::DeviceInfo, "Game.DeviceInfo")
{
    using R = game::DeviceInfo;
    type.Constructor<>();
    type.Field("BundleVersion", &R::BundleVersion).Field("Version", &R::Version).Field("DeviceId", &R::DeviceId);
}

QUELT_LUA_BIND(game::DeviceStatus, "Game.DeviceStatus")
{
    type.Constructor<>();
    type.Field("Power", &game::DeviceStatus::Power);
}

QUELT_LUA_BIND(game::PayOrder, "Game.PayOrder")
{
    using R = game::PayOrder;
    type.Constructor<>();
    type.Field("Title", &R::Title).Field("ProductId", &R::ProductId).Field("OrderId", &R::OrderId);
    type.Field("Des", &R::Des).Field("Price", &R::Price).Field("ServerId", &R::ServerId).Field("RoleId", &R::RoleId);
    type.Field("RoleName", &R::RoleName).Field("Currency", &R::Currency).Field("Extra", &R::Extra);
}

QUELT_LUA_BIND(game::ServerInfo, "Game.ServerInfo")
{
    type.Constructor<>();
    type.Field("ServerId", &game::ServerInfo::ServerId).Field("ServerName", &game::ServerInfo::ServerName);
}

QUELT_LUA_BIND(game::RoleInfo, "Game.RoleInfo")
{
    using R = game::RoleInfo;
    type.Constructor<>();
    type.Field("RoleId", &R::RoleId).Field("RoleName", &R::RoleName).Field("RoleLevel", &R::RoleLevel);
    type.Field("RoleCreateTime", &R::RoleCreateTime).Field("RoleVipLevel", &R::RoleVipLevel);
    type.Field("RoleGold", &R::RoleGold).Field("CpUid", &R::CpUid).Field("RoleUpdateTime", &R::RoleUpdateTime);
}

QUELT_LUA_BIND(game::SdkApi, "Game.SdkApi")
{
    using S = game::SdkApi;
    type.StaticMethod("Instance", +[] { return S::Instance(); });
    type.Method("SdkInit", &S::SdkInit).Method("Login", &S::Login).Method("Logout", &S::Logout);
    type.Method("Pay", &S::Pay).Method("ExitGame", &S::ExitGame).Method("GetDeviceInfo", &S::GetDeviceInfo);
    type.Method("GetDeviceStatus", &S::GetDeviceStatus).Method("SetPasteboard", &S::SetPasteboard);
    type.Method("GetPasteboard", &S::GetPasteboard).Method("ShowFloat", &S::ShowFloat).Method("HideFloat", &S::HideFloat);
    type.Method("NotifyA", &S::NotifyA).Method("SelectServer", &S::SelectServer).Method("CreateRole", &S::CreateRole);
    type.Method("SelectRole", &S::SelectRole).Method("EnterGame", &S::EnterGame).Method("LevelUp", &S::LevelUp);
    type.Method("NotifyB", &S::NotifyB).Method("SetEventCallback", &S::SetEventCallback);
    type.Method("GetNetWorkChanged", &S::GetNetWorkChanged).Method("OpenUrl", &S::OpenUrl);
    type.Method("OpenBrowser", &S::OpenBrowser).Method("NotifyC", &S::NotifyC).Method("QueryFlag", &S::QueryFlag);
}

QUELT_LUA_BIND(game::ZTNativeBridgeManager, "Game.ZTNativeBridgeManager")
{
    using B = game::ZTNativeBridgeManager;
    type.StaticMethod("Instance", +[] { return B::Instance(); });
}
