#pragma once
// The Lua binding kit: include this one header.
#include "Platform/LuaBinding/Hotfix.h"
#include "Platform/LuaBinding/LuaBind.h"
#include "Platform/LuaBinding/LuaClass.h"
#include "Platform/LuaBinding/LuaDelegate.h"
#include "Platform/LuaBinding/LuaEnvironment.h"
#include "Platform/LuaBinding/LuaException.h"
#include "Platform/LuaBinding/LuaRapidJson.h"
#include "Platform/LuaBinding/LuaRef.h"
#include "Platform/LuaBinding/LuaStack.h"
