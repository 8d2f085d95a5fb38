#pragma once
// Keyed map and listener lists the game services build on.
#include <atomic>
#include <functional>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace game {

namespace detail {
template <class K>
struct IsNullableKey : std::is_pointer<K> {};
template <class U>
struct IsNullableKey<std::shared_ptr<U>> : std::true_type {};
} // namespace detail

// A hash map with an add-or-update that reports what it did, a lookup that
// yields the default instead of failing, and a try-lookup that accepts a null
// key (pointer keys only can be null).
template <class K, class V, class Hash = std::hash<K>>
class SafeDictionary : public std::unordered_map<K, V, Hash> {
public:
    using Base = std::unordered_map<K, V, Hash>;
    enum AddResult : int32_t { kNullKey = 0, kAdded = 1, kReplaced = 2, kUnchanged = 3 };

    SafeDictionary() = default;
    explicit SafeDictionary(int32_t capacity) { Base::reserve(capacity > 0 ? size_t(capacity) : 0); }

    int32_t AddOrUpdate(const K& key, const V& value)
    {
        if (IsNull(key))
            return kNullKey;
        auto found = Base::find(key);
        if (found == Base::end())
        {
            Base::emplace(key, value);
            return kAdded;
        }
        if (found->second == value)
            return kUnchanged;
        found->second = value;
        return kReplaced;
    }

    V GetValueOrDefault(const K& key) const
    {
        if (IsNull(key))
            return V{};
        auto found = Base::find(key);
        return found == Base::end() ? V{} : found->second;
    }

    bool TryGetValue(const K& key, V& value) const
    {
        auto found = IsNull(key) ? Base::end() : Base::find(key);
        if (found == Base::end())
        {
            value = V{};
            return false;
        }
        value = found->second;
        return true;
    }

private:
    static bool IsNull(const K& key)
    {
        if constexpr (detail::IsNullableKey<K>::value)
            return key == nullptr;
        else
            return false;
    }
};

// The listener list of one message key: handlers are (target, function)
// pairs called in the order they were added. AddHandler/RemoveHandler are
// atomic (compare-and-swap on an immutable list); AddOnce moves a handler to
// the end; Raise calls the list as it stood when it began.
template <class T1, class T2, class T3>
class ListenerList {
public:
    struct Handler {
        const void* target = nullptr;
        const void* function = nullptr;
        std::function<void(T1, T2, T3)> call;
        bool operator==(const Handler& other) const { return target == other.target && function == other.function; }
    };

    void AddHandler(const Handler& handler)
    {
        Update([&](List& list) { list.push_back(handler); });
    }
    void RemoveHandler(const Handler& handler)
    {
        Update([&](List& list) { EraseLast(list, handler); });
    }
    void AddOnce(const Handler& handler)
    {
        RemoveHandler(handler);
        AddHandler(handler);
    }
    void Remove(const Handler& handler) { RemoveHandler(handler); }

    void Raise(T1 a, T2 b, T3 c) const
    {
        std::shared_ptr<const List> list = handlers_.load();
        if (!list)
            return;
        for (const Handler& handler : *list)
            handler.call(a, b, c);
    }

    size_t Count() const
    {
        auto list = handlers_.load();
        return list ? list->size() : 0;
    }

private:
    using List = std::vector<Handler>;

    static void EraseLast(List& list, const Handler& handler)
    {
        for (size_t i = list.size(); i-- > 0;)
            if (list[i] == handler)
            {
                list.erase(list.begin() + ptrdiff_t(i));
                return;
            }
    }

    template <class F>
    void Update(F&& change)
    {
        std::shared_ptr<const List> current = handlers_.load();
        for (;;)
        {
            auto next = current ? std::make_shared<List>(*current) : std::make_shared<List>();
            change(*next);
            std::shared_ptr<const List> replacement = next->empty() ? nullptr : std::shared_ptr<const List>(next);
            if (handlers_.compare_exchange_weak(current, replacement))
                return;
        }
    }

    std::atomic<std::shared_ptr<const List>> handlers_;
};

} // namespace game
