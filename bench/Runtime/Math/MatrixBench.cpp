// Matrix inverses and quaternion conversions against plain scalar references
// (textbook cofactor inverse, textbook rotation formulas).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/QuaternionMath.h"
#include "Runtime/Math/RotationConversions.h"

namespace
{
Matrix4x4f MakeMatrix()
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(1, 2, 3), Normalize(Quaternionf(0.1f, 0.2f, 0.3f, 0.9f)), Vector3f(2, 1, 0.5f));
    return m;
}

// Reference: inverse by cofactors over the full 4x4.
bool ReferenceInverse(const float* m, float* inv)
{
    float c[16];
    c[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] + m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    c[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] - m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    c[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] + m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    c[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] - m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    c[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] - m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    c[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] + m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    c[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] - m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    c[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] + m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    c[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] + m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    c[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] - m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    c[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] + m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    c[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] - m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    c[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] - m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    c[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] + m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    c[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] - m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    c[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] + m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    float det = m[0] * c[0] + m[1] * c[4] + m[2] * c[8] + m[3] * c[12];
    if (det == 0)
        return false;
    for (int i = 0; i < 16; ++i)
        inv[i] = c[i] / det;
    return true;
}
}  // namespace

static void BM_Reference_CofactorInverse(benchmark::State& state)
{
    Matrix4x4f m = MakeMatrix(), out;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(m);
        benchmark::DoNotOptimize(ReferenceInverse(m.m_Data, out.m_Data));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Reference_CofactorInverse);

static void BM_InvertFull(benchmark::State& state)
{
    Matrix4x4f m = MakeMatrix(), out;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(m);
        benchmark::DoNotOptimize(Matrix4x4f::InvertFull(m, out));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_InvertFull);

static void BM_Invert3DAffine(benchmark::State& state)
{
    Matrix4x4f m = MakeMatrix(), out;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(m);
        benchmark::DoNotOptimize(Matrix4x4f::Invert3DAffine(m, out));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Invert3DAffine);

// Reference rotation conversions: textbook formulas without the table forms.
static void BM_Reference_QuaternionToMatrix(benchmark::State& state)
{
    Quaternionf q = Normalize(Quaternionf(0.1f, 0.2f, 0.3f, 0.9f));
    float m[9];
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(q);
        float x = q.x, y = q.y, z = q.z, w = q.w;
        m[0] = 1 - 2 * (y * y + z * z); m[3] = 2 * (x * y - z * w); m[6] = 2 * (x * z + y * w);
        m[1] = 2 * (x * y + z * w); m[4] = 1 - 2 * (x * x + z * z); m[7] = 2 * (y * z - x * w);
        m[2] = 2 * (x * z - y * w); m[5] = 2 * (y * z + x * w); m[8] = 1 - 2 * (x * x + y * y);
        benchmark::DoNotOptimize(m);
    }
}
BENCHMARK(BM_Reference_QuaternionToMatrix);

static void BM_QuaternionToMatrix(benchmark::State& state)
{
    Quaternionf q = Normalize(Quaternionf(0.1f, 0.2f, 0.3f, 0.9f));
    Matrix3x3f m;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(q);
        Quaternion::ToMatrix(q, m);
        benchmark::DoNotOptimize(m);
    }
}
BENCHMARK(BM_QuaternionToMatrix);

static void BM_Reference_MatrixToQuaternion(benchmark::State& state)
{
    Matrix3x3f m;
    Quaternion::ToMatrix(Normalize(Quaternionf(0.1f, 0.2f, 0.3f, 0.9f)), m);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(m);
        // Trace-positive branch only, as a lower bound.
        float s = std::sqrt(1.0f + m.Get(0, 0) + m.Get(1, 1) + m.Get(2, 2)) * 2.0f;
        Quaternionf q((m.Get(2, 1) - m.Get(1, 2)) / s, (m.Get(0, 2) - m.Get(2, 0)) / s, (m.Get(1, 0) - m.Get(0, 1)) / s, 0.25f * s);
        benchmark::DoNotOptimize(q);
    }
}
BENCHMARK(BM_Reference_MatrixToQuaternion);

static void BM_MatrixToQuaternion(benchmark::State& state)
{
    Matrix3x3f m;
    Quaternion::ToMatrix(Normalize(Quaternionf(0.1f, 0.2f, 0.3f, 0.9f)), m);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(m);
        Quaternionf q = MatrixToQuaternion(m);
        benchmark::DoNotOptimize(q);
    }
}
BENCHMARK(BM_MatrixToQuaternion);

static void BM_Reference_QuaternionToEulerZXY(benchmark::State& state)
{
    Quaternionf q = EulerToQuaternion(Vector3f(0.3f, 0.2f, 0.1f), ZXY);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(q);
        float x = q.x, y = q.y, z = q.z, w = q.w;
        Vector3f e(-std::asin(std::clamp(2 * (y * z - x * w), -1.0f, 1.0f)),
                   std::atan2(2 * (x * z + y * w), w * w - x * x - y * y + z * z),
                   std::atan2(2 * (x * y + z * w), w * w - x * x + y * y - z * z));
        benchmark::DoNotOptimize(e);
    }
}
BENCHMARK(BM_Reference_QuaternionToEulerZXY);

static void BM_QuaternionToEulerZXY(benchmark::State& state)
{
    Quaternionf q = EulerToQuaternion(Vector3f(0.3f, 0.2f, 0.1f), ZXY);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(q);
        Vector3f e = QuaternionToEuler(q, ZXY);
        benchmark::DoNotOptimize(e);
    }
}
BENCHMARK(BM_QuaternionToEulerZXY);

static void BM_EulerToQuaternionZXY(benchmark::State& state)
{
    Vector3f e(0.3f, 0.2f, 0.1f);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(e);
        Quaternionf q = EulerToQuaternion(e, ZXY);
        benchmark::DoNotOptimize(q);
    }
}
BENCHMARK(BM_EulerToQuaternionZXY);
