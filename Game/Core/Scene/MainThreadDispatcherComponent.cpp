#include "Game/Core/Scene/MainThreadDispatcherComponent.h"

#include "Game/Core/GameLog.h"
#include "Game/Core/MainThreadDispatcher.h"
#include "Game/Core/Scene/SceneObjects.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Threads/Thread.h"

namespace game {

namespace sr = scriptruntime;

namespace {

sceneobjects::ScriptSlot& Serving()
{
    static sceneobjects::ScriptSlot slot;
    return slot;
}

bool g_Creating = false;

float EngineTime() { return QUELT_SCRIPT_ICALL(float (*)(), "QueltEngine.Time::get_time")(); }

// Installed when the library loads: the dispatcher asks for its component.
const bool s_Installed = [] {
    MainThreadDispatcher::SetDriverHook(&MainThreadDispatcherComponent::Create);
    return true;
}();

} // namespace

MainThreadDispatcherComponent* MainThreadDispatcherComponent::Current()
{
    auto* current = static_cast<MainThreadDispatcherComponent*>(Serving().Get());
    return sceneobjects::IsMissing(current) ? nullptr : current;
}

void MainThreadDispatcherComponent::Create()
{
    if (g_Creating || Current() != nullptr || !IsWorldPlaying() || !CurrentThreadIsMainThread())
        return;
    g_Creating = true;
    try
    {
        QueltEngine::Component* added = sceneobjects::CreateWith(sr::ClassOf<MainThreadDispatcherComponent>::Get(), kObjectName);
        Serving().Set(added);
        sceneobjects::KeepAcrossScenes(added);
    }
    catch (const std::exception& e)
    {
        GameLog::Error(std::string("the main-thread dispatcher's component could not be added: ") + e.what());
    }
    g_Creating = false;
}

void MainThreadDispatcherComponent::Awake()
{
    Serving().Set(this);
    GameTime::SetSource(&EngineTime);
}

void MainThreadDispatcherComponent::Update() { MainThreadDispatcher::Instance()->Update(); }

void MainThreadDispatcherComponent::OnDestroy()
{
    if (Serving().Get() == this)
        Serving().Set(nullptr);
}

} // namespace game

QUELT_SCRIPT_CLASS(game::MainThreadDispatcherComponent, "Assembly-CSharp.dll", "Game", "MainThreadDispatcher")
{
    using C = game::MainThreadDispatcherComponent;
    decl.Parent<QueltEngine::MonoBehaviour>()
        .Method<&C::Awake>("Awake")
        .Method<&C::Update>("Update")
        .Method<&C::OnDestroy>("OnDestroy");
}
