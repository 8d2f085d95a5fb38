#pragma once
// Single-instance holders of scene-component services. A service is a script
// component deriving from one of these with itself as the type argument,
//
//   struct AssetCache : game::BehaviourSingleton<AssetCache> { ... };
//
// declared into the script runtime like any script class, and reached
// through T::Instance(). Every closed type has its own slot and flags. The
// holders call the engine and are used on the main thread; the exclusive and
// guarded ones also lock their first access. "Missing" means the engine's
// equality with null: null or destroyed.
//
// T must not add virtual functions (it is a script object); the holders call
// T's OnInit by name.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "Game/Core/Scene/SceneObjects.h"

namespace game {

enum class SingletonLifetime : int32_t {
    Persistent = 0, // the component's object survives scene loads
    SceneBound = 1, // it does not
};

namespace holderdetail {
template <class T>
scriptruntime::Class* ClassOfT()
{
    return scriptruntime::ClassOf<T>::Get();
}
template <class T>
T* Typed(QueltEngine::Component* component)
{
    return static_cast<T*>(component);
}
} // namespace holderdetail

// Found among the loaded components of T, else added to a new game object
// named kHolderPrefix + "Namespace.Name"; kept across scene loads. After
// OnQuit the getter only reads the slot (it may be null or destroyed).
template <class T>
class BehaviourSingleton : public QueltEngine::MonoBehaviour {
public:
    static T* Instance()
    {
        namespace so = sceneobjects;
        if (isQuitting)
            return holderdetail::Typed<T>(instance().Get());
        if (so::IsMissing(instance().Get()))
        {
            scriptruntime::Class* klass = holderdetail::ClassOfT<T>();
            instance().Set(so::FindFirst(klass));
            if (so::IsMissing(instance().Get()))
            {
                instance().Set(so::CreateWith(klass, std::string()));
                so::SetName(so::GameObjectOf(instance().Get()), so::kHolderPrefix + so::TypeText(klass));
            }
            so::KeepAcrossScenes(instance().Get());
        }
        return holderdetail::Typed<T>(instance().Get());
    }
    // The component's shutdown handler: from now on Instance creates nothing.
    void OnQuit() { isQuitting = true; }

protected:
    static sceneobjects::ScriptSlot& instance()
    {
        static sceneobjects::ScriptSlot slot;
        return slot;
    }
    static inline bool isQuitting = false;
};

// Recreated alone: the first access, and every access after the component
// was destroyed, destroys every loaded T's game object, adds a fresh T to a
// new game object named exactly after the type, keeps it across scene loads
// and calls its OnInit once. The first access is locked (double-checked, the
// slot read and written with full barriers).
template <class T>
class ExclusiveBehaviourSingleton : public QueltEngine::MonoBehaviour {
public:
    static T* Instance()
    {
        namespace so = sceneobjects;
        std::atomic_thread_fence(std::memory_order_seq_cst);
        QueltEngine::Component* current = instance().Get();
        std::atomic_thread_fence(std::memory_order_seq_cst);
        if (!so::IsMissing(current))
            return holderdetail::Typed<T>(current);
        std::lock_guard<std::recursive_mutex> guard(instanceLock());
        current = instance().Get();
        if (so::IsMissing(current))
        {
            scriptruntime::Class* klass = holderdetail::ClassOfT<T>();
            for (QueltEngine::Component* existing : so::FindAll(klass))
                so::DestroyGameObjectOf(existing);
            current = so::CreateWith(klass, so::TypeName(klass));
            std::atomic_thread_fence(std::memory_order_seq_cst);
            instance().Set(current);
            std::atomic_thread_fence(std::memory_order_seq_cst);
            so::KeepAcrossScenes(current);
            holderdetail::Typed<T>(current)->OnInit();
        }
        return holderdetail::Typed<T>(current);
    }

protected:
    static sceneobjects::ScriptSlot& instance()
    {
        static sceneobjects::ScriptSlot slot;
        return slot;
    }
    static std::recursive_mutex& instanceLock()
    {
        static std::recursive_mutex lock;
        return lock;
    }
};

// A component holder that reports duplicates instead of destroying them and
// whose keeping across scenes is a per-type switch. No game class uses it.
template <class T>
class GuardedBehaviourSingleton : public QueltEngine::MonoBehaviour {
public:
    static constexpr const char* kQuitWarning = "A singleton was asked for while the application quits";
    static constexpr const char* kDuplicateStart = "More than one singleton ";
    static constexpr const char* kDuplicateEnd = " is loaded; one of them is used";

    // The asset cache's public switch: warnings and errors are written only while it is on.
    static inline bool reportEnabled = true;

    static T* Instance()
    {
        namespace so = sceneobjects;
        if (isQuitting)
        {
            if (reportEnabled && so::IsMissing(instance().Get()))
                so::LogWarning(kQuitWarning);
            return holderdetail::Typed<T>(instance().Get());
        }
        if (!so::IsMissing(instance().Get()))
            return holderdetail::Typed<T>(instance().Get());
        std::lock_guard<std::recursive_mutex> guard(instanceLock());
        scriptruntime::Class* klass = holderdetail::ClassOfT<T>();
        instance().Set(so::FindFirst(klass));
        if (so::FindAll(klass).size() >= 2)
        {
            if (reportEnabled)
                so::LogError(kDuplicateStart + so::TypeText(klass) + kDuplicateEnd);
            if (keepAcrossScenes)
                so::KeepAcrossScenes(instance().Get());
            return holderdetail::Typed<T>(instance().Get());
        }
        if (so::IsMissing(instance().Get()))
        {
            instance().Set(so::CreateWith(klass, std::string()));
            so::SetName(so::GameObjectOf(instance().Get()), so::kHolderPrefix + so::TypeText(klass));
        }
        if (keepAcrossScenes)
            so::KeepAcrossScenes(instance().Get());
        return holderdetail::Typed<T>(instance().Get());
    }
    void OnQuit() { isQuitting = true; }
    // Persistent keeps the type's components across scene loads, SceneBound
    // does not; other values change nothing. Per closed type.
    void SetLifetime(int32_t lifetime)
    {
        if (lifetime == int32_t(SingletonLifetime::Persistent))
            keepAcrossScenes = true;
        else if (lifetime == int32_t(SingletonLifetime::SceneBound))
            keepAcrossScenes = false;
    }

protected:
    static sceneobjects::ScriptSlot& instance()
    {
        static sceneobjects::ScriptSlot slot;
        return slot;
    }
    static std::recursive_mutex& instanceLock()
    {
        static std::recursive_mutex lock;
        return lock;
    }
    static inline bool isQuitting = false;
    static inline bool keepAcrossScenes = true;
};

namespace holderdetail {
// The part the two self-registering holders share: Awake stores the waking
// component, calls OnInit and keeps a persistent one across scene loads.
template <class T, bool Locked>
class SelfRegistering : public QueltEngine::MonoBehaviour {
public:
    // Stored as a script field after the MonoBehaviour's own: declare it.
    int32_t lifetime; // SingletonLifetime, Persistent (0) by default

    static T* Instance()
    {
        namespace so = sceneobjects;
        if (!so::IsMissing(instance().Get()))
            return Typed<T>(instance().Get());
        if constexpr (Locked)
        {
            std::lock_guard<std::recursive_mutex> guard(instanceLock());
            Find();
        }
        else
            Find();
        return Typed<T>(instance().Get());
    }
    void Lifetime(int32_t value) { lifetime = value; }
    void Awake()
    {
        auto* self = static_cast<T*>(this);
        instance().Set(self);
        self->OnInit();
        if (lifetime == int32_t(SingletonLifetime::Persistent))
            sceneobjects::KeepAcrossScenes(self);
    }
    void OnInit() {}

protected:
    static void Find()
    {
        namespace so = sceneobjects;
        if (!so::IsMissing(instance().Get()))
            return;
        scriptruntime::Class* klass = ClassOfT<T>();
        instance().Set(so::FindFirst(klass));
        if (so::IsMissing(instance().Get()))
        {
            // The new component's Awake stores it in the slot.
            QueltEngine::Component* added = so::CreateWith(klass, std::string());
            so::SetName(so::GameObjectOf(added), so::kHolderPrefix + so::TypeName(klass));
        }
    }
    static sceneobjects::ScriptSlot& instance()
    {
        static sceneobjects::ScriptSlot slot;
        return slot;
    }
    static std::recursive_mutex& instanceLock()
    {
        static std::recursive_mutex lock;
        return lock;
    }
};
} // namespace holderdetail

// Self-registering holders: a component stores itself when it wakes (a later
// T that wakes replaces the first), calls OnInit, and keeps its root across
// scene loads unless its lifetime is SceneBound. The getter finds a loaded T
// or adds one to a new game object named kHolderPrefix + "Name". No game
// class uses them. The locked form takes a lock on the first access.
template <class T>
class SelfRegisteringSingleton : public holderdetail::SelfRegistering<T, true> {};
template <class T>
class SimpleSelfRegisteringSingleton : public holderdetail::SelfRegistering<T, false> {};

} // namespace game
