#pragma once
// Handles on Lua values held from C++: tables, functions and the value list
// type that chunks and calls return.
#include <lua.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace platform {

class LuaEnvironment;
class LuaValue;

namespace luadetail {
struct EnvCore;

// One registry reference, shared by every copy of a handle. The reference is
// given back to Lua when the last copy goes (at the environment's next Tick,
// so a handle may die on any thread) or at once by Release().
struct RefCell {
    std::shared_ptr<EnvCore> core;
    int ref = LUA_NOREF;
    RefCell(std::shared_ptr<EnvCore> c, int r) : core(std::move(c)), ref(r) {}
    ~RefCell();
    RefCell(const RefCell&) = delete;
    RefCell& operator=(const RefCell&) = delete;
};
}  // namespace luadetail

// A reference to a Lua value kept alive from C++.
class LuaRef {
public:
    LuaRef() = default;

    // Takes a reference to the value at idx of L's environment.
    static LuaRef FromStack(lua_State* L, int idx);

    bool IsValid() const;
    explicit operator bool() const { return IsValid(); }

    // Gives the reference back to Lua now; every copy becomes invalid.
    void Release();

    // Pushes the value (nil for an invalid handle). L must belong to the
    // handle's environment.
    void Push(lua_State* L) const;

    // The main state of the handle's environment; throws when it is gone.
    lua_State* State() const;

    // Same Lua value (raw identity).
    bool operator==(const LuaRef& other) const;

protected:
    std::shared_ptr<luadetail::RefCell> cell_;
};

// A Lua table.
class LuaTable : public LuaRef {
public:
    LuaTable() = default;
    explicit LuaTable(LuaRef ref) : LuaRef(std::move(ref)) {}

    // Typed lookup (defined in LuaStack.h): the entry converted to T, or
    // T's empty value (null handle, 0, empty text) when absent or of another
    // kind. TryGet says whether the conversion succeeded.
    template <class T, class K> T Get(const K& key) const;
    template <class T, class K> bool TryGet(const K& key, T& out) const;
    template <class K, class V> void Set(const K& key, const V& value);

    // Raw length (# without metamethods).
    int64_t Length() const;
    // Every key and value (raw traversal).
    std::vector<std::pair<LuaValue, LuaValue>> Entries() const;
};

// A Lua function (any callable value).
class LuaFunction : public LuaRef {
public:
    LuaFunction() = default;
    explicit LuaFunction(LuaRef ref) : LuaRef(std::move(ref)) {}

    // Calls with a list of values; returns every result. A Lua error arrives
    // as LuaException.
    std::vector<LuaValue> Call(const std::vector<LuaValue>& args) const;

    // Typed call (defined in LuaStack.h): arguments converted from C++, the
    // first result converted to R (void drops the results).
    template <class R = void, class... A> R Func(const A&... args) const;
};

// A Lua value copied out to C++: nil, boolean, integer, number and string by
// value; tables, functions and every other kind by reference.
class LuaValue {
public:
    enum class Kind { Nil, Boolean, Integer, Number, String, Table, Function, Other };

    LuaValue() = default;
    LuaValue(std::nullptr_t) {}
    LuaValue(bool b) : v_(b) {}
    LuaValue(int i) : v_(static_cast<int64_t>(i)) {}
    LuaValue(int64_t i) : v_(i) {}
    LuaValue(double d) : v_(d) {}
    LuaValue(const char* s) : v_(std::string(s)) {}
    LuaValue(std::string s) : v_(std::move(s)) {}
    LuaValue(LuaTable t) : v_(std::move(t)) {}
    LuaValue(LuaFunction f) : v_(std::move(f)) {}
    static LuaValue Other(LuaRef r) { LuaValue v; v.v_ = std::move(r); return v; }

    static LuaValue FromStack(lua_State* L, int idx);
    void Push(lua_State* L) const;

    Kind GetKind() const { return static_cast<Kind>(v_.index()); }
    bool IsNil() const { return GetKind() == Kind::Nil; }
    bool AsBoolean() const;   // Lua truthiness
    int64_t AsInteger() const;  // 0 unless Integer or an integral Number
    double AsNumber() const;    // 0 unless Integer or Number
    std::string AsString() const;  // "" unless String
    LuaTable AsTable() const;
    LuaFunction AsFunction() const;
    LuaRef AsRef() const;        // any referenced kind

    bool operator==(const LuaValue& other) const;

private:
    std::variant<std::monostate, bool, int64_t, double, std::string, LuaTable, LuaFunction, LuaRef> v_;
};

}  // namespace platform
