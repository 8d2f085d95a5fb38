#pragma once
// The script host's per-frame component in the running game: when the host
// attaches its script component (LuaManager::Init on the main thread while
// the application plays), a script component "Game.LuaScriptComponent" is
// added to the host's game object (named like the host's component holder,
// kept across scene loads); the engine calls its Update every frame, which
// runs the scripts' loop update.
#include "ScriptAPI/Core/QueltEngineCore.h"

namespace game {

struct LuaScriptDriver : QueltEngine::MonoBehaviour {
    void Update();

    // The component serving the host, or null.
    static LuaScriptDriver* Current();
    // The name of the host's game object.
    static std::string ObjectName();
};

} // namespace game
