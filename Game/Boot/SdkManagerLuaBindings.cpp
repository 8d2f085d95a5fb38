// What scripts reach of the SDK manager: the single instance, its flow and
// report operations and its two flags. The account secrets stay in C++.
#include "Game/Boot/SdkManager.h"
#include "Game/Script/LuaOptional.h"
#include "Platform/LuaBinding/LuaBind.h"
#include "Platform/LuaBinding/LuaDelegate.h"

QUELT_LUA_BIND(game::SdkManager, "Game.SdkManager")
{
    using M = game::SdkManager;
    type.StaticMethod("Instance", +[] { return &M::Instance(); });
    type.Method("Init", &M::Init).Method("Run", &M::Run).Method("Login", &M::Login).Method("Logout", &M::Logout);
    type.Method("AfterLogin", &M::AfterLogin).Method("SetFloatVisible", &M::SetFloatVisible);
    type.Method("PayByKey", &M::PayByKey).Method("ExitGame", &M::ExitGame).Method("ChannelAction", &M::ChannelAction);
    type.Method("ReportSelectServer", &M::ReportSelectServer).Method("ReportCreateRole", &M::ReportCreateRole);
    type.Method("ReportSelectRole", &M::ReportSelectRole).Method("ReportLevelUp", &M::ReportLevelUp);
    type.Method("ReportGoods", &M::ReportGoods).Method("QueryChannelState", &M::QueryChannelState);
    type.Method("SetPasteboard", &M::SetPasteboard).Method("GetPasteboard", &M::GetPasteboard);
    type.Method("UsesSdk", &M::UsesSdk);
    type.Field("loggedIn", &M::loggedIn).Field("signedOut", &M::signedOut);
}
