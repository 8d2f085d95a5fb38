#pragma once
// The script component that carries native answers into the game: it sits on
// the scene object "ZTNativeBridgeManager" and receives the engine message
// "OnNativeCall" that the native layer queues through the engine's
// native-to-scene message queue (the C entry QueueSendMessage), handing each
// text to ZTNativeBridgeManager::OnNativeCall on the main thread.
#include "ScriptAPI/Core/QueltEngineCore.h"

namespace game {

inline constexpr const char* kNativeBridgeComponentNamespace = "Game";
inline constexpr const char* kNativeBridgeComponentClassName = "ZTNativeBridgeComponent";

struct ZTNativeBridgeComponent : QueltEngine::MonoBehaviour {
    void OnNativeCall(scriptruntime::String* text);

    // Makes sure the running game has the receiver: when none is loaded, the
    // application plays and this is the main thread, adds the component to a
    // new game object "ZTNativeBridgeManager" kept across scene loads (one
    // placed in a scene is used as it is). Otherwise nothing.
    static void EnsureInScene();
    // The receiver in use, or null.
    static ZTNativeBridgeComponent* Current();
};

} // namespace game
