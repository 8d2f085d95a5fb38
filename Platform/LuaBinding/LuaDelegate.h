#pragma once
// The delegate bridge: C++ callables made from Lua functions. One bridge
// exists per Lua function and environment, so delegates made from the same
// Lua function compare equal (removing a listener works).
#include "Platform/LuaBinding/LuaStack.h"

#include <functional>
#include <memory>

namespace platform {

class DelegateBridge {
public:
    explicit DelegateBridge(LuaFunction fn) : fn_(std::move(fn)) {}

    // The bridge of the function at idx (created on first request).
    static std::shared_ptr<DelegateBridge> ForFunction(lua_State* L, int idx);

    const LuaFunction& Function() const { return fn_; }

    template <class R, class... A>
    R Invoke(const A&... args) const {
        LuaFunction fn = fn_;  // the bridge may be dropped by the call itself
        return fn.Func<R>(args...);
    }

private:
    LuaFunction fn_;
};

template <class Sig>
class LuaDelegate;

template <class R, class... A>
class LuaDelegate<R(A...)> {
public:
    LuaDelegate() = default;
    explicit LuaDelegate(std::shared_ptr<DelegateBridge> bridge) : bridge_(std::move(bridge)) {}

    R operator()(A... args) const {
        if (!bridge_) throw LuaException("call of an empty Lua delegate", "");
        return bridge_->template Invoke<R>(args...);
    }

    explicit operator bool() const { return bridge_ != nullptr; }
    bool operator==(const LuaDelegate& other) const { return bridge_ == other.bridge_; }
    const std::shared_ptr<DelegateBridge>& Bridge() const { return bridge_; }

private:
    std::shared_ptr<DelegateBridge> bridge_;
};

template <class Sig>
struct LuaBuiltinType<LuaDelegate<Sig>> : std::true_type {};
template <class Sig>
struct LuaStack<LuaDelegate<Sig>> : LuaStackChecks<LuaStack<LuaDelegate<Sig>>, LuaDelegate<Sig>> {
    static const char* Name() { return "function"; }
    static void Push(lua_State* L, const LuaDelegate<Sig>& d) {
        if (d) d.Bridge()->Function().Push(L);
        else lua_pushnil(L);
    }
    static bool Get(lua_State* L, int idx, LuaDelegate<Sig>& out) {
        if (lua_isnil(L, idx)) {
            out = LuaDelegate<Sig>();
            return true;
        }
        if (lua_type(L, idx) != LUA_TFUNCTION) return false;
        out = LuaDelegate<Sig>(DelegateBridge::ForFunction(L, idx));
        return true;
    }
    static bool Is(lua_State* L, int idx) { return lua_isnil(L, idx) || lua_type(L, idx) == LUA_TFUNCTION; }
};

namespace luadetail {
// A C++ callable pushed to Lua as a function.
struct CallableBox {
    std::function<int(lua_State*)> call;
};
void PushCallable(lua_State* L, std::function<int(lua_State*)> call);
}  // namespace luadetail

// std::function: from Lua through the bridge (no equality); to Lua as the
// original Lua function when it came from one, else as a C function.
template <class R, class... A>
struct LuaBuiltinType<std::function<R(A...)>> : std::true_type {};
template <class R, class... A>
struct LuaStack<std::function<R(A...)>> : LuaStackChecks<LuaStack<std::function<R(A...)>>, std::function<R(A...)>> {
    using F = std::function<R(A...)>;
    static const char* Name() { return "function"; }
    static void Push(lua_State* L, const F& f) {
        if (!f) {
            lua_pushnil(L);
            return;
        }
        if (const auto* d = f.template target<LuaDelegate<R(A...)>>()) {
            LuaStack<LuaDelegate<R(A...)>>::Push(L, *d);
            return;
        }
        luadetail::PushCallable(L, [f](lua_State* S) { return luadetail::CallWith<A...>(S, 1, f); });
    }
    static bool Get(lua_State* L, int idx, F& out) {
        LuaDelegate<R(A...)> d;
        if (!LuaStack<LuaDelegate<R(A...)>>::Get(L, idx, d)) return false;
        if (d) out = d;
        else out = nullptr;
        return true;
    }
    static bool Is(lua_State* L, int idx) { return lua_isnil(L, idx) || lua_type(L, idx) == LUA_TFUNCTION; }
};

}  // namespace platform
