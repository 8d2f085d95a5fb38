// 10^5 state calls, nine in ten redundant, through the call layer with its
// caches on, against the same calls straight to GL, on one Mesa context. The
// counter "gl_calls" is the number of calls that reached the driver per run.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>
#include <GLES3/gl32.h>

#include <memory>

#include "PlatformDependent/iPhonePlayer/GlesHelper.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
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
} // namespace

QUELT_BENCH_MAIN_WITH_RATIOS({"BM_StateCallsThroughApiGLES", "BM_StateCallsStraightToGL", 1.0})
