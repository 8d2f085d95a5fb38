// Scripts reach the preferences as CS.Game.PrefsUtil; a refused store raises a
// Lua error with the preferences' message.
#include "Game/Core/Prefs/PrefsUtil.h"
#include "Platform/LuaBinding/LuaBind.h"

QUELT_LUA_BIND(game::PrefsUtil, "Game.PrefsUtil")
{
    using P = game::PrefsUtil;
    type.StaticMethod("DeleteAll", &P::DeleteAll);
    type.StaticMethod("DeleteKey", &P::DeleteKey);
    type.StaticMethod("GetFloat", &P::GetFloat);
    type.StaticMethod("GetInt", &P::GetInt);
    type.StaticMethod("GetString", &P::GetString);
    type.StaticMethod("HasKey", &P::HasKey);
    type.StaticMethod("Save", &P::Save);
    type.StaticMethod("SetFloat", &P::SetFloat);
    type.StaticMethod("SetInt", &P::SetInt);
    type.StaticMethod("SetString", &P::SetString);
}
