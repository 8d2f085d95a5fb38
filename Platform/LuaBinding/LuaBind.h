#pragma once
// Declarative registration of a C++ type for Lua, one block per type:
//
//   QUELT_LUA_BIND(Counter, "Game.Counter") {
//       type.Constructor<int>();
//       type.Method("Add", &Counter::Add);
//       type.Property("Value", &Counter::get_Value, &Counter::set_Value);
//       type.Field("step", &Counter::step);
//       type.StaticMethod("Make", &Counter::Make);
//       type.Event("Changed", &Counter::add_Changed, &Counter::remove_Changed);
//   }
//   QUELT_LUA_ENUM(Kind, "Game.Kind") { type.Value("A", Kind::A); }
//
// Lua sees the class as CS.Game.Counter (call it to construct), instances with
// obj:Add(1), obj.Value, obj.step, obj:Changed("+", fn) / obj:Changed("-", fn).
#include "Platform/LuaBinding/LuaClass.h"
#include "Platform/LuaBinding/LuaStack.h"

#include <cstring>
#include <memory>
#include <string>

namespace platform {

namespace luadetail {

template <class F>
struct FnTraits;
template <class R, class... A>
struct FnTraits<R (*)(A...)> {
    using Ret = R;
    static constexpr int kArity = sizeof...(A);
    template <class Fn>
    static int Call(lua_State* L, int base, Fn&& fn) {
        return CallWith<A...>(L, base, std::forward<Fn>(fn));
    }
    static bool Match(lua_State* L, int base) { return MatchArgsFn<A...>(L, base); }
};
template <class R, class... A>
struct FnTraits<R (*)(A...) noexcept> : FnTraits<R (*)(A...)> {};
template <class R, class C, class... A>
struct FnTraits<R (C::*)(A...)> : FnTraits<R (*)(A...)> {
    using Class = C;
};
template <class R, class C, class... A>
struct FnTraits<R (C::*)(A...) const> : FnTraits<R (*)(A...)> {
    using Class = C;
};
template <class R, class C, class... A>
struct FnTraits<R (C::*)(A...) noexcept> : FnTraits<R (*)(A...)> {
    using Class = C;
};
template <class R, class C, class... A>
struct FnTraits<R (C::*)(A...) const noexcept> : FnTraits<R (*)(A...)> {
    using Class = C;
};

template <class T, class... A>
int ConstructShared(lua_State* L) {
    return CallWith<A...>(L, 2, [](auto&&... a) { return std::make_shared<T>(std::forward<decltype(a)>(a)...); });
}

// "+" adds, "-" removes: the event syntax of instance and class members.
inline bool EventOp(lua_State* L, int idx) {
    const char* op = lua_tostring(L, idx);
    if (op != nullptr && std::strcmp(op, "+") == 0) return true;
    if (op != nullptr && std::strcmp(op, "-") == 0) return false;
    ArgTypeError(L, idx, "'+' or '-'");
}

}  // namespace luadetail

template <class T>
class LuaClass {
public:
    explicit LuaClass(LuaTypeInfo& info) : info_(info) {}

    // The registered base class (its members are inherited in Lua, and a T is
    // accepted where a B is expected).
    template <class B>
    LuaClass& Base() {
        static_assert(std::is_base_of_v<B, T>);
        info_.parentType = std::type_index(typeid(B));
        info_.toParent = [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); };
        return *this;
    }

    // A constructor: Lua owns the new object through a shared_ptr.
    template <class... A>
    LuaClass& Constructor() {
        LuaOverload o;
        o.arity = sizeof...(A);
        o.matches = &luadetail::MatchArgsFn<A...>;
        o.call = &luadetail::ConstructShared<T, A...>;
        info_.constructors.name = "ctor";
        info_.constructors.qualifiedName = info_.name;
        info_.constructors.isStatic = true;
        info_.constructors.overloads.push_back(std::move(o));
        return *this;
    }

    // An instance method (a member function of T or of a base of T).
    // Registering a name again adds an overload.
    template <class M>
    LuaClass& Method(const std::string& name, M method) {
        using Tr = luadetail::FnTraits<M>;
        const LuaTypeInfo* self = &info_;
        LuaOverload o;
        o.arity = Tr::kArity;
        o.matches = &Tr::Match;
        o.call = [method, self](lua_State* L) {
            T* obj = static_cast<T*>(luadetail::CheckObject(L, 1, self, false));
            return Tr::Call(L, 2, [&](auto&&... a) -> decltype(auto) {
                return (obj->*method)(std::forward<decltype(a)>(a)...);
            });
        };
        AddOverload(info_.methods, name, false, std::move(o));
        return *this;
    }

    // A static method (a plain function pointer).
    template <class F>
    LuaClass& StaticMethod(const std::string& name, F fn) {
        using Tr = luadetail::FnTraits<F>;
        LuaOverload o;
        o.arity = Tr::kArity;
        o.matches = &Tr::Match;
        o.call = [fn](lua_State* L) {
            return Tr::Call(L, 1, [&](auto&&... a) -> decltype(auto) { return fn(std::forward<decltype(a)>(a)...); });
        };
        AddOverload(info_.staticMethods, name, true, std::move(o));
        return *this;
    }

    // A property over get_X / set_X (setter optional).
    template <class G, class S = std::nullptr_t>
    LuaClass& Property(const std::string& name, G getter, S setter = nullptr) {
        const LuaTypeInfo* self = &info_;
        LuaAccessorInfo acc;
        if constexpr (!std::is_same_v<G, std::nullptr_t>) {
            acc.get = [getter, self](lua_State* L) {
                T* obj = static_cast<T*>(luadetail::CheckObject(L, 1, self, false));
                return luadetail::FnTraits<G>::Call(L, 3, [&]() -> decltype(auto) { return (obj->*getter)(); });
            };
        }
        if constexpr (!std::is_same_v<S, std::nullptr_t>) {
            acc.set = [setter, self](lua_State* L) {
                T* obj = static_cast<T*>(luadetail::CheckObject(L, 1, self, false));
                luadetail::FnTraits<S>::Call(L, 3, [&](auto&& v) { (obj->*setter)(std::forward<decltype(v)>(v)); });
                return 0;
            };
        }
        info_.properties[name] = std::move(acc);
        return *this;
    }

    // A data member, read and written by value.
    template <class V, class C>
    LuaClass& Field(const std::string& name, V C::*field) {
        const LuaTypeInfo* self = &info_;
        LuaAccessorInfo acc;
        acc.get = [field, self](lua_State* L) {
            T* obj = static_cast<T*>(luadetail::CheckObject(L, 1, self, false));
            LuaStack<V>::Push(L, obj->*field);
            return 1;
        };
        if constexpr (!std::is_const_v<V>) {
            acc.set = [field, self](lua_State* L) {
                T* obj = static_cast<T*>(luadetail::CheckObject(L, 1, self, false));
                obj->*field = LuaStack<V>::Check(L, 3);
                return 0;
            };
        }
        info_.properties[name] = std::move(acc);
        return *this;
    }

    // A static property over plain getter/setter functions (setter optional).
    template <class G, class S = std::nullptr_t>
    LuaClass& StaticProperty(const std::string& name, G getter, S setter = nullptr) {
        LuaAccessorInfo acc;
        if constexpr (!std::is_same_v<G, std::nullptr_t>) {
            acc.get = [getter](lua_State* L) {
                return luadetail::FnTraits<G>::Call(L, 3, [&]() -> decltype(auto) { return getter(); });
            };
        }
        if constexpr (!std::is_same_v<S, std::nullptr_t>) {
            acc.set = [setter](lua_State* L) {
                luadetail::FnTraits<S>::Call(L, 3, [&](auto&& v) { setter(std::forward<decltype(v)>(v)); });
                return 0;
            };
        }
        info_.staticProperties[name] = std::move(acc);
        return *this;
    }

    // A static variable, read and written by value.
    template <class V>
    LuaClass& StaticField(const std::string& name, V* var) {
        LuaAccessorInfo acc;
        acc.get = [var](lua_State* L) {
            LuaStack<std::remove_const_t<V>>::Push(L, *var);
            return 1;
        };
        if constexpr (!std::is_const_v<V>) {
            acc.set = [var](lua_State* L) {
                *var = LuaStack<V>::Check(L, 3);
                return 0;
            };
        }
        info_.staticProperties[name] = std::move(acc);
        return *this;
    }

    // An instance event: obj:Name("+", fn) adds, obj:Name("-", fn) removes.
    template <class Add, class Remove>
    LuaClass& Event(const std::string& name, Add add, Remove remove) {
        using D = std::tuple_element_t<0, typename ArgsOf<Add>::Tuple>;
        const LuaTypeInfo* self = &info_;
        LuaOverload o;
        o.arity = 2;
        o.call = [add, remove, self](lua_State* L) {
            T* obj = static_cast<T*>(luadetail::CheckObject(L, 1, self, false));
            bool adding = luadetail::EventOp(L, 2);
            auto d = luadetail::Arg<D>::Check(L, 3);
            if (adding) (obj->*add)(luadetail::Arg<D>::Pass(d));
            else (obj->*remove)(luadetail::Arg<D>::Pass(d));
            return 0;
        };
        AddOverload(info_.methods, name, false, std::move(o));
        return *this;
    }

    // A static event: CS.X.Name("+", fn) / CS.X.Name("-", fn).
    template <class Add, class Remove>
    LuaClass& StaticEvent(const std::string& name, Add add, Remove remove) {
        using D = std::tuple_element_t<0, typename ArgsOf<Add>::Tuple>;
        LuaOverload o;
        o.arity = 2;
        o.call = [add, remove](lua_State* L) {
            bool adding = luadetail::EventOp(L, 1);
            auto d = luadetail::Arg<D>::Check(L, 2);
            if (adding) add(luadetail::Arg<D>::Pass(d));
            else remove(luadetail::Arg<D>::Pass(d));
            return 0;
        };
        AddOverload(info_.staticMethods, name, true, std::move(o));
        return *this;
    }

private:
    template <class F>
    struct ArgsOf;
    template <class R, class... A>
    struct ArgsOf<R (*)(A...)> {
        using Tuple = std::tuple<A...>;
    };
    template <class R, class C, class... A>
    struct ArgsOf<R (C::*)(A...)> {
        using Tuple = std::tuple<A...>;
    };

    void AddOverload(std::map<std::string, LuaMethodInfo>& table, const std::string& name, bool isStatic,
                     LuaOverload o) {
        LuaMethodInfo& m = table[name];
        m.name = name;
        m.qualifiedName = info_.name + "." + name;
        m.isStatic = isStatic;
        m.overloads.push_back(std::move(o));
    }

    LuaTypeInfo& info_;
};

template <class E>
class LuaEnum {
public:
    explicit LuaEnum(LuaTypeInfo& info) : info_(info) { info_.isEnum = true; }
    LuaEnum& Value(const std::string& name, E value) {
        info_.enumValues.emplace_back(name, static_cast<int64_t>(value));
        return *this;
    }

private:
    LuaTypeInfo& info_;
};

template <class T, template <class> class Builder = LuaClass>
struct LuaTypeRegistrar {
    LuaTypeRegistrar(const char* name, void (*bind)(Builder<T>&)) {
        auto info = std::make_unique<LuaTypeInfo>();
        info->name = name;
        info->type = std::type_index(typeid(T));
        Builder<T> builder(*info);
        bind(builder);
        LuaTypeRegistry::Instance().Register(std::move(info));
    }
};

}  // namespace platform

#define QUELT_LUA_CONCAT2(a, b) a##b
#define QUELT_LUA_CONCAT(a, b) QUELT_LUA_CONCAT2(a, b)
#define QUELT_LUA_BIND_IMPL(Type, Name, Builder, Id)                                                     \
    static void Id(::platform::Builder<Type>& type);                                                   \
    static const ::platform::LuaTypeRegistrar<Type, ::platform::Builder> QUELT_LUA_CONCAT(Id, _reg){Name, &Id}; \
    static void Id(::platform::Builder<Type>& type)
#define QUELT_LUA_BIND(Type, Name) \
    QUELT_LUA_BIND_IMPL(Type, Name, LuaClass, QUELT_LUA_CONCAT(QueltLuaBind_, __COUNTER__))
#define QUELT_LUA_ENUM(Type, Name) \
    QUELT_LUA_BIND_IMPL(Type, Name, LuaEnum, QUELT_LUA_CONCAT(QueltLuaEnum_, __COUNTER__))
