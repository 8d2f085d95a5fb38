#include "Game/Boot/Scene/BootDriver.h"

#include <map>
#include <memory>

#include "Game/Assets/AssetPaths.h"
#include "Game/Assets/CoroutineHost.h"
#include "Game/Boot/BootComponent.h"
#include "Game/Boot/GameBoot.h"
#include "Game/Core/GameLog.h"

namespace game {
namespace {

struct DriverState {
    std::unique_ptr<BootComponent> boot;
    float lastTime = 0.0f;
};

// Script objects hold no C++ members: each driver's state lives here until
// the driver is destroyed.
std::map<const BootDriver*, DriverState>& States()
{
    static std::map<const BootDriver*, DriverState> states;
    return states;
}

} // namespace

BootComponent* BootDriver::Boot() const
{
    auto found = States().find(this);
    return found == States().end() ? nullptr : found->second.boot.get();
}

void BootDriver::Start()
{
    GameBoot::Install(AppEnvironment::Current().persistentDataPath);
    DriverState& state = States()[this];
    state.boot = std::make_unique<BootComponent>();
    state.lastTime = GameTime::Now();
    state.boot->Start();
}

void BootDriver::Update()
{
    DriverState& state = States()[this];
    const float now = GameTime::Now();
    const float dt = now > state.lastTime ? now - state.lastTime : 0.0f;
    state.lastTime = now;
    StartupClock::Advance(dt);
    CoroutineHost::Instance().Tick();
    if (SplashView* splash = SplashView::Current())
        splash->Tick(dt);
}

void BootDriver::OnDestroy() { States().erase(this); }

} // namespace game

QUELT_SCRIPT_CLASS(game::BootDriver, "Assembly-CSharp.dll", "Game", "BootComponent")
{
    decl.Parent<QueltEngine::MonoBehaviour>()
        .Method<&game::BootDriver::Start>("Start")
        .Method<&game::BootDriver::Update>("Update")
        .Method<&game::BootDriver::OnDestroy>("OnDestroy");
}
