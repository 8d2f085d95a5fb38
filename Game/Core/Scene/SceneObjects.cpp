#include "Game/Core/Scene/SceneObjects.h"

#include <stdexcept>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace game {
namespace sceneobjects {

namespace sr = scriptruntime;

namespace {

::Component* NativeOf(QueltEngine::Component* component)
{
    return IsMissing(component) ? nullptr : static_cast<::Component*>(component->m_CachedPtr);
}

} // namespace

std::vector<QueltEngine::Component*> FindAll(sr::Class* klass)
{
    std::vector<QueltEngine::Component*> found;
    sr::Array* all = QueltEngine::Object::FindObjectsOfType(sr::ClassGetTypeObject(klass));
    if (all == nullptr)
        return found;
    auto** items = static_cast<QueltEngine::Component**>(sr::ArrayElements(all));
    for (uint32_t i = 0; i < uint32_t(all->maxLength); ++i)
        if (!IsMissing(items[i]))
            found.push_back(items[i]);
    return found;
}

QueltEngine::Component* FindFirst(sr::Class* klass)
{
    std::vector<QueltEngine::Component*> all = FindAll(klass);
    return all.empty() ? nullptr : all.front();
}

QueltEngine::Component* CreateWith(sr::Class* klass, const std::string& name)
{
    static const char* const kWithTransform[] = {"Transform", nullptr};
    GameObject* go = CreateGameObject(name.c_str(), true, kWithTransform);
    if (go == nullptr)
        throw std::runtime_error("cannot create a game object for " + TypeText(klass));
    core::string error;
    ::Component* added = AddComponent(*go, MonoBehaviour::GetTypeStatic(), klass, &error);
    if (added == nullptr)
    {
        DestroyObjectChecked(go);
        throw std::runtime_error("cannot add " + TypeText(klass) + ": " + std::string(error.c_str()));
    }
    auto* wrapper = static_cast<QueltEngine::Component*>(static_cast<MonoBehaviour*>(added)->GetInstance());
    if (wrapper == nullptr)
        throw std::runtime_error("the component " + TypeText(klass) + " has no script instance");
    return wrapper;
}

QueltEngine::GameObject* GameObjectOf(QueltEngine::Component* component)
{
    ::Component* native = NativeOf(component);
    if (native == nullptr || native->GetGameObjectPtr() == nullptr)
        return nullptr;
    return static_cast<QueltEngine::GameObject*>(Scripting::GetOrCreateScriptingWrapper(native->GetGameObjectPtr()));
}

void SetName(QueltEngine::Object* object, const std::string& name)
{
    if (!IsMissing(object))
        static_cast<::Object*>(object->m_CachedPtr)->SetName(name.c_str());
}

std::string NameOf(QueltEngine::Object* object)
{
    return IsMissing(object) ? std::string() : std::string(static_cast<::Object*>(object->m_CachedPtr)->GetName());
}

void KeepAcrossScenes(QueltEngine::Component* component)
{
    QueltEngine::GameObject* go = GameObjectOf(component);
    if (go == nullptr)
        return;
    QUELT_SCRIPT_ICALL(bool (*)(sr::Object*), "QueltEngine.Object::DontDestroyOnLoad")(go);
}

void DestroyGameObjectOf(QueltEngine::Component* component)
{
    if (QueltEngine::GameObject* go = GameObjectOf(component))
        QueltEngine::Object::Destroy(go, 0.0f);
}

std::string TypeText(sr::Class* klass)
{
    if (klass == nullptr)
        return std::string();
    return klass->nameSpace.empty() ? klass->name : klass->nameSpace + "." + klass->name;
}

std::string TypeName(sr::Class* klass) { return klass == nullptr ? std::string() : klass->name; }

void LogWarning(const std::string& message) { DebugStringToFile(message.c_str(), __FILE__, __LINE__, kScriptingWarning); }
void LogError(const std::string& message) { DebugStringToFile(message.c_str(), __FILE__, __LINE__, kScriptingError); }

QueltEngine::Component* ScriptSlot::Get() const
{
    const uint32_t handle = handle_.load();
    return handle == 0 ? nullptr : static_cast<QueltEngine::Component*>(sr::GCHandleGetTarget(handle));
}

void ScriptSlot::Set(QueltEngine::Component* object)
{
    const uint32_t next = object == nullptr ? 0 : sr::GCHandleNew(object, false);
    const uint32_t previous = handle_.exchange(next);
    if (previous != 0)
        sr::GCHandleFree(previous);
}

} // namespace sceneobjects
} // namespace game
