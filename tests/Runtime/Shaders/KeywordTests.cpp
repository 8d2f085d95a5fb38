#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Runtime/Allocator/RuntimeInitializeAndCleanup.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "ShaderTestSupport.h"

namespace
{
// A fresh engine's global keyword map, the way start-up builds it.
void FreshKeywords()
{
    CleanupShaderKeywords();
    ClearLogOnceStore();
    InitializeShaderKeywords();
}

std::vector<std::string> Strings(const std::vector<core::string>& v)
{
    std::vector<std::string> out;
    for (const core::string& s : v)
        out.push_back(s.c_str());
    return out;
}
}  // namespace

TEST(ShaderKeywords, BuiltinsHaveFixedIndicesAndNewNamesFollow)
{
    FreshKeywords();
    ShaderKeywordMap& global = GetShaderGlobalKeywordMap();
    EXPECT_EQ(global.Find("SPOT"), 0);
    EXPECT_EQ(global.Find("INSTANCING_ON"), 25);
    EXPECT_EQ(global.Find("PROCEDURAL_INSTANCING_ON"), 26);
    EXPECT_EQ(global.Find("EDITOR_VISUALIZATION"), 32);
    EXPECT_EQ(global.GetType(11), kKeywordTypeBuiltinFlagged);
    EXPECT_EQ(global.GetType(0), kKeywordTypeBuiltin);

    ShaderLocalKeywordSpace space;
    ShaderKeywordSet set;
    EXPECT_EQ(ShaderKeywordSet::EnableByName(space, set, "MY_FEATURE"), 1);
    EXPECT_EQ(global.Find("MY_FEATURE"), 33);
    EXPECT_EQ(global.GetType(33), kKeywordTypeCreated);
    EXPECT_EQ(ShaderKeywordSet::EnableByName(space, set, "MY_FEATURE"), 0);
    EXPECT_TRUE(ShaderKeywordSet::IsEnabledByName(space, set, "MY_FEATURE"));
    // Testing an unknown name creates it too.
    EXPECT_FALSE(ShaderKeywordSet::IsEnabledByName(space, set, "OTHER"));
    EXPECT_EQ(global.Find("OTHER"), 34);
    EXPECT_EQ(ShaderKeywordSet::DisableByName(space, set, "MY_FEATURE"), 1);
    EXPECT_EQ(ShaderKeywordSet::DisableByName(space, set, "MY_FEATURE"), 0);

    // Type 6 upgrades a created keyword; 2 and 16 leave it.
    global.Create("MODULE_KW", kKeywordTypeRequestCreate);
    global.Create("MODULE_KW", kKeywordTypeBuiltin);
    EXPECT_EQ(global.GetType(global.Find("MODULE_KW")), kKeywordTypeCreated);
    global.Create("MODULE_KW", kKeywordTypeBuiltinModule);
    EXPECT_EQ(global.GetType(global.Find("MODULE_KW")), kKeywordTypeBuiltinModule);
    EXPECT_EQ(global.GetName(256), nullptr);
}

TEST(ShaderKeywords, LocalKeywordsResolveBeforeGlobalOnes)
{
    FreshKeywords();
    ShaderLocalKeywordSpace space;
    EXPECT_EQ(space.m_LocalMap.GetOrCreate("_LOCAL_A"), 256);
    ShaderKeywordSet set;
    ShaderKeywordSet::EnableByName(space, set, "_LOCAL_A");
    EXPECT_TRUE(set.IsEnabled(256));
    EXPECT_EQ(GetShaderGlobalKeywordMap().Find("_LOCAL_A"), -1);
    EXPECT_STREQ(space.GetKeywordName(256), "_LOCAL_A");

    LogCapture log;
    EXPECT_EQ(space.GetKeywordName(300), nullptr);
    EXPECT_EQ(log.CountContaining("Requesting non existent keyword at index 300."), 1u);
}

TEST(ShaderKeywords, FromStringSplitsOnSingleSpacesOnly)
{
    FreshKeywords();
    ShaderLocalKeywordSpace space;
    ShaderKeywordSet set;
    set.Enable(5);
    ShaderKeywordSet::FromString(space, "  SPOT  _EMISSION ", set);
    EXPECT_EQ(set.GetEnabledIndices(), (std::vector<int>{0, 20}));
    ShaderKeywordSet::FromString(space, "SPOT\t_EMISSION", set);
    ASSERT_EQ(set.GetEnabledIndices().size(), 1u);
    EXPECT_STREQ(space.GetKeywordName(set.GetEnabledIndices()[0]), "SPOT\t_EMISSION");
    ShaderKeywordSet::FromString(space, "", set);
    EXPECT_TRUE(set.IsEmpty());

    // A text longer than the stack buffer.
    std::string big(2500, 'K');
    big += " SPOT";
    ShaderKeywordSet::FromString(space, big.c_str(), set);
    EXPECT_TRUE(set.IsEnabled(0));
    EXPECT_EQ(set.GetEnabledIndices().size(), 2u);
}

TEST(ShaderKeywords, NamesComeBackSortedBytewise)
{
    FreshKeywords();
    ShaderLocalKeywordSpace space;
    space.m_LocalMap.GetOrCreate("_LOC_B");
    space.m_LocalMap.GetOrCreate("_LOC_A");
    ShaderKeywordSet set;
    set.Enable(20);
    set.Enable(0);
    std::vector<core::string> names;
    ShaderKeywordSet::GetNames(space, set, names);
    EXPECT_EQ(Strings(names), (std::vector<std::string>{"SPOT", "_EMISSION"}));

    set.Enable(256);
    set.Enable(257);
    set.Enable(200);  // no name
    std::vector<core::string> global, local;
    LogCapture log;
    ShaderKeywordSet::GetGlobalAndLocalNames(GetShaderGlobalKeywordMap(), space.m_LocalMap, set, global, local);
    EXPECT_EQ(Strings(global), (std::vector<std::string>{"SPOT", "_EMISSION"}));
    EXPECT_EQ(Strings(local), (std::vector<std::string>{"_LOC_A", "_LOC_B"}));
    EXPECT_EQ(log.CountContaining("Requesting non existant keyword at index 200."), 1u);
}

TEST(ShaderKeywords, OverflowIsLoggedOncePerTextAndLandsOnTheLastBit)
{
    ExecuteInitializations();  // engine start-up: the once-only log store
    FreshKeywords();
    ShaderKeywordMap& global = GetShaderGlobalKeywordMap();
    for (int i = 33; i < 256; ++i)
        EXPECT_EQ(global.GetOrCreate(("KW_" + std::to_string(i)).c_str()), i);
    LogCapture log;
    ShaderLocalKeywordSpace space;
    ShaderKeywordSet set;
    ShaderKeywordSet::EnableByName(space, set, "ONE_TOO_MANY");
    EXPECT_TRUE(set.IsEnabled(255));
    ShaderKeywordSet::EnableByName(space, set, "ONE_TOO_MANY");
    ShaderKeywordSet::EnableByName(space, set, "ANOTHER_TOO_MANY");
    EXPECT_EQ(log.CountContaining("Maximum number (256) of shader global keywords exceeded, keyword ONE_TOO_MANY will be ignored."), 1u);
    EXPECT_EQ(log.CountContaining("Maximum number (256) of shader global keywords exceeded, keyword ANOTHER_TOO_MANY will be ignored."), 1u);
    EXPECT_EQ(log.CountContaining("Keywords used in project now: DIRECTIONAL"), 2u);

    ShaderLocalKeywordMap local;
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(local.GetOrCreate(("L_" + std::to_string(i)).c_str()), 256 + i);
    EXPECT_EQ(local.GetOrCreate("L_OVER"), 319);
    EXPECT_EQ(log.CountContaining("Maximum number (64) of shader local keywords exceeded, keyword L_OVER will be ignored."), 1u);
}

TEST(ShaderKeywords, LoaderAndRenderThreadsShareTheGlobalMap)
{
    FreshKeywords();
    ShaderKeywordMap& global = GetShaderGlobalKeywordMap();
    std::vector<std::vector<int>> ids(4, std::vector<int>(50));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i)
            {
                const std::string name = "THREAD_KW_" + std::to_string(i);
                ids[size_t(t)][size_t(i)] = global.GetOrCreate(name.c_str());
                global.GetName(ids[size_t(t)][size_t(i)]);
                global.Find("SPOT");
            }
        });
    for (std::thread& th : threads)
        th.join();
    for (int t = 1; t < 4; ++t)
        EXPECT_EQ(ids[size_t(t)], ids[0]);
    EXPECT_EQ(global.GetCount(), 33u + 50u);
}
