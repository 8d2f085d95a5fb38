#pragma once
// The main-thread dispatcher's place in the running game: a script component
// on its own game object, kept across scene loads, whose Update runs the
// dispatcher's queued actions once per frame. It is added on the main thread
// at the dispatcher's first use while the application plays, and added again
// at the next use after it was destroyed. Starting it also sets the game
// clock to the engine's frame time.
#include "ScriptAPI/Core/QueltEngineCore.h"

namespace game {

struct MainThreadDispatcherComponent : QueltEngine::MonoBehaviour {
    static constexpr const char* kObjectName = "MainThreadDispatcher";

    void Awake();
    void Update();
    void OnDestroy();

    // Adds the component when none serves the dispatcher, the application
    // plays and this is the main thread; otherwise nothing.
    static void Create();
    // The serving component, or null.
    static MainThreadDispatcherComponent* Current();
};

} // namespace game
