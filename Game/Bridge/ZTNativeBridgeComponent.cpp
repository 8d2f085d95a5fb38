#include "Game/Bridge/ZTNativeBridgeComponent.h"

#include "Game/Bridge/ZTNativeBridgeManager.h"
#include "Game/Core/GameLog.h"
#include "Game/Core/Scene/SceneObjects.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Threads/Thread.h"

namespace game {

void ZTNativeBridgeComponent::OnNativeCall(scriptruntime::String* text)
{
    ZTNativeBridgeManager::Instance()->OnNativeCall(text != nullptr ? scriptruntime::StringToUtf8(text) : std::string());
}

namespace {
sceneobjects::ScriptSlot& Receiver()
{
    static sceneobjects::ScriptSlot slot;
    return slot;
}
} // namespace

ZTNativeBridgeComponent* ZTNativeBridgeComponent::Current()
{
    auto* current = static_cast<ZTNativeBridgeComponent*>(Receiver().Get());
    return sceneobjects::IsMissing(current) ? nullptr : current;
}

void ZTNativeBridgeComponent::EnsureInScene()
{
    if (Current() != nullptr || !IsWorldPlaying() || !CurrentThreadIsMainThread())
        return;
    scriptruntime::Class* klass = scriptruntime::ClassOf<ZTNativeBridgeComponent>::Get();
    try
    {
        if (QueltEngine::Component* placed = sceneobjects::FindFirst(klass))
        {
            Receiver().Set(placed);
            return;
        }
        QueltEngine::Component* added = sceneobjects::CreateWith(klass, ZTNativeBridgeManager::kObjectName);
        Receiver().Set(added);
        sceneobjects::KeepAcrossScenes(added);
    }
    catch (const std::exception& e)
    {
        GameLog::Error(std::string("the native bridge's receiver could not be added: ") + e.what());
    }
}

} // namespace game

QUELT_SCRIPT_CLASS(game::ZTNativeBridgeComponent, "Assembly-CSharp.dll", "Game", "ZTNativeBridgeComponent")
{
    using C = game::ZTNativeBridgeComponent;
    decl.Parent<QueltEngine::MonoBehaviour>().Method<&C::OnNativeCall>("OnNativeCall", {"text"});
}
