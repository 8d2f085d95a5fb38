#pragma once
// The game's publish/subscribe hub: callbacks are registered under a text key
// and a broadcast calls every callback of its key in registration order. One
// key holds callbacks of exactly one callback type (the full type, argument
// types included); mixing types is refused with EventListenerError, and a
// broadcast whose arguments do not match the key's type raises
// EventBroadcastError. A broadcast calls the list as it stood when it began:
// additions and removals made by callbacks count from the next broadcast.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "Game/Core/Singleton.h"

namespace game {

class EventListenerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class EventBroadcastError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Readable name of a C++ type for messages.
std::string ReadableTypeName(const std::type_info& type);

// A bound function: a target (may be null) and a function identity, so that
// two callbacks made from the same target and function compare equal.
class EventCallbackBase {
public:
    virtual ~EventCallbackBase() = default;
    virtual std::type_index Type() const = 0;
    bool SameAs(const EventCallbackBase& other) const
    {
        return Type() == other.Type() && target_ == other.target_ && function_ == other.function_;
    }

protected:
    EventCallbackBase(const void* target, const void* function) : target_(target), function_(function) {}

private:
    const void* target_;
    const void* function_;
};

template <class... A>
class EventCallback final : public EventCallbackBase {
public:
    // A method of an object: EventCallback<int>::Bind<&Panel::OnCount>(panel).
    template <auto Method, class C>
    static EventCallback Bind(C* target)
    {
        static const char identity = 0;
        return EventCallback(target, &identity, [target](A... args) { (target->*Method)(args...); });
    }
    // A free function.
    static EventCallback From(void (*fn)(A...))
    {
        return EventCallback(nullptr, reinterpret_cast<const void*>(fn), [fn](A... args) { fn(args...); });
    }
    // Any callable under an explicit identity (the pair target, key decides equality).
    EventCallback(const void* target, const void* key, std::function<void(A...)> call)
        : EventCallbackBase(target, key), call_(std::move(call))
    {
    }

    std::type_index Type() const override { return typeid(EventCallback); }
    void operator()(A... args) const { call_(args...); }

private:
    std::function<void(A...)> call_;
};

// The three-object callback that scripts register: untyped object references.
struct EventObject {
    std::shared_ptr<void> value;
};

class EventCallback3 final : public EventCallbackBase {
public:
    using Call = std::function<void(const EventObject&, const EventObject&, const EventObject&)>;
    EventCallback3(const void* target, const void* key, Call call) : EventCallbackBase(target, key), call_(std::move(call)) {}
    std::type_index Type() const override { return typeid(EventCallback3); }
    void operator()(const EventObject& a, const EventObject& b, const EventObject& c) const { call_(a, b, c); }

private:
    Call call_;
};

class EventCenter : public LazySingleton<EventCenter> {
public:
    template <class... A>
    void AddListener(const std::string& key, const EventCallback<A...>& callback)
    {
        Add(key, std::make_shared<EventCallback<A...>>(callback));
    }
    void AddListener(const std::string& key, const EventCallback3& callback)
    {
        Add(key, std::make_shared<EventCallback3>(callback));
    }

    template <class... A>
    void RemoveListener(const std::string& key, const EventCallback<A...>& callback)
    {
        Remove(key, callback);
    }
    void RemoveListener(const std::string& key, const EventCallback3& callback) { Remove(key, callback); }

    bool CanRemoveListener(const std::string& key, const EventCallbackBase& callback) const;

    template <class... A>
    void Broadcast(const std::string& key, A... args)
    {
        Dispatch<EventCallback<A...>>(key, args...);
    }
    void Broadcast(const std::string& key, const EventObject& a, const EventObject& b, const EventObject& c)
    {
        Dispatch<EventCallback3>(key, a, b, c);
    }

    EventBroadcastError MakeSignatureError(const std::string& key) const;
    void Clear() { listeners_.clear(); }
    void Init() {}

    // Number of keys (tests, diagnostics).
    size_t KeyCount() const { return listeners_.size(); }

private:
    using List = std::vector<std::shared_ptr<EventCallbackBase>>;

    // Creates the key's (empty) list when missing and refuses a callback of
    // another type than the ones stored; answers the key's slot.
    std::shared_ptr<const List>& CheckAdd(const std::string& key, const EventCallbackBase& callback);
    void DropKeyIfEmpty(const std::string& key);
    void Add(const std::string& key, std::shared_ptr<EventCallbackBase> callback);
    void Remove(const std::string& key, const EventCallbackBase& callback);

    template <class CallbackType, class... Args>
    void Dispatch(const std::string& key, const Args&... args)
    {
        auto found = listeners_.find(key);
        if (found == listeners_.end())
            return;
        std::shared_ptr<const List> snapshot = found->second;
        if (snapshot->empty() || snapshot->front()->Type() != std::type_index(typeid(CallbackType)))
            throw MakeSignatureError(key);
        for (const auto& callback : *snapshot)
            (*static_cast<const CallbackType*>(callback.get()))(args...);
    }

    std::unordered_map<std::string, std::shared_ptr<const List>> listeners_;
};

} // namespace game
