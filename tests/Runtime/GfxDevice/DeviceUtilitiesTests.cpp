// Built-in parameter names, GLSL text utilities, frame timing and mip skipping.
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/FrameTimingManager.h"
#include "Runtime/GfxDevice/GlslUtilities.h"
#include "Runtime/GfxDevice/TextureMipSkip.h"
#include "tests/Runtime/GfxDevice/GfxDeviceTestSupport.h"

using gfxtest::DeviceTest;

TEST(BuiltinShaderParamNames, NamesAliasesAndArraySizes)
{
    struct Case
    {
        bool (*lookup)(const char*, int*);
        const char* name;
        int index; // -1: not found
    } cases[] = {
        {&IsBuiltinVectorParam, "quelt_SHAr", 68},
        {&IsBuiltinVectorParam, "quelt_LightColor", 0},
        {&IsBuiltinVectorParam, "quelt_LightColor3", 3},
        {&IsBuiltinVectorParam, "glstate_light2_spotDirection", 18},
        {&IsBuiltinVectorParam, "quelt_halfStereoSeparation", -1}, // case matters
        {&IsBuiltinMatrixParam, "_World2Shadow2", 8},
        {&IsBuiltinMatrixParam, "quelt_WorldToShadow", 6},
        {&IsBuiltinMatrixParam, "_LightMatrix0", 15},
        {&IsBuiltinInstanceMatrixParam, "_Object2World", 0},
        {&IsBuiltinInstanceMatrixParam, "quelt_MatrixVP", 5},
        {&IsBuiltinTexParam, "greyscaleRamp", 8},
        {&IsBuiltinTexParam, "quelt_ProbeVolumeSH", 25},
        {&IsBuiltinTexParam, "", -1},
    };
    for (const Case& c : cases)
    {
        int index = -1;
        EXPECT_EQ(c.lookup(c.name, &index), c.index >= 0) << c.name;
        if (c.index >= 0)
        {
            EXPECT_EQ(index, c.index) << c.name;
        }
    }
    EXPECT_EQ(GetBuiltinVectorParamArraySize(0), 8);
    EXPECT_EQ(GetBuiltinVectorParamArraySize(3), 1);
    EXPECT_EQ(GetBuiltinVectorParamArraySize(116), 2);
    EXPECT_EQ(GetBuiltinMatrixParamArraySize(6), 4);
    EXPECT_EQ(GetBuiltinMatrixParamArraySize(7), 1);
    EXPECT_STREQ(GetBuiltinVectorParamName(120), "quelt_HalfStereoSeparation");
    EXPECT_STREQ(GetBuiltinVectorParamName(121), "<noninit>");
    EXPECT_STREQ(GetBuiltinMatrixParamName(-1), "<noninit>");
    EXPECT_STREQ(GetBuiltinTexParamName(0), "white");
    BuiltinShaderParamNames::Cleanup();
    EXPECT_TRUE(IsBuiltinVectorParam("_Time")) << "lookups build the tables again";
}

TEST(GlslUtilities, ExtractsStageBlocksWithNesting)
{
    const core::string source("A\n#ifdef VERTEX\nv();\n#if X\nx();\n#endif\n#endif\nB\n");
    core::string remainder;
    EXPECT_EQ(std::string(ExtractIfdefBlocks("VERTEX", source, &remainder).c_str()), "\nv();\n#if X\nx();\n#endif\n");
    EXPECT_EQ(std::string(remainder.c_str()), "A\n\nB\n");

    const core::string other("#ifdef VERTEXCOLOR\nc();\n#endif\n#ifdef VERTEX\td();\n#endif");
    EXPECT_EQ(std::string(ExtractIfdefBlocks("VERTEX", other, &remainder).c_str()), "\td();\n");
    EXPECT_EQ(std::string(remainder.c_str()), "#ifdef VERTEXCOLOR\nc();\n#endif\n");

    const core::string unterminated("a\n#ifdef FRAGMENT\nf();\n");
    EXPECT_EQ(std::string(ExtractIfdefBlocks("FRAGMENT", unterminated, &remainder).c_str()), "");
    EXPECT_EQ(std::string(remainder.c_str()), "a\n#ifdef FRAGMENT\nf();\n") << "nothing is lost";
}

TEST(GlslUtilities, UniformNames)
{
    bool zero = false;
    EXPECT_TRUE(IsArrayUniformName("color[0]", 8, 1, &zero));
    EXPECT_TRUE(zero);
    EXPECT_TRUE(IsArrayUniformName("color", 5, 4, &zero));
    EXPECT_FALSE(zero);
    EXPECT_FALSE(IsArrayUniformName("color", 5, 1, &zero));
    EXPECT_FALSE(IsArrayUniformName("[0]", 3, 1, &zero)) << "too short";

    struct Case
    {
        const char* name;
        bool member;
        const char* structName;
        const char* memberName;
        int index;
        const char* error;
    } cases[] = {
        {"Props[3].quelt_LODFadeArray", true, "Props", "quelt_LODFadeArray", 3, ""},
        {"Props[0].x", true, "Props", "x", 0, ""},
        {"PropsArray.quelt_SHAr", true, "PropsArray", "quelt_SHAr", 0, ""},
        {"Props[a].x", true, "", "", -1, "array index of struct parameter 'Props[a].x' cannot be recognized"},
        {"Props[3a].x", true, "", "", -1, "array index of struct parameter 'Props[3a].x' cannot be recognized"},
        {"Props[-1].x", true, "", "", -1, "array index of struct parameter 'Props[-1].x' cannot be recognized"},
        {"Props[].x", true, "", "", -1, "array index of struct parameter 'Props[].x' cannot be recognized"},
        {"S[1].T[2].x", true, "", "", -1, "struct parameter 'S[1].T[2].x' has nested arrays"},
        {"plain", false, "", "", -1, ""},
    };
    for (const Case& c : cases)
    {
        core::string structName, memberName, error;
        int index = -1;
        EXPECT_EQ(ParseStructArrayMemberName(c.name, structName, memberName, index, error), c.member) << c.name;
        EXPECT_EQ(std::string(structName.c_str()), c.structName) << c.name;
        EXPECT_EQ(std::string(memberName.c_str()), c.memberName) << c.name;
        EXPECT_EQ(index, c.index) << c.name;
        EXPECT_EQ(std::string(error.c_str()), c.error) << c.name;
    }
}

namespace
{
class CountingTimings : public FrameTimingManagerBuffered
{
public:
    uint32_t frame = 0;

protected:
    void FillFrameTiming(FrameTiming& timing) override { timing.syncInterval = ++frame; }
};
} // namespace

TEST(FrameTimingManager, CapturesTheLatestFramesNewestFirst)
{
    CountingTimings timings;
    timings.CaptureFrameTimings();
    EXPECT_EQ(timings.GetCapturedCount(), 0u);
    timings.OnFrameFinished();
    timings.OnFrameFinished();
    timings.CaptureLatestFrameTimings(3);
    ASSERT_EQ(timings.GetCapturedCount(), 2u);
    EXPECT_EQ(timings.GetCaptured(0).syncInterval, 2u);
    EXPECT_EQ(timings.GetCaptured(1).syncInterval, 1u);
    for (int i = 0; i < 3; ++i)
        timings.OnFrameFinished();
    timings.CaptureLatestFrameTimings(2);
    ASSERT_EQ(timings.GetCapturedCount(), 2u);
    EXPECT_EQ(timings.GetCaptured(0).syncInterval, 5u);
    EXPECT_EQ(timings.GetCaptured(1).syncInterval, 4u);
    EXPECT_EQ(timings.GetCaptured(2).syncInterval, 3u);
    EXPECT_EQ(timings.GetDisplayFramesPerSecond(), 0u);
}

TEST_F(DeviceTest, MipSkippingKeepsLevelsOfEightPixelsAndFitsTheMaximumSize)
{
    GetGraphicsCaps().maxTextureSize = 4096;
    struct Case
    {
        int requested, mips, width, height;
        bool reduceByOne;
        int skipped;
    } cases[] = {
        {2, 5, 16, 16, false, 1},
        {0, 5, 16, 16, false, 0},
        {3, 1, 1024, 1024, false, 0},   // one level never skips
        {2, 11, 1024, 1024, true, 1},
        {0, 14, 8192, 8192, false, 1},  // the maximum size forces one
        {0, 2, 16384, 16384, false, 1}, // never the last level
        {40, 11, 1024, 1024, false, 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComputeMipSkipCount(c.requested, c.mips, c.width, c.height, c.reduceByOne), c.skipped) << c.requested << " " << c.width;

    uint64_t offset = 0;
    int32_t width = 64, height = 32, skipped = 0;
    EXPECT_TRUE(SkipLeadingMips(2, 4, 7, offset, width, height, skipped, false));
    EXPECT_EQ(skipped, 2);
    EXPECT_EQ(offset, uint64_t(64 * 32 * 4 + 32 * 16 * 4));
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 8);

    offset = 0;
    width = height = 16384;
    EXPECT_FALSE(SkipLeadingMips(0, 4, 2, offset, width, height, skipped, false)) << "even the last level is too large";

    GetGraphicsCaps().supportedGraphicsFormats[0] &= ~(1ull << 48);
    EXPECT_EQ(GetFallbackTextureFormat(24), 4);
    EXPECT_EQ(GetFallbackTextureFormat(68), 22);
    EXPECT_EQ(GetFallbackTextureFormat(3), 4);
}
