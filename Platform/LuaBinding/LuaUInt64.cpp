// 64-bit integers: Lua 5.3 integers are signed 64-bit, and C++ uint64 values
// travel as their bit pattern. The uint64 table gives scripts the unsigned
// view of such values.
#include "Platform/LuaBinding/LuaInternal.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

namespace platform::luadetail {
namespace {

uint64_t CheckU64(lua_State* L, int idx) {
    int isnum = 0;
    lua_Integer i = lua_tointegerx(L, idx, &isnum);
    if (!isnum || lua_type(L, idx) != LUA_TNUMBER) ArgTypeError(L, idx, "integer");
    return static_cast<uint64_t>(i);
}

int ToString(lua_State* L) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%" PRIu64, CheckU64(L, 1));
    lua_pushstring(L, buf);
    return 1;
}

int Compare(lua_State* L) {
    uint64_t a = CheckU64(L, 1), b = CheckU64(L, 2);
    lua_pushinteger(L, a < b ? -1 : (a > b ? 1 : 0));
    return 1;
}

int Divide(lua_State* L) {
    uint64_t a = CheckU64(L, 1), b = CheckU64(L, 2);
    if (b == 0) return luaL_error(L, "uint64 division by zero");
    lua_pushinteger(L, static_cast<lua_Integer>(a / b));
    return 1;
}

int Remainder(lua_State* L) {
    uint64_t a = CheckU64(L, 1), b = CheckU64(L, 2);
    if (b == 0) return luaL_error(L, "uint64 division by zero");
    lua_pushinteger(L, static_cast<lua_Integer>(a % b));
    return 1;
}

int Parse(lua_State* L) {
    size_t len = 0;
    const char* s = luaL_checklstring(L, 1, &len);
    bool ok = len > 0 && len <= 20;
    for (size_t i = 0; ok && i < len; ++i) ok = s[i] >= '0' && s[i] <= '9';
    errno = 0;
    unsigned long long v = ok ? std::strtoull(s, nullptr, 10) : 0;
    if (!ok || errno == ERANGE) return luaL_error(L, "uint64.parse: '%s' is not an unsigned 64-bit decimal", s);
    lua_pushinteger(L, static_cast<lua_Integer>(v));
    return 1;
}

}  // namespace

void OpenUInt64(lua_State* L) {
    static const luaL_Reg kFuncs[] = {{"tostring", &ToString}, {"compare", &Compare},   {"divide", &Divide},
                                      {"remainder", &Remainder}, {"parse", &Parse}, {nullptr, nullptr}};
    luaL_newlib(L, kFuncs);
    lua_setglobal(L, "uint64");
}

}  // namespace platform::luadetail
