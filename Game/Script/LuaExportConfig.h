#pragma once
// What the game gives its scripts: the types whose members scripts use
// directly, the callback types through which game code calls Lua functions,
// the members left out, and the classes whose methods carry the hot-fix hook.
// The bindings themselves are QUELT_LUA_BIND registrations and
// QUELT_HOTFIX_SLOT slots next to each class; these lists are the game's
// declaration of them, and Check compares the two so that a binding that
// goes missing (or a member that should stay hidden) is caught by the tests.
#include <string>
#include <vector>

namespace game {

struct LuaExportConfig {
    // Full Lua names of the exported types.
    static const std::vector<std::string> LuaCallTypes;
    // The callback signatures game code binds to Lua functions.
    static const std::vector<std::string> CallLuaTypes;
    // Each entry: the type's full name, the member and, for an overloaded
    // member, the parameter type names of the excluded overload.
    static const std::vector<std::vector<std::string>> ExcludedMembers;
};

// A second declaration of the same kind: the data records of the native bridge.
struct LuaExportConfigExtra {
    static const std::vector<std::string> LuaCallTypes;
    static const std::vector<std::string> CallLuaTypes;
    static const std::vector<std::vector<std::string>> ExcludedMembers;
};

struct HotfixConfig {
    // The game's classes whose methods open with the hot-fix hook (a new list per read).
    static std::vector<std::string> HotfixTypes();
    // Further classes to give the hook; none.
    static inline std::vector<std::string> ExtraTypes;
};

// Problems between the declarations and the registrations: exported types
// without a Lua binding and excluded members that a binding exposes, one
// line each (empty when they agree).
std::vector<std::string> CheckLuaExports();

} // namespace game
