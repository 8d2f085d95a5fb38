// Curve evaluation with the segment cache, without it, and the reference: a
// plain linear interpolation over the same keys (binary search and lerp).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "Runtime/Math/AnimationCurve.h"

namespace
{
const int kKeys = 16;
const int kSamples = 256;

AnimationCurve MakeCurve()
{
    AnimationCurve c;
    for (int i = 0; i < kKeys; ++i)
    {
        Keyframe k(float(i), float((i * 7) % 5));
        k.inSlope = k.outSlope = float(i % 3) - 1.0f;
        c.AddKey(k);
    }
    return c;
}

// Times advancing by small steps, as a particle system or animation does.
std::vector<float> SampleTimes()
{
    std::vector<float> t(kSamples);
    for (int i = 0; i < kSamples; ++i)
        t[size_t(i)] = (kKeys - 1) * float(i) / kSamples;
    return t;
}

float ReferenceLerp(const std::vector<float>& times, const std::vector<float>& values, float t)
{
    auto it = std::upper_bound(times.begin(), times.end(), t);
    size_t hi = std::min(size_t(it - times.begin()), times.size() - 1);
    size_t lo = hi > 0 ? hi - 1 : 0;
    float span = times[hi] - times[lo];
    float f = span > 0 ? (t - times[lo]) / span : 0.0f;
    return values[lo] + (values[hi] - values[lo]) * f;
}
}  // namespace

static void BM_Reference_LinearInterpolation(benchmark::State& state)
{
    AnimationCurve c = MakeCurve();
    std::vector<float> times, values;
    for (const Keyframe& k : c.m_Curve)
    {
        times.push_back(k.time);
        values.push_back(k.value);
    }
    std::vector<float> samples = SampleTimes();
    for (auto _ : state)
    {
        float sum = 0;
        for (float t : samples)
            sum += ReferenceLerp(times, values, t);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_Reference_LinearInterpolation);

static void BM_CurveEvaluate_Cached(benchmark::State& state)
{
    AnimationCurve c = MakeCurve();
    std::vector<float> samples = SampleTimes();
    for (auto _ : state)
    {
        float sum = 0;
        for (float t : samples)
            sum += c.Evaluate(t);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_CurveEvaluate_Cached);

static void BM_CurveEvaluate_WithoutCache(benchmark::State& state)
{
    AnimationCurve c = MakeCurve();
    std::vector<float> samples = SampleTimes();
    for (auto _ : state)
    {
        float sum = 0;
        for (float t : samples)
            sum += c.EvaluateWithoutCache(t);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_CurveEvaluate_WithoutCache);

static void BM_CurveEvaluate_Weighted(benchmark::State& state)
{
    AnimationCurve c = MakeCurve();
    for (Keyframe& k : c.m_Curve)
    {
        k.weightedMode = kBothWeighted;
        k.inWeight = 0.2f;
        k.outWeight = 0.6f;
    }
    c.InvalidateCache();
    std::vector<float> samples = SampleTimes();
    for (auto _ : state)
    {
        float sum = 0;
        for (float t : samples)
            sum += c.Evaluate(t);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_CurveEvaluate_Weighted);
