#include "Platform/LuaBinding/LuaBinding.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using platform::LuaEnvironment;
using platform::LuaException;
using platform::LuaFunction;
using platform::LuaTable;
using platform::LuaValue;

namespace {

std::string Describe(const LuaValue& v) {
    switch (v.GetKind()) {
        case LuaValue::Kind::Nil: return "nil";
        case LuaValue::Kind::Boolean: return v.AsBoolean() ? "true" : "false";
        case LuaValue::Kind::Integer: return "i:" + std::to_string(v.AsInteger());
        case LuaValue::Kind::Number: return "n:" + std::to_string(v.AsNumber());
        case LuaValue::Kind::String: return "s:" + v.AsString();
        case LuaValue::Kind::Table: return "table";
        case LuaValue::Kind::Function: return "function";
        default: return "other";
    }
}

std::string RunChunk(LuaEnvironment& env, const std::string& chunk) {
    std::string out;
    for (const LuaValue& v : env.DoString(chunk)) out += (out.empty() ? "" : ",") + Describe(v);
    return out;
}

TEST(LuaEnvironment, ChunksGiveTheirResults) {
    struct Case {
        const char* chunk;
        const char* expected;
    };
    const Case cases[] = {
        {"return 1, 2.5, 'x', true, nil", "i:1,n:2.500000,s:x,true,nil"},
        {"return math.maxinteger, math.mininteger", "i:9223372036854775807,i:-9223372036854775808"},
        {"return 0x7fffffffffffffff + 1 == math.mininteger", "true"},
        {"return 7 // 2, 7 / 2, 3 | 4", "i:3,n:3.500000,i:7"},
        {"return uint64.tostring(-1)", "s:18446744073709551615"},
        {"return uint64.compare(-1, 1), uint64.divide(-1, 2)", "i:1,i:9223372036854775807"},
        {"return uint64.parse('18446744073709551615') == -1", "true"},
        // coroutines: resume/yield across Lua, and wrap
        {"local co = coroutine.create(function(a) local b = coroutine.yield(a + 1) return b * 2 end)\n"
         "local _, x = coroutine.resume(co, 1) local _, y = coroutine.resume(co, 10)\n"
         "return x, y, coroutine.status(co)",
         "i:2,i:20,s:dead"},
        {"local gen = coroutine.wrap(function() for i = 1, 3 do coroutine.yield(i) end end)\n"
         "return gen() + gen() + gen()",
         "i:6"},
        {"return type(CS), type(xlua.hotfix), type(xlua.IsNull)", "s:table,s:function,s:function"},
        // no native code or files through the standard searchers
        {"return package.cpath, package.path, #package.searchers", "s:,s:,i:4"},
    };
    LuaEnvironment env;
    for (const Case& c : cases) EXPECT_EQ(RunChunk(env, c.chunk), c.expected) << c.chunk;
}

TEST(LuaEnvironment, ErrorsArriveAsExceptionsWithMessageAndTraceback) {
    LuaEnvironment env;
    try {
        env.DoString("local function inner() error('boom') end\nlocal function outer() inner() end\nouter()",
                     "game/main");
        FAIL() << "no exception";
    } catch (const LuaException& e) {
        EXPECT_EQ(e.Message(), "game/main:1: boom");
        EXPECT_NE(e.Traceback().find("inner"), std::string::npos) << e.Traceback();
        EXPECT_NE(e.Traceback().find("outer"), std::string::npos) << e.Traceback();
    }
    // Syntax errors, and error values that are not strings.
    EXPECT_THROW(env.DoString("return +", "bad"), LuaException);
    try {
        env.DoString("error({})");
        FAIL();
    } catch (const LuaException& e) {
        EXPECT_EQ(e.Message(), "(error object is a table value)");
    }
    // The state stays usable.
    EXPECT_EQ(RunChunk(env, "return 1"), "i:1");
    EXPECT_EQ(lua_gettop(env.State()), 0);
}

TEST(LuaEnvironment, ChunkRunsInTheGivenEnvironmentTable) {
    LuaEnvironment env;
    LuaTable sandbox = env.NewTable();
    sandbox.Set("x", 41);
    auto r = env.DoString("y = x + 1 return y", "sandboxed", sandbox);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].AsInteger(), 42);
    EXPECT_EQ(sandbox.Get<int>("y"), 42);
    EXPECT_TRUE(env.Global().Get<LuaValue>("y").IsNil());
}

TEST(LuaEnvironment, TypedLookupsAndCalls) {
    LuaEnvironment env;
    env.DoString("T = { n = 5, s = 'text', sub = { 1, 2, 3 }, f = function(a, b) return a .. b, #a end,"
                 " big = 0x7fffffffffffffff }");
    LuaTable t = env.Global().Get<LuaTable>("T");
    ASSERT_TRUE(t.IsValid());
    EXPECT_EQ(t.Get<int>("n"), 5);
    EXPECT_EQ(t.Get<std::string>("s"), "text");
    EXPECT_EQ(t.Get<int64_t>("big"), INT64_MAX);
    EXPECT_EQ((t.Get<std::vector<int>>("sub")), (std::vector<int>{1, 2, 3}));
    // Absent or of another kind: the empty value.
    EXPECT_FALSE(t.Get<LuaTable>("s").IsValid());
    EXPECT_FALSE(t.Get<LuaFunction>("missing").IsValid());
    EXPECT_EQ(t.Get<int>("s"), 0);
    int out = 0;
    EXPECT_FALSE(t.TryGet("s", out));

    LuaFunction f = t.Get<LuaFunction>("f");
    auto results = f.Call({LuaValue("ab"), LuaValue("cd")});
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].AsString(), "abcd");
    EXPECT_EQ(results[1].AsInteger(), 2);
    EXPECT_EQ(f.Func<std::string>(std::string("x"), std::string("y")), "xy");
    // A result of the wrong kind is a C++ error, not a crash.
    EXPECT_THROW(f.Func<bool>(std::string("x"), std::string("y")), LuaException);
    // A Lua error inside the called function.
    EXPECT_THROW(f.Func<std::string>(1, nullptr), LuaException);
    EXPECT_EQ(lua_gettop(env.State()), 0);

    // uint64 values travel as their bit pattern.
    env.DoString("function echo(v) return v end");
    LuaFunction echo = env.Global().Get<LuaFunction>("echo");
    EXPECT_EQ(echo.Func<uint64_t>(UINT64_MAX), UINT64_MAX);
    EXPECT_EQ(echo.Func<int64_t>(INT64_MIN), INT64_MIN);
    EXPECT_THROW(echo.Func<int32_t>(int64_t{1} << 40), LuaException);  // out of range
}

TEST(LuaEnvironment, ReleasedReferencesAreGivenBackAtTick) {
    LuaEnvironment env;
    env.DoString("collected = 0\n"
                 "function make() return setmetatable({}, {__gc = function() collected = collected + 1 end}) end");
    LuaFunction make = env.Global().Get<LuaFunction>("make");
    auto collectedAfterGc = [&] {
        env.DoString("collectgarbage() collectgarbage()");
        return env.Global().Get<int>("collected");
    };
    {
        LuaTable dropped = make.Func<LuaTable>();
        LuaTable copy = dropped;
        LuaTable released = make.Func<LuaTable>();
        released.Release();  // given back at once
        EXPECT_FALSE(released.IsValid());
        EXPECT_TRUE(copy.IsValid());
    }
    EXPECT_EQ(collectedAfterGc(), 1);
    EXPECT_GE(env.PendingReleaseCount(), 1u);  // the last copy of `dropped` went
    env.Tick();
    EXPECT_EQ(env.PendingReleaseCount(), 0u);
    EXPECT_EQ(collectedAfterGc(), 2);
}

TEST(LuaEnvironment, DisposeInvalidatesHandles) {
    LuaTable kept;
    {
        LuaEnvironment env;
        kept = env.NewTable();
        env.Dispose();
        EXPECT_TRUE(env.IsDisposed());
        EXPECT_FALSE(kept.IsValid());
        EXPECT_THROW(env.DoString("return 1"), LuaException);
        env.Dispose();  // twice is fine
    }
    EXPECT_FALSE(kept.IsValid());
    EXPECT_THROW(kept.Length(), LuaException);
}

int OpenAnswer(lua_State* L) {
    lua_newtable(L);
    lua_pushinteger(L, 42);
    lua_setfield(L, -2, "value");
    lua_pushvalue(L, 1);
    lua_setfield(L, -2, "name");
    return 1;
}

TEST(LuaEnvironment, LoadersAreAskedInOrder) {
    LuaEnvironment env;
    std::vector<std::string> asked;
    env.AddBuildin("answer", &OpenAnswer);
    env.AddLoader([&](std::string& name) -> std::optional<std::string> {
        asked.push_back("first:" + name);
        if (name == "both") return std::string("return 'first'");
        return std::nullopt;
    });
    env.AddLoader([&](std::string& name) -> std::optional<std::string> {
        asked.push_back("second:" + name);
        if (name == "both" || name == "answer") return std::string("return 'second'");
        if (name == "renamed") {
            name = "renamed.lua";
            return std::string("local n = ... error('in ' .. n)");
        }
        return std::nullopt;
    });
    // A built-in wins over every custom loader; custom loaders in order.
    EXPECT_EQ(RunChunk(env, "local a = require('answer') return a.value, a.name"), "i:42,s:answer");
    EXPECT_EQ(RunChunk(env, "return require('both')"), "s:first");
    EXPECT_EQ(asked, (std::vector<std::string>{"first:both"}));
    // package.preload is still asked first.
    EXPECT_EQ(RunChunk(env, "package.preload.answer2 = function() return 'pre' end return require('answer2')"), "s:pre");
    // The name a loader writes back names the chunk.
    try {
        env.DoString("require('renamed')");
        FAIL();
    } catch (const LuaException& e) {
        EXPECT_NE(e.Message().find("renamed.lua:1: in renamed"), std::string::npos) << e.Message();
    }
    // No loader has it: Lua's "module not found" with every searcher's note.
    try {
        env.DoString("require('nowhere')");
        FAIL();
    } catch (const LuaException& e) {
        EXPECT_NE(e.Message().find("module 'nowhere' not found"), std::string::npos) << e.Message();
        EXPECT_NE(e.Message().find("no custom loader has 'nowhere'"), std::string::npos) << e.Message();
    }
    // A loader that throws gives a Lua error, not a crash.
    env.AddLoader([](std::string&) -> std::optional<std::string> { throw std::runtime_error("disk gone"); });
    try {
        env.DoString("require('thrower')");
        FAIL();
    } catch (const LuaException& e) {
        EXPECT_NE(e.Message().find("disk gone"), std::string::npos) << e.Message();
    }
}

TEST(LuaEnvironment, StreamingAssetsLoaderStaysInsideItsFolder) {
    char tmpl[] = "/tmp/quelt-lua-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string dir = tmpl;
    ASSERT_EQ(system(("mkdir -p " + dir + "/ui && echo \"return 'panel'\" > " + dir + "/ui/panel.lua").c_str()), 0);
    LuaEnvironment env;
    env.SetStreamingAssetsPath(dir);
    EXPECT_EQ(RunChunk(env, "return require('ui.panel')"), "s:panel");
    try {
        env.DoString("require('..etc.passwd')");
        FAIL();
    } catch (const LuaException& e) {
        EXPECT_NE(e.Message().find("invalid module name"), std::string::npos) << e.Message();
    }
    // Custom loaders come before the folder.
    env.AddLoader([](std::string& name) -> std::optional<std::string> {
        if (name == "ui.other") return std::string("return 'custom'");
        return std::nullopt;
    });
    EXPECT_EQ(RunChunk(env, "return require('ui.other')"), "s:custom");
    ASSERT_EQ(system(("rm -rf " + dir).c_str()), 0);
}

TEST(LuaEnvironment, ScriptsCannotLoadBytecodeOrPoseAsGameSources) {
    LuaEnvironment env;
    EXPECT_EQ(RunChunk(env, "local f, err = load(string.dump(function() return 1 end)) return f, err ~= nil"),
              "nil,true");
    EXPECT_EQ(RunChunk(env, "local f = load('return 1', '@game/main') return debug.getinfo(f, 'S').source"),
              "s:=game/main");
    EXPECT_EQ(RunChunk(env, "return load('return ...', 'n', 't', {})(5)"), "i:5");
    EXPECT_EQ(RunChunk(env, "local f, err = load('return 1', 'n', 'b') return f, err"),
              "nil,s:attempt to load a binary chunk (not allowed)");
}

}  // namespace
