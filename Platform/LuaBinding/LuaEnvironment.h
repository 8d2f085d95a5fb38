#pragma once
// The Lua environment: one Lua 5.3 state (the C++ build, so Lua errors unwind
// C++ frames) with the binding kit's libraries, built-in C modules, custom
// module loaders, chunks, tables, functions, Tick and disposal.
#include "Platform/LuaBinding/LuaRef.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// A custom module loader: receives the module name by reference (what it
// writes back names the chunk) and returns the chunk bytes, or nothing when it
// does not have the module.
using LuaCustomLoader = std::function<std::optional<std::string>(std::string& moduleName)>;

class LuaEnvironment {
public:
    LuaEnvironment();
    ~LuaEnvironment();
    LuaEnvironment(const LuaEnvironment&) = delete;
    LuaEnvironment& operator=(const LuaEnvironment&) = delete;

    // Makes `require(name)` call open(name) (a built-in C module). Built-ins
    // are searched after package.preload and before the custom loaders.
    void AddBuildin(const std::string& name, lua_CFunction open);

    // Appends a custom loader; loaders are asked in the order they were added.
    void AddLoader(LuaCustomLoader loader);

    // Optional directory searched last ("a.b" -> <dir>/a/b.lua), standing in
    // for the application's streaming assets. Empty switches it off.
    void SetStreamingAssetsPath(std::string dir);

    // Compiles and runs a chunk of the game's own scripts under chunkName,
    // with env (when valid) as its _ENV; returns every result. A Lua error
    // arrives as LuaException with the Lua message and traceback.
    std::vector<LuaValue> DoString(const std::string& chunk, const std::string& chunkName = "chunk",
                                   const LuaTable& env = LuaTable()) const;

    LuaTable Global() const;
    LuaTable NewTable() const;

    // Gives back the references of handles and delegates freed since the last
    // Tick, and checks a slice of the bound objects Lua holds, letting go of
    // those whose object was destroyed.
    void Tick();

    // Closes the state. Every handle of this environment becomes invalid, and
    // hot-fix hooks it installed are cleared. Idempotent.
    void Dispose();
    bool IsDisposed() const;

    // The main state (null after Dispose).
    lua_State* State() const;

    // The environment a state (or one of its coroutines) belongs to.
    static LuaEnvironment* FromState(lua_State* L);

    // Number of registry references waiting for the next Tick (diagnostics).
    size_t PendingReleaseCount() const;
    // Number of bound-object userdata alive in Lua (diagnostics).
    size_t LiveObjectCount() const;

    const std::shared_ptr<luadetail::EnvCore>& Core() const { return core_; }

private:
    std::shared_ptr<luadetail::EnvCore> core_;
};

}  // namespace platform
