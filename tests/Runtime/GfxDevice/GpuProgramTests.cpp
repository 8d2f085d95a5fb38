// The program creation switch and the prepared-value stream.
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "tests/Runtime/GfxDevice/GfxDeviceTestSupport.h"

using gfxtest::DeviceTest;

namespace
{
GpuProgram* MakeGlsl(int32_t, const std::string&, GpuProgramCreationOutput&)
{
    GpuProgram* p = new GpuProgram();
    p->m_StageMask = 6;
    return p;
}
} // namespace

TEST_F(DeviceTest, ProgramsAreCreatedOnlyForTheirRenderer)
{
    const char* const kUnrecognised = "GpuProgram creation error: shader program type is unrecognised. You might have a precompiled shader asset from an old Quelt version.";
    GetGraphicsCaps().supportedProgramTypes = 1u << 3;
    SetGlslGpuProgramFactory(&MakeGlsl);
    struct Case
    {
        int renderer, type;
        const char* made; // "glsl", "dummy" or null
        bool error;
        bool skip;
    } cases[] = {
        {kGfxRendererOpenGLES3x, 3, "glsl", false, false},
        {kGfxRendererOpenGLES3x, 4, nullptr, false, true},  // type not supported by the device
        {kGfxRendererMetal, 3, nullptr, false, true},
        {kGfxRendererMetal, 23, "dummy", false, false},     // no code: the dummy program
        {kGfxRendererOpenGLES3x, 23, nullptr, false, true},
        {kGfxRendererOpenGLES3x, 13, nullptr, true, true},
        {kGfxRendererOpenGLES3x, 30, nullptr, true, false},
        {kGfxRendererOpenGLES3x, 16, nullptr, false, true},
        {kGfxRendererNull, 16, nullptr, false, false},       // the null renderer skips nothing
    };
    for (const Case& c : cases)
    {
        errors().clear();
        GpuProgramCreationOutput output;
        output.flags = 9;
        GpuProgram* program = CreateGpuProgramForRenderer(c.renderer, c.type, "", output);
        EXPECT_EQ(program != nullptr, c.made != nullptr) << c.renderer << " " << c.type;
        if (program && std::string(c.made) == "dummy")
        {
            EXPECT_NE(dynamic_cast<GpuProgramDummyMetal*>(program), nullptr);
            EXPECT_EQ(program->m_OutputFlags, 9);
        }
        if (program && std::string(c.made) == "glsl")
        {
            EXPECT_EQ(program->m_StageMask, 6);
        }
        delete program;
        EXPECT_EQ(errors().size(), c.error ? 1u : 0u) << c.renderer << " " << c.type;
        if (c.error)
        {
            EXPECT_EQ(errors()[0], kUnrecognised);
        }
        EXPECT_EQ(ShouldSkipGpuProgramTypeForRenderer(c.renderer, c.type), c.skip) << c.renderer << " " << c.type;
    }
    SetGlslGpuProgramFactory(nullptr);
}

TEST_F(DeviceTest, ParametersAreSortedGroupedAndSized)
{
    GpuProgramParameters p;
    GpuProgramNameSet names;
    AddMatrixParameter(p, "_M", 0, 0, 0, 4, 4, -1, -1, &names);
    AddVectorParameter(p, "_V", 1, 3, 0, 4, -1, -1, &names);
    AddValueParameter(p, "_S", 2, 0, 0, 1, 1, -1, -1, &names);
    AddValueParameter(p, "quelt_ObjectToWorld", 3, 0, 0, 4, 4, -1, -1, &names); // per-instance: a slot only
    AddMatrixParameter(p, "quelt_MatrixV", 4, 0, 0, 4, 4, -1, -1, &names);        // a slot and a value
    p.samplers.push_back(nullptr);
    FinishParameters(p);
    ASSERT_EQ(p.globals.values.size(), 4u);
    EXPECT_EQ(p.globals.scalarCount, 1);
    EXPECT_EQ(p.globals.vectorCount, 1);
    EXPECT_EQ(p.globals.matrixCount, 2);
    EXPECT_EQ(p.globals.values[0].nameID, FastPropertyName("_S").index);
    EXPECT_EQ(p.builtins[0].index, 3);
    EXPECT_EQ(p.builtins[2].index, 4);
    EXPECT_EQ(p.builtins[1].index, -1);
    // 8 + (16*3+4) + 68 + 68 + 4 for the list, 8 per sampler, 16 at the end.
    EXPECT_EQ(p.preparedSize, 8u + 52u + 68u + 68u + 4u + 8u + 16u);
    EXPECT_EQ(names.count(FastPropertyName("_V").index), 1u);
}

TEST_F(DeviceTest, PreparedValueStreamMatchesTheGolden)
{
    GpuProgramParameters p;
    AddValueParameter(p, "_Glossiness", 0, 0, 0, 1, 1, -1, -1, nullptr); // in no sheet: 0
    AddVectorParameter(p, "_Color", 1, 0, 0, 4, -1, -1, nullptr);        // first sheet
    AddVectorParameter(p, "_Tint", 2, 0, 0, 4, -1, -1, nullptr);         // second sheet
    AddVectorParameter(p, "_Arr", 3, 3, 0, 4, -1, -1, nullptr);          // array of 3, one found
    AddMatrixParameter(p, "_Missing", 4, 0, 0, 4, 4, -1, -1, nullptr);   // identity
    const int32_t cb = AddConstantBuffer(p, "PerDraw", 16, 2);
    AddVectorParameter(p, "_InBuffer", 0, 0, 0, 4, cb, -1, nullptr);
    AddTextureParameter(p, "_MainTex", 0, 0, false, 2, nullptr);
    AddBufferParameter(p, "_Data", 0, nullptr, 0, 0);
    p.samplers.push_back(reinterpret_cast<void*>(uintptr_t(0x1122334455667788ull)));
    FinishParameters(p);

    ShaderPropertySheet first, second;
    const float color[4] = {1, 2, 3, 4}, tint[4] = {5, 6, 7, 8}, arr[4] = {9, 10, 11, 12}, inBuffer[4] = {13, 14, 15, 16}, shadowed[4] = {-1, -1, -1, -1};
    first.SetVector(FastPropertyName("_Color"), color);
    first.SetVector(FastPropertyName("_Arr"), arr);
    second.SetVector(FastPropertyName("_Color"), shadowed); // the first sheet wins
    second.SetVector(FastPropertyName("_Tint"), tint);
    second.SetVector(FastPropertyName("_InBuffer"), inBuffer);

    std::vector<uint8_t> out = {0xAA}; // appended after what is there
    GpuResourceUseCollector collector;
    char usesFlag = 0;
    GfxDeviceNull device;
    PrepareValues(p, &device, &first, &second, out, 1000, &collector, &usesFlag);

    auto f = [](float v) { uint32_t w; std::memcpy(&w, &v, 4); return w; };
    const std::vector<uint32_t> golden = {
        // global values: header (count << 16 | position), then the elements
        0x00010000, f(0),
        0x00010001, f(1), f(2), f(3), f(4),
        0x00010002, f(5), f(6), f(7), f(8),
        0x00030003, f(9), f(10), f(11), f(12), 0, 0, 0, 0, 0, 0, 0, 0,
        0x00010004, f(1), 0, 0, 0, 0, f(1), 0, 0, 0, 0, f(1), 0, 0, 0, 0, f(1),
        0xFFFF,
        // the constant buffer's values
        0x00010000, f(13), f(14), f(15), f(16), 0xFFFF,
        0,          // texture bindings: none found
        0xFFFFFFFF, // buffers: none found
        1, 0x55667788, 0x11223344, // one sampler pointer
        0,          // whole-buffer bindings
    };
    ASSERT_EQ(out.size(), 1 + golden.size() * 4);
    EXPECT_EQ(out[0], 0xAA);
    for (size_t i = 0; i < golden.size(); ++i)
    {
        uint32_t word;
        std::memcpy(&word, &out[1 + i * 4], 4);
        EXPECT_EQ(word, golden[i]) << "word " << i;
    }
    EXPECT_EQ(usesFlag, 1) << "the texture was found nowhere";
    // Lookups not served by the first sheet: the scalar default, _Tint, the
    // identity matrix and the buffer's vector.
    EXPECT_EQ(collector.groups[0].size(), 1u);
    ASSERT_EQ(collector.groups[1].size(), 2u);
    EXPECT_EQ(collector.groups[1][0].position, 1000u + 8 * 4);
    EXPECT_EQ(collector.groups[2].size(), 1u);
    EXPECT_EQ(collector.totals[1], 2u);

    std::vector<uint8_t> single;
    PrepareValuesFromSheet(p, &device, first, single);
    EXPECT_EQ(single.size(), golden.size() * 4);
}
