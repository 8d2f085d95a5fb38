#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/ShaderUtilities.h"

namespace
{
// Ids in static storage: the registry resolves them when it starts.
FastPropertyName g_StaticID;
FastPropertyName g_ManyStatic[600];
char g_ManyNames[600][24];

void StartShaderRegistries()
{
    FastPropertyName::StaticInitialize();
    ShaderSystem::StaticInitialize();
}
}  // namespace

TEST(FastPropertyName, BuiltinIdsCarryKindIndexAndCanonicalName)
{
    StartShaderRegistries();
    struct Case
    {
        const char* name;
        uint32_t id;
        const char* canonical;
    } cases[] = {
        {"_World2Shadow2", 0x80000008u, "quelt_WorldToShadow2"},
        {"glstate_light1_position", 0x40000009u, "quelt_LightPosition1"},
        {"white", 0xC0000000u, "white"},
        {"quelt_SHC", 0x40000000u | 74u, "quelt_SHC"},
        {"quelt_LightIndices", 0x40000000u | 116u, "quelt_LightIndices0"},
        {"quelt_MatrixVP", 0x80000003u, "quelt_MatrixVP"},
        {"quelt_ProbeVolumeSH", 0xC0000000u | 25u, "quelt_ProbeVolumeSH"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FastPropertyName id(c.name);
        EXPECT_EQ(uint32_t(id.index), c.id);
        EXPECT_STREQ(id.GetName(), c.canonical);
    }
    // The per-instance matrices are ordinary names.
    EXPECT_FALSE(FastPropertyName("quelt_ObjectToWorld").IsBuiltin());
}

TEST(FastPropertyName, UnknownIdsAndNoninitNameThemselvesNoninit)
{
    StartShaderRegistries();
    EXPECT_EQ(FastPropertyName("<noninit>").index, -1);
    EXPECT_STREQ(FastPropertyName::GetName(-1), "<noninit>");
    EXPECT_STREQ(FastPropertyName::GetName(0x3FFFFFF0), "<noninit>");
    EXPECT_STREQ(FastPropertyName::GetName(int(0x40000000u | 121u)), "<noninit>");
    EXPECT_STREQ(FastPropertyName::GetName(int(0xC0000000u | 26u)), "<noninit>");
    EXPECT_NE(FastPropertyName("_MainTex"), FastPropertyName("_maintex"));
    EXPECT_EQ(FastPropertyName::FromName("_MainTex"), FastPropertyName("_MainTex").index);
}

TEST(FastPropertyName, NameHashIsLow28BitsOfCrc32AndFindsInternedNames)
{
    StartShaderRegistries();
    EXPECT_EQ(ComputePropertyNameHash("_MainTex"), 0xd6a83c9u);
    EXPECT_EQ(ComputePropertyNameHash(""), 0u);
    const int id = FastPropertyName::FromName("_HashProbe");
    EXPECT_EQ(FastPropertyName::FindByNameHash(ComputePropertyNameHash("_HashProbe")), id);
    EXPECT_EQ(FastPropertyName::FindByNameHash(ComputePropertyNameHash("_NeverInterned_xyz")), -1);
}

TEST(FastPropertyName, StaticIdsWaitForStartUpAndResolveAgainAfterRestart)
{
    StartShaderRegistries();
    FastPropertyName::StaticCleanup();
    EXPECT_FALSE(FastPropertyName::IsRegistryLive());

    g_StaticID.Init("_DeferredStatic");
    // More than the 500 requests a fixed table would hold.
    for (int i = 0; i < 600; ++i)
    {
        std::snprintf(g_ManyNames[i], sizeof(g_ManyNames[i]), "_Deferred%d", i);
        g_ManyStatic[i].Init(g_ManyNames[i]);
    }
    EXPECT_EQ(g_StaticID.index, -1);
    EXPECT_EQ(g_ManyStatic[599].index, -1);

    FastPropertyName::StaticInitialize();
    EXPECT_EQ(FastPropertyName("").index, 0);
    EXPECT_GT(g_StaticID.index, 0);
    EXPECT_STREQ(g_StaticID.GetName(), "_DeferredStatic");
    for (int i = 0; i < 600; ++i)
        ASSERT_STREQ(g_ManyStatic[i].GetName(), g_ManyNames[i]);
    EXPECT_EQ(g_ManyStatic[1].index, g_ManyStatic[0].index + 1);

    // A restart starts serials over and resolves the same static ids again.
    FastPropertyName::StaticCleanup();
    g_StaticID.index = 12345;
    FastPropertyName::StaticInitialize();
    EXPECT_STREQ(g_StaticID.GetName(), "_DeferredStatic");
    EXPECT_STREQ(g_ManyStatic[599].GetName(), g_ManyNames[599]);
}

TEST(FastPropertyName, ThreadsInterningTheSameNewNamesGetOneIdEach)
{
    StartShaderRegistries();
    const int before = FastPropertyName::FromName("_ConcurrentProbeBefore");
    constexpr int kNames = 200;
    std::vector<std::string> names;
    for (int i = 0; i < kNames; ++i)
        names.push_back("_Concurrent" + std::to_string(i));
    std::vector<std::vector<int>> ids(4, std::vector<int>(kNames));
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            while (!go.load())
                std::this_thread::yield();
            for (int i = 0; i < kNames; ++i)
            {
                ids[size_t(t)][size_t(i)] = FastPropertyName::FromName(names[size_t(i)].c_str());
                FastPropertyName::GetName(ids[size_t(t)][size_t(i)]);
            }
        });
    go = true;
    for (std::thread& th : threads)
        th.join();
    for (int t = 1; t < 4; ++t)
        EXPECT_EQ(ids[size_t(t)], ids[0]);
    const int after = FastPropertyName::FromName("_ConcurrentProbeAfter");
    EXPECT_EQ(after - before - 1, kNames);  // one serial per name
}

TEST(ShaderTags, NamedTagsHaveFixedIdsAndMatchWithoutCase)
{
    ShaderTags::StaticCleanup();
    ShaderTags::StaticInitialize();
    EXPECT_EQ(kShaderTagLightMode, 1);
    EXPECT_EQ(kShaderTagRenderPipeline, 17);
    EXPECT_EQ(ShaderTags::TagToID("LightMode"), 1);
    EXPECT_EQ(ShaderTags::TagToID("lightmode"), 1);
    const int32_t expectedPassTags[kShaderPassTypeCount] = {18, 4, 5, 6, 19, 20, 21, 22, 2, 3, 23, 24, 25, 26, 27};
    for (int i = 0; i < kShaderPassTypeCount; ++i)
        EXPECT_EQ(kShaderPassTypeTags[i], expectedPassTags[i]) << i;
    EXPECT_EQ(ShaderTags::IDToTag(4), "Vertex");  // first spelling wins
    EXPECT_EQ(ShaderTags::IDToTag(0), "");
    EXPECT_EQ(ShaderTags::IDToTag(9999), "<unknown tag>");
    EXPECT_EQ(ShaderTags::TagToID(""), 0);
    EXPECT_EQ(ShaderTags::TagToID("MyNewTag"), 28);
    EXPECT_EQ(ShaderTags::TagToID("MYNEWTAG"), 28);
}

TEST(ShaderTags, PassTypeComesFromTheLightModeTag)
{
    ShaderSystem::StaticInitialize();
    struct Case
    {
        const char* value;
        ShaderPassType expected;
    } cases[] = {{"FORWARDBASE", kPassForwardBase}, {"forwardBase", kPassForwardBase}, {"ShadowCaster", kPassShadowCaster},
                 {"ALWAYS", kPassAlways}, {"SRPDefaultUnlit", kPassSRPDefaultUnlit}, {"SomethingElse", kPassNeverExecuted}};
    for (const Case& c : cases)
    {
        ShaderTagMap tags = {{ShaderTags::TagToID("RenderType"), ShaderTags::TagToID("Opaque")},
                             {ShaderTags::TagToID("LIGHTMODE"), ShaderTags::TagToID(c.value)}};
        EXPECT_EQ(GetPassTypeFromTags(kPassAlways, tags), c.expected) << c.value;
    }
    EXPECT_EQ(GetPassTypeFromTags(kPassVertex, ShaderTagMap{}), kPassVertex);
}

TEST(ShaderTags, ConcurrentInterningGivesOneIdPerText)
{
    ShaderSystem::StaticInitialize();
    std::vector<std::vector<int32_t>> ids(4, std::vector<int32_t>(100));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 100; ++i)
            {
                std::string text = "ConcTag" + std::to_string(i);
                if (t % 2)
                    for (char& ch : text)
                        ch = char(std::toupper(ch));
                ids[size_t(t)][size_t(i)] = ShaderTags::TagToID(text.c_str());
                ShaderTags::IDToTag(ids[size_t(t)][size_t(i)]);
            }
        });
    for (std::thread& th : threads)
        th.join();
    for (int t = 1; t < 4; ++t)
        EXPECT_EQ(ids[size_t(t)], ids[0]);
}
