// LuaSocket as built-in modules: Debian's socket and mime cores (linked
// statically on top of the C++ build of Lua) and its Lua-side modules, which
// the build embeds from the installed package.
#include "Platform/LuaBinding/LuaInternal.h"

#include "LuaSocketScripts.inc"

extern "C" int luaopen_socket_core(lua_State* L);
extern "C" int luaopen_mime_core(lua_State* L);

namespace platform::luadetail {
namespace {

int OpenEmbedded(lua_State* L) {
    auto* data = static_cast<const char*>(lua_touserdata(L, lua_upvalueindex(1)));
    auto size = static_cast<size_t>(lua_tointeger(L, lua_upvalueindex(2)));
    const char* chunkName = lua_tostring(L, lua_upvalueindex(3));
    if (luaL_loadbufferx(L, data, size, chunkName, "t") != LUA_OK) return lua_error(L);
    lua_pushvalue(L, 1);  // the module name, as require passes it
    lua_call(L, 1, 1);
    return 1;
}

void AddEmbedded(lua_State* L, const char* module, const unsigned char* data, size_t size, const char* chunkName) {
    lua_rawgetp(L, LUA_REGISTRYINDEX, &kBuiltinsKey);
    lua_pushlightuserdata(L, const_cast<unsigned char*>(data));
    lua_pushinteger(L, static_cast<lua_Integer>(size));
    lua_pushstring(L, chunkName);
    lua_pushcclosure(L, &OpenEmbedded, 3);
    lua_setfield(L, -2, module);
    lua_pop(L, 1);
}

}  // namespace

void RegisterSocketModules(LuaEnvironment& env) {
    env.AddBuildin("socket.core", &luaopen_socket_core);
    env.AddBuildin("mime.core", &luaopen_mime_core);
    lua_State* L = env.State();
    AddEmbedded(L, "socket", kLuaSocket_socket, sizeof kLuaSocket_socket, "=socket.lua");
    AddEmbedded(L, "mime", kLuaSocket_mime, sizeof kLuaSocket_mime, "=mime.lua");
    AddEmbedded(L, "ltn12", kLuaSocket_ltn12, sizeof kLuaSocket_ltn12, "=ltn12.lua");
}

}  // namespace platform::luadetail
