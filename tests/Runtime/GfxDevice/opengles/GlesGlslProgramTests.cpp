// GLSL programs: the stage split and patches over text, then compile, link,
// attribute binding and the failure notes on Mesa.
#include "GlesTestSupport.h"

#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"

#include <GLES3/gl32.h>

using namespace glestest;

TEST(GlslStages, SplitSharesTheCommonTextAndTrimsEachStage)
{
    GlslPatchOptions o;
    const std::string text =
        "#version 300 es\n"
        "#ifdef VERTEX\n  void main() {}\n#if FOO\nint a;\n#endif\n#endif\n"
        "uniform int shared;\n"
        "#ifdef FRAGMENT\nvoid main() { }\n#endif\n"
        "#ifdef VERTEXX\nnot a stage\n#endif\n"
        "#ifdef GEOMETRY\nx\n#endif\n";
    GlslStages st = SplitGlslStages(text, o);
    EXPECT_EQ(st.source[kGlslVertex],
              "#version 300 es\nuniform int shared;\n#ifdef VERTEXX\nnot a stage\n#endif\n  void main() {}\n#if FOO\nint a;\n#endif");
    EXPECT_EQ(st.source[kGlslFragment].substr(0, 16), "#version 300 es\n");
    EXPECT_NE(st.source[kGlslFragment].find("void main() { }"), std::string::npos);
    EXPECT_EQ(st.source[kGlslGeometry], "x") << "a body under 3 characters gets no shared text";
    EXPECT_TRUE(st.source[kGlslHull].empty());
    EXPECT_FALSE(st.hasInstancingToken);

    // No vertex block: an empty vertex stage.
    EXPECT_TRUE(SplitGlslStages("#ifdef FRAGMENT\nvoid main(){}\n#endif\n", o).source[kGlslVertex].empty());
    // An unterminated block runs to the end of the text.
    EXPECT_EQ(SplitGlslStages("#ifdef VERTEX\nabc", o).source[kGlslVertex], "abc");
}

TEST(GlslStages, InstancingTokenAfterTheSecondIsPatchedInPlace)
{
    const std::string tok = "QUELT_RUNTIME_INSTANCING_ARRAY_SIZE";
    GlslPatchOptions o;
    o.instancingArraySize = 128;
    GlslStages twice = SplitGlslStages("#ifdef VERTEX\n" + tok + " " + tok + "\n#endif\n", o);
    EXPECT_FALSE(twice.hasInstancingToken);
    GlslStages st = SplitGlslStages("#ifdef VERTEX\n" + tok + " " + tok + " [" + tok + "]\n#endif\n", o);
    ASSERT_TRUE(st.hasInstancingToken);
    ASSERT_EQ(st.instancingPositions[kGlslVertex].size(), 1u);
    EXPECT_EQ(st.source[kGlslVertex], tok + " " + tok + " [128" + std::string(32, ' ') + "]");
    EXPECT_EQ(st.kept[kGlslVertex], tok + " " + tok + " [" + tok + "]") << "the unpatched text is kept";
    std::string again = st.kept[kGlslVertex];
    PatchInstancingArraySize(again, st.instancingPositions[kGlslVertex], 2);
    EXPECT_EQ(again.size(), st.kept[kGlslVertex].size());
    EXPECT_NE(again.find("[2 "), std::string::npos);
}

TEST(GlslStages, PatchesFollowTheCapabilities)
{
    const std::string src = "#version 300 es\n#define HLSLCC_ENABLE_UNIFORM_BUFFERS 1\n"
                            "#define QUELT_SUPPORTS_UNIFORM_LOCATION 1\n#define QUELT_DYNAMIC_INDEX_ES2 0\n"
                            "#ifdef GL_FRAGMENT_PRECISION_HIGH\n#extension GL_OES_EGL_image_external : require\nx";
    GlslPatchOptions es2;
    es2.uniformBuffers = false;
    es2.dynamicIndexES2 = false;
    std::string v = PatchGlslStage(src, kGlslVertex, es2);
    EXPECT_NE(v.find("UNIFORM_BUFFERS 0"), std::string::npos);
    EXPECT_NE(v.find("UNIFORM_LOCATION 0"), std::string::npos);
    EXPECT_NE(v.find("#version 300 es"), std::string::npos);
    EXPECT_NE(v.find("DYNAMIC_INDEX_ES2 0"), std::string::npos);

    GlslPatchOptions es32;
    es32.explicitUniformLocations = true;
    es32.majorVersion = 3;
    es32.minorVersion = 2;
    es32.precisionPatch = true;
    es32.stripExternalImageExtension = true;
    std::string f = PatchGlslStage(src, kGlslFragment, es32);
    EXPECT_NE(f.find("#version 320 es"), std::string::npos);
    EXPECT_NE(f.find("UNIFORM_LOCATION 1"), std::string::npos);
    EXPECT_NE(f.find("#if 1                            \n"), std::string::npos);
    EXPECT_NE(f.find("DYNAMIC_INDEX_ES2 1"), std::string::npos);
    EXPECT_NE(f.find("GL_OES_EGL_image_external"), std::string::npos) << "only the vertex stage loses the line";
    v = PatchGlslStage(src, kGlslVertex, es32);
    EXPECT_EQ(v.find("GL_OES_EGL_image_external"), std::string::npos);
    EXPECT_NE(v.find("#ifdef GL_FRAGMENT_PRECISION_HIGH\n\nx"), std::string::npos);
    EXPECT_EQ(PatchGlslStage("#version 100\n", kGlslVertex, es32), "#version 100\n") << "100 is never raised";

    GlslPatchOptions clip;
    clip.clipDistances = true;
    EXPECT_EQ(SplitGlslStages("#ifdef VERTEX\nHLSLcc_ClipDistances_3 HLSLcc_ClipDistances_4\n#endif\n", clip).clipDistanceMask, 7u);
}

namespace
{
const char* kProgram =
    "#version 300 es\n"
    "#ifdef VERTEX\n"
    "in highp vec4 in_POSITION0;\nin highp vec3 in_NORMAL0;\nin highp vec2 in_TEXCOORD1;\n"
    "out highp vec2 uv;\n"
    "void main() { uv = in_TEXCOORD1 + in_NORMAL0.xy; gl_Position = in_POSITION0; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "precision mediump float;\nin highp vec2 uv;\nout vec4 color;\n"
    "void main() { color = vec4(uv, 0.0, 1.0); }\n"
    "#endif\n";
} // namespace

TEST(GlslProgram, BuildsOnMesaBindingAttributesAtTheirChannels)
{
    DeviceOnMesa mesa(3, 11);
    ASSERT_TRUE(mesa.device);
    ApiGLES& api = mesa.Api();
    GlslGpuProgramGLES program(api, kProgram, "Channels");
    ASSERT_TRUE(program.IsSupported());
    EXPECT_EQ(program.GetVertexInputMask(), (1u << 0) | (1u << 1) | (1u << 5));
    EXPECT_EQ(glGetAttribLocation(program.GetGLProgram(), "in_TEXCOORD1"), 5);
    EXPECT_EQ(glGetAttribLocation(program.GetGLProgram(), "in_NORMAL0"), 1);
    EXPECT_TRUE(program.HasStage(kGlslVertex));
    EXPECT_FALSE(program.HasStage(kGlslGeometry));
    EXPECT_EQ(api.GetCurrentProgram(), program.GetGLProgram());
    EXPECT_TRUE(api.CheckError("glsl", __FILE__, __LINE__));
}

TEST(GlslProgram, FailuresLeaveItUnsupportedWithTheirNotes)
{
    DeviceOnMesa mesa(3, 11, 5); // ES 3.2 level: geometry shaders
    ASSERT_TRUE(mesa.device);
    ApiGLES& api = mesa.Api();
    struct Case { const char* text; const char* name; const char* message; };
    const Case cases[] = {
        {"#version 300 es\n#ifdef VERTEX\nvoid main() { gl_Position = nope; }\n#endif\n"
         "#ifdef FRAGMENT\nprecision mediump float;\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n#endif\n",
         "Broken", "Note: Creation of internal variant of shader 'Broken' failed."},
        {"#version 300 es\n#ifdef FRAGMENT\nprecision mediump float;\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n#endif\n",
         nullptr, "Note: Creation of internal variant of shader '<unknown>' failed."},
        {"#version 310 es\n#ifdef VERTEX\nvoid main() { gl_Position = vec4(0.0); }\n#endif\n"
         "#ifdef GEOMETRY\n#extension GL_EXT_geometry_shader : require\nlayout(triangles_adjacency) in;\n"
         "layout(points, max_vertices = 1) out;\nvoid main() { gl_Position = vec4(0.0); EmitVertex(); }\n#endif\n"
         "#ifdef FRAGMENT\nprecision mediump float;\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n#endif\n",
         "Adjacent", "Note: Creation of internal variant of shader 'Adjacent' failed."},
    };
    for (const Case& c : cases)
    {
        Capture capture;
        GlslGpuProgramGLES program(api, c.text, c.name);
        EXPECT_FALSE(program.IsSupported()) << c.message;
        EXPECT_EQ(program.GetGLProgram(), 0u);
        EXPECT_TRUE(capture.ConsoleHas(c.message)) << c.message;
    }
    {
        Capture capture;
        GlslGpuProgramGLES empty(api, "", "Empty");
        EXPECT_FALSE(empty.IsSupported());
        EXPECT_TRUE(Console().empty()) << "empty text: unsupported without a note";
    }
    bool adjacencyReported = false;
    {
        Capture capture;
        GlslGpuProgramGLES program(api, cases[2].text, "Adjacent");
        for (const LoggedEntry& e : Logged())
            adjacencyReported |= e.message.find("unsupported primitive input type") != std::string::npos;
    }
    EXPECT_TRUE(adjacencyReported);
    EXPECT_TRUE(api.CheckError("glsl failures", __FILE__, __LINE__));
}
