#pragma once
// What the component holders need of the engine: finding loaded script
// components of a class, creating a game object that carries one, naming it,
// keeping it across scene loads and destroying it. Main thread only.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "ScriptAPI/Core/QueltEngineCore.h"

namespace game {
namespace sceneobjects {

// Name prefix of the game objects the holders create.
inline constexpr const char* kHolderPrefix = "[Singleton] ";

// Engine equality with null: null or destroyed.
inline bool IsMissing(QueltEngine::Object* object) { return QueltEngine::Object::IsNull(object); }

// The first loaded component of the class (null when there is none), and all of them.
QueltEngine::Component* FindFirst(scriptruntime::Class* klass);
std::vector<QueltEngine::Component*> FindAll(scriptruntime::Class* klass);

// Creates a game object (with a transform) under `name` ("" for none) and
// adds a component of the script class; the component's creation messages
// run during the add. Throws std::runtime_error when the engine refuses.
QueltEngine::Component* CreateWith(scriptruntime::Class* klass, const std::string& name);

// The game object of a component (null for a missing component).
QueltEngine::GameObject* GameObjectOf(QueltEngine::Component* component);
void SetName(QueltEngine::Object* object, const std::string& name);
std::string NameOf(QueltEngine::Object* object);
// Keeps the root of the component's hierarchy when scenes are loaded.
void KeepAcrossScenes(QueltEngine::Component* component);
// Destroys the component's game object at the end of the frame.
void DestroyGameObjectOf(QueltEngine::Component* component);

// "Namespace.Name" (or "Name" without a namespace) and the bare name.
std::string TypeText(scriptruntime::Class* klass);
std::string TypeName(scriptruntime::Class* klass);

void LogWarning(const std::string& message);
void LogError(const std::string& message);

// A script object kept by a strong handle, so a slot never dangles: once
// the engine object is destroyed the slot reads as missing.
class ScriptSlot {
public:
    ScriptSlot() = default;
    ScriptSlot(const ScriptSlot&) = delete;
    ScriptSlot& operator=(const ScriptSlot&) = delete;
    // Holder slots live until the process ends; their handles are not given
    // back (the runtime may be gone by then).
    QueltEngine::Component* Get() const;
    void Set(QueltEngine::Component* object);

private:
    std::atomic<uint32_t> handle_{0};
};

} // namespace sceneobjects
} // namespace game
