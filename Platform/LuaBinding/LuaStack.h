#pragma once
// Conversions between C++ values and the Lua stack. LuaStack<T> offers
//   Push(L, value)          push a C++ value
//   Get(L, idx, out) -> ok  convert without raising
//   Is(L, idx)              whether Get would succeed (overload choice)
//   Check(L, idx)           convert or raise "bad argument #n (<T> expected, got <kind>)"
//   Name()                  the type as error messages name it
#include "Platform/LuaBinding/LuaClass.h"
#include "Platform/LuaBinding/LuaException.h"
#include "Platform/LuaBinding/LuaInternal.h"
#include "Platform/LuaBinding/LuaRef.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace platform {

template <class T>
struct LuaStack;

// Types with a conversion of their own (not bound classes).
template <class T>
struct LuaBuiltinType : std::false_type {};

template <class T>
concept LuaBoundClass = std::is_class_v<T> && !LuaBuiltinType<std::remove_cv_t<T>>::value;

template <class D, class T>
struct LuaStackChecks {
    static bool Is(lua_State* L, int idx) {
        T tmp{};
        return D::Get(L, idx, tmp);
    }
    static T Check(lua_State* L, int idx) {
        T out{};
        if (!D::Get(L, idx, out)) luadetail::ArgTypeError(L, idx, D::Name());
        return out;
    }
};

// --- scalars -----------------------------------------------------------------

template <>
struct LuaStack<bool> : LuaStackChecks<LuaStack<bool>, bool> {
    static const char* Name() { return "boolean"; }
    static void Push(lua_State* L, bool v) { lua_pushboolean(L, v); }
    static bool Get(lua_State* L, int idx, bool& out) {
        if (lua_type(L, idx) != LUA_TBOOLEAN) return false;
        out = lua_toboolean(L, idx) != 0;
        return true;
    }
};

template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
struct LuaStack<T> : LuaStackChecks<LuaStack<T>, T> {
    static const char* Name() {
        constexpr bool s = std::is_signed_v<T>;
        switch (sizeof(T)) {
            case 1: return s ? "int8" : "uint8";
            case 2: return s ? "int16" : "uint16";
            case 4: return s ? "int32" : "uint32";
            default: return s ? "int64" : "uint64";
        }
    }
    static void Push(lua_State* L, T v) { lua_pushinteger(L, static_cast<lua_Integer>(v)); }
    static bool Get(lua_State* L, int idx, T& out) {
        if (lua_type(L, idx) != LUA_TNUMBER) return false;
        int isnum = 0;
        lua_Integer i = lua_tointegerx(L, idx, &isnum);
        if (!isnum) return false;
        if constexpr (sizeof(T) < sizeof(lua_Integer)) {
            if (i < static_cast<lua_Integer>(std::numeric_limits<T>::min()) ||
                i > static_cast<lua_Integer>(std::numeric_limits<T>::max()))
                return false;
        }
        // 64-bit unsigned values travel as their bit pattern.
        out = static_cast<T>(i);
        return true;
    }
};

template <class T>
    requires std::is_floating_point_v<T>
struct LuaStack<T> : LuaStackChecks<LuaStack<T>, T> {
    static const char* Name() { return sizeof(T) == 4 ? "float" : "double"; }
    static void Push(lua_State* L, T v) { lua_pushnumber(L, static_cast<lua_Number>(v)); }
    static bool Get(lua_State* L, int idx, T& out) {
        if (lua_type(L, idx) != LUA_TNUMBER) return false;
        out = static_cast<T>(lua_tonumber(L, idx));
        return true;
    }
};

namespace luadetail {
// Enum member lookup by name for a bound enum.
bool EnumFromName(const LuaTypeInfo* type, const char* name, int64_t& out);
}

// Enums travel as integers; a registered enum also accepts a member name.
template <class T>
    requires std::is_enum_v<T>
struct LuaStack<T> : LuaStackChecks<LuaStack<T>, T> {
    static const char* Name() {
        const LuaTypeInfo* t = LuaTypeOf<T>();
        return t ? t->name.c_str() : "enum";
    }
    static void Push(lua_State* L, T v) { lua_pushinteger(L, static_cast<lua_Integer>(v)); }
    static bool Get(lua_State* L, int idx, T& out) {
        if (lua_type(L, idx) == LUA_TNUMBER) {
            int isnum = 0;
            lua_Integer i = lua_tointegerx(L, idx, &isnum);
            if (!isnum) return false;
            out = static_cast<T>(i);
            return true;
        }
        if (lua_type(L, idx) == LUA_TSTRING) {
            int64_t v = 0;
            if (!luadetail::EnumFromName(LuaTypeOf<T>(), lua_tostring(L, idx), v)) return false;
            out = static_cast<T>(v);
            return true;
        }
        return false;
    }
};

template <>
struct LuaBuiltinType<std::string> : std::true_type {};
template <>
struct LuaStack<std::string> : LuaStackChecks<LuaStack<std::string>, std::string> {
    static const char* Name() { return "string"; }
    static void Push(lua_State* L, const std::string& v) { lua_pushlstring(L, v.data(), v.size()); }
    static bool Get(lua_State* L, int idx, std::string& out) {
        if (lua_type(L, idx) != LUA_TSTRING) return false;
        size_t n = 0;
        const char* s = lua_tolstring(L, idx, &n);
        out.assign(s, n);
        return true;
    }
};

template <>
struct LuaBuiltinType<std::string_view> : std::true_type {};
// Valid while the value stays on the stack (the call's arguments do).
template <>
struct LuaStack<std::string_view> : LuaStackChecks<LuaStack<std::string_view>, std::string_view> {
    static const char* Name() { return "string"; }
    static void Push(lua_State* L, std::string_view v) { lua_pushlstring(L, v.data(), v.size()); }
    static bool Get(lua_State* L, int idx, std::string_view& out) {
        if (lua_type(L, idx) != LUA_TSTRING) return false;
        size_t n = 0;
        const char* s = lua_tolstring(L, idx, &n);
        out = std::string_view(s, n);
        return true;
    }
};

template <>
struct LuaStack<const char*> : LuaStackChecks<LuaStack<const char*>, const char*> {
    static const char* Name() { return "string"; }
    static void Push(lua_State* L, const char* v) {
        if (v) lua_pushstring(L, v);
        else lua_pushnil(L);
    }
    static bool Get(lua_State* L, int idx, const char*& out) {
        if (lua_isnil(L, idx)) {
            out = nullptr;
            return true;
        }
        if (lua_type(L, idx) != LUA_TSTRING) return false;
        out = lua_tostring(L, idx);
        return true;
    }
};

template <>
struct LuaStack<std::nullptr_t> {
    static const char* Name() { return "nil"; }
    static void Push(lua_State* L, std::nullptr_t) { lua_pushnil(L); }
};

// --- Lua handles ---------------------------------------------------------------

template <>
struct LuaBuiltinType<LuaValue> : std::true_type {};
template <>
struct LuaStack<LuaValue> : LuaStackChecks<LuaStack<LuaValue>, LuaValue> {
    static const char* Name() { return "value"; }
    static void Push(lua_State* L, const LuaValue& v) { v.Push(L); }
    static bool Get(lua_State* L, int idx, LuaValue& out) {
        out = LuaValue::FromStack(L, idx);
        return true;
    }
};

template <>
struct LuaBuiltinType<LuaRef> : std::true_type {};
template <>
struct LuaStack<LuaRef> : LuaStackChecks<LuaStack<LuaRef>, LuaRef> {
    static const char* Name() { return "value"; }
    static void Push(lua_State* L, const LuaRef& v) { v.Push(L); }
    static bool Get(lua_State* L, int idx, LuaRef& out) {
        out = LuaRef::FromStack(L, idx);
        return true;
    }
};

template <>
struct LuaBuiltinType<LuaTable> : std::true_type {};
template <>
struct LuaStack<LuaTable> : LuaStackChecks<LuaStack<LuaTable>, LuaTable> {
    static const char* Name() { return "table"; }
    static void Push(lua_State* L, const LuaTable& v) { v.Push(L); }
    static bool Get(lua_State* L, int idx, LuaTable& out) {
        if (lua_isnil(L, idx)) {
            out = LuaTable();
            return true;
        }
        if (lua_type(L, idx) != LUA_TTABLE) return false;
        out = LuaTable(LuaRef::FromStack(L, idx));
        return true;
    }
    static bool Is(lua_State* L, int idx) { return lua_isnil(L, idx) || lua_type(L, idx) == LUA_TTABLE; }
};

template <>
struct LuaBuiltinType<LuaFunction> : std::true_type {};
template <>
struct LuaStack<LuaFunction> : LuaStackChecks<LuaStack<LuaFunction>, LuaFunction> {
    static const char* Name() { return "function"; }
    static void Push(lua_State* L, const LuaFunction& v) { v.Push(L); }
    static bool Get(lua_State* L, int idx, LuaFunction& out) {
        if (lua_isnil(L, idx)) {
            out = LuaFunction();
            return true;
        }
        if (lua_type(L, idx) != LUA_TFUNCTION) return false;
        out = LuaFunction(LuaRef::FromStack(L, idx));
        return true;
    }
    static bool Is(lua_State* L, int idx) { return lua_isnil(L, idx) || lua_type(L, idx) == LUA_TFUNCTION; }
};

// --- containers ----------------------------------------------------------------

template <class T>
struct LuaBuiltinType<std::vector<T>> : std::true_type {};
template <class T>
struct LuaStack<std::vector<T>> : LuaStackChecks<LuaStack<std::vector<T>>, std::vector<T>> {
    static const char* Name() { return "table"; }
    static void Push(lua_State* L, const std::vector<T>& v) {
        lua_createtable(L, static_cast<int>(v.size()), 0);
        for (size_t i = 0; i < v.size(); ++i) {
            LuaStack<T>::Push(L, v[i]);
            lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
        }
    }
    static bool Get(lua_State* L, int idx, std::vector<T>& out) {
        if (lua_type(L, idx) != LUA_TTABLE) return false;
        idx = lua_absindex(L, idx);
        size_t n = lua_rawlen(L, idx);
        out.clear();
        out.reserve(n);
        for (size_t i = 1; i <= n; ++i) {
            lua_rawgeti(L, idx, static_cast<lua_Integer>(i));
            T item{};
            bool ok = LuaStack<T>::Get(L, -1, item);
            lua_pop(L, 1);
            if (!ok) return false;
            out.push_back(std::move(item));
        }
        return true;
    }
};

// --- bound objects ---------------------------------------------------------------

namespace luadetail {
template <class T>
std::unique_ptr<LuaObjectHolder> HoldRaw(void* ctx) {
    return LuaObjectTraits<T>::Hold(static_cast<T*>(ctx));
}
template <class T>
std::unique_ptr<LuaObjectHolder> HoldShared(void* ctx) {
    return LuaObjectTraits<T>::Hold(*static_cast<const std::shared_ptr<T>*>(ctx));
}
template <class T>
const LuaTypeInfo* RequireType(lua_State* L) {
    const LuaTypeInfo* t = LuaTypeOf<std::remove_cv_t<T>>();
    if (t == nullptr) luaL_error(L, "C++ type %s is not bound to Lua", typeid(T).name());
    return t;
}
}  // namespace luadetail

// A pointer to a bound class. Null and destroyed objects travel as nil.
template <class T>
    requires LuaBoundClass<T>
struct LuaStack<T*> : LuaStackChecks<LuaStack<T*>, T*> {
    static const char* Name() {
        const LuaTypeInfo* t = LuaTypeOf<std::remove_cv_t<T>>();
        return t ? t->name.c_str() : typeid(T).name();
    }
    static void Push(lua_State* L, T* p) {
        if (p == nullptr) {
            lua_pushnil(L);
            return;
        }
        const LuaTypeInfo* type;
        void* ptr;
        const void* identity;
        luadetail::ResolveDynamic(p, type, ptr, identity);
        if (type == nullptr) {
            lua_pushlightuserdata(L, ptr);  // not bound: an opaque handle
            return;
        }
        using U = std::remove_cv_t<T>;
        luadetail::PushObject(L, type, ptr, identity, &luadetail::HoldRaw<U>, const_cast<U*>(p));
    }
    static bool Get(lua_State* L, int idx, T*& out) {
        const LuaTypeInfo* t = LuaTypeOf<std::remove_cv_t<T>>();
        if (t == nullptr) return false;
        bool ok = false;
        out = static_cast<T*>(luadetail::ToObject(L, idx, t, ok));
        return ok;
    }
    static T* Check(lua_State* L, int idx) {
        return static_cast<T*>(luadetail::CheckObject(L, idx, luadetail::RequireType<T>(L), true));
    }
};

template <class T>
struct LuaBuiltinType<std::shared_ptr<T>> : std::true_type {};
template <class T>
struct LuaStack<std::shared_ptr<T>> : LuaStackChecks<LuaStack<std::shared_ptr<T>>, std::shared_ptr<T>> {
    static const char* Name() { return LuaStack<T*>::Name(); }
    static void Push(lua_State* L, const std::shared_ptr<T>& p) {
        if (!p) {
            lua_pushnil(L);
            return;
        }
        const LuaTypeInfo* type;
        void* ptr;
        const void* identity;
        luadetail::ResolveDynamic(p.get(), type, ptr, identity);
        if (type == nullptr) luaL_error(L, "C++ type %s is not bound to Lua", typeid(T).name());
        luadetail::PushObject(L, type, ptr, identity, &luadetail::HoldShared<T>,
                              const_cast<std::shared_ptr<T>*>(&p));
    }
    static bool Get(lua_State* L, int idx, std::shared_ptr<T>& out) {
        T* raw = nullptr;
        if (!LuaStack<T*>::Get(L, idx, raw)) return false;
        if (raw == nullptr) {
            out.reset();
            return true;
        }
        std::shared_ptr<void> owner = luadetail::SharedOf(L, idx);
        if (!owner) return false;  // Lua does not own it
        out = std::shared_ptr<T>(owner, raw);
        return true;
    }
};

// A bound class by value: Lua gets its own copy.
template <class T>
    requires LuaBoundClass<T>
struct LuaStack<T> : LuaStackChecks<LuaStack<T>, T> {
    static const char* Name() { return LuaStack<T*>::Name(); }
    static void Push(lua_State* L, const T& v) { LuaStack<std::shared_ptr<T>>::Push(L, std::make_shared<T>(v)); }
    static bool Get(lua_State* L, int idx, T& out) {
        T* p = nullptr;
        if (!LuaStack<T*>::Get(L, idx, p) || p == nullptr) return false;
        out = *p;
        return true;
    }
    static bool Is(lua_State* L, int idx) {
        T* p = nullptr;
        return LuaStack<T*>::Get(L, idx, p) && p != nullptr;
    }
    static T Check(lua_State* L, int idx) {
        return *static_cast<T*>(luadetail::CheckObject(L, idx, luadetail::RequireType<T>(L), false));
    }
};

// --- arguments and results of bound callables -----------------------------------

namespace luadetail {

// How one parameter is read: by value (decayed), or, for a reference to a
// bound class, as a non-null pointer to the object Lua holds.
template <class A>
struct Arg {
    using Stored = std::decay_t<A>;
    static bool Is(lua_State* L, int idx) { return LuaStack<Stored>::Is(L, idx); }
    static Stored Check(lua_State* L, int idx) { return LuaStack<Stored>::Check(L, idx); }
    static A Pass(Stored& s) { return static_cast<A>(s); }
};

template <class U>
    requires LuaBoundClass<std::remove_cv_t<U>>
struct Arg<U&> {
    using Stored = U*;
    static bool Is(lua_State* L, int idx) {
        std::remove_cv_t<U>* p = nullptr;
        return LuaStack<std::remove_cv_t<U>*>::Get(L, idx, p) && p != nullptr;
    }
    static Stored Check(lua_State* L, int idx) {
        return static_cast<U*>(CheckObject(L, idx, RequireType<std::remove_cv_t<U>>(L), false));
    }
    static U& Pass(Stored& s) { return *s; }
};

template <class R>
void PushResult(lua_State* L, R&& r) {
    using Plain = std::remove_cvref_t<R>;
    if constexpr (std::is_lvalue_reference_v<R> && LuaBoundClass<Plain>) {
        LuaStack<Plain*>::Push(L, const_cast<Plain*>(&r));
    } else {
        LuaStack<Plain>::Push(L, r);
    }
}

template <class... A, size_t... I>
bool MatchArgs([[maybe_unused]] lua_State* L, [[maybe_unused]] int base, std::index_sequence<I...>) {
    return (Arg<A>::Is(L, base + static_cast<int>(I)) && ...);
}

template <class... A>
bool MatchArgsFn(lua_State* L, int base) {
    return MatchArgs<A...>(L, base, std::index_sequence_for<A...>{});
}

// Reads the arguments from base on, calls f with them, pushes the result.
template <class... A, class F, size_t... I>
int CallWithArgs(lua_State* L, int base, F&& f, std::index_sequence<I...>) {
    std::tuple<typename Arg<A>::Stored...> args{Arg<A>::Check(L, base + static_cast<int>(I))...};
    using R = decltype(f(Arg<A>::Pass(std::get<I>(args))...));
    if constexpr (std::is_void_v<R>) {
        f(Arg<A>::Pass(std::get<I>(args))...);
        return 0;
    } else {
        decltype(auto) r = f(Arg<A>::Pass(std::get<I>(args))...);
        PushResult<R>(L, static_cast<R>(r));
        return 1;
    }
}

template <class... A, class F>
int CallWith(lua_State* L, int base, F&& f) {
    return CallWithArgs<A...>(L, base, std::forward<F>(f), std::index_sequence_for<A...>{});
}

// Pushes a C++ value given to a table or function operation (string
// literals decay to const char*; bound classes are copied, pass a pointer to
// hand Lua the object itself).
template <class X>
void PushArg(lua_State* L, const X& x) {
    if constexpr (std::is_array_v<X>) {
        LuaStack<const char*>::Push(L, x);
    } else {
        LuaStack<std::decay_t<X>>::Push(L, x);
    }
}

// Converts the value at idx to R for a caller in C++ (results of calls into
// Lua); throws LuaException on a mismatch.
template <class R>
R ResultAs(lua_State* L, int idx, const char* what) {
    std::remove_cvref_t<R> out{};
    if (!LuaStack<std::remove_cvref_t<R>>::Get(L, idx, out)) {
        std::string msg = std::string(what) + ": " + LuaStack<std::remove_cvref_t<R>>::Name() + " expected, got " +
                          TypeNameAt(L, idx);
        throw LuaException(std::move(msg), "");
    }
    return out;
}

}  // namespace luadetail

// --- typed table and function operations ----------------------------------------

template <class T, class K>
bool LuaTable::TryGet(const K& key, T& out) const {
    lua_State* L = State();
    int top = lua_gettop(L);
    Push(L);
    luadetail::PushArg(L, key);
    luadetail::RunProtected(L, 2, [](lua_State* S) {
        lua_gettable(S, 1);
        lua_replace(S, 1);
    }, 1);
    bool ok = LuaStack<T>::Get(L, -1, out) && !(lua_isnil(L, -1) && !std::is_same_v<T, LuaValue>);
    lua_settop(L, top);
    return ok;
}

template <class T, class K>
T LuaTable::Get(const K& key) const {
    T out{};
    if (!TryGet<T>(key, out)) return T{};
    return out;
}

template <class K, class V>
void LuaTable::Set(const K& key, const V& value) {
    lua_State* L = State();
    int top = lua_gettop(L);
    Push(L);
    luadetail::PushArg(L, key);
    luadetail::PushArg(L, value);
    luadetail::RunProtected(L, 3, [](lua_State* S) {
        lua_settable(S, 1);
        lua_settop(S, 0);
    }, 0);
    lua_settop(L, top);
}

template <class R, class... A>
R LuaFunction::Func(const A&... args) const {
    lua_State* L = State();
    int top = lua_gettop(L);
    if (!lua_checkstack(L, static_cast<int>(sizeof...(A)) + 3)) throw LuaException("too many arguments", "");
    Push(L);
    (luadetail::PushArg(L, args), ...);
    if constexpr (std::is_void_v<R>) {
        luadetail::ProtectedCall(L, static_cast<int>(sizeof...(A)), 0);
        lua_settop(L, top);
    } else {
        luadetail::ProtectedCall(L, static_cast<int>(sizeof...(A)), 1);
        struct Restore {
            lua_State* L;
            int top;
            ~Restore() { lua_settop(L, top); }
        } restore{L, top};
        return luadetail::ResultAs<R>(L, -1, "result");
    }
}

}  // namespace platform
