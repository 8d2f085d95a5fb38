#pragma once
// Small generic helpers game code calls instead of repeating a few lines:
// in-place shuffles over one shared random generator, the 32-bit integer key
// comparer, the registry of logic modules (one instance per module type) and
// the module messenger that carries numbered messages between modules.
// Main thread only.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Game/Core/EventCenter.h"
#include "Game/Core/GameLog.h"
#include "Game/Core/SafeDictionary.h"
#include "Game/Core/Singleton.h"

namespace game {

// A null object where an object is required.
class NullReferenceError : public std::logic_error {
public:
    NullReferenceError() : std::logic_error("Object reference not set to an instance of an object") {}
};

class RandomUtil {
public:
    static constexpr const char* kShuffleErrorPrefix = "RandomUtil.Shuffle: lists of ";
    static constexpr const char* kShuffleErrorSuffix = " differ in length; the second list is left as it was";

    // The one generator of the run, seeded from the clock on first use.
    static std::mt19937& Generator()
    {
        static std::mt19937 generator(static_cast<uint32_t>(std::random_device{}() ^
                                                            uint32_t(std::chrono::steady_clock::now().time_since_epoch().count())));
        return generator;
    }
    // An integer k with 0 <= k < upper.
    static int32_t Next(int32_t upper) { return std::uniform_int_distribution<int32_t>(0, upper - 1)(Generator()); }

    // Walks n down from the count: exchanges a drawn k (0 <= k < n) with n - 1.
    template <class T>
    static void Shuffle(std::vector<T>& list)
    {
        for (int32_t n = int32_t(list.size()); n >= 2; --n)
        {
            const int32_t k = Next(n);
            std::swap(list[size_t(k)], list[size_t(n - 1)]);
        }
    }
    // Shuffles `a` and makes the same exchanges in `b` while both have the
    // same count; otherwise `b` is left alone and each step logs an error.
    template <class T, class U>
    static void Shuffle(std::vector<T>& a, std::vector<U>& b)
    {
        for (int32_t n = int32_t(a.size()); n >= 2; --n)
        {
            const int32_t k = Next(n);
            std::swap(a[size_t(k)], a[size_t(n - 1)]);
            if (b.size() == a.size())
                std::swap(b[size_t(k)], b[size_t(n - 1)]);
            else
                GameLog::Error(kShuffleErrorPrefix + ReadableTypeName(typeid(U)) + kShuffleErrorSuffix);
        }
    }
};

// Equality and hash of 32-bit integer (and 32-bit enumeration) keys.
struct IntKeyComparer {
    template <class K>
    bool Equals(K a, K b) const { return int32_t(a) == int32_t(b); }
    template <class K>
    size_t GetHashCode(K key) const { return size_t(uint32_t(int32_t(key))); }
    template <class K>
    size_t operator()(K key) const { return GetHashCode(key); }
    template <class K>
    bool operator()(K a, K b) const { return Equals(a, b); }
};

// Base of the logic modules kept by GameModule; a module exposes its key to
// the module messenger.
class GameModuleBase {
public:
    virtual ~GameModuleBase() = default;
    virtual int32_t ModuleKey() const { return 0; }
};

// The registry from a module's type to its single instance.
class GameModule {
public:
    static constexpr const char* kCastError = "Object of type {0} cannot be used as {1}";

    static bool Contains(std::type_index type) { return Registry().count(type) != 0; }
    // Stores an instance under a type (replacing an earlier one).
    static void Set(std::type_index type, std::shared_ptr<GameModuleBase> instance) { Registry()[type] = std::move(instance); }
    static void Clear() { Registry().clear(); }

    // The registered T; null when the type's entry is not a T. Without an
    // entry a new T is made and stored under T (a throwing constructor stores
    // nothing).
    template <class T>
    static T* GetOrCreate()
    {
        const std::type_index type(typeid(T));
        auto found = Registry().find(type);
        if (found != Registry().end())
            return dynamic_cast<T*>(found->second.get());
        auto created = std::make_shared<T>();
        T* result = created.get();
        Registry()[type] = std::move(created);
        return result;
    }
    template <class T>
    static T* Get() { return GetOrCreate<T>(); }

    // The object as a T: null raises NullReferenceError, another type
    // std::invalid_argument naming both types.
    template <class T>
    static T* Cast(GameModuleBase* object)
    {
        if (object == nullptr)
            throw NullReferenceError();
        if (T* typed = dynamic_cast<T*>(object))
            return typed;
        std::string message = kCastError;
        message.replace(message.find("{0}"), 3, ReadableTypeName(typeid(*object)));
        message.replace(message.find("{1}"), 3, ReadableTypeName(typeid(T)));
        throw std::invalid_argument(message);
    }

private:
    static std::unordered_map<std::type_index, std::shared_ptr<GameModuleBase>>& Registry()
    {
        static std::unordered_map<std::type_index, std::shared_ptr<GameModuleBase>> registry;
        return registry;
    }
};

// A module's listener for numbered messages; its answer is the listener's own.
class ModuleListener {
public:
    virtual ~ModuleListener() = default;
    virtual int32_t OnModuleMessage(GameModuleBase* sender, int32_t kind, const std::shared_ptr<void>& data) = 0;
};

// Carries (sender, kind, data) messages to the listeners registered under
// the sender's module key, one listener list per key.
class ModuleMessenger : public Singleton<ModuleMessenger> {
public:
    using Listeners = ListenerList<GameModuleBase*, int32_t, const std::shared_ptr<void>&>;

    void AddListener(int32_t key, ModuleListener* listener)
    {
        if (listener != nullptr)
            lists_[key].AddOnce(HandlerOf(listener));
    }
    void RemoveListener(int32_t key, ModuleListener* listener)
    {
        auto found = lists_.find(key);
        if (found != lists_.end() && listener != nullptr)
            found->second.Remove(HandlerOf(listener));
    }
    void Dispatch(GameModuleBase* sender, int32_t kind, const std::shared_ptr<void>& data = nullptr)
    {
        if (sender == nullptr)
            throw NullReferenceError();
        auto found = lists_.find(sender->ModuleKey());
        if (found != lists_.end())
            found->second.Raise(sender, kind, data);
    }

private:
    static Listeners::Handler HandlerOf(ModuleListener* listener)
    {
        static const char identity = 0;
        return {listener, &identity,
                [listener](GameModuleBase* sender, int32_t kind, const std::shared_ptr<void>& data) {
                    listener->OnModuleMessage(sender, kind, data);
                }};
    }
    std::unordered_map<int32_t, Listeners> lists_;
};

} // namespace game
