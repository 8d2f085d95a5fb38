#include "Platform/LuaBinding/LuaDelegate.h"

namespace platform {

std::shared_ptr<DelegateBridge> DelegateBridge::ForFunction(lua_State* L, int idx) {
    luadetail::EnvCore* core = luadetail::CoreOf(L);
    const void* key = lua_topointer(L, idx);
    auto it = core->bridges.find(key);
    if (it != core->bridges.end()) {
        if (auto bridge = it->second.lock()) return bridge;
    }
    auto bridge = std::make_shared<DelegateBridge>(LuaFunction(LuaRef::FromStack(L, idx)));
    core->bridges[key] = bridge;
    return bridge;
}

namespace luadetail {
namespace {

int CallableGc(lua_State* L) {
    auto* box = static_cast<CallableBox*>(lua_touserdata(L, 1));
    box->~CallableBox();
    return 0;
}

int CallableCall(lua_State* L) {
    auto* box = static_cast<CallableBox*>(lua_touserdata(L, lua_upvalueindex(1)));
    std::string error;
    try {
        return box->call(L);
    } catch (const LuaException& e) {
        error = e.Message();
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        if (CurrentExceptionIsLuaError()) throw;  // let Lua unwind its own error
        error = "unknown C++ exception";
    }
    lua_pushstring(L, error.c_str());
    return lua_error(L);
}

const char kCallableMeta = 0;

}  // namespace

void PushCallable(lua_State* L, std::function<int(lua_State*)> call) {
    void* mem = lua_newuserdata(L, sizeof(CallableBox));
    new (mem) CallableBox{std::move(call)};
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kCallableMeta) != LUA_TTABLE) {
        lua_pop(L, 1);
        lua_createtable(L, 0, 1);
        lua_pushcfunction(L, &CallableGc);
        lua_setfield(L, -2, "__gc");
        lua_pushvalue(L, -1);
        lua_rawsetp(L, LUA_REGISTRYINDEX, &kCallableMeta);
    }
    lua_setmetatable(L, -2);
    lua_pushcclosure(L, &CallableCall, 1);
}

}  // namespace luadetail
}  // namespace platform
