#include "Platform/LuaBinding/LuaBinding.h"

#include <gtest/gtest.h>

#include <string>

using platform::LuaEnvironment;
using platform::LuaException;

namespace hotfixtest {

class Pricer {
    QUELT_HOTFIX_SLOT(hotfix_Price, "Test.Pricer", "Price");
    QUELT_HOTFIX_SLOT(hotfix_Label, "Test.Pricer", "Label");
    QUELT_HOTFIX_SLOT(hotfix_Touch, "Test.Pricer", "Touch");

public:
    int Price(int amount) {
        QUELT_HOTFIX(hotfix_Price, int, this, amount);
        return amount * base;
    }
    std::string Label(const std::string& name) const {
        QUELT_HOTFIX(hotfix_Label, std::string, this, name);
        return "item:" + name;
    }
    void Touch() {
        QUELT_HOTFIX(hotfix_Touch, void, this);
        ++touched;
    }
    int base = 2;
    int touched = 0;
};

struct Rules {
    QUELT_HOTFIX_SLOT(hotfix_Limit, "Test.Rules", "Limit");
    static int64_t Limit(int64_t level) {
        QUELT_HOTFIX(hotfix_Limit, int64_t, level);
        return level * 10;
    }
};

QUELT_LUA_BIND(Pricer, "Test.Pricer") {
    type.Field("base", &Pricer::base);
    type.Field("touched", &Pricer::touched);
}

TEST(Hotfix, LuaReplacesAndRestoresAMethod) {
    Pricer p;
    EXPECT_EQ(p.Price(5), 10);
    {
        LuaEnvironment env;
        env.DoString("xlua.hotfix('Test.Pricer', 'Price', function(self, amount) return amount * self.base + 1 end)",
                     "fixes");
        EXPECT_EQ(p.Price(5), 11);
        env.DoString("xlua.hotfix(CS.Test.Pricer, { Label = function(self, n) return 'fixed:' .. n end,"
                     " Touch = function(self) self.touched = self.touched + 10 end })",
                     "fixes2");
        EXPECT_EQ(p.Label("a"), "fixed:a");
        p.Touch();
        EXPECT_EQ(p.touched, 10);
        // A hook that fails reaches the caller as an exception.
        env.DoString("xlua.hotfix('Test.Pricer', 'Price', function() error('bad fix') end)", "fixes3");
        EXPECT_THROW(p.Price(1), LuaException);
        // A hook may clear itself while it runs.
        env.DoString("xlua.hotfix('Test.Pricer', 'Price', function(self, a)\n"
                     "  xlua.hotfix('Test.Pricer', 'Price', nil) return -a end)",
                     "fixes4");
        EXPECT_EQ(p.Price(3), -3);
        EXPECT_EQ(p.Price(3), 6);
        // nil clears.
        env.DoString("xlua.hotfix('Test.Pricer', 'Label', nil)", "fixes5");
        EXPECT_EQ(p.Label("a"), "item:a");
    }
    // Disposing the environment clears its hooks.
    p.Touch();
    EXPECT_EQ(p.touched, 11);
}

TEST(Hotfix, StaticMethodsGetTheArgumentsOnly) {
    LuaEnvironment env;
    EXPECT_EQ(Rules::Limit(3), 30);
    env.DoString("xlua.hotfix('Test.Rules', 'Limit', function(level) return level + 0x100000000 end)", "fixes");
    EXPECT_EQ(Rules::Limit(3), 0x100000003);
    env.Dispose();
    EXPECT_EQ(Rules::Limit(3), 30);
}

TEST(Hotfix, OnlyFunctionsOfTheGameScriptsBecomeHooks) {
    Pricer p;
    LuaEnvironment env;
    struct Case {
        const char* chunk;
        const char* fragment;
    };
    const Case cases[] = {
        {"xlua.hotfix('Test.Pricer', 'Price', load('return function() return 0 end')())",
         "must be a function of the game's own scripts"},
        {"xlua.hotfix('Test.Pricer', 'Price', print)", "must be a function of the game's own scripts"},
        {"xlua.hotfix('Test.Pricer', 'Nope', function() end)", "no method Test.Pricer.Nope"},
        {"xlua.hotfix('Test.Nobody', 'Price', function() end)", "no method Test.Nobody.Price"},
        {"xlua.hotfix(1, 'Price', function() end)", "class name or class table expected"},
    };
    for (const Case& c : cases) {
        try {
            env.DoString(c.chunk, "fixes");
            ADD_FAILURE() << "no error: " << c.chunk;
        } catch (const LuaException& e) {
            EXPECT_NE(e.Message().find(c.fragment), std::string::npos) << c.chunk << " -> " << e.Message();
        }
    }
    EXPECT_EQ(p.Price(5), 10);
}

}  // namespace hotfixtest
