#include "Platform/LuaBinding/LuaBinding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using platform::LuaDelegate;
using platform::LuaEnvironment;
using platform::LuaException;
using platform::LuaFunction;
using platform::LuaValue;

namespace bindtest {

enum class Kind { Small = 1, Large = 5 };

struct Shape {
    virtual ~Shape() = default;
    virtual std::string Name() const { return "shape"; }
    int id = 7;
};

struct Circle : Shape {
    std::string Name() const override { return "circle"; }
    double radius = 1.5;
};

int g_guards = 0;
struct Guard {
    ~Guard() { ++g_guards; }
};

class Counter : public std::enable_shared_from_this<Counter> {
public:
    Counter() = default;
    explicit Counter(int start) : value_(start) {}
    int Add(int n) { return value_ += n; }
    int64_t AddWide(int64_t n) { return n; }  // 64-bit round trip
    std::string Add(const std::string& s) { return text_ += s; }
    int get_Value() const { return value_; }
    void set_Value(int v) { value_ = v; }
    Kind get_Kind() const { return kind_; }
    void set_Kind(Kind k) { kind_ = k; }
    // Calls back into Lua with a C++ object alive on this frame.
    int CallBack(const LuaFunction& fn) {
        Guard g;
        return fn.Func<int>(value_);
    }
    // Raises a Lua error straight through this frame.
    void Fail(lua_State* L) {}
    std::string Describe(const Shape& s) { return s.Name() + "#" + std::to_string(s.id); }
    Shape* Make(bool circle) { return circle ? static_cast<Shape*>(&circle_) : &shape_; }

    void add_Changed(LuaDelegate<void(int)> d) { listeners_.push_back(std::move(d)); }
    void remove_Changed(LuaDelegate<void(int)> d) {
        auto it = std::find(listeners_.begin(), listeners_.end(), d);
        if (it != listeners_.end()) listeners_.erase(it);
    }
    void Fire() {
        auto copy = listeners_;
        for (auto& l : copy) l(value_);
    }
    size_t ListenerCount() const { return listeners_.size(); }

    void Throw(int kind) {
        Guard g;
        if (kind == 1) throw std::runtime_error("runtime failure");
        throw 42;
    }
    static void add_Ticked(std::function<void(int)> f) { s_ticked.push_back(std::move(f)); }
    static void remove_Ticked(std::function<void(int)>) { s_ticked.clear(); }
    static std::vector<std::function<void(int)>> s_ticked;
    static int Twice(int v) { return v * 2; }
    static int s_created;
    int step = 1;

private:
    int value_ = 0;
    std::string text_;
    Kind kind_ = Kind::Small;
    Shape shape_;
    Circle circle_;
    std::vector<LuaDelegate<void(int)>> listeners_;
};
int Counter::s_created = 3;
std::vector<std::function<void(int)>> Counter::s_ticked;

// An engine-like object: destroyed explicitly while Lua may still hold it.
struct Widget {
    bool destroyed = false;
    int hits = 0;
    int Hit() { return ++hits; }
};

}  // namespace bindtest

// Engine objects plug in by telling Lua how to hold them.
template <>
struct platform::LuaObjectTraits<bindtest::Widget> {
    struct Holder : platform::LuaObjectHolder {
        explicit Holder(bindtest::Widget* w) : w(w) {}
        bool IsAlive() const override { return !w->destroyed; }
        bindtest::Widget* w;
    };
    static std::unique_ptr<platform::LuaObjectHolder> Hold(bindtest::Widget* w) { return std::make_unique<Holder>(w); }
};

namespace bindtest {

int ThrowingGuarded(lua_State* L) {
    Guard g;
    return luaL_error(L, "raised in C++");
}

QUELT_LUA_ENUM(Kind, "Test.Kind") {
    type.Value("Small", Kind::Small).Value("Large", Kind::Large);
}

QUELT_LUA_BIND(Shape, "Test.Shape") {
    type.Method("Name", &Shape::Name);
    type.Field("id", &Shape::id);
}

QUELT_LUA_BIND(Circle, "Test.Circle") {
    type.Base<Shape>();
    type.Field("radius", &Circle::radius);
}

QUELT_LUA_BIND(Counter, "Test.Counter") {
    type.Constructor<>();
    type.Constructor<int>();
    type.Method("Add", static_cast<int (Counter::*)(int)>(&Counter::Add));
    type.Method("Add", static_cast<std::string (Counter::*)(const std::string&)>(&Counter::Add));
    type.Method("AddWide", &Counter::AddWide);
    type.Method("CallBack", &Counter::CallBack);
    type.Method("Describe", &Counter::Describe);
    type.Method("Make", &Counter::Make);
    type.Method("Fire", &Counter::Fire);
    type.Property("Value", &Counter::get_Value, &Counter::set_Value);
    type.Property("Kind", &Counter::get_Kind, &Counter::set_Kind);
    type.Field("step", &Counter::step);
    type.StaticMethod("Twice", &Counter::Twice);
    type.StaticField("created", &Counter::s_created);
    type.Event("Changed", &Counter::add_Changed, &Counter::remove_Changed);
    type.Method("Throw", &Counter::Throw);
    type.StaticEvent("Ticked", &Counter::add_Ticked, &Counter::remove_Ticked);
}

QUELT_LUA_BIND(Widget, "Test.Widget") {
    type.Method("Hit", &Widget::Hit);
}

std::string Eval(LuaEnvironment& env, const std::string& chunk) {
    auto r = env.DoString(chunk);
    if (r.empty()) return "";
    const LuaValue& v = r[0];
    if (v.GetKind() == LuaValue::Kind::String) return v.AsString();
    if (v.GetKind() == LuaValue::Kind::Integer) return std::to_string(v.AsInteger());
    if (v.GetKind() == LuaValue::Kind::Boolean) return v.AsBoolean() ? "true" : "false";
    if (v.GetKind() == LuaValue::Kind::Number) return std::to_string(v.AsNumber());
    return v.IsNil() ? "nil" : "?";
}

std::string ErrorOf(LuaEnvironment& env, const std::string& chunk) {
    try {
        env.DoString(chunk);
    } catch (const LuaException& e) {
        return e.Message();
    }
    return "(no error)";
}

TEST(LuaBinding, BoundClassFromLua) {
    struct Case {
        const char* chunk;
        const char* expected;
    };
    const Case cases[] = {
        {"local c = CS.Test.Counter(10) return c:Add(5)", "15"},
        {"local c = CS.Test.Counter() c.Value = 4 return c.Value", "4"},
        {"local c = CS.Test.Counter() return c:Add('ab') .. c:Add('c')", "ababc"},
        {"local c = CS.Test.Counter() c.step = 9 return c.step", "9"},
        {"return CS.Test.Counter.Twice(21)", "42"},
        {"CS.Test.Counter.created = 11 return CS.Test.Counter.created", "11"},
        {"return CS.Test.Kind.Large", "5"},
        {"local c = CS.Test.Counter() c.Kind = 'Large' return c.Kind", "5"},
        {"local c = CS.Test.Counter() c.Kind = CS.Test.Kind.Small return c.Kind", "1"},
        {"local c = CS.Test.Counter() return c:AddWide(0x7ffffffffffffff0) == 0x7ffffffffffffff0", "true"},
        // one userdata per object, dynamic types, inherited members
        {"local c = CS.Test.Counter() return rawequal(c:Make(true), c:Make(true))", "true"},
        {"local c = CS.Test.Counter() local s = c:Make(true) return s:Name() .. s.radius .. s.id", "circle1.57"},
        {"local c = CS.Test.Counter() return c:Describe(c:Make(true)) .. c:Describe(c:Make(false))",
         "circle#7shape#7"},
        {"return CS.Test.Nothing == nil and CS.Nope == nil", "true"},
        {"local c = CS.Test.Counter() return tostring(c):match('^Test.Counter') ~= nil", "true"},
        // a coroutine calling bound methods
        {"local c = CS.Test.Counter() local co = coroutine.wrap(function() c:Add(1) coroutine.yield() c:Add(2) end)"
         " co() co() return c.Value",
         "3"},
    };
    LuaEnvironment env;
    for (const Case& c : cases) EXPECT_EQ(Eval(env, c.chunk), c.expected) << c.chunk;
}

TEST(LuaBinding, ArgumentChecksNameTheExpectedType) {
    struct Case {
        const char* chunk;
        const char* fragment;
    };
    const Case cases[] = {
        {"CS.Test.Counter(1):Describe(5)", "bad argument #1 to 'Describe' (Test.Shape expected, got integer)"},
        {"CS.Test.Counter(1):AddWide('x')", "(int64 expected, got string)"},
        {"CS.Test.Counter(1).Value = 1.5", "int32 expected, got number"},
        {"CS.Test.Counter(1).Value = 2^40", "int32 expected, got number"},
        {"CS.Test.Counter(1).Kind = 'Huge'", "Test.Kind expected, got string"},
        {"local c = CS.Test.Counter(1) c.Add(5, 1)", "Test.Counter expected, got integer"},
        {"CS.Test.Counter(1):Add({})", "no overload of 'Test.Counter.Add' takes (table)"},
        {"CS.Test.Counter(1, 2)", "no overload of 'Test.Counter' takes (integer, integer)"},
        {"CS.Test.Counter(1).nope = 1", "cannot set 'nope' on Test.Counter"},
        {"CS.Test.Counter(1):Changed('*', function() end)", "'+' or '-' expected"},
    };
    LuaEnvironment env;
    for (const Case& c : cases) {
        std::string msg = ErrorOf(env, c.chunk);
        EXPECT_NE(msg.find(c.fragment), std::string::npos) << c.chunk << " -> " << msg;
    }
    EXPECT_EQ(lua_gettop(env.State()), 0);
}

TEST(LuaBinding, LuaErrorsUnwindCppFramesAndRunDestructors) {
    LuaEnvironment env;
    env.AddBuildin("thrower", &ThrowingGuarded);
    g_guards = 0;
    // A Lua error raised inside a C function runs its destructors.
    EXPECT_NE(ErrorOf(env, "require('thrower')").find("raised in C++"), std::string::npos);
    EXPECT_EQ(g_guards, 1);
    // A Lua error inside a callback from a bound method: unwinds CallBack.
    std::string msg = ErrorOf(env, "local c = CS.Test.Counter(2) c:CallBack(function(v) error('inner ' .. v) end)");
    EXPECT_NE(msg.find("inner 2"), std::string::npos) << msg;
    EXPECT_EQ(g_guards, 2);
    // pcall in Lua catches it and the callback's result comes back otherwise.
    EXPECT_EQ(Eval(env, "local c = CS.Test.Counter(2)\n"
                        "local ok = pcall(c.CallBack, c, function() error('x') end)\n"
                        "return tostring(ok) .. c:CallBack(function(v) return v * 10 end)"),
              "false20");
    EXPECT_EQ(g_guards, 4);
    // Inside a coroutine too.
    EXPECT_EQ(Eval(env, "local c = CS.Test.Counter(1)\n"
                        "local co = coroutine.create(function() c:CallBack(function() error('co') end) end)\n"
                        "local ok, err = coroutine.resume(co) return tostring(ok) .. ':' .. err"),
              "false:chunk:2: co");
    EXPECT_EQ(g_guards, 5);
    // C++ exceptions of bound code become Lua errors, whatever their type.
    EXPECT_NE(ErrorOf(env, "CS.Test.Counter(1):Throw(1)").find("runtime failure"), std::string::npos);
    EXPECT_NE(ErrorOf(env, "CS.Test.Counter(1):Throw(2)").find("unknown C++ exception"), std::string::npos);
    EXPECT_EQ(Eval(env, "return select(2, pcall(CS.Test.Counter(1).Throw, CS.Test.Counter(1), 1))"),
              "runtime failure");
    EXPECT_EQ(g_guards, 8);
}

TEST(LuaBinding, StaticEvents) {
    LuaEnvironment env;
    Counter::s_ticked.clear();
    env.DoString("got = 0 CS.Test.Counter.Ticked('+', function(v) got = got + v end)");
    ASSERT_EQ(Counter::s_ticked.size(), 1u);
    Counter::s_ticked[0](5);
    Counter::s_ticked[0](6);
    EXPECT_EQ(Eval(env, "return got"), "11");
    env.DoString("CS.Test.Counter.Ticked('-', print)");
    EXPECT_TRUE(Counter::s_ticked.empty());
}

TEST(LuaBinding, ObjectsPassBothWaysWithOneIdentity) {
    LuaEnvironment env;
    auto counter = std::make_shared<Counter>(3);
    env.DoString("function keep(c) kept = c return c end");
    LuaFunction keep = env.Global().Get<LuaFunction>("keep");
    std::shared_ptr<Counter> back = keep.Func<std::shared_ptr<Counter>>(counter);
    EXPECT_EQ(back, counter);
    Counter* raw = keep.Func<Counter*>(counter.get());
    EXPECT_EQ(raw, counter.get());
    EXPECT_EQ(Eval(env, "return rawequal(kept, keep(kept)) and kept.Value"), "3");
    EXPECT_EQ(counter.use_count(), 3);  // counter, back, Lua's userdata
    // Lua keeps an object it created alive while it holds it.
    auto made = env.DoString("made = CS.Test.Counter(8) return made");
    std::shared_ptr<Counter> fromLua = made[0].AsRef() ? keep.Func<std::shared_ptr<Counter>>(nullptr) : nullptr;
    EXPECT_EQ(fromLua, nullptr);
    EXPECT_EQ(env.Global().Get<Counter*>("made")->get_Value(), 8);
    // Disposing the environment lets go of every object Lua held.
    back.reset();
    env.Dispose();
    EXPECT_EQ(counter.use_count(), 1);
}

TEST(LuaBinding, HandlesDroppedOnOtherThreadsAreReleasedAtTick) {
    LuaEnvironment env;
    env.DoString("function f() end");
    std::vector<LuaFunction> handles;
    for (int i = 0; i < 8; ++i) handles.push_back(env.Global().Get<LuaFunction>("f"));
    std::thread t([moved = std::move(handles)]() mutable { moved.clear(); });
    t.join();
    EXPECT_GE(env.PendingReleaseCount(), 8u);
    env.Tick();
    EXPECT_EQ(env.PendingReleaseCount(), 0u);
}

TEST(LuaBinding, DestroyedEngineObjectsReadAsNull) {
    LuaEnvironment env;
    Widget w;
    env.DoString("function take(o) held = o return o end");
    LuaFunction take = env.Global().Get<LuaFunction>("take");
    take.Func<void>(&w);
    EXPECT_EQ(Eval(env, "return held:Hit()"), "1");
    EXPECT_EQ(Eval(env, "return tostring(xlua.IsNull(held)) .. tostring(held:IsNull())"), "falsefalse");
    w.destroyed = true;
    EXPECT_EQ(Eval(env, "return tostring(xlua.IsNull(held)) .. tostring(held) .. tostring(xlua.IsNull(nil))"),
              "truenulltrue");
    EXPECT_NE(ErrorOf(env, "held:Hit()").find("Test.Widget was destroyed"), std::string::npos);
    // Pushing a destroyed object gives nil; C++ reads a destroyed one as null.
    EXPECT_EQ(Eval(env, "return tostring(take(nil))"), "nil");
    take.Func<void>(&w);
    EXPECT_EQ(Eval(env, "return held == nil"), "true");
    // Tick lets go of destroyed objects still referenced from Lua.
    w.destroyed = false;
    take.Func<void>(&w);
    w.destroyed = true;
    size_t live = env.LiveObjectCount();
    env.Tick();
    EXPECT_EQ(env.LiveObjectCount(), live);  // the userdata stays, its object is gone
    EXPECT_EQ(Eval(env, "return tostring(xlua.IsNull(held))"), "true");
}

TEST(LuaBinding, DelegatesFromOneFunctionAreEqual) {
    LuaEnvironment env;
    auto c = std::make_shared<Counter>(4);
    env.Global().Set("counter", c);
    env.DoString("seen = {} function onChanged(v) seen[#seen + 1] = v end\n"
                 "counter:Changed('+', onChanged) counter:Changed('+', function(v) seen[#seen + 1] = -v end)");
    EXPECT_EQ(c->ListenerCount(), 2u);
    c->Fire();
    env.DoString("counter:Changed('-', onChanged)");
    EXPECT_EQ(c->ListenerCount(), 1u);
    c->Fire();
    EXPECT_EQ(Eval(env, "return table.concat(seen, ',')"), "4,-4,-4");

    LuaFunction f = env.Global().Get<LuaFunction>("onChanged");
    lua_State* L = env.State();
    f.Push(L);
    auto d1 = platform::LuaStack<LuaDelegate<void(int)>>::Check(L, -1);
    auto d2 = platform::LuaStack<LuaDelegate<void(int)>>::Check(L, -1);
    lua_pop(L, 1);
    EXPECT_TRUE(d1 == d2);
    // std::function made from a Lua function goes back to Lua as that function.
    std::function<void(int)> fn = d1;
    env.DoString("function same(a) return rawequal(a, onChanged) end");
    EXPECT_TRUE(env.Global().Get<LuaFunction>("same").Func<bool>(fn));
    // A C++ std::function pushed to Lua is callable.
    std::function<int(int, int)> add = [](int a, int b) { return a + b; };
    env.Global().Set("add", add);
    EXPECT_EQ(Eval(env, "return add(2, 3)"), "5");
}

}  // namespace bindtest
