// The script side's per-frame math must cost about what the engine's native
// math costs and allocate nothing: every operator new in the process is
// counted, and a measured loop that allocates fails its benchmark.
#include <atomic>
#include <cstdlib>
#include <new>

#include <benchmark/benchmark.h>

#include "bench/BenchRatio.h"

#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Mono/MonoManager.h"
#include "ScriptAPI/Core/QueltEngineCurves.h"

namespace
{
std::atomic<uint64_t> g_Allocations{0};
} // namespace

void* operator new(size_t size)
{
    g_Allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace
{
namespace QE = QueltEngine;

struct Engine
{
    Engine()
    {
        SetConsoleHook([](int, const char*, va_list) { return true; });
        InitializeObjectModel();
        InitializeObjectModelPostGraphics();
        if (!StartScriptRuntime("", "", 0, nullptr))
            std::abort();
        mono = new MonoManager(kMemDefault, kCreateObjectDefault);
        mono->SetAssemblies({"QueltEngine.dll", "QueltEngine.CoreModule.dll"}, {0, 2});
        mono->AwakeFromLoad(kDefaultAwakeFromLoad);
        curve = QE::AnimationCurve::EaseInOut(0, 0, 1, 1);
        curve->AddKey(0.3f, 0.7f);
        curve->AddKey(0.6f, 0.2f);
        handle = scriptruntime::GCHandleNew(curve, false);
        native = *static_cast<::AnimationCurve*>(curve->m_Ptr);
    }
    MonoManager* mono = nullptr;
    QE::AnimationCurve* curve = nullptr;
    uint32_t handle = 0;
    ::AnimationCurve native;
};

Engine& TheEngine()
{
    static Engine* engine = new Engine();
    return *engine;
}

// Fails the benchmark when the measured loop allocated. Counting starts at
// the end of the first iteration (first calls resolve their bindings once)
// and ends with the last one, so the framework's own set-up is not counted.
struct NoAllocation
{
    explicit NoAllocation(benchmark::State& s) : state(s) {}
    void Tick()
    {
        last = g_Allocations.load(std::memory_order_relaxed);
        if (!started)
        {
            first = last;
            started = true;
        }
    }
    ~NoAllocation()
    {
        const uint64_t made = last - first;
        state.counters["allocations"] = double(made);
        if (made != 0)
            state.SkipWithError("the measured loop allocated");
    }
    benchmark::State& state;
    bool started = false;
    uint64_t first = 0, last = 0;
};

QE::Matrix4x4 ScriptMatrix(float seed)
{
    return QE::Matrix4x4::TRS({seed, 2, 3}, {0, 0.38268343f, 0, 0.9238795f}, {1, 2, 1});
}

void BM_ScriptMatrixMultiplyPoint(benchmark::State& state)
{
    TheEngine();
    QE::Matrix4x4 a = ScriptMatrix(1), b = ScriptMatrix(2);
    QE::Vector3 p{1, 2, 3};
    NoAllocation guard(state);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(a);
        const QE::Matrix4x4 m = QE::Matrix4x4::op_Multiply(a, b);
        p = m.MultiplyPoint3x4(p);
        benchmark::DoNotOptimize(p);
        guard.Tick();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScriptMatrixMultiplyPoint);

void BM_NativeMatrixMultiplyPoint(benchmark::State& state)
{
    Matrix4x4f a, b, m;
    a.SetTRS(Vector3f(1, 2, 3), Quaternionf(0, 0.38268343f, 0, 0.9238795f), Vector3f(1, 2, 1));
    b.SetTRS(Vector3f(2, 2, 3), Quaternionf(0, 0.38268343f, 0, 0.9238795f), Vector3f(1, 2, 1));
    Vector3f p(1, 2, 3);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(a);
        MultiplyMatrices4x4(a, b, m);
        p = m.MultiplyPoint3(p);
        benchmark::DoNotOptimize(p);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NativeMatrixMultiplyPoint);

void BM_ScriptBoundsEncapsulate(benchmark::State& state)
{
    TheEngine();
    QE::Bounds box = QE::Bounds::New({0, 0, 0}, {1, 1, 1});
    float x = 0;
    NoAllocation guard(state);
    for (auto _ : state)
    {
        x += 0.001f;
        box.Encapsulate(QE::Vector3{x, -x, x * 0.5f});
        benchmark::DoNotOptimize(box);
        benchmark::DoNotOptimize(box.Intersects(box));
        guard.Tick();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScriptBoundsEncapsulate);

void BM_NativeBoundsEncapsulate(benchmark::State& state)
{
    MinMaxAABB box(Vector3f(-0.5f, -0.5f, -0.5f), Vector3f(0.5f, 0.5f, 0.5f));
    float x = 0;
    for (auto _ : state)
    {
        x += 0.001f;
        box.Encapsulate(Vector3f(x, -x, x * 0.5f));
        AABB centred((box.min + box.max) * 0.5f, (box.max - box.min) * 0.5f);
        benchmark::DoNotOptimize(centred);
        const Vector3f mn = centred.GetMin(), mx = centred.GetMax();
        benchmark::DoNotOptimize(mn.x <= mx.x && mn.y <= mx.y && mn.z <= mx.z);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NativeBoundsEncapsulate);

void BM_ScriptMathfPerFrame(benchmark::State& state)
{
    TheEngine();
    float v = 0, velocity = 0, angle = 0;
    NoAllocation guard(state);
    for (auto _ : state)
    {
        v = QE::Mathf::SmoothDamp(v, 10.0f, &velocity, 0.3f, INFINITY, 0.016f);
        angle = QE::Mathf::MoveTowardsAngle(angle, 350.0f, 3.0f) + QE::Mathf::Clamp01(v) * QE::Mathf::Lerp(0, 1, 0.5f);
        benchmark::DoNotOptimize(v);
        benchmark::DoNotOptimize(angle);
        if (v > 9.99f)
            v = 0;
        guard.Tick();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScriptMathfPerFrame);

// The same arithmetic written inline in C++ (the engine has no SmoothDamp).
void BM_InlineMathPerFrame(benchmark::State& state)
{
    float v = 0, velocity = 0, angle = 0;
    for (auto _ : state)
    {
        const float omega = 2.0f / 0.3f, x = omega * 0.016f;
        const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
        const float change = v - 10.0f, temp = (velocity + omega * change) * 0.016f;
        velocity = (velocity - omega * temp) * e;
        v = 10.0f + (change + temp) * e;
        float d = std::fmod(350.0f - angle, 360.0f);
        d = d > 180.0f ? d - 360.0f : d;
        angle = (std::fabs(d) <= 3.0f ? angle + d : angle + (d > 0 ? 3.0f : -3.0f)) + std::clamp(v, 0.0f, 1.0f) * 0.5f;
        benchmark::DoNotOptimize(v);
        benchmark::DoNotOptimize(angle);
        if (v > 9.99f)
            v = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InlineMathPerFrame);

void BM_CurveEvaluateThroughBinding(benchmark::State& state)
{
    QE::AnimationCurve* curve = TheEngine().curve;
    float t = 0;
    NoAllocation guard(state);
    for (auto _ : state)
    {
        t += 0.0137f;
        if (t > 1)
            t -= 1;
        benchmark::DoNotOptimize(curve->Evaluate(t));
        guard.Tick();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CurveEvaluateThroughBinding);

void BM_CurveEvaluateDirect(benchmark::State& state)
{
    const ::AnimationCurve& curve = TheEngine().native;
    float t = 0;
    for (auto _ : state)
    {
        t += 0.0137f;
        if (t > 1)
            t -= 1;
        benchmark::DoNotOptimize(curve.Evaluate(t));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CurveEvaluateDirect);
} // namespace

// Bounds keeps centre and extents (the script layout), so each encapsulation
// converts to corners and back; a curve evaluation through its binding adds a
// resolved call and the receiver check to a few nanoseconds of work.
QUELT_BENCH_MAIN_WITH_RATIOS({"BM_ScriptMatrixMultiplyPoint", "BM_NativeMatrixMultiplyPoint", 1.5},
                             {"BM_ScriptBoundsEncapsulate", "BM_NativeBoundsEncapsulate", 2.5},
                             {"BM_ScriptMathfPerFrame", "BM_InlineMathPerFrame", 1.5},
                             {"BM_CurveEvaluateThroughBinding", "BM_CurveEvaluateDirect", 2.0})
