#pragma once
// Lua conversion of an optional value: nil when empty, else the value.
#include <optional>

#include "Platform/LuaBinding/LuaStack.h"

namespace platform {

template <class T>
struct LuaBuiltinType<std::optional<T>> : std::true_type {};

template <class T>
struct LuaStack<std::optional<T>> : LuaStackChecks<LuaStack<std::optional<T>>, std::optional<T>> {
    static const char* Name() { return LuaStack<T>::Name(); }
    static void Push(lua_State* L, const std::optional<T>& v)
    {
        if (v)
            LuaStack<T>::Push(L, *v);
        else
            lua_pushnil(L);
    }
    static bool Get(lua_State* L, int idx, std::optional<T>& out)
    {
        if (lua_isnil(L, idx))
        {
            out.reset();
            return true;
        }
        T value{};
        if (!LuaStack<T>::Get(L, idx, value))
            return false;
        out = std::move(value);
        return true;
    }
};

} // namespace platform
