#pragma once
// Classes chosen by name at run time (the platform's class-by-name lookup):
// each class registers a factory under its name at static initialisation, and
// callers create instances by name. One registry per base type keeps the
// result typed. Class-load hooks also run at static initialisation, before
// main, like the platform's class-load methods.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

template <class Base>
class ClassRegistry {
public:
    using Factory = std::function<std::unique_ptr<Base>()>;

    static ClassRegistry& Instance()
    {
        static ClassRegistry registry;
        return registry;
    }

    // A later registration under the same name replaces the earlier one.
    void Register(std::string name, Factory factory)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Factories[std::move(name)] = std::move(factory);
    }
    bool Contains(std::string_view name) const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Factories.find(name) != m_Factories.end();
    }
    // Null when no class of that name is registered.
    std::unique_ptr<Base> Create(std::string_view name) const
    {
        Factory factory;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            auto it = m_Factories.find(name);
            if (it == m_Factories.end())
                return nullptr;
            factory = it->second;
        }
        return factory();
    }
    std::vector<std::string> Names() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        std::vector<std::string> names;
        for (const auto& kv : m_Factories)
            names.push_back(kv.first);
        return names;
    }

private:
    mutable std::mutex m_Mutex;
    std::map<std::string, Factory, std::less<>> m_Factories;
};

namespace detail {
struct StaticRunner {
    explicit StaticRunner(void (*fn)()) { fn(); }
};
} // namespace detail

} // namespace platform

#define QUELT_PP_CAT2(a, b) a##b
#define QUELT_PP_CAT(a, b) QUELT_PP_CAT2(a, b)

// QUELT_REGISTER_CLASS(Base, Derived): Derived can be created by the name "Derived".
#define QUELT_REGISTER_CLASS(Base, Derived)                                                               \
    static const ::platform::detail::StaticRunner QUELT_PP_CAT(s_RegisterClass_, __LINE__)([] {         \
        ::platform::ClassRegistry<Base>::Instance().Register(#Derived, [] { return std::unique_ptr<Base>(new Derived()); }); \
    })

// QUELT_CLASS_LOAD(Name) { ... }: a hook that runs at static initialisation.
#define QUELT_CLASS_LOAD(Name)                                                                            \
    static void QUELT_PP_CAT(Name, _ClassLoad)();                                                         \
    static const ::platform::detail::StaticRunner QUELT_PP_CAT(s_ClassLoad_, Name)(&QUELT_PP_CAT(Name, _ClassLoad)); \
    static void QUELT_PP_CAT(Name, _ClassLoad)()
