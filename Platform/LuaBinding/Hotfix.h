#pragma once
// Hot-fix hooks: every game method owns a static slot that it checks first;
// when Lua has set a hook there, the method hands its instance and arguments
// to the hook and returns the hook's result instead of running its body.
//
//   class Counter {
//       QUELT_HOTFIX_SLOT(hotfix_Add, "Game.Counter", "Add");
//   public:
//       int Add(int n) {
//           QUELT_HOTFIX(hotfix_Add, int, this, n);
//           ...
//       }
//   };
//
// Lua: xlua.hotfix("Game.Counter", "Add", function(self, n) ... end), or with
// a table of method names to functions; nil clears. Only functions of the
// game's own script sources are accepted (see LuaEnvironment::DoString).
#include "Platform/LuaBinding/LuaDelegate.h"

#include <atomic>
#include <memory>
#include <string>

namespace platform {

class HotfixHook {
public:
    HotfixHook(LuaFunction fn, const luadetail::EnvCore* core) : fn_(std::move(fn)), core_(core) {}

    template <class R, class... A>
    R Invoke(const A&... args) const {
        LuaFunction fn = fn_;  // the hook may clear itself while it runs
        return fn.Func<R>(args...);
    }

    const luadetail::EnvCore* Core() const { return core_; }

private:
    LuaFunction fn_;
    const luadetail::EnvCore* core_;
};

class HotfixSlot {
public:
    HotfixSlot(const char* className, const char* methodName);
    ~HotfixSlot();
    HotfixSlot(const HotfixSlot&) = delete;
    HotfixSlot& operator=(const HotfixSlot&) = delete;

    // The check every method makes: one relaxed load.
    HotfixHook* Get() const noexcept { return hook_.load(std::memory_order_relaxed); }

    // Installs (or with null clears) the hook; main thread.
    void Set(std::unique_ptr<HotfixHook> hook);

    const std::string& ClassName() const { return className_; }
    const std::string& MethodName() const { return methodName_; }

private:
    std::atomic<HotfixHook*> hook_{nullptr};
    std::unique_ptr<HotfixHook> owned_;
    std::string className_;
    std::string methodName_;
};

// Sets or clears the hook of every slot of class.method (overloads share the
// name); false when no such slot exists.
bool SetHotfix(const std::string& className, const std::string& methodName, const LuaFunction& fn);

}  // namespace platform

#define QUELT_HOTFIX_SLOT(slot, ClassName, MethodName) \
    static inline ::platform::HotfixSlot slot { ClassName, MethodName }

#define QUELT_HOTFIX(slot, R, ...)                                                        \
    do {                                                                                  \
        if (::platform::HotfixHook* quelt_hotfix_hook = (slot).Get()) [[unlikely]]        \
            return quelt_hotfix_hook->template Invoke<R>(__VA_ARGS__);                    \
    } while (0)
