#include "Platform/LuaBinding/Hotfix.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

namespace platform {
namespace {

struct SlotRegistry {
    std::mutex mutex;
    std::map<std::pair<std::string, std::string>, std::vector<HotfixSlot*>> slots;

    static SlotRegistry& Instance() {
        static SlotRegistry* registry = new SlotRegistry;  // outlives every slot
        return *registry;
    }
};

}  // namespace

HotfixSlot::HotfixSlot(const char* className, const char* methodName)
    : className_(className), methodName_(methodName) {
    auto& r = SlotRegistry::Instance();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.slots[{className_, methodName_}].push_back(this);
}

HotfixSlot::~HotfixSlot() {
    auto& r = SlotRegistry::Instance();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.slots.find({className_, methodName_});
    if (it != r.slots.end()) {
        auto& v = it->second;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
        if (v.empty()) r.slots.erase(it);
    }
    hook_.store(nullptr, std::memory_order_relaxed);
}

void HotfixSlot::Set(std::unique_ptr<HotfixHook> hook) {
    hook_.store(hook.get(), std::memory_order_release);
    owned_ = std::move(hook);
}

bool SetHotfix(const std::string& className, const std::string& methodName, const LuaFunction& fn) {
    auto& r = SlotRegistry::Instance();
    std::vector<HotfixSlot*> targets;
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        auto it = r.slots.find({className, methodName});
        if (it == r.slots.end()) return false;
        targets = it->second;
    }
    for (HotfixSlot* slot : targets) {
        if (fn.IsValid()) {
            slot->Set(std::make_unique<HotfixHook>(fn, luadetail::CoreOf(fn.State())));
        } else {
            slot->Set(nullptr);
        }
    }
    return true;
}

namespace luadetail {

void ClearHotfixHooks(EnvCore* core) {
    auto& r = SlotRegistry::Instance();
    std::lock_guard<std::mutex> lock(r.mutex);
    for (auto& [key, slots] : r.slots) {
        for (HotfixSlot* slot : slots) {
            HotfixHook* h = slot->Get();
            if (h != nullptr && h->Core() == core) slot->Set(nullptr);
        }
    }
}

namespace {

// Hooks come only from the game's own script sources: chunks the kit loaded
// (DoString, module loaders) are named "@..."; text that scripts compile
// themselves with load() never is.
bool FromGameSources(lua_State* L, int idx) {
    if (lua_type(L, idx) != LUA_TFUNCTION || lua_iscfunction(L, idx)) return false;
    lua_Debug ar;
    lua_pushvalue(L, idx);
    lua_getinfo(L, ">S", &ar);
    return ar.source != nullptr && ar.source[0] == '@';
}

const char* ClassNameArg(lua_State* L, int idx) {
    if (lua_type(L, idx) == LUA_TSTRING) return lua_tostring(L, idx);
    if (lua_type(L, idx) == LUA_TTABLE && luaL_getmetafield(L, idx, "__typename") == LUA_TSTRING) {
        const char* name = lua_tostring(L, -1);
        lua_pop(L, 1);  // the class table keeps the string alive
        return name;
    }
    ArgTypeError(L, idx, "class name or class table");
}

void SetOne(lua_State* L, const char* cls, const char* method, int fnIdx) {
    LuaFunction fn;
    if (!lua_isnil(L, fnIdx)) {
        if (!FromGameSources(L, fnIdx))
            luaL_error(L, "hotfix %s.%s: the hook must be a function of the game's own scripts", cls, method);
        fn = LuaFunction(LuaRef::FromStack(L, fnIdx));
    }
    bool found = false;
    std::string error;
    try {
        found = SetHotfix(cls, method, fn);
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (!error.empty()) luaL_error(L, "hotfix %s.%s: %s", cls, method, error.c_str());
    if (!found) luaL_error(L, "hotfix: no method %s.%s carries a hot-fix slot", cls, method);
}

// xlua.hotfix(class, method, fn | nil) or xlua.hotfix(class, {method = fn})
int LuaHotfix(lua_State* L) {
    const char* cls = ClassNameArg(L, 1);
    if (lua_type(L, 2) == LUA_TTABLE) {
        lua_pushnil(L);
        while (lua_next(L, 2)) {
            if (lua_type(L, -2) != LUA_TSTRING) return luaL_error(L, "hotfix: method names must be strings");
            SetOne(L, cls, lua_tostring(L, -2), lua_gettop(L));
            lua_pop(L, 1);
        }
        return 0;
    }
    const char* method = luaL_checkstring(L, 2);
    luaL_checkany(L, 3);
    SetOne(L, cls, method, 3);
    return 0;
}

}  // namespace

void OpenHotfixSupport(lua_State* L) {
    if (lua_getglobal(L, "xlua") != LUA_TTABLE) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setglobal(L, "xlua");
    }
    lua_pushcfunction(L, &LuaHotfix);
    lua_setfield(L, -2, "hotfix");
    lua_pop(L, 1);
}

}  // namespace luadetail
}  // namespace platform
