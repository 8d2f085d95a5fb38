#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderUtilities.h"
#include "ShaderTestSupport.h"

namespace
{
int ID(const char* name)
{
    return FastPropertyName::FromName(name);
}

struct Member
{
    const char* name;
    int offset;
    int type;
    int columns;
};

struct LayoutCase
{
    const char* what;
    int bufferSize;
    std::vector<Member> members;
    int expectedError;
    const char* expectedName;
};
}  // namespace

TEST(PerRendererLayoutCheck, CaseTable)
{
    const LayoutCase cases[] = {
        {"object matrices", 160, {{"quelt_ObjectToWorld", 0, 0, 4}, {"quelt_WorldToObject", 64, 0, 4}}, 0, ""},
        {"group does not fit", 128, {{"quelt_ObjectToWorld", 0, 0, 4}, {"quelt_WorldToObject", 64, 0, 4}}, 7, "QueltPerDraw"},
        {"full precision misaligned", 256, {{"quelt_SHAr", 8, 0, 4}}, 4, "quelt_SHAr"},
        {"half at 8 accepted", 256, {{"quelt_SHAr", 8, 3, 4}}, 0, ""},
        {"half misaligned", 256, {{"quelt_SHAr", 4, 3, 4}}, 5, "quelt_SHAr"},
        {"half not allowed", 256, {{"quelt_ObjectToWorld", 0, 3, 4}}, 17, "quelt_ObjectToWorld"},
        {"not float or half", 256, {{"quelt_LODFade", 0, 1, 4}}, 13, "quelt_LODFade"},
        {"scalar", 256, {{"quelt_LODFade", 0, 0, 1}}, 3, "quelt_LODFade"},
        {"beyond buffer", 64, {{"quelt_ProbesOcclusion", 64, 0, 4}}, 6, "quelt_ProbesOcclusion"},
        {"custom member anywhere", 64, {{"_MyCustomVector", 4, 0, 4}}, 0, ""},
        {"two groups on one byte", 256, {{"quelt_RenderingLayer", 0, 0, 4}, {"quelt_LightmapST", 0, 0, 4}}, 7, "quelt_LightmapST"},
        {"mixed precision", 256, {{"quelt_SHAr", 0, 3, 4}, {"quelt_SpecCube0_HDR", 64, 0, 4}}, 18, "QueltPerDraw"},
    };
    for (const LayoutCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        PerRendererLayoutCheck check;
        check.Begin(c.bufferSize);
        for (const Member& m : c.members)
            check.AddMember({ID(m.name), m.offset, m.type, 1, m.columns});
        check.Finish();
        EXPECT_EQ(check.errorCode, c.expectedError);
        EXPECT_STREQ(check.errorName.c_str(), c.expectedName);
    }
}

TEST(PerRendererLayoutCheck, RecordsGroupsAndRejectsSizeDisagreement)
{
    PerRendererLayoutCheck check;
    check.Begin(288);
    check.AddMember({ID("quelt_ObjectToWorld"), 0, 0, 4, 4});
    check.AddMember({ID("quelt_WorldToObject"), 64, 0, 4, 4});
    check.AddMember({ID("quelt_SHAr"), 160, 0, 1, 4});
    check.Finish();
    ASSERT_EQ(check.errorCode, 0);
    PerRendererLayout layout;
    check.StoreResult(layout);
    EXPECT_EQ(layout.groupMask, (1u << 0) | (1u << 3));
    EXPECT_EQ(layout.groupOffsets[0], 0);
    EXPECT_EQ(layout.groupSizes[0], 160);  // members the buffer lacks still count
    EXPECT_EQ(layout.groupOffsets[3], 160);
    EXPECT_EQ(layout.groupSizes[3], 7 * 16);
    EXPECT_EQ(layout.bufferSize, 288);
    EXPECT_FALSE(layout.half);
    EXPECT_EQ(layout.groupOffsets[1], -1);

    check.Begin(128);
    EXPECT_EQ(check.errorCode, 8);
    EXPECT_STREQ(check.errorName.c_str(), "");
    check.Reset();
    EXPECT_EQ(check.errorCode, 0);
    layout.Reset();
    EXPECT_EQ(layout.bufferSize, -1);

    EXPECT_TRUE(IsPerRendererMemberName("quelt_LightIndices"));
    EXPECT_FALSE(IsPerRendererMemberName("_Color"));
    int group = -1, member = -1;
    EXPECT_TRUE(FindPerRendererMember(ID("quelt_MotionVectorsParams"), group, member));
    EXPECT_EQ(group, 6);
    EXPECT_EQ(member, 2);
}

TEST(ShaderPassContext, GlobalKeywordsAndInstancingBits)
{
    ShaderSystem::StaticInitialize();
    ShaderPassContext::DestroyGlobal();
    ShaderPassContext::CreateGlobal();
    ShaderPassContext& global = GetDefaultPassContext();
    EXPECT_EQ(global.applyStencil, 1);
    EnableGlobalShaderKeyword("FOG_EXP");
    EXPECT_TRUE(global.keywords.IsEnabled(18));
    EXPECT_TRUE(IsGlobalShaderKeywordEnabled("FOG_EXP"));
    DisableGlobalShaderKeyword("FOG_EXP");
    EXPECT_FALSE(IsGlobalShaderKeywordEnabled("FOG_EXP"));
    global.SetInstancingMode(1);
    EXPECT_TRUE(global.keywords.IsEnabled(25));
    global.SetInstancingMode(2);
    EXPECT_FALSE(global.keywords.IsEnabled(25));
    EXPECT_TRUE(global.keywords.IsEnabled(26));
    global.SetInstancingMode(0);
    EXPECT_TRUE(global.keywords.IsEmpty());

    const float v[4] = {1, 2, 3, 4};
    global.properties.SetVector(ID("_GlobalTint"), v);
    global.applyStencil = 0;
    ShaderPassContext copy;
    copy.CopyFrom(global);
    EXPECT_EQ(copy.applyStencil, 0);
    EXPECT_TRUE(copy.properties.HasProperty(ID("_GlobalTint")));
    ShaderPassContext::DestroyGlobal();
}

TEST(ShaderPropertyLookup, ValuesComeFromTheirSources)
{
    ShaderPropertySheet material, global;
    const float mv[4] = {1, 1, 1, 1}, gv[4] = {2, 2, 2, 2};
    material.SetVector(ID("_Both"), mv);
    global.SetVector(ID("_Both"), gv);
    global.SetVector(ID("_GlobalOnly"), gv);
    global.SetBuffer(ID("_Buf"), 0);
    material.SetBuffer(ID("_Buf2"), 0);
    global.SetBuffer(ID("_Buf2"), 8);

    ShaderPropertyValueRef r = ShaderPropertyLookup::Vector(&material, &global, ID("_Both"));
    EXPECT_EQ(r.source, kShaderPropertyFromFirstSheet);
    EXPECT_EQ(static_cast<const float*>(r.value)[0], 1.0f);
    r = ShaderPropertyLookup::Vector(&material, &global, ID("_GlobalOnly"));
    EXPECT_EQ(r.source, kShaderPropertyFromSecondSheet);
    r = ShaderPropertyLookup::Vector(&material, &global, ID("_Missing"));
    EXPECT_EQ(r.source, kShaderPropertyFromDefault);
    EXPECT_EQ(r.offset, -1);
    EXPECT_EQ(static_cast<const float*>(r.value)[3], 0.0f);
    EXPECT_EQ(ShaderPropertyLookup::Float(&material, &global, -1).source, kShaderPropertyFromDefault);

    GetShaderBuiltinValues().vectors[kShaderVecSHAr][0] = 0.5f;
    r = ShaderPropertyLookup::Vector(&material, nullptr, ID("quelt_SHAr"));
    EXPECT_EQ(r.source, kShaderPropertyFromBuiltin);
    EXPECT_EQ(static_cast<const float*>(r.value)[0], 0.5f);
    EXPECT_EQ(ShaderPropertyLookup::Vector(nullptr, nullptr, ID("quelt_LightColor")).arraySize, 8);

    // Buffers with a zero handle do not count.
    EXPECT_EQ(ShaderPropertyLookup::Buffer(&material, &global, ID("_Buf")).source, kShaderPropertyFromDefault);
    r = ShaderPropertyLookup::Buffer(&material, &global, ID("_Buf2"));
    EXPECT_EQ(r.source, kShaderPropertyFromSecondSheet);
    EXPECT_EQ(*static_cast<const int32_t*>(r.value), 8);
}

TEST(ShaderPropertyLookup, TexturesFallBackToBuiltinsAndDefaults)
{
    ShaderBuiltinValues& builtins = GetShaderBuiltinValues();
    const int white = FastPropertyName::FromName("white") & int(FastPropertyName::kBuiltinIndexMask);
    builtins.textures[white] = {501, 2, 1, 0, 0, -1};
    SetDefaultTextureForDimension(4, 900);

    ShaderPropertySheet material;
    ShaderDefaultTexture def;
    def.defaultName = "white";
    material.AddTextureProperty(FastTexturePropertyName("_MainTex"), &def);
    ShaderPropertyValueRef r = ShaderPropertyLookup::Texture(&material, nullptr, ID("_MainTex"), 2);
    EXPECT_EQ(r.source, kShaderPropertyFromBuiltin);
    EXPECT_EQ(static_cast<const ShaderTextureProperty*>(r.value)->textureID, 501);

    material.SetTextureWithID(ID("_MainTex"), 33, 2, 0);
    r = ShaderPropertyLookup::Texture(&material, nullptr, ID("_MainTex"), 1);
    EXPECT_EQ(r.source, kShaderPropertyFromFirstSheet);
    EXPECT_EQ(static_cast<const ShaderTextureProperty*>(r.value)->textureID, 33);

    r = ShaderPropertyLookup::Texture(&material, nullptr, ID("_Nothing"), 4);
    EXPECT_EQ(r.source, kShaderPropertyFromDefault);
    EXPECT_EQ(static_cast<const ShaderTextureProperty*>(r.value)->textureID, 900);
    r = ShaderPropertyLookup::Texture(nullptr, nullptr, ID("white"), 2);
    EXPECT_EQ(r.source, kShaderPropertyFromBuiltin);
    SetDefaultTextureForDimension(4, 0);
}

TEST(ShaderTextureProperty, MultisampleMismatchBindsTheDefaultTexture)
{
    LogCapture log;
    SetDefaultTextureForDimension(2, 42);
    ShaderTextureProperty t = {10, 2, 1, 0, 1, -1};
    ShaderTextureProperty::Binding b;
    t.MakeBinding(3, 4, false, b);
    EXPECT_EQ(b.textureID, 42);
    EXPECT_EQ(b.multisampled, 1);
    EXPECT_EQ(log.CountContaining("A multisampled texture being bound to a non-multisampled sampler."), 1u);
    t.bindMultisampled = 0;
    t.MakeBinding(3, 4, true, b);
    EXPECT_EQ(log.CountContaining("A non-multisampled texture being bound to a multisampled sampler."), 1u);
    t.MakeBinding(3, 4, false, b);
    EXPECT_EQ(b.textureID, 10);
    EXPECT_EQ(b.unit, 3);
    EXPECT_EQ(b.samplerIndex, 4);
    t.textureID = 0;
    t.MakeBinding(3, 4, false, b);
    EXPECT_EQ(b.textureID, 42);
    SetDefaultTextureForDimension(2, 0);
}

TEST(ShaderUtilities, TimeValuesAndTheirClamps)
{
    ShaderFrameTime frame;
    frame.time = 9.0;
    frame.timeOffset = 1.0;
    frame.deltaTime = 0.5f;
    frame.smoothDeltaTime = 0.0f;
    SetShaderTimeValues(-1.0f, frame);
    const ShaderBuiltinValues& b = GetShaderBuiltinValues();
    EXPECT_EQ(std::vector<float>(b.vectors[kShaderVecTime], b.vectors[kShaderVecTime] + 4), (std::vector<float>{0.5f, 10, 20, 30}));
    EXPECT_FLOAT_EQ(b.vectors[kShaderVecLastTime][1], 9.5f);
    EXPECT_FLOAT_EQ(b.vectors[kShaderVecSinTime][3], std::sin(10.0f));
    EXPECT_FLOAT_EQ(b.vectors[kShaderVecCosTime][0], std::cos(1.25f));
    EXPECT_FLOAT_EQ(b.vectors[kShaderVecPiTime][0], std::fmod(10.0f, 3.1415927f));
    EXPECT_EQ(std::vector<float>(b.vectors[kShaderVecDeltaTime], b.vectors[kShaderVecDeltaTime] + 4), (std::vector<float>{0.2f, 5.0f, 0.005f, 200.0f}));
    EXPECT_TRUE(b.dirty);
    EXPECT_EQ(FastPropertyName("_Time").index, int(FastPropertyName::kBuiltinVectorMarker | kShaderVecTime));
    EXPECT_EQ(FastPropertyName("quelt_DeltaTime").index, int(FastPropertyName::kBuiltinVectorMarker | kShaderVecDeltaTime));

    SetShaderFrameTimeProvider([] {
        ShaderFrameTime f;
        f.time = 2.0;
        return f;
    });
    SetShaderTimeValues(-1.0f);
    EXPECT_EQ(GetShaderBuiltinValues().vectors[kShaderVecTime][1], 2.0f);
    SetShaderTimeValues(4.0f);
    EXPECT_EQ(GetShaderBuiltinValues().vectors[kShaderVecTime][1], 4.0f);
    SetShaderFrameTimeProvider(nullptr);
}

TEST(ShaderUtilities, ErrorsAreKeptOnceAndLodResetsOnce)
{
    ShaderErrors errors;
    errors.Add("Invalid channel binding (1 to 2)", 0, 1);
    errors.Add("Invalid channel binding (1 to 2)", 0, 1);
    errors.Add("Invalid channel binding (1 to 3)", 0, 1);
    EXPECT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors.errors.begin()->line, -1);

    ShaderSystem::StaticInitialize();
    AllowGlobalMaximumLODReset();
    SetGlobalMaximumShaderLOD(100);
    ResetGlobalMaximumLODOnce();
    EXPECT_EQ(GetGlobalMaximumShaderLOD(), 2147483647);
    SetGlobalMaximumShaderLOD(100);
    ResetGlobalMaximumLODOnce();
    EXPECT_EQ(GetGlobalMaximumShaderLOD(), 100);
    AllowGlobalMaximumLODReset();
    ResetGlobalMaximumLODOnce();
    EXPECT_EQ(GetGlobalMaximumShaderLOD(), 2147483647);
    EXPECT_STREQ(FastPropertyName::GetName(GetDefaultGrabTextureName()), "_GrabTexture");
}
