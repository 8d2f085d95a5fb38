// The OpenGL ES device on Mesa: creation at each level, the creation line,
// device events, the call layer's caches against what reaches the driver, the
// GL defaults read back, formats created and attached, compile and link
// failures, resources whose caches stay true after deletes, state objects,
// two contexts and the thread-ownership round trip.
#include "GlesTestSupport.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <GLES3/gl32.h>

#include <thread>

using namespace glestest;

namespace
{
// Counting wrappers: each forwards to the driver's function and counts.
#define COUNTING(name, ret, params, args)                                                                        \
    decltype(&::name) g_Real_##name = nullptr;                                                                   \
    ret GL_APIENTRY Count_##name params                                                                         \
    {                                                                                                            \
        ++Counts()[#name];                                                                                       \
        return g_Real_##name args;                                                                               \
    }
COUNTING(glEnable, void, (GLenum c), (c))
COUNTING(glDisable, void, (GLenum c), (c))
COUNTING(glBindTexture, void, (GLenum t, GLuint n), (t, n))
COUNTING(glActiveTexture, void, (GLenum u), (u))
COUNTING(glUseProgram, void, (GLuint p), (p))
COUNTING(glBindBuffer, void, (GLenum t, GLuint n), (t, n))
COUNTING(glCullFace, void, (GLenum f), (f))
COUNTING(glBindFramebuffer, void, (GLenum t, GLuint n), (t, n))
COUNTING(glBindSampler, void, (GLuint u, GLuint s), (u, s))
COUNTING(glColorMask, void, (GLboolean r, GLboolean g, GLboolean b, GLboolean a), (r, g, b, a))
COUNTING(glBlendFuncSeparate, void, (GLenum a, GLenum b, GLenum c, GLenum d), (a, b, c, d))
COUNTING(glDepthFunc, void, (GLenum f), (f))
COUNTING(glFrontFace, void, (GLenum f), (f))
#undef COUNTING

void WrapForCounting(ApiGLES& api)
{
#define WRAP(name)                                                                  \
    g_Real_##name = reinterpret_cast<decltype(&::name)>(api.gl.fn[kGLEP_##name]); \
    api.gl.fn[kGLEP_##name] = reinterpret_cast<void*>(&Count_##name);
    WRAP(glEnable) WRAP(glDisable) WRAP(glBindTexture) WRAP(glActiveTexture) WRAP(glUseProgram) WRAP(glBindBuffer)
    WRAP(glCullFace) WRAP(glBindFramebuffer) WRAP(glBindSampler) WRAP(glColorMask) WRAP(glBlendFuncSeparate)
    WRAP(glDepthFunc) WRAP(glFrontFace)
#undef WRAP
    Counts().clear();
}

int GetInt(GLenum name)
{
    GLint v = -1;
    glGetIntegerv(name, &v);
    return v;
}

// An offscreen RGBA8 target of the call layer, bound for drawing and reading.
struct Target
{
    ApiGLES& api;
    uint32_t color = 0;
    GLHandleGLES fb;
    Target(ApiGLES& a, int w, int h) : api(a)
    {
        color = api.CreateRenderbuffer(1, 8, w, h);
        fb = api.GenFramebuffer();
        api.BindFramebuffer(0, fb);
        api.BindFramebuffer(1, fb);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        glViewport(0, 0, w, h);
    }
    ~Target()
    {
        api.DeleteFramebuffer(fb, GLHandleGLES{0, kNoGLContext});
        api.DeleteRenderbuffer(color);
    }
    void Read(uint8_t out[4])
    {
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, out);
    }
};
} // namespace

TEST(GlesDevice, CreatedOnMesaAtTheLevelTheRuleGivesWithItsCreationLineAndEvents)
{
    static std::vector<std::pair<int, int>> events;
    events.clear();
    SetGLESDeviceEventCallback([](int32_t renderer, int32_t event) { events.emplace_back(renderer, event); });
    struct Case { int api, renderer, level, rendererAfter; std::set<std::string> switches; const char* name; };
    const Case cases[] = {
        {3, 11, 2, 11, {}, "Creating OpenGL ES 3.2 graphics device ; Context level  <OpenGL ES 3.0> ; Context handle "},
        {3, 11, 2, 11, {"force-clamped"}, "Context level  <OpenGL ES 3.0 (no extensions)>"},
        {2, 8, 1, 8, {}, "Creating OpenGL ES 2.0 graphics device ; Context level  <OpenGL ES 2.0>"},
        {3, 8, 1, 8, {"no-extensions"}, "Context level  <OpenGL ES 2.0>"},
    };
    for (const Case& c : cases)
    {
        Capture capture(c.switches);
        events.clear();
        {
            DeviceOnMesa mesa(c.api, c.renderer);
            ASSERT_TRUE(mesa.device);
            EXPECT_EQ(mesa.device->GetContextLevel(), c.level);
            EXPECT_EQ(int(mesa.device->GetRenderer()), c.rendererAfter);
            EXPECT_TRUE(capture.ConsoleHas("OPENGL LOG: Creating OpenGL ES "));
            EXPECT_TRUE(capture.ConsoleHas(c.name)) << c.name;
            EXPECT_TRUE(capture.ConsoleHas("Renderer: "));
            EXPECT_EQ(GetGraphicsCapsGLES().isClamped, c.switches.count("force-clamped") == 1);
            if (c.switches.count("no-extensions"))
            {
                EXPECT_TRUE(capture.ConsoleHas("glGetString(GL_EXTENSIONS) - failure"));
                EXPECT_FALSE(mesa.Api().HasExtension("GL_OES_texture_3D"));
                // EGL answers any name, yet a pointer found turns nothing on.
                EXPECT_NE(mesa.Api().gl.fn[kGLEP_glLabelObjectEXT], nullptr);
                EXPECT_FALSE(GetGraphicsCapsGLES().hasDebugLabel);
                EXPECT_EQ(GetGraphicsCapsGLES().glLevel, 1);
            }
            EXPECT_EQ(GetCurrentApiGLES(), &mesa.Api());
            EXPECT_TRUE(mesa.Api().CheckError("creation", __FILE__, __LINE__));
        }
        EXPECT_EQ(events, (std::vector<std::pair<int, int>>{{c.rendererAfter, 0}, {c.rendererAfter, 1}}));
        EXPECT_EQ(GetCurrentApiGLES(), nullptr);
    }
    SetGLESDeviceEventCallback(nullptr);
}

TEST(GlesDevice, InitFailsWithoutACurrentContext)
{
    GlesContextHooks hooks;
    hooks.create = [] { return true; }; // reports success but makes nothing current
    EAGLContext::setCurrentContext(nullptr);
    EXPECT_EQ(GfxDeviceCreateGLES(11, hooks), nullptr);
    hooks.create = nullptr;
    EXPECT_EQ(GfxDeviceCreateGLES(8, hooks), nullptr);
}

TEST(GlesDevice, MesaCapabilitiesAndExtensionsAreTheDriversOwn)
{
    DeviceOnMesa mesa(3, 11);
    ASSERT_TRUE(mesa.device);
    const GraphicsCaps& caps = GetGraphicsCaps();
    EXPECT_TRUE(caps.isGLES);
    EXPECT_FALSE(caps.rendererString.empty());
    EXPECT_EQ(caps.deviceVersionString.compare(0, 9, "OpenGL ES"), 0);
    EXPECT_GE(GetGraphicsCapsGLES().majorVersion, 3);
    EXPECT_GT(caps.maxTexUnits, 0);
    // Whole names through glGetStringi at ES 3 levels.
    EXPECT_FALSE(mesa.Api().HasExtension("GL_EXT_texture_"));
    EXPECT_FALSE(mesa.Api().HasExtension("GL_NOT_AN_EXTENSION"));
    const char* first = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, 0));
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(mesa.Api().HasExtension(first));
    // An entry point found through EGL turns nothing on: Mesa hands out
    // glBlendBarrierKHR, yet the level decides.
    EXPECT_EQ(GetGraphicsCapsGLES().glLevel, 2);
    EXPECT_FALSE(GetGraphicsCaps().hasBlendAdvanced && !HasGLExtension(kGL_KHR_blend_equation_advanced));
}

TEST(GlesDevice, ResetDefaultStateLeavesExactlyTheGLDefaults)
{
    DeviceOnMesa mesa(3, 11);
    ASSERT_TRUE(mesa.device);
    ApiGLES& api = mesa.Api();
    // Foreign changes, then the reset.
    glEnable(GL_BLEND);
    glEnable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_FALSE, GL_TRUE, GL_FALSE, GL_TRUE);
    glActiveTexture(GL_TEXTURE3);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glFrontFace(GL_CCW);
    api.ResetDefaultState(mesa.device->GetContextRegistry());
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_DITHER));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(GetInt(GL_CULL_FACE_MODE), GL_BACK);
    EXPECT_EQ(GetInt(GL_FRONT_FACE), GL_CW);
    EXPECT_EQ(GetInt(GL_DEPTH_FUNC), GL_ALWAYS);
    GLboolean depthMask = GL_TRUE, colorMask[4] = {};
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);
    EXPECT_FALSE(depthMask);
    EXPECT_TRUE(colorMask[0] && colorMask[1] && colorMask[2] && colorMask[3]);
    EXPECT_EQ(GetInt(GL_BLEND_SRC_RGB), GL_ONE);
    EXPECT_EQ(GetInt(GL_BLEND_DST_ALPHA), GL_ZERO);
    EXPECT_EQ(GetInt(GL_STENCIL_FUNC), GL_ALWAYS);
    EXPECT_EQ(GetInt(GL_STENCIL_BACK_VALUE_MASK), 0xFF);
    EXPECT_EQ(GetInt(GL_STENCIL_WRITEMASK), 0xFF);
    EXPECT_EQ(GetInt(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    EXPECT_EQ(GetInt(GL_TEXTURE_BINDING_2D), 0);
    EXPECT_EQ(GetInt(GL_CURRENT_PROGRAM), 0);
    EXPECT_EQ(GetInt(GL_PACK_ALIGNMENT), 1);
    EXPECT_EQ(GetInt(GL_UNPACK_ALIGNMENT), 1);
    EXPECT_EQ(GetInt(GL_UNPACK_ROW_LENGTH), 0);
    EXPECT_EQ(GetInt(GL_ARRAY_BUFFER_BINDING), 0);
    EXPECT_EQ(GetInt(GL_DRAW_FRAMEBUFFER_BINDING), 0);
    EXPECT_TRUE(api.IsCaching());
    EXPECT_TRUE(api.CheckError("reset", __FILE__, __LINE__));
}

TEST(GlesCallLayer, RedundantBindsAndEnablesNeverReachTheDriver)
{
    DeviceOnMesa mesa(3, 11);
    ASSERT_TRUE(mesa.device);
    ApiGLES& api = mesa.Api();
    WrapForCounting(api);

    for (int i = 0; i < 10; ++i)
    {
        api.Enable(kGLBlend);
        api.Disable(kGLScissorTest); // already off
        api.SetCullMode(2);          // already back
        api.BindTexture(1, 0, GL_TEXTURE_2D);
        api.UseProgram(0);
        api.BindSampler(0, 0);
    }
    EXPECT_EQ(Counts()["glEnable"], 1);
    EXPECT_EQ(Counts()["glDisable"], 0);
    EXPECT_EQ(Counts()["glCullFace"], 0);
    EXPECT_EQ(Counts()["glActiveTexture"], 1);
    EXPECT_EQ(Counts()["glBindTexture"], 0) << "unit 1 already holds no texture";
    EXPECT_EQ(Counts()["glUseProgram"], 0);
    EXPECT_EQ(Counts()["glBindSampler"], 0);

    // Without caching every call goes through; the framebuffer cache holds.
    api.SetCaching(false);
    api.Enable(kGLBlend);
    api.UseProgram(0);
    api.BindFramebuffer(0, api.GetBoundFramebuffer(0));
    EXPECT_EQ(Counts()["glEnable"], 2);
    EXPECT_EQ(Counts()["glUseProgram"], 1);
    EXPECT_EQ(Counts()["glBindFramebuffer"], 0);
    api.SetCaching(true);

    // Deleting the current program: the next use of any name reaches GL.
    uint32_t vs = api.CreateShader(0, "#version 300 es\nvoid main() { gl_Position = vec4(0.0); }\n");
    uint32_t fs = api.CreateShader(4, "#version 300 es\nprecision mediump float;\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n");
    uint32_t program = api.CreateProgram(vs, 0, 0, 0, fs);
    api.LinkProgram(program);
    ASSERT_TRUE(api.CheckProgram(program));
    api.DeleteShader(vs);
    api.DeleteShader(fs);
    api.UseProgram(program);
    api.UseProgram(program);
    EXPECT_EQ(Counts()["glUseProgram"], 2);
    api.DeleteProgram(program);
    EXPECT_EQ(program, kInvalidGLName);
    EXPECT_EQ(Counts()["glUseProgram"], 3);
    api.UseProgram(0);
    EXPECT_EQ(Counts()["glUseProgram"], 3) << "deleting unbound it already";
    uint32_t nothing = 0;
    api.DeleteProgram(nothing);
    api.DeleteShader(nothing);
    EXPECT_EQ(nothing, 0u);
    EXPECT_TRUE(api.CheckError("caching", __FILE__, __LINE__));
}

TEST(GlesCallLayer, AlphaOnlyClearAndDeviceClearRestoreTheColourMask)
{
    DeviceOnMesa mesa(3, 11);
    ASSERT_TRUE(mesa.device);
    ApiGLES& api = mesa.Api();
    Target target(api, 4, 4);
    const float black[4] = {0, 0, 0, 0};
    api.Clear(GL_COLOR_BUFFER_BIT, black, false, 1.0f, 0);
    glColorMask(GL_FALSE, GL_FALSE, GL_TRUE, GL_FALSE);
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    api.Clear(GL_COLOR_BUFFER_BIT, grey, true, 1.0f, 0);
    GLboolean mask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_TRUE(mask[0] && mask[1] && mask[2] && mask[3]);
    uint8_t px[4];
    target.Read(px);
    EXPECT_EQ(px[0], 0);
    EXPECT_EQ(px[3], 255) << "only alpha was cleared";

    // The device's clear opens the masks and puts the blend state's back.
    GfxBlendState redOnly;
    redOnly.renderTarget[0].writeMask = 8;
    mesa.device->SetBlendState(mesa.device->CreateBlendState(redOnly));
    const float white[4] = {1, 1, 1, 1};
    mesa.device->Clear(kGfxClearColor, white, 1.0f, 0);
    target.Read(px);
    EXPECT_EQ(px[0], 255);
    EXPECT_EQ(px[1], 255) << "a clear writes every channel";
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_TRUE(mask[0]);
    EXPECT_FALSE(mask[1] || mask[2] || mask[3]) << "the blend state's mask is back";
    EXPECT_TRUE(api.CheckError("clear", __FILE__, __LINE__));
}

TEST(GlesCallLayer, CompileAndLinkFailuresReportTheDriversLog)
{
    DeviceOnMesa mesa(3, 11);
    ASSERT_TRUE(mesa.device);
    ApiGLES& api = mesa.Api();
    Capture capture;
    uint32_t bad = api.CreateShader(0, "#version 300 es\nvoid main() { gl_Position = undefined_thing; }\n");
    EXPECT_FALSE(api.CheckShader(bad));
    EXPECT_EQ(bad, kInvalidGLName);
    ASSERT_FALSE(Console().empty());
    EXPECT_NE(Console().back().find("undefined_thing"), std::string::npos) << Console().back();

    uint32_t vs = api.CreateShader(0, "#version 300 es\nvoid main() { gl_Position = vec4(0.0); }\n");
    uint32_t fs = api.CreateShader(4, "#version 300 es\nprecision mediump float;\nin vec4 v_missing;\n"
                                      "out vec4 c;\nvoid main() { c = v_missing; }\n");
    ASSERT_TRUE(api.CheckShader(vs));
    ASSERT_TRUE(api.CheckShader(fs));
    uint32_t program = api.CreateProgram(vs, 0, 0, 0, fs);
    api.LinkProgram(program);
    EXPECT_FALSE(api.CheckProgram(program));
    EXPECT_EQ(program, kInvalidGLName);
    ASSERT_FALSE(Logged().empty());
    EXPECT_EQ(Logged().back().message.rfind("-------- GLSL link error: ", 0), 0u) << Logged().back().message;
    api.DeleteShader(vs);
    api.DeleteShader(fs);
    EXPECT_TRUE(api.CheckError("programs", __FILE__, __LINE__));
}

TEST(GlesFormats, SampledFormatsAreCreatedAndRenderableOnesAttachComplete)
{
    for (int api : {3, 2})
    {
        DeviceOnMesa mesa(api, api == 3 ? 11 : 8);
        ASSERT_TRUE(mesa.device);
        ApiGLES& gl = mesa.Api();
        const GraphicsCaps& caps = GetGraphicsCaps();
        int sampled = 0, rendered = 0;
        for (int f = 1; f < kGraphicsFormatCount; ++f)
        {
            const uint32_t word = caps.formatCaps[f];
            const FormatDescGLES& desc = gl.GetTranslate().GetFormatDesc(f);
            const bool compressed = desc.externalFormat == 0;
            if ((word & kFormatSample) && !compressed)
            {
                uint32_t tex = gl.GenTexture();
                gl.CreateTexture(tex, GL_TEXTURE_2D, f, 1, 4, 4, 1);
                EXPECT_TRUE(gl.CheckError("sampled format", __FILE__, f)) << "level " << api << " format " << f;
                gl.DeleteTexture(tex);
                ++sampled;
            }
            if (word & kFormatRender)
            {
                const bool depth = f >= 90 && f <= 95 || f == 142;
                uint32_t rb = gl.CreateRenderbuffer(1, f, 4, 4);
                GLHandleGLES fb = gl.GenFramebuffer();
                gl.BindFramebuffer(0, fb);
                const GLenum drawTarget = gl.GetTranslate().GetFramebufferTarget(0);
                GLenum attachment = GL_COLOR_ATTACHMENT0;
                if (depth)
                    attachment = (desc.externalFormat == GL_DEPTH_STENCIL) ? GL_DEPTH_STENCIL_ATTACHMENT
                               : desc.externalFormat == 0x1901 ? GL_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
                if (attachment == GL_DEPTH_STENCIL_ATTACHMENT && api == 2)
                {
                    glFramebufferRenderbuffer(drawTarget, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rb);
                    glFramebufferRenderbuffer(drawTarget, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, rb);
                }
                else
                    glFramebufferRenderbuffer(drawTarget, attachment, GL_RENDERBUFFER, rb);
                EXPECT_EQ(glCheckFramebufferStatus(drawTarget), GLenum(GL_FRAMEBUFFER_COMPLETE))
                    << "level " << api << " format " << f;
                EXPECT_TRUE(gl.CheckError("renderable format", __FILE__, f)) << "level " << api << " format " << f;
                gl.DeleteFramebuffer(fb, GLHandleGLES{0, kNoGLContext});
                gl.DeleteRenderbuffer(rb);
                ++rendered;
            }
        }
        EXPECT_GT(sampled, api == 3 ? 60 : 5);
        EXPECT_GT(rendered, api == 3 ? 20 : 3);
    }
}

TEST(GlesResources, CachesStayTrueAfterDeletes)
{
    DeviceOnMesa mesa(3, 11);
    ASSERT_TRUE(mesa.device);
    ApiGLES& api = mesa.Api();

    uint32_t tex = api.GenTexture();
    EXPECT_EQ(api.CreateTexture(tex, GL_TEXTURE_2D, 8, 10, 16, 16, 1), 5) << "a 16x16 chain has 5 levels";
    api.BindTexture(2, tex, GL_TEXTURE_2D);
    api.BindTexture(5, tex, GL_TEXTURE_2D);
    api.ActiveTexture(1);
    const uint32_t deleted = tex;
    api.DeleteTexture(tex);
    EXPECT_EQ(tex, kInvalidGLName);
    EXPECT_EQ(api.GetBoundTexture(2), 0u);
    EXPECT_EQ(api.GetBoundTexture(5), 0u);
    EXPECT_EQ(GetInt(GL_ACTIVE_TEXTURE), GL_TEXTURE1) << "the active unit is restored";
    // A new texture may reuse the name: binding it must reach GL.
    uint32_t again = api.GenTexture();
    api.BindTexture(2, again, GL_TEXTURE_2D);
    EXPECT_EQ(GetInt(GL_TEXTURE_BINDING_2D), int(again));
    (void)deleted;
    api.DeleteTexture(again);

    const uint8_t data[16] = {};
    uint32_t buffer = api.CreateBuffer(1, sizeof(data), data, GL_STATIC_DRAW);
    api.BindArrayBuffer(buffer);
    api.BindUniformBuffer(3, buffer);
    api.DeleteBuffer(buffer);
    EXPECT_EQ(GetInt(GL_ARRAY_BUFFER_BINDING), 0);
    EXPECT_EQ(GetInt(GL_COPY_WRITE_BUFFER_BINDING), 0);
    GLint ubo = -1;
    glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, 3, &ubo);
    EXPECT_EQ(ubo, 0);
    uint32_t buffer2 = api.CreateBuffer(1, sizeof(data), data, GL_STATIC_DRAW);
    api.BindArrayBuffer(buffer2);
    EXPECT_EQ(GetInt(GL_ARRAY_BUFFER_BINDING), int(buffer2));
    api.DeleteBuffer(buffer2);

    uint32_t sampler = api.CreateSampler(1, 0);
    api.BindSampler(4, sampler);
    api.DeleteSampler(sampler);
    uint32_t sampler2 = api.CreateSampler(1, 0);
    api.BindSampler(4, sampler2);
    GLint boundSampler = -1;
    glActiveTexture(GL_TEXTURE4);
    glGetIntegerv(GL_SAMPLER_BINDING, &boundSampler);
    api.ActiveTexture(0);
    api.SetCaching(false);
    api.ActiveTexture(0);
    api.SetCaching(true);
    EXPECT_EQ(boundSampler, int(sampler2));
    api.DeleteSampler(sampler2);

    GLHandleGLES vao = api.GenVertexArray();
    api.BindVertexArray(vao);
    EXPECT_TRUE(api.IsVertexArray(vao));
    api.DeleteVertexArray(vao);
    EXPECT_EQ(vao, InvalidGLHandle());
    EXPECT_NE(GetInt(GL_VERTEX_ARRAY_BINDING), -1);

    Target target(api, 2, 2);
    GLHandleGLES fb = target.fb;
    api.DeleteFramebuffer(target.fb, GLHandleGLES{0, kNoGLContext});
    EXPECT_EQ(api.GetBoundFramebuffer(0).name, 0u) << "the deleted framebuffer is replaced by the fallback";
    EXPECT_EQ(GetInt(GL_DRAW_FRAMEBUFFER_BINDING), 0);
    EXPECT_EQ(GetInt(GL_READ_FRAMEBUFFER_BINDING), 0);
    (void)fb;

    // Another context's framebuffer never reaches GL by its name.
    GLHandleGLES own = api.GenFramebuffer();
    GLHandleGLES foreign{own.name, reinterpret_cast<void*>(uintptr_t(0x1234))};
    api.BindFramebuffer(0, foreign);
    EXPECT_EQ(uint32_t(GetInt(GL_DRAW_FRAMEBUFFER_BINDING)), kInvalidGLName) << "bound as the invalid name";
    api.BindFramebuffer(0, GLHandleGLES{0, kNoGLContext});
    GLuint invalidName = kInvalidGLName;
    glDeleteFramebuffers(1, &invalidName);
    api.DeleteFramebuffer(own, GLHandleGLES{0, kNoGLContext});
    api.BindFramebuffer(0, GLHandleGLES{0, kNoGLContext});
    EXPECT_TRUE(api.CheckError("resources", __FILE__, __LINE__));
}

TEST(GlesDeviceState, StateObjectsAreUniqueAndAppliedMinimallyWithTheFrontFaceRule)
{
    DeviceOnMesa mesa(3, 11);
    ASSERT_TRUE(mesa.device);
    GfxDeviceGLES& device = *mesa.device;
    WrapForCounting(device.GetApi());

    GfxBlendState alpha;
    alpha.renderTarget[0].srcBlend = 5;
    alpha.renderTarget[0].dstBlend = 10;
    const DeviceBlendState* a = device.CreateBlendState(alpha);
    EXPECT_EQ(a, device.CreateBlendState(alpha)) << "equal descriptions give one object";
    device.SetBlendState(a);
    device.SetBlendState(a);
    EXPECT_EQ(Counts()["glBlendFuncSeparate"], 1);
    EXPECT_EQ(GetInt(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    device.SetBlendState(device.CreateBlendState(GfxBlendState()));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));

    GfxDepthState less;
    less.depthFunc = 2;
    less.depthWrite = 1;
    device.SetDepthState(device.CreateDepthState(less));
    device.SetDepthState(device.CreateDepthState(less));
    EXPECT_EQ(Counts()["glDepthFunc"], 1);
    EXPECT_EQ(GetInt(GL_DEPTH_FUNC), GL_LESS);

    // Stencil values are clamped to the bound buffer's bits: give it eight.
    Target target(device.GetApi(), 2, 2);
    uint32_t depthStencil = device.GetApi().CreateRenderbuffer(1, 92, 2, 2);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil);
    GfxStencilState stencil;
    stencil.stencilEnable = 1;
    stencil.stencilFuncFront = 3;
    stencil.stencilPassOpFront = 2;
    device.SetStencilState(device.CreateStencilState(stencil), 7);
    EXPECT_TRUE(glIsEnabled(GL_STENCIL_TEST));
    EXPECT_EQ(GetInt(GL_STENCIL_FUNC), GL_EQUAL);
    EXPECT_EQ(GetInt(GL_STENCIL_REF), 7);
    EXPECT_EQ(GetInt(GL_STENCIL_PASS_DEPTH_PASS), GL_REPLACE);

    GfxRasterState front;
    front.cullMode = 1;
    device.SetRasterState(device.CreateRasterState(front));
    EXPECT_EQ(GetInt(GL_CULL_FACE_MODE), GL_FRONT);

    // Front face: clockwise when mirroring and inversion agree.
    Counts()["glFrontFace"] = 0;
    device.SetInvertCulling(true);
    EXPECT_EQ(GetInt(GL_FRONT_FACE), GL_CCW);
    device.SetWorldMirrored(true);
    EXPECT_EQ(GetInt(GL_FRONT_FACE), GL_CW);
    device.SetInvertCulling(false);
    EXPECT_EQ(GetInt(GL_FRONT_FACE), GL_CCW);
    device.SetWorldMirrored(false);
    device.SetWorldMirrored(false);
    EXPECT_EQ(GetInt(GL_FRONT_FACE), GL_CW);
    EXPECT_EQ(Counts()["glFrontFace"], 4);

    // After a plug-in changed blend state behind the caches, the next state
    // object is applied again.
    device.SetBlendState(a);
    glDisable(GL_BLEND);
    device.BeforePluginEvent();
    device.AfterPluginEvent();
    device.SetBlendState(a);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(device.GetApi().CheckError("state", __FILE__, __LINE__));
    device.GetApi().DeleteRenderbuffer(depthStencil);
}

TEST(GlesContexts, TwoHostContextsKeepTheirOwnRecordsAndDefaults)
{
    DeviceOnMesa mesa(3, 11, 4); // ES 3.1: default vertex arrays per context
    ASSERT_TRUE(mesa.device);
    ASSERT_EQ(mesa.device->GetContextLevel(), 3);
    ASSERT_TRUE(GetGraphicsCapsGLES().useVertexArrayObjects);
    GfxDeviceGLES& device = *mesa.device;
    ContextRegistryGLES& registry = *device.GetContextRegistry();
    ASSERT_EQ(registry.GetContextCount(), 1u);
    ContextGLES* master = registry.GetMaster();
    EXPECT_EQ(registry.GetCurrent(), master);
    EXPECT_EQ(registry.GetMasterHandle(), ContextRegistryGLES::kCurrentThreadContext);
    device.SetActiveContext(ContextRegistryGLES::kCurrentThreadContext);
    EXPECT_EQ(registry.GetContextCount(), 1u) << "the current thread's context again: no new record";

    std::shared_ptr<EAGLContext> second = EAGLContext::initWithAPI(3);
    ASSERT_TRUE(second);
    ASSERT_TRUE(EAGLContext::setCurrentContext(second.get()));
    glEnable(GL_BLEND); // foreign state in the new context
    device.SetActiveContext(GetCurrentGraphicsContext());
    EXPECT_EQ(registry.GetContextCount(), 2u);
    EXPECT_NE(registry.GetCurrent(), master);
    EXPECT_EQ(registry.GetMaster(), master);
    EXPECT_FALSE(glIsEnabled(GL_BLEND)) << "defaults reset on the switch";
    EXPECT_EQ(device.GetApi().GetCurrentContext(), GetCurrentGraphicsContext());
    const GLHandleGLES secondVao = registry.GetCurrent()->defaultVertexArray;

    // Deleting the default vertex array behind the registry's back.
    GLuint name = secondVao.name;
    glDeleteVertexArrays(1, &name);
    const GLHandleGLES fresh = registry.GetDefaultVertexArray();
    EXPECT_TRUE(device.GetApi().IsVertexArray(fresh));
    EXPECT_EQ(fresh.context, GetCurrentGraphicsContext());
    EXPECT_NE(registry.GetMaster()->defaultVertexArray.context, fresh.context) << "each context has its own";

    ASSERT_TRUE(EAGLContext::setCurrentContext(mesa.context.get()));
    device.SetActiveContext(ContextRegistryGLES::kCurrentThreadContext);
    EXPECT_EQ(registry.GetCurrent(), master);
    EXPECT_TRUE(device.GetApi().CheckError("contexts", __FILE__, __LINE__));
    EAGLContext::setCurrentContext(mesa.context.get());
    second.reset();
    EAGLContext::setCurrentContext(mesa.context.get());
}

TEST(GlesDevice, OwnershipMovesToAnotherThreadAndBack)
{
    DeviceOnMesa mesa(3, 11);
    ASSERT_TRUE(mesa.device);
    GfxDeviceGLES& device = *mesa.device;
    device.ReleaseThreadOwnership();
    EXPECT_EQ(GetCurrentGraphicsContext(), kNoGLContext);
    uint8_t px[4] = {};
    std::thread worker([&] {
        device.AcquireThreadOwnership();
        EXPECT_NE(GetCurrentGraphicsContext(), kNoGLContext);
        ApiGLES& api = device.GetApi();
        api.ResetDefaultState(device.GetContextRegistry());
        {
            Target target(api, 2, 2);
            const float green[4] = {0, 1, 0, 1};
            device.Clear(kGfxClearColor, green, 1.0f, 0);
            target.Read(px);
        }
        device.ReleaseThreadOwnership();
        EXPECT_EQ(GetCurrentGraphicsContext(), kNoGLContext);
    });
    worker.join();
    EXPECT_EQ(px[1], 255);
    device.AcquireThreadOwnership();
    EXPECT_NE(GetCurrentGraphicsContext(), kNoGLContext);
    device.GetApi().ResetDefaultState(device.GetContextRegistry());
    EXPECT_TRUE(device.GetApi().CheckError("ownership", __FILE__, __LINE__));
}

namespace
{
int g_Barriers = 0;
decltype(&::glMemoryBarrier) g_RealBarrier = nullptr;
void GL_APIENTRY CountBarrier(GLbitfield bits)
{
    ++g_Barriers;
    g_RealBarrier(bits);
}
} // namespace

TEST(GlesDeviceState, EachBarrierKindIsIssuedOnceForTheWritesBeforeIt)
{
    DeviceOnMesa mesa(3, 11, 4); // ES 3.1: memory barriers
    ASSERT_TRUE(mesa.device);
    GfxDeviceGLES& device = *mesa.device;
    ApiGLES& api = device.GetApi();
    g_RealBarrier = reinterpret_cast<decltype(g_RealBarrier)>(api.gl.fn[kGLEP_glMemoryBarrier]);
    api.gl.fn[kGLEP_glMemoryBarrier] = reinterpret_cast<void*>(&CountBarrier);
    g_Barriers = 0;

    const uint64_t written[3] = {device.NextWriteSequence(), device.NextWriteSequence(), device.NextWriteSequence()};
    for (uint64_t s : written)
        device.IssueBarrierIfNeeded(3, s); // texture fetch
    EXPECT_EQ(g_Barriers, 1);
    device.IssueBarrierIfNeeded(12, written[0]); // another kind has its own
    EXPECT_EQ(g_Barriers, 2);
    const uint64_t later = device.NextWriteSequence();
    device.IssueBarrierIfNeeded(3, written[1]);
    EXPECT_EQ(g_Barriers, 2) << "already behind a barrier";
    device.IssueBarrierIfNeeded(3, later);
    EXPECT_EQ(g_Barriers, 3) << "a write after the barrier needs another";
    device.IssueBarrierIfNeeded(13, later);
    device.IssueBarrierIfNeeded(-1, later);
    EXPECT_EQ(g_Barriers, 3) << "unknown kinds are ignored";
    EXPECT_TRUE(api.CheckError("barriers", __FILE__, __LINE__));
    api.gl.fn[kGLEP_glMemoryBarrier] = reinterpret_cast<void*>(g_RealBarrier);
}

TEST(GlesResources, BuffersTexturesAndBlitsCarryTheirData)
{
    DeviceOnMesa mesa(3, 11);
    ASSERT_TRUE(mesa.device);
    ApiGLES& api = mesa.Api();

    // Buffers: mapped writes and a copy.
    const uint32_t zeros[4] = {};
    uint32_t a = api.CreateBuffer(1, sizeof(zeros), zeros, GL_DYNAMIC_DRAW);
    uint32_t b = api.CreateBuffer(1, sizeof(zeros), zeros, GL_DYNAMIC_DRAW);
    auto* mapped = static_cast<uint32_t*>(api.MapBufferRange(a, 1, 0, sizeof(zeros), GL_MAP_WRITE_BIT));
    ASSERT_NE(mapped, nullptr);
    mapped[2] = 0xC0FFEEu;
    EXPECT_TRUE(api.UnmapBuffer(a, 1));
    api.CopyBufferSubData(a, b, 8, 0, 4);
    auto* back = static_cast<uint32_t*>(api.MapBufferRange(b, 1, 0, 4, GL_MAP_READ_BIT));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back[0], 0xC0FFEEu);
    api.UnmapBuffer(b, 1);

    // Vertex attributes: the same description twice reaches GL once.
    api.SetVertexAttrib(0, a, 0, 2, 8, 0);
    GLint size = 0;
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_SIZE, &size);
    EXPECT_EQ(size, 2);
    EXPECT_EQ(api.GetEnabledAttribMask() & 1u, 1u);
    api.SetVertexAttrib(0, a, 0, 2, 0, 4); // constant (1, 0, 0, -1)
    GLfloat current[4] = {};
    glGetVertexAttribfv(0, GL_CURRENT_VERTEX_ATTRIB, current);
    EXPECT_EQ(current[0], 1.0f);
    EXPECT_EQ(current[3], -1.0f);
    EXPECT_EQ(api.GetEnabledAttribMask() & 1u, 0u);
    api.DeleteBuffer(a);
    api.DeleteBuffer(b);

    // A texture's pixels, attached and blitted into another target.
    uint32_t tex = api.GenTexture();
    api.CreateTexture(tex, GL_TEXTURE_2D, 8, 1, 2, 2, 1);
    const uint8_t red[16] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    api.UploadTexture(tex, GL_TEXTURE_2D, 8, 0, 0, 2, 2, 1, sizeof(red), red);
    GLHandleGLES source = api.GenFramebuffer();
    api.BindFramebuffer(0, source);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    Target destination(api, 2, 2);
    api.Blit(source, 3, destination.fb, 2, 2, 0);
    EXPECT_EQ(api.GetBoundFramebuffer(0), destination.fb) << "the bindings are restored";
    uint8_t px[4] = {};
    api.BindFramebuffer(1, destination.fb);
    destination.Read(px);
    EXPECT_EQ(px[0], 255);
    EXPECT_EQ(px[1], 0);
    int bits[10];
    api.QueryFramebufferBits(bits);
    EXPECT_EQ(bits[0], 8);
    api.DeleteFramebuffer(source, GLHandleGLES{0, kNoGLContext});
    EXPECT_EQ(api.FindTextureTarget(tex, kTexDim2D), uint32_t(GL_TEXTURE_2D));
    uint32_t cube = api.GenTexture();
    api.CreateTexture(cube, GL_TEXTURE_CUBE_MAP, 8, 1, 2, 2, 1);
    EXPECT_EQ(api.FindTextureTarget(cube, kTexDimCube), uint32_t(GL_TEXTURE_CUBE_MAP));
    EXPECT_EQ(api.FindTextureTarget(cube, kTexDim2D), 0u) << "a cube map is no 2D texture";
    api.DeleteTexture(cube);
    api.DeleteTexture(tex);
    EXPECT_TRUE(api.CheckError("data", __FILE__, __LINE__));
}
