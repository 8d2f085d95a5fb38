#pragma once
// Single-instance holders of plain game services. A service derives from one
// of them with itself as the type argument and is reached through Instance();
// every closed type has its own slot (and lock).
//
//   class TextTable : public Singleton<TextTable> { ... };
//   TextTable::Instance()->Find(12);
//
// Constructing T directly makes an object the holder does not know.
#include <atomic>
#include <mutex>

namespace game {

// Constructed on first access under a per-type lock (double-checked: the
// unlocked read acquires, the store releases, so a reader outside the lock
// sees either no instance or a fully constructed one). A constructor that
// throws leaves the slot empty; the next access tries again.
template <class T>
class Singleton {
public:
    static T* Instance()
    {
        T* current = instance_.load(std::memory_order_acquire);
        if (current != nullptr)
            return current;
        std::lock_guard<std::recursive_mutex> guard(lock_);
        current = instance_.load(std::memory_order_relaxed);
        if (current == nullptr)
        {
            current = new T();
            instance_.store(current, std::memory_order_release);
        }
        return current;
    }

protected:
    Singleton() = default;

private:
    static inline std::atomic<T*> instance_{nullptr};
    static inline std::recursive_mutex lock_;
};

// Constructed on first access without a lock: for services used from the
// main thread only.
template <class T>
class LazySingleton {
public:
    static T* Instance()
    {
        if (instance_ == nullptr)
            instance_ = new T();
        return instance_;
    }

protected:
    LazySingleton() = default;

private:
    static inline T* instance_ = nullptr;
};

} // namespace game
