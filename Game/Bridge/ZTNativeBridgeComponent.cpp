#include "Game/Bridge/ZTNativeBridgeComponent.h"

#include "Game/Bridge/ZTNativeBridgeManager.h"

namespace game {

void ZTNativeBridgeComponent::OnNativeCall(scriptruntime::String* text)
{
    ZTNativeBridgeManager::Instance()->OnNativeCall(text != nullptr ? scriptruntime::StringToUtf8(text) : std::string());
}

} // namespace game

QUELT_SCRIPT_CLASS(game::ZTNativeBridgeComponent, "Assembly-CSharp.dll", "Game", "ZTNativeBridgeComponent")
{
    using C = game::ZTNativeBridgeComponent;
    decl.Parent<QueltEngine::MonoBehaviour>().Method<&C::OnNativeCall>("OnNativeCall", {"text"});
}
