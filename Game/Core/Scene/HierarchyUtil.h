#pragma once
// Operations on the engine's object hierarchy that screens, pools and the
// scripts use, and getting a component of a game object without failing on
// a missing one. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Core/GenericUtil.h"
#include "ScriptAPI/Core/QueltEngineCore.h"

namespace game {

class HierarchyUtil {
public:
    // Prefix of a counted name and the counter's pattern "{0:D<width>}".
    static constexpr const char* kCounterPrefix = "_";

    // Destroys the direct children of the object (their own children go with
    // them): at once when `immediate`, else at the end of the frame.
    static void DestroyChildren(QueltEngine::GameObject* object, bool immediate);
    // The object's index among its parent's children; -1 for a root object.
    static int32_t GetSiblingIndex(QueltEngine::GameObject* object);
    // Sets the next counter value and its width; a negative start or a width
    // below 1 changes nothing.
    static void SetNameCounter(int32_t start, int32_t width);
    // "_<counter>_<name>", replacing a counter the name already carries.
    static void RenameWithCounter(QueltEngine::GameObject* object);
    // Sets `layer` on the object and, depth first, on everything below it.
    // The scripts also pass an include-inactive flag and a layer to leave
    // alone; the subtree receives `layer` in any case, so both are accepted
    // and not read.
    static void SetLayerRecursively(QueltEngine::GameObject* object, int32_t layer, bool includeInactive = true,
                                    int32_t keepLayer = -1);

    // The name RenameWithCounter gives `name` with `counter` (no state change).
    static std::string CountedName(const std::string& name, int32_t counter, int32_t width);

    static int32_t NameCounter() { return nameCounter; }

private:
    static inline std::vector<QueltEngine::GameObject*> scratch;
    static inline int32_t nameCounter = 0;
    static inline int32_t nameCounterWidth = 4;
};

class ComponentUtil {
public:
    // The object's rectangle transform; null when the object is missing or has none.
    static QueltEngine::Component* GetRectTransform(QueltEngine::GameObject* gameObject);
    // Null for a missing object; else its component of the script class, or
    // a new one added when it has none.
    static QueltEngine::Component* GetOrAddComponent(QueltEngine::GameObject* gameObject, scriptruntime::Class* type);
    // Adds a component of the source's class to the destination and copies
    // the public instance fields of the game's classes (properties and
    // non-public fields keep the new component's defaults). A missing source
    // or destination raises NullReferenceError.
    static QueltEngine::Component* CopyComponent(QueltEngine::Component* source, QueltEngine::GameObject* destination);
    template <class T>
    static T* Copy(T* source, QueltEngine::GameObject* destination)
    {
        return static_cast<T*>(CopyComponent(source, destination));
    }
    // The object's T, or a new T added to it; a missing object raises NullReferenceError.
    template <class T>
    static T* GetOrAdd(QueltEngine::GameObject* gameObject)
    {
        if (QueltEngine::Object::IsNull(gameObject))
            throw NullReferenceError();
        return static_cast<T*>(GetOrAddComponent(gameObject, scriptruntime::ClassOf<T>::Get()));
    }
    // The component's own lookup of T (on its game object), else a new T
    // added there; a missing component raises NullReferenceError.
    template <class T>
    static T* GetOrAdd(QueltEngine::Component* component)
    {
        return static_cast<T*>(GetOrAddOnObject(component, scriptruntime::ClassOf<T>::Get()));
    }
    // The lookup of T on the component's game object, else a new T added there.
    template <class T>
    static T* GetOrAddOnObject(QueltEngine::Component* component)
    {
        return static_cast<T*>(GetOrAddOnObject(component, scriptruntime::ClassOf<T>::Get()));
    }
    // The object's T or a new one; null (nothing added) for a missing object.
    template <class T>
    static T* GetOrAddComponent(QueltEngine::GameObject* gameObject)
    {
        return static_cast<T*>(GetOrAddComponent(gameObject, scriptruntime::ClassOf<T>::Get()));
    }

private:
    static QueltEngine::Component* GetOrAddOnObject(QueltEngine::Component* component, scriptruntime::Class* type);
};

} // namespace game
