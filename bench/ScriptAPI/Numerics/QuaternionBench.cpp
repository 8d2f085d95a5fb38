// Script-side Quaternion arithmetic against the engine's Quaternionf, and a
// warm internal-call wrapper (one atomic load, one test, one indirect call)
// against a direct call through a function pointer.
#include <benchmark/benchmark.h>

#include "bench/BenchRatio.h"

#include "Platform/ScriptRuntime/ClassDecl.h"
#include "Runtime/Math/Quaternion.h"
#include "ScriptAPI/Core/QueltEngineCore.h"

namespace
{
namespace QE = QueltEngine;

void BM_ScriptQuaternionOps(benchmark::State& state)
{
    QE::Quaternion a{0.1f, 0.7f, -0.2f, 0.68f}, b{0.3f, -0.1f, 0.5f, 0.8f};
    QE::Vector3 v{1, 2, 3};
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(a);
        const QE::Quaternion p = QE::Quaternion::Normalize(QE::Quaternion::op_Multiply(a, b));
        float d = QE::Quaternion::Dot(p, b);
        v = QE::Quaternion::op_Multiply_Vector3(p, v);
        benchmark::DoNotOptimize(d);
        benchmark::DoNotOptimize(v);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScriptQuaternionOps);

void BM_NativeQuaternionOps(benchmark::State& state)
{
    Quaternionf a(0.1f, 0.7f, -0.2f, 0.68f), b(0.3f, -0.1f, 0.5f, 0.8f);
    Vector3f v(1, 2, 3);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(a);
        const Quaternionf p = Normalize(a * b);
        float d = Dot(p, b);
        v = RotateVectorByQuat(p, v);
        benchmark::DoNotOptimize(d);
        benchmark::DoNotOptimize(v);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NativeQuaternionOps);

int32_t Twice(int32_t v) { return v * 2; }
int32_t WarmWrapper(int32_t v) { return QUELT_SCRIPT_ICALL(int32_t (*)(int32_t), "QueltBench.Probe::Twice(System.Int32)")(v); }

void BM_WarmWrapperCall(benchmark::State& state)
{
    scriptruntime::AddInternalCall("QueltBench.Probe::Twice", reinterpret_cast<const void*>(&Twice));
    int32_t v = 1;
    WarmWrapper(v);
    for (auto _ : state)
    {
        v = WarmWrapper(v) & 0xFFFF;
        benchmark::DoNotOptimize(v);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WarmWrapperCall);

void BM_DirectPointerCall(benchmark::State& state)
{
    int32_t (*volatile fn)(int32_t) = &Twice;
    int32_t v = 1;
    for (auto _ : state)
    {
        v = fn(v) & 0xFFFF;
        benchmark::DoNotOptimize(v);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DirectPointerCall);
} // namespace

QUELT_BENCH_MAIN_WITH_RATIOS({"BM_ScriptQuaternionOps", "BM_NativeQuaternionOps", 1.5},
                             {"BM_WarmWrapperCall", "BM_DirectPointerCall", 2.0})
