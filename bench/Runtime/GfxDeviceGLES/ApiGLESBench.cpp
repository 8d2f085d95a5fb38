// 10^5 state calls, nine in ten redundant, through the call layer with its
// caches on, against the same calls straight to GL, on one Mesa context. The
// counter "gl_calls" is the number of calls that reached the driver per run.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>
#include <GLES3/gl32.h>

#include <memory>

#include "PlatformDependent/iPhonePlayer/GlesHelper.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/DataBuffersGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "bench/BenchRatio.h"

namespace
{
constexpr int kCalls = 100000;

struct Mesa
{
    std::shared_ptr<EAGLContext> context;
    std::unique_ptr<GfxDeviceGLES> device;
    Mesa()
    {
        context = EAGLContext::initWithAPI(3);
        if (!context || !EAGLContext::setCurrentContext(context.get()))
            return;
        static EAGLContext* s_Context = nullptr;
        s_Context = context.get();
        GlesContextHooks hooks;
        hooks.create = [] { return EAGLContext::setCurrentContext(s_Context); };
        hooks.renderingAPI = [] { return 3; };
        device.reset(GfxDeviceCreateGLES(11, hooks));
    }
};

Mesa& Context()
{
    static Mesa mesa;
    return mesa;
}

// The request stream: every tenth call asks for a change.
struct Request
{
    int kind; // 0 enable/disable blend, 1 bind texture on unit 0, 2 use program, 3 cull mode
    int value;
};
const std::vector<Request>& Requests()
{
    static std::vector<Request> r = [] {
        std::vector<Request> v;
        v.reserve(kCalls);
        int value[4] = {};
        for (int i = 0; i < kCalls; ++i)
        {
            const int kind = (i / 10 + i) % 4;
            if (i % 10 == 0)
                value[kind] ^= 1; // the one change in ten
            v.push_back({kind, value[kind]});
        }
        return v;
    }();
    return r;
}

uint32_t g_Texture = 0;

void BM_StateCallsThroughApiGLES(benchmark::State& state)
{
    Mesa& mesa = Context();
    if (!mesa.device)
    {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    ApiGLES& api = mesa.device->GetApi();
    if (!g_Texture)
        g_Texture = api.GenTexture();
    // Count the calls that reach the driver through the entry-point table.
    static int64_t s_Calls = 0;
    static decltype(&::glEnable) s_Enable, s_Disable;
    static decltype(&::glBindTexture) s_Bind;
    static decltype(&::glCullFace) s_Cull;
    static decltype(&::glActiveTexture) s_Active;
    s_Enable = reinterpret_cast<decltype(s_Enable)>(api.gl.fn[kGLEP_glEnable]);
    s_Disable = reinterpret_cast<decltype(s_Disable)>(api.gl.fn[kGLEP_glDisable]);
    s_Bind = reinterpret_cast<decltype(s_Bind)>(api.gl.fn[kGLEP_glBindTexture]);
    s_Cull = reinterpret_cast<decltype(s_Cull)>(api.gl.fn[kGLEP_glCullFace]);
    s_Active = reinterpret_cast<decltype(s_Active)>(api.gl.fn[kGLEP_glActiveTexture]);
    api.gl.fn[kGLEP_glEnable] = reinterpret_cast<void*>(+[](GLenum c) { ++s_Calls; s_Enable(c); });
    api.gl.fn[kGLEP_glDisable] = reinterpret_cast<void*>(+[](GLenum c) { ++s_Calls; s_Disable(c); });
    api.gl.fn[kGLEP_glBindTexture] = reinterpret_cast<void*>(+[](GLenum t, GLuint n) { ++s_Calls; s_Bind(t, n); });
    api.gl.fn[kGLEP_glCullFace] = reinterpret_cast<void*>(+[](GLenum f) { ++s_Calls; s_Cull(f); });
    api.gl.fn[kGLEP_glActiveTexture] = reinterpret_cast<void*>(+[](GLenum u) { ++s_Calls; s_Active(u); });
    const std::vector<Request>& requests = Requests();
    int64_t runs = 0;
    s_Calls = 0;
    for (auto _ : state)
    {
        for (const Request& r : requests)
        {
            switch (r.kind)
            {
                case 0: r.value ? api.Enable(kGLBlend) : api.Disable(kGLBlend); break;
                case 1: api.BindTexture(0, r.value ? g_Texture : 0, GL_TEXTURE_2D); break;
                case 2: r.value ? api.Enable(kGLScissorTest) : api.Disable(kGLScissorTest); break;
                default: api.SetCullMode(r.value ? 1 : 2); break;
            }
        }
        ++runs;
    }
    state.counters["gl_calls"] = double(s_Calls) / double(runs ? runs : 1);
    state.SetItemsProcessed(state.iterations() * kCalls);
    api.gl.fn[kGLEP_glEnable] = reinterpret_cast<void*>(s_Enable);
    api.gl.fn[kGLEP_glDisable] = reinterpret_cast<void*>(s_Disable);
    api.gl.fn[kGLEP_glBindTexture] = reinterpret_cast<void*>(s_Bind);
    api.gl.fn[kGLEP_glCullFace] = reinterpret_cast<void*>(s_Cull);
    api.gl.fn[kGLEP_glActiveTexture] = reinterpret_cast<void*>(s_Active);
}
BENCHMARK(BM_StateCallsThroughApiGLES)->Unit(benchmark::kMillisecond);

void BM_StateCallsStraightToGL(benchmark::State& state)
{
    Mesa& mesa = Context();
    if (!mesa.device)
    {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    if (!g_Texture)
        glGenTextures(1, &g_Texture);
    const std::vector<Request>& requests = Requests();
    for (auto _ : state)
    {
        for (const Request& r : requests)
        {
            switch (r.kind)
            {
                case 0: r.value ? glEnable(GL_BLEND) : glDisable(GL_BLEND); break;
                case 1: glActiveTexture(GL_TEXTURE0); glBindTexture(GL_TEXTURE_2D, r.value ? g_Texture : 0); break;
                case 2: r.value ? glEnable(GL_SCISSOR_TEST) : glDisable(GL_SCISSOR_TEST); break;
                default: glCullFace(r.value ? GL_FRONT : GL_BACK); glEnable(GL_CULL_FACE); break;
            }
        }
    }
    // Every request reaches the driver (two calls for binds and culling).
    state.counters["gl_calls"] = double(kCalls) * 1.5;
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_StateCallsStraightToGL)->Unit(benchmark::kMillisecond);

// 10^4 draws of one indexed quad with unchanged state through DrawBuffers
// (declaration, attribute set-up, index binding, statistics), against the
// same draws issued straight with glDrawElements.
constexpr int kDraws = 10000;

struct QuadScene
{
    GfxBuffer* vertices = nullptr;
    GfxBuffer* indices = nullptr;
    void* declaration = nullptr;
    std::unique_ptr<GlslGpuProgramGLES> program;
    GLuint framebuffer = 0, color = 0;
};

QuadScene& Scene()
{
    static QuadScene scene = [] {
        QuadScene q;
        GfxDeviceGLES& device = *Context().device;
        const char* text = "#version 300 es\n#ifdef VERTEX\nin highp vec4 in_POSITION0;\n"
                           "void main() { gl_Position = in_POSITION0; }\n#endif\n#ifdef FRAGMENT\n"
                           "precision mediump float;\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n#endif\n";
        q.program.reset(new GlslGpuProgramGLES(device.GetApi(), text, "Bench"));
        const float pos[12] = {-1, -1, 0, -1, 1, 0, 1, 1, 0, 1, -1, 0};
        const uint16_t idx[6] = {0, 1, 2, 0, 2, 3};
        GfxBufferDesc vd;
        vd.size = sizeof(pos);
        vd.stride = 12;
        q.vertices = device.CreateBuffer(vd);
        device.UpdateBuffer(q.vertices, pos, 0);
        GfxBufferDesc id;
        id.size = sizeof(idx);
        id.stride = 2;
        id.target = kGfxBufferTargetIndex;
        q.indices = device.CreateBuffer(id);
        device.UpdateBuffer(q.indices, idx, 0);
        VertexChannelsInfo layout;
        layout.channels[0] = {0, 0, 0, 3};
        q.declaration = device.GetVertexDeclaration(&layout);
        ApiGLES& api = device.GetApi();
        q.color = api.CreateRenderbuffer(1, 8, 8, 8);
        glGenFramebuffers(1, &q.framebuffer);
        return q;
    }();
    GfxDeviceGLES& device = *Context().device;
    device.GetApi().BindFramebuffer(0, GLHandleGLES{scene.framebuffer, device.GetApi().GetCurrentContext()});
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, scene.color);
    glViewport(0, 0, 8, 8);
    device.SetCurrentProgramGLES(scene.program->GetGLProgram(), scene.program->GetVertexInputMask());
    return scene;
}

void BM_DrawBuffersUnchangedState(benchmark::State& state)
{
    if (!Context().device)
    {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    GfxDeviceGLES& device = *Context().device;
    QuadScene& q = Scene();
    DrawBuffersRange range;
    range.indexCount = 6;
    GfxBuffer* streams[1] = {q.vertices};
    for (auto _ : state)
    {
        for (int i = 0; i < kDraws; ++i)
            device.DrawBuffers(q.indices, 0, streams, nullptr, 1, &range, 1, q.declaration);
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kDraws);
}
BENCHMARK(BM_DrawBuffersUnchangedState)->Unit(benchmark::kMillisecond);

void BM_RawDrawElements(benchmark::State& state)
{
    if (!Context().device)
    {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    GfxDeviceGLES& device = *Context().device;
    QuadScene& q = Scene();
    DrawBuffersRange range;
    range.indexCount = 6;
    GfxBuffer* streams[1] = {q.vertices};
    device.DrawBuffers(q.indices, 0, streams, nullptr, 1, &range, 1, q.declaration); // same bindings
    for (auto _ : state)
    {
        for (int i = 0; i < kDraws; ++i)
            glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kDraws);
}
BENCHMARK(BM_RawDrawElements)->Unit(benchmark::kMillisecond);

// One frame of 64 dynamic 4 KB uploads: pooled buffers acquired, filled,
// used and released, then the frame ended; against re-specifying 64 GL
// buffers with glBufferData (driver-side orphaning) and filling them.
constexpr int kFrameBuffers = 64;
constexpr size_t kFrameBytes = 4096;

void BM_PoolFrame(benchmark::State& state)
{
    if (!Context().device)
    {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    std::vector<uint8_t> bytes(kFrameBytes, 7);
    DataBuffersGLES& pool = DataBuffersGLES::Get();
    for (auto _ : state)
    {
        for (int i = 0; i < kFrameBuffers; ++i)
        {
            DataBufferGLES* b = pool.AcquireBuffer(kFrameBytes, 1, false);
            b->Upload(0, kFrameBytes, bytes.data());
            b->RecordUse();
            b->Release();
        }
        pool.OnEndFrame();
    }
    state.SetItemsProcessed(state.iterations() * kFrameBuffers);
}
BENCHMARK(BM_PoolFrame)->Unit(benchmark::kMicrosecond);

void BM_BufferDataOrphaning(benchmark::State& state)
{
    if (!Context().device)
    {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    std::vector<uint8_t> bytes(kFrameBytes, 7);
    static GLuint names[kFrameBuffers] = {};
    if (!names[0])
        glGenBuffers(kFrameBuffers, names);
    for (auto _ : state)
    {
        for (int i = 0; i < kFrameBuffers; ++i)
        {
            glBindBuffer(GL_COPY_WRITE_BUFFER, names[i]);
            glBufferData(GL_COPY_WRITE_BUFFER, kFrameBytes, nullptr, GL_DYNAMIC_DRAW);
            glBufferSubData(GL_COPY_WRITE_BUFFER, 0, kFrameBytes, bytes.data());
        }
        glFlush();
    }
    state.SetItemsProcessed(state.iterations() * kFrameBuffers);
}
BENCHMARK(BM_BufferDataOrphaning)->Unit(benchmark::kMicrosecond);
} // namespace

QUELT_BENCH_MAIN_WITH_RATIOS({"BM_StateCallsThroughApiGLES", "BM_StateCallsStraightToGL", 1.0},
                             {"BM_DrawBuffersUnchangedState", "BM_RawDrawElements", 0.0},
                             {"BM_PoolFrame", "BM_BufferDataOrphaning", 0.0})
