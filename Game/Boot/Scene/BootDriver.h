#pragma once
// The boot scene's component in the running game ("Game.BootComponent"):
// its Start installs what start-up owns (GameBoot::Install) and starts the
// boot component's four steps; every frame it runs the start-up routines
// on the shared coroutine host, moves start-up's clock by the frame's game
// time and advances the splash.
#include "ScriptAPI/Core/QueltEngineCore.h"

namespace game {

class BootComponent;

struct BootDriver : QueltEngine::MonoBehaviour {
    void Start();
    void Update();
    void OnDestroy();

    // The boot component this driver runs, or null.
    BootComponent* Boot() const;
};

} // namespace game
