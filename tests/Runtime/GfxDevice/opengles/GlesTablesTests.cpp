// Case tables over the device's pure rules: context levels, the extension
// registry, version parsing, capability derivation, format support words,
// translation tables, the entry-point loader and the GL error check (the last
// two through a scripted symbol table, for answers Mesa cannot be made to give).
#include "GlesTestSupport.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <GLES3/gl32.h>

#include "Runtime/GfxDevice/opengles/ContextLevelGLES.h"
#include "Runtime/GfxDevice/opengles/GLEntryPointsGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/GfxDevice/opengles/TranslateGLES.h"

using namespace glestest;

TEST(GlesContextLevel, RendererTypeAndHostAPIPickTheLevelAndItsName)
{
    struct Case { int renderer, api, level; const char* name; };
    const Case cases[] = {
        {11, 3, 2, " <OpenGL ES 3.0>"}, {11, 2, 1, " <OpenGL ES 2.0>"}, {11, 5, 4, " <OpenGL ES 3.1 AEP>"},
        {11, 6, 5, " <OpenGL ES 3.2>"}, {11, 0, 5, " <OpenGL ES 3.2>"}, {8, 3, 1, " <OpenGL ES 2.0>"},
        {17, 3, 13, " <OpenGL 4.5>"}, {16, 4, 0, " <OpenGL>"}, {4, 0, 0, " <OpenGL>"},
    };
    for (const Case& c : cases)
    {
        const int level = ContextLevelForRenderer(c.renderer, c.api);
        EXPECT_EQ(level, c.level) << c.renderer << "/" << c.api;
        EXPECT_STREQ(GetContextLevelName(level, false), c.name);
    }
    EXPECT_STREQ(GetContextLevelName(2, true), " <OpenGL ES 3.0 (no extensions)>");
    EXPECT_STREQ(GetContextLevelName(0, true), " <OpenGL>");
    EXPECT_STREQ(GetContextLevelName(99, false), " <OpenGL>");
    EXPECT_EQ(GetContextLevelDesc(3).featureMask, 0x10CEEBu);
    EXPECT_EQ(GetContextLevelDesc(9).major, 4);
    EXPECT_EQ(GetContextLevelDesc(9).minor, 1);
    EXPECT_EQ(GetContextLevelDesc(14).major, 0);
    EXPECT_EQ(GfxDeviceCreateGLES(16, GlesContextHooks()), nullptr) << "no OpenGL device for Metal";
}

TEST(GlesExtensions, RegistryAndListMatchWholeNamesOnly)
{
    BuildExtensionRegistry({"GL_EXT_sRGB_write", "WEBGL_depth_texture", "GL_WEBGL_depth_texture", "GL_OES_texture_3D",
                            "GLX_MESA_query_renderer", "GL_unknown"});
    EXPECT_FALSE(HasGLExtension(kGL_EXT_sRGB)) << "a prefix of a known name is no match";
    EXPECT_FALSE(HasGLExtension(kGL_EXT_sRGB_write_control));
    EXPECT_TRUE(HasWebGLExtension(kWEBGL_depth_texture));
    EXPECT_TRUE(HasGLExtension(kGL_WEBGL_depth_texture));
    EXPECT_TRUE(HasGLExtension(kGL_OES_texture_3D));
    EXPECT_TRUE(HasGLExtension(kGLX_MESA_query_renderer));
    EXPECT_FALSE(HasGLExtension(-1));
    EXPECT_FALSE(HasGLExtension(kGLExtCount));
    ClearExtensionRegistry();
    EXPECT_FALSE(HasGLExtension(kGL_OES_texture_3D));
    EXPECT_EQ(JoinExtensionNames({}), "");
    EXPECT_EQ(JoinExtensionNames({"A", "B"}), " A B");

    struct Case { const char* list; const char* name; bool found; };
    const Case cases[] = {
        {"GL_EXT_sRGB_write_control", "GL_EXT_sRGB", false},
        {"GL_EXT_sRGB_write_control GL_EXT_sRGB", "GL_EXT_sRGB", true},
        {"GL_EXT_sRGB GL_OES_x", "GL_EXT_sRGB", true},
        {"XGL_EXT_sRGB", "GL_EXT_sRGB", false},
        {"", "GL_EXT_sRGB", false},
        {"GL_EXT_sRGB", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExtensionListHasName(c.list, c.name), c.found) << c.list << " / " << c.name;
}

TEST(GlesCaps, VersionStringAndVersionLimitTheLevel)
{
    struct Case { const char* version; int es; const char* driver; const char* device; };
    const Case cases[] = {
        {"OpenGL ES 3.0 Mesa 23.0  (git)", 3, "Mesa 23.0  (git)", "OpenGL ES 3.0 Mesa 23.0  (git)"},
        {"OpenGL   ES 3.2", 3, "n/a", "OpenGL   ES 3.2"},
        {"4.5 (Core Profile)", 0, "n/a", "OpenGL 4.5 (Core Profile)"},
        {"OpenGL ES", 0, "n/a", "OpenGL ES"},
        {"", 0, "n/a", "OpenGL "},
        {"OpenGL ES 99999999999999999999", 100000, "n/a", "OpenGL ES 99999999999999999999"},
    };
    for (const Case& c : cases)
    {
        int es = -1;
        std::string driver, device;
        ParseGLVersionString(c.version, &es, &driver, &device);
        EXPECT_LE(es, c.es == 100000 ? 1000000 : c.es) << c.version;
        if (c.es != 100000)
            EXPECT_EQ(es, c.es) << c.version;
        EXPECT_EQ(driver, c.driver) << c.version;
        EXPECT_EQ(device, c.device) << c.version;
    }
    struct Limit { int requested, major, minor, level; };
    const Limit limits[] = {{4, 3, 1, 3}, {4, 3, 2, 4}, {5, 3, 0, 2}, {2, 2, 0, 1}, {13, 4, 3, 11}, {13, 3, 3, 7},
                            {13, 3, 2, 6}, {5, 9, 9, 5}};
    for (const Limit& l : limits)
        EXPECT_EQ(std::min(l.requested, ContextLevelLimitFromVersion(l.requested, l.major, l.minor)), l.level)
            << l.requested << " " << l.major << "." << l.minor;
}

namespace
{
GLDriverInfo Driver(const char* renderer, int major, int minor, std::vector<std::string> extensions)
{
    GLDriverInfo info;
    info.vendor = "Vendor";
    info.renderer = renderer;
    info.version = "OpenGL ES 3.0 test";
    info.major = major;
    info.minor = minor;
    info.extensions = std::move(extensions);
    info.getInteger = [](uint32_t name) {
        switch (name)
        {
            case GL_MAX_SAMPLES: return 4;
            case GL_MAX_COLOR_ATTACHMENTS: return 4;
            case GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS: return 64;
            case GL_MAX_VERTEX_ATTRIBS: return 16;
            case GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT: return 16;
            default: return 1024;
        }
    };
    return info;
}

struct Derived
{
    GraphicsCapsGLES gles;
    GraphicsCaps caps;
    int level;
};

Derived Derive(const GLDriverInfo& info, int requested, bool clamped = false)
{
    Derived d;
    BuildExtensionRegistry(info.extensions);
    GLCapsSwitches sw;
    sw.forceClamped = clamped;
    d.level = DeriveGraphicsCapsGLES(info, requested, sw, d.gles, d.caps);
    return d;
}
} // namespace

TEST(GlesCaps, DerivedFromDriverStringsExtensionsAndSwitches)
{
    const std::vector<std::string> extras = {"GL_EXT_texture_filter_anisotropic", "GL_ARB_sparse_texture",
        "GL_OES_copy_image", "GL_KHR_blend_equation_advanced", "GL_IMG_texture_compression_pvrtc"};

    Derived es3 = Derive(Driver("Mali-G71", 3, 0, extras), 2);
    EXPECT_EQ(es3.level, 2);
    EXPECT_TRUE(es3.gles.isPvrGPU) << "every GPU counts as a tiled PowerVR";
    EXPECT_TRUE(es3.gles.isMaliGPU);
    EXPECT_TRUE(es3.caps.hasTiledGPU);
    EXPECT_TRUE(es3.caps.hasHiddenSurfaceRemovalGPU);
    EXPECT_TRUE(es3.gles.clearInsteadOfDiscard);
    EXPECT_TRUE(es3.caps.hasAnisoFilter);
    EXPECT_TRUE(es3.caps.sparseTextures);
    EXPECT_EQ(es3.caps.copyTextureSupport, 31);
    EXPECT_TRUE(es3.caps.hasBlendAdvanced);
    EXPECT_EQ(es3.gles.maxVertexAttributes, 15);
    EXPECT_EQ(es3.caps.maxTexUnits, 32);
    EXPECT_EQ(es3.gles.gpuProgramTypeCount, 1);
    EXPECT_EQ(es3.caps.maxMRTs, 4);
    EXPECT_EQ(es3.caps.shaderCapabilityFlags & 0x8, 0x8);
    EXPECT_EQ(es3.caps.driverVersionString, "test");
    EXPECT_EQ(es3.caps.defaultFormatHDR, 8) << "no float rendering without its extensions";
    EXPECT_EQ(es3.caps.defaultFormatSingleChannel, 45) << "no 16-bit norm textures without their extension";
    EXPECT_EQ(es3.caps.vertexFormatDimensions[1], 10u);
    EXPECT_FALSE(es3.caps.isES2);

    Derived clamped = Derive(Driver("Mali-G71", 3, 0, extras), 2, true);
    EXPECT_FALSE(clamped.caps.hasAnisoFilter);
    EXPECT_FALSE(clamped.caps.sparseTextures);
    EXPECT_EQ(clamped.caps.copyTextureSupport, 0);
    EXPECT_FALSE(clamped.caps.hasBlendAdvanced);
    EXPECT_TRUE(clamped.gles.isClamped);

    Derived es2 = Derive(Driver("Adreno (TM) 205", 3, 2, {}), 1);
    EXPECT_EQ(es2.level, 1);
    EXPECT_EQ(es2.gles.majorVersion, 2) << "the ES 2.0 level never asks for the version";
    EXPECT_EQ(es2.caps.maxMRTs, 1);
    EXPECT_FALSE(es2.caps.hasNativeDepthTexture);
    EXPECT_EQ(es2.caps.npotSupport, 1);
    EXPECT_TRUE(es2.gles.isLegacyES2GPU);
    EXPECT_TRUE(es2.gles.isES2AdrenoLegacy);
    EXPECT_EQ(es2.gles.instancingArraySize, 128);
    EXPECT_EQ(es2.caps.vertexFormatDimensions[1], 0u) << "no half-float vertices on ES 2.0 without the extension";
    EXPECT_TRUE(es2.caps.isES2);

    Derived es31 = Derive(Driver("llvmpipe", 3, 1, {}), 4);
    EXPECT_EQ(es31.level, 3) << "a 3.1 driver ends at level 3 even when the pack was asked";
    EXPECT_TRUE(es31.gles.hasComputeShaders);
    Derived es32 = Derive(Driver("llvmpipe", 3, 2, {}), 4);
    EXPECT_EQ(es32.level, 4);

    GLDriverInfo vivante = Driver("GC2000", 3, 0, {});
    vivante.vendor = "Vivante Corporation";
    Derived v = Derive(vivante, 2);
    EXPECT_TRUE(v.gles.isVivanteTextureWorkaround);
    EXPECT_EQ(v.caps.shaderCapabilityFlags & 0x400, 0) << "no 2D arrays on Vivante";

    GLDriverInfo zeroSamples = Driver("llvmpipe", 3, 0, {});
    zeroSamples.getInteger = [](uint32_t) { return 0; };
    Derived z = Derive(zeroSamples, 2);
    EXPECT_FALSE(z.caps.hasMultiSample);
    EXPECT_EQ(z.gles.maxSamples, 1);
}

TEST(GlesFormatSupport, WordsFollowLevelExtensionsAndClamping)
{
    constexpr uint32_t S = kFormatSample, F = kFormatLinear, R = kFormatRender, B = kFormatBlend;
    auto core = [](uint32_t w) { return w & (S | F | R | B); };
    struct Case { int level; std::vector<std::string> ext; bool clamped; int format; uint32_t bits; };
    const Case cases[] = {
        {2, {}, false, 8, S | F | R | B},  {2, {}, false, 13, S | R},      {2, {}, false, 45, S | F},
        {2, {}, false, 49, S},             {2, {}, false, 4, S | F | R | B}, {2, {}, false, 97, F},
        {1, {}, false, 5, S | F},          {1, {}, false, 6, F},           {1, {}, false, 13, 0},
        {1, {}, false, 21, F},             {1, {}, false, 92, R},          {1, {}, false, 93, 0},
        {1, {}, false, 53, S | F},
        {2, {"GL_EXT_color_buffer_half_float"}, false, 45, S | F | R | B},
        {2, {"GL_EXT_color_buffer_half_float"}, false, 47, S | F},
        {2, {"GL_EXT_color_buffer_half_float"}, false, 48, S | F | R | B},
        {2, {"GL_IMG_texture_compression_pvrtc"}, false, 111, S | F},
        {2, {"GL_IMG_texture_compression_pvrtc"}, true, 111, F},
        {2, {"GL_EXT_shadow_samplers"}, false, 143, F | R},
        {1, {"GL_EXT_shadow_samplers"}, false, 143, F | R},
        {2, {}, false, 143, F},
    };
    for (const Case& c : cases)
    {
        Derived d = Derive(Driver("llvmpipe", 3, 0, c.ext), c.level, c.clamped);
        EXPECT_EQ(core(d.caps.formatCaps[c.format]), c.bits) << "level " << c.level << " format " << c.format;
    }
    EXPECT_EQ(MultisampleBitsForCount(1), 0u);
    EXPECT_EQ(MultisampleBitsForCount(3), 0x800u);
    EXPECT_EQ(MultisampleBitsForCount(4), 0x1800u);
    EXPECT_EQ(MultisampleBitsForCount(15), 0x3800u);
    EXPECT_EQ(MultisampleBitsForCount(64), 0x7800u);
}

TEST(GlesTranslate, TablesFollowLevelAndCapabilities)
{
    struct Row { uint32_t i, e, t, s; };
    auto row = [](const TranslateGLES& tr, int f) {
        const FormatDescGLES& d = tr.GetFormatDesc(f);
        return Row{d.internalFormat, d.externalFormat, d.type, d.immutableStorage};
    };
    auto same = [](Row a, Row b) { return a.i == b.i && a.e == b.e && a.t == b.t && a.s == b.s; };
    GraphicsCapsGLES c;
    GraphicsCaps g;
    TranslateGLES tr;

    tr.BuildTranslationTables(c, g, 1);
    EXPECT_TRUE(same(row(tr, 4), {0x8C42, GL_RGBA, GL_UNSIGNED_BYTE, 0}));
    EXPECT_TRUE(same(row(tr, 91), {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, 0}));
    EXPECT_TRUE(same(row(tr, 92), {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, 0}));
    EXPECT_EQ(tr.GetVertexAttribDesc(8).type, uint32_t(GL_UNSIGNED_SHORT));
    EXPECT_EQ(tr.GetVertexAttribDesc(8).kind, 0u);
    EXPECT_EQ(tr.GetFramebufferTarget(0), uint32_t(GL_FRAMEBUFFER));
    g.hasSRGBReadWrite = true;
    tr.BuildTranslationTables(c, g, 1);
    EXPECT_TRUE(same(row(tr, 4), {0x8C42, 0x8C42, GL_UNSIGNED_BYTE, 0}));

    c.hasTextureSwizzle = c.hasTextureStorage = c.hasRGTextures = c.hasDepth24 = c.hasPackedDepthStencil = true;
    c.hasBlitFramebuffer = true;
    tr.BuildTranslationTables(c, g, 2);
    EXPECT_TRUE(same(row(tr, 54), {GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1}));
    EXPECT_TRUE(same(row(tr, 59), {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 1}));
    EXPECT_TRUE(same(row(tr, 92), {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 1}));
    EXPECT_TRUE(same(row(tr, 0), {0, 0, 0, 1}));
    EXPECT_EQ(tr.GetVertexAttribDesc(8).kind, 1u);
    EXPECT_EQ(tr.GetFramebufferTarget(1), uint32_t(GL_READ_FRAMEBUFFER));
    EXPECT_EQ(tr.GetTextureDimensionFromGL(GL_SAMPLER_2D_ARRAY_SHADOW), -1);
    EXPECT_EQ(tr.GetTextureDimensionFromGL(GL_TEXTURE_CUBE_MAP), 4);
    EXPECT_EQ(tr.GetTextureDimensionFromGL(GL_TEXTURE_2D_MULTISAMPLE_ARRAY), 5);
    EXPECT_EQ(tr.GetTextureDimensionFromGL(GL_INT_SAMPLER_3D), 3);
    EXPECT_EQ(tr.GetObjectLabelNamespace(7), uint32_t(GL_TEXTURE));
    EXPECT_EQ(tr.GetFormatDesc(151).internalFormat, 0u) << "out of range rows read as nothing";
    c.isVivanteTextureWorkaround = true;
    tr.BuildTranslationTables(c, g, 2);
    EXPECT_EQ(row(tr, 97).s, 0u);
}

namespace
{
// A scripted symbol table: names it knows answer distinct fake pointers.
std::map<std::string, void*>& Symbols()
{
    static std::map<std::string, void*> s;
    return s;
}
void* ScriptedResolver(const char* name, bool)
{
    auto it = Symbols().find(name);
    return it == Symbols().end() ? nullptr : it->second;
}
void* Fake(int n) { return reinterpret_cast<void*>(uintptr_t(0x1000 + n)); }

int g_ErrorsLeft = 0;
GLenum g_Error = GL_NO_ERROR;
GLenum GL_APIENTRY ScriptedGetError()
{
    if (g_ErrorsLeft == 0)
        return GL_NO_ERROR;
    if (g_ErrorsLeft > 0)
        --g_ErrorsLeft;
    return g_Error;
}
} // namespace

TEST(GlesEntryPoints, LoaderOrderVariantsAndGates)
{
    Symbols() = {{"glBindBufferBase", Fake(1)}, {"glRenderbufferStorageMultisample", Fake(2)},
                 {"glRenderbufferStorageMultisampleEXT", Fake(3)}, {"glTextureViewOES", Fake(4)},
                 {"glTextureView", Fake(5)}, {"glBlendBarrier", Fake(6)}, {"glDiscardFramebufferEXT", Fake(7)}};
    SetGLFunctionResolver(&ScriptedResolver);
    GLEntryPoints t;

    BuildExtensionRegistry({"GL_OES_texture_view"});
    LoadGLEntryPoints(t, 1);
    EXPECT_EQ(t.fn[kGLEP_glBindBufferBase], Fake(1)) << "core names are found whatever the level";
    EXPECT_EQ(t.fn[kGLEP_glRenderbufferStorageMultisample], Fake(3)) << "the EXT function replaces the core one";
    EXPECT_EQ(t.fn[kGLEP_glBlendBarrier], nullptr) << "blend barriers are core only at ES 3.2";
    EXPECT_EQ(t.fn[kGLEP_glInvalidateFramebuffer], nullptr) << "no discard extension listed";
    LoadGLEntryPoints(t, 2);
    EXPECT_EQ(t.fn[kGLEP_glTextureView], Fake(4));
    BuildExtensionRegistry({});
    LoadGLEntryPoints(t, 12);
    EXPECT_EQ(t.fn[kGLEP_glTextureView], Fake(5));
    BuildExtensionRegistry({"GL_EXT_discard_framebuffer"});
    LoadGLEntryPoints(t, 5);
    EXPECT_EQ(t.fn[kGLEP_glBlendBarrier], Fake(6));
    EXPECT_EQ(t.fn[kGLEP_glInvalidateFramebuffer], Fake(7));
    EXPECT_GT(GetLastLoadedNameCount(), 230);

    SetGLFunctionResolver(nullptr);
    ClearExtensionRegistry();
}

TEST(GlesErrors, CheckErrorLogsEachErrorUpToTheLimit)
{
    Capture capture;
    ApiGLES api;
    api.gl.fn[kGLEP_glGetError] = reinterpret_cast<void*>(&ScriptedGetError);
    g_Error = GL_INVALID_VALUE;

    g_ErrorsLeft = 1;
    EXPECT_FALSE(api.CheckError("OPENGL NATIVE PLUG-IN ERROR", "file.cpp", 7));
    ASSERT_EQ(Logged().size(), 1u);
    EXPECT_EQ(Logged()[0].message, "OPENGL NATIVE PLUG-IN ERROR: GL_INVALID_VALUE: Numeric argument out of range");
    EXPECT_EQ(Logged()[0].mode, uint32_t(kAssert));

    Logged().clear();
    g_Error = 0x1234;
    g_ErrorsLeft = -1; // never GL_NO_ERROR
    EXPECT_FALSE(api.CheckError(nullptr, "file.cpp", 8));
    EXPECT_EQ(Logged().size(), 11u);
    EXPECT_EQ(Logged()[0].message, "Unknown error");
    EXPECT_TRUE(capture.ConsoleHas("GLES: error count exceeds 10, stop reporting errors"));

    Logged().clear();
    g_ErrorsLeft = 0;
    EXPECT_TRUE(api.CheckError("x", "file.cpp", 9));
    EXPECT_TRUE(Logged().empty());
    api.gl.fn[kGLEP_glGetError] = nullptr;
    EXPECT_TRUE(api.CheckError("x", "file.cpp", 9)) << "no glGetError: nothing to report";
}

TEST(GlesCallLayer, FeaturePredicatesAndContextMarker)
{
    GraphicsCapsGLES caps;
    BuildExtensionRegistry({"GL_EXT_discard_framebuffer", "GL_EXT_texture_storage", "GL_NV_draw_buffers",
                            "GL_EXT_disjoint_timer_query"});
    EXPECT_TRUE(SupportsFramebufferInvalidate(1, false));
    EXPECT_FALSE(SupportsFramebufferInvalidate(1, true));
    EXPECT_TRUE(SupportsFramebufferInvalidate(3, true));
    EXPECT_FALSE(SupportsFramebufferInvalidate(8, false));
    EXPECT_FALSE(SupportsTextureStorage(caps, 1, false)) << "ES 2.0 needs max-level control or a newer GLES";
    caps.majorVersion = 3;
    EXPECT_TRUE(SupportsTextureStorage(caps, 1, false));
    EXPECT_FALSE(SupportsTextureStorage(caps, 1, true));
    EXPECT_TRUE(SupportsTextureStorage(caps, 10, true));
    EXPECT_FALSE(SupportsMultipleRenderTargets(1)) << "NV draw buffers also need the attachments extension";
    EXPECT_TRUE(SupportsMultipleRenderTargets(2));
    EXPECT_FALSE(SupportsMultipleRenderTargets(0));
    EXPECT_TRUE(SupportsTimerQuery(caps, false));
    caps.isAdrenoGPU = true;
    EXPECT_FALSE(SupportsTimerQuery(caps, false));
    ResetGLESCaps(caps);
    EXPECT_FALSE(caps.isAdrenoGPU);
    ClearExtensionRegistry();

    ApiGLES api;
    EXPECT_FALSE(api.SetCurrentContext(kNoGLContext));
    EXPECT_EQ(api.GetCurrentContext(), kNoGLContext);
    void* native = reinterpret_cast<void*>(uintptr_t(0x40));
    EXPECT_TRUE(api.SetCurrentContext(native));
    EXPECT_FALSE(api.SetCurrentContext(kNoGLContext));
    EXPECT_EQ(api.GetCurrentContext(), native) << "the marker changes nothing";
}

// The record fields that scripts read through SystemInfo.
TEST(GlesCaps, ScriptFacingFieldsFollowLevelGpuAndExtensions)
{
    struct Case
    {
        const char* renderer;
        int major, minor, level;
        std::vector<std::string> ext;
        bool clamped;
        bool dynamicIndexing, msaaTextures, mirrorOnce, renderTexture3D;
    };
    const Case cases[] = {
        {"Mali-G71", 3, 0, 2, {}, false, true, false, false, true},
        {"Mali-G71", 3, 2, 3, {}, false, true, true, false, true},
        {"NVIDIA Tegra", 2, 0, 1, {}, false, false, false, false, false},
        {"Mali-400", 2, 0, 1, {"GL_OES_texture_3D"}, false, true, false, false, false},
        {"Mali-G71", 3, 0, 2, {"GL_EXT_texture_mirror_clamp_to_edge"}, false, true, false, true, true},
        {"Mali-G71", 3, 0, 2, {"GL_ATI_texture_mirror_once"}, true, true, false, false, true},
        {"llvmpipe", 4, 5, 13, {}, false, true, true, true, true},
    };
    for (const Case& c : cases)
    {
        Derived d = Derive(Driver(c.renderer, c.major, c.minor, c.ext), c.level, c.clamped);
        SCOPED_TRACE(std::string(c.renderer) + " level " + std::to_string(c.level));
        EXPECT_EQ(d.caps.hasDynamicUniformArrayIndexingInFragmentShaders, c.dynamicIndexing);
        EXPECT_EQ(d.caps.hasMultisampledTextures, c.msaaTextures);
        EXPECT_EQ(d.caps.hasMirrorOnce, c.mirrorOnce);
        EXPECT_EQ(d.caps.has3DRenderTexture, c.renderTexture3D);
        EXPECT_TRUE(d.caps.usesOpenGLTextureCoords);
        EXPECT_TRUE(d.caps.hasMipStreaming);
        EXPECT_EQ(d.caps.vendorID, 0u);
        EXPECT_EQ(d.caps.rendererID, 0u);
    }
}
