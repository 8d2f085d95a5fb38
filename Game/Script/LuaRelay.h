#pragma once
// Hands a value received by game code (a network message) on to the scripts:
// the scripts' function kFunction is called with kTag and the value.
#include <string>

#include "Game/Script/LuaManager.h"

namespace game {

class LuaRelay {
public:
    static constexpr const char* kFunction = "OnRelay";
    static constexpr const char* kTag = "relay";

    // Needs the Lua environment (as LuaManager::CallFunction); results are dropped.
    template <class T>
    static void Forward(const T& value)
    {
        LuaManager::Instance()->CallFunction(kFunction, platform::LuaValue(kTag), platform::LuaValue(value),
                                             platform::LuaValue(), platform::LuaValue());
    }
};

} // namespace game
