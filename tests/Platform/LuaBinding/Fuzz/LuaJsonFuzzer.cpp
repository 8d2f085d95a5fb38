// Fuzz entry for the Lua "rapidjson" module: any text decodes or gives nil
// and a message, never raises; a decoded value encodes, and decoding that
// text and encoding again gives the same text (numbers come back exactly).
#include "Platform/LuaBinding/LuaRapidJson.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
[[noreturn]] void Fail(const char* what, const std::string& detail)
{
    std::fprintf(stderr, "lua_json: %s: %s\n", what, detail.c_str());
    std::abort();
}

std::string Top(lua_State* L)
{
    size_t n = 0;
    const char* s = lua_tolstring(L, -1, &n);
    return s ? std::string(s, n) : std::string("(not a string)");
}

// decode(text), then encode of the value; false when the text is no JSON.
bool DecodeEncode(lua_State* L, const std::string& text, std::string& encoded)
{
    lua_settop(L, 1);
    lua_getfield(L, 1, "decode");
    lua_pushlstring(L, text.data(), text.size());
    if (lua_pcall(L, 1, 2, 0) != LUA_OK)
        Fail("decode raised", Top(L));
    if (lua_isnil(L, -2))
    {
        if (lua_type(L, -1) != LUA_TSTRING)
            Fail("decode failed without a message", text);
        return false;
    }
    lua_pop(L, 1);
    lua_getfield(L, 1, "encode");
    lua_insert(L, -2);
    lua_createtable(L, 0, 1);
    lua_pushboolean(L, 1);
    lua_setfield(L, -2, "sort_keys");
    if (lua_pcall(L, 2, 1, 0) != LUA_OK)
        Fail("a decoded value does not encode", Top(L));
    encoded = Top(L);
    return true;
}
} // namespace

int LuaJsonFuzzOneInput(const uint8_t* data, size_t size)
{
    static lua_State* L = [] {
        lua_State* state = luaL_newstate();
        platform::LuaOpenRapidJson(state);
        return state;
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string first, second;
    if (!DecodeEncode(L, text, first))
        return 0;
    if (!DecodeEncode(L, first, second))
        Fail("an encoded value does not decode", first);
    if (first != second)
        Fail("decode(encode(x)) differs from x", first + " became " + second);
    lua_settop(L, 1);
    lua_gc(L, LUA_GCCOLLECT, 0);
    return 0;
}
