// Frustum culling of 10^6 boxes against 6 planes: the four-wide plane-group
// test against the scalar per-plane test, which it must answer identically.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench/BenchRatio.h"
#include "Runtime/Geometry/Intersection.h"

namespace
{
const size_t kBoxes = 1000000;

struct Scene
{
    std::vector<AABB> boxes;
    Plane planes[6];
    PlaneGroup groups[2];
    int groupCount = 0;

    Scene()
    {
        std::mt19937 rng(42);
        std::uniform_real_distribution<float> pos(-100.0f, 100.0f), size(0.1f, 3.0f);
        boxes.reserve(kBoxes);
        for (size_t i = 0; i < kBoxes; ++i)
            boxes.push_back(AABB(Vector3f(pos(rng), pos(rng), pos(rng)), Vector3f(size(rng), size(rng), size(rng))));
        Matrix4x4f proj, view, vp;
        proj.SetPerspective(60.0f, 1.5f, 0.3f, 150.0f);
        view.SetTranslate(Vector3f(0, 0, -20));
        MultiplyMatrices4x4(proj, view, vp);
        // Gribb-Hartmann planes of the view-projection matrix.
        for (int i = 0; i < 6; ++i)
        {
            const int row = i / 2;
            const float sign = (i & 1) ? -1.0f : 1.0f;
            Vector3f n(vp.Get(3, 0) + sign * vp.Get(row, 0), vp.Get(3, 1) + sign * vp.Get(row, 1), vp.Get(3, 2) + sign * vp.Get(row, 2));
            float d = vp.Get(3, 3) + sign * vp.Get(row, 3);
            float len = Magnitude(n);
            planes[i] = Plane(n / len, d / len);
        }
        groupCount = PlanesToSoA(planes, 6, groups) / 4;
        size_t visibleScalar = 0, visibleSoA = 0;
        for (const AABB& b : boxes)
        {
            bool s = IntersectAABBPlanes(b, planes, 6);
            bool v = IntersectAABBPlanesSoA(b, groups, groupCount);
            if (s != v)
            {
                std::fprintf(stderr, "four-wide and scalar answers differ\n");
                std::abort();
            }
            visibleScalar += s;
            visibleSoA += v;
        }
        std::printf("visible boxes: %zu of %zu (same answers in both forms)\n", visibleSoA, kBoxes);
    }
};

const Scene& GetScene()
{
    static Scene s;
    return s;
}

void BM_IntersectAABBPlanes(benchmark::State& state)
{
    const Scene& s = GetScene();
    for (auto _ : state)
    {
        size_t visible = 0;
        for (const AABB& b : s.boxes)
            visible += IntersectAABBPlanes(b, s.planes, 6);
        benchmark::DoNotOptimize(visible);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kBoxes));
}
BENCHMARK(BM_IntersectAABBPlanes)->Unit(benchmark::kMillisecond);

void BM_IntersectAABBPlanesSoA(benchmark::State& state)
{
    const Scene& s = GetScene();
    for (auto _ : state)
    {
        size_t visible = 0;
        for (const AABB& b : s.boxes)
            visible += IntersectAABBPlanesSoA(b, s.groups, s.groupCount);
        benchmark::DoNotOptimize(visible);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kBoxes));
}
BENCHMARK(BM_IntersectAABBPlanesSoA)->Unit(benchmark::kMillisecond);
} // namespace

QUELT_BENCH_MAIN_WITH_RATIOS({"BM_IntersectAABBPlanesSoA", "BM_IntersectAABBPlanes", 0})
