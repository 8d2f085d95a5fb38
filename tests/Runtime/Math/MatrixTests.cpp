#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/QuaternionMath.h"

namespace
{
Matrix4x4f MakeMatrix(std::initializer_list<float> rowMajor)
{
    Matrix4x4f m;
    int i = 0;
    for (float v : rowMajor)
    {
        m.Get(i / 4, i % 4) = v;
        ++i;
    }
    return m;
}

bool IsAllZero(const Matrix4x4f& m)
{
    for (float f : m.m_Data)
        if (f != 0.0f)
            return false;
    return true;
}
}  // namespace

TEST(Matrix4x4, ConstructionLayoutIsColumnMajor)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(1, 2, 3));
    EXPECT_EQ(m[12], 1.0f);
    EXPECT_EQ(m[13], 2.0f);
    EXPECT_EQ(m[14], 3.0f);
    EXPECT_EQ(m.MultiplyPoint3(Vector3f(1, 1, 1)), Vector3f(2, 3, 4));

    m.SetAxesTransposed(Vector3f(1, 2, 3), Vector3f(4, 5, 6), Vector3f(7, 8, 9));
    EXPECT_EQ(m.Get(0, 1), 2.0f);
    EXPECT_EQ(m.Get(2, 0), 7.0f);
    EXPECT_EQ(m.Get(3, 3), 1.0f);

    m.SetPositionAndAxes(Vector3f(9, 8, 7), Vector3f(1, 0, 0), Vector3f(0, 2, 0), Vector3f(0, 0, 3));
    EXPECT_EQ(m.Get(1, 1), 2.0f);
    EXPECT_EQ(m.Get(0, 3), 9.0f);
}

TEST(Matrix4x4, TranslateAndScaleActOnColumns)
{
    Matrix4x4f m;
    m.SetScale(Vector3f(2, 3, 4));
    m.Translate(Vector3f(1, 1, 1));
    EXPECT_EQ(m.GetPosition(), Vector3f(2, 3, 4));
    m.Scale(Vector3f(0.5f, 1, 1));
    EXPECT_EQ(m.Get(0, 0), 1.0f);

    // SetTRInverse undoes SetTR.
    Quaternionf q = Normalize(Quaternionf(0.1f, 0.2f, 0.3f, 0.9f));
    Matrix4x4f tr, inv;
    tr.SetTR(Vector3f(1, -2, 3), q);
    inv.SetTRInverse(Vector3f(1, -2, 3), q);
    EXPECT_TRUE(CompareApproximately(tr * inv, Matrix4x4f::identity, 1e-5f));
}

TEST(Matrix4x4, Projections)
{
    Matrix4x4f p;
    p.SetPerspective(90.0f, 1.0f, 0.3f, 1000.0f);
    EXPECT_NEAR(p.Get(0, 0), 1.0f, 1e-6f);
    EXPECT_NEAR(p.Get(1, 1), 1.0f, 1e-6f);
    EXPECT_EQ(p.Get(3, 2), -1.0f);
    EXPECT_EQ(p.Get(3, 3), 0.0f);
    EXPECT_FLOAT_EQ(p.Get(2, 2), (0.3f + 1000.0f) / (0.3f - 1000.0f));

    // AdjustDepthRange on a perspective matrix gives the same near/far terms.
    Matrix4x4f q = p;
    q.AdjustDepthRange(0.3f, 1000.0f);
    EXPECT_NEAR(q.Get(2, 2), p.Get(2, 2), 1e-6f);
    EXPECT_NEAR(q.Get(2, 3), p.Get(2, 3), 1e-3f);

    Matrix4x4f o;
    o.SetOrtho(-2, 2, -1, 1, 0.1f, 10.0f);
    EXPECT_EQ(o.Get(0, 0), 0.5f);
    EXPECT_EQ(o.Get(1, 1), 1.0f);
    EXPECT_EQ(o.Get(3, 3), 1.0f);
    Matrix4x4f o2 = o;
    o2.AdjustDepthRange(0.1f, 10.0f);
    EXPECT_TRUE(CompareApproximately(o, o2, 1e-6f));
}

TEST(Matrix4x4, ProductsAndDeterminant)
{
    Matrix4x4f a = MakeMatrix({1, 2, 3, 4, 0, 1, 0, 2, 3, 0, 1, 1, 0, 0, 0, 1});
    Matrix4x4f b = MakeMatrix({2, 0, 0, 1, 0, 3, 0, 2, 0, 0, 4, 3, 0, 0, 0, 1});
    Matrix4x4f ab = a * b;
    EXPECT_EQ(ab.Get(0, 0), 2.0f);
    EXPECT_EQ(ab.Get(0, 3), 1 + 4 + 9 + 4.0f);
    Matrix4x4f self = a;
    MultiplyMatrices4x4(self, self);
    EXPECT_TRUE(CompareApproximately(self, a * a, 0.0f));
    Matrix4x4f affine;
    MultiplyMatrices3x4(a, b, affine);
    EXPECT_TRUE(CompareApproximately(affine, ab, 0.0f));

    EXPECT_FLOAT_EQ(b.GetDeterminant(), 24.0f);
    EXPECT_FLOAT_EQ(a.GetDeterminant(), Matrix3x3f(a).GetDeterminant());
}

TEST(Matrix4x4, InvertFull)
{
    Matrix4x4f a = MakeMatrix({4, 7, 2, 3, 0, 5, 0, 1, 2, 0, 6, 8, 1, 1, 0, 9});
    Matrix4x4f inv;
    ASSERT_TRUE(Matrix4x4f::InvertFull(a, inv));
    EXPECT_TRUE(CompareApproximately(a * inv, Matrix4x4f::identity, 1e-5f));

    // A zero column cannot be inverted: the output is all zero.
    Matrix4x4f singular = a;
    for (int r = 0; r < 4; ++r)
        singular.Get(r, 2) = 0.0f;
    EXPECT_FALSE(Matrix4x4f::InvertFull(singular, inv));
    EXPECT_TRUE(IsAllZero(inv));

    // No tolerance: a tiny but non-zero pivot inverts.
    Matrix4x4f tiny;
    tiny.Get(2, 2) = 1e-30f;
    ASSERT_TRUE(Matrix4x4f::InvertFull(tiny, inv));
    EXPECT_FLOAT_EQ(inv.Get(2, 2), 1e30f);
}

TEST(Matrix4x4, Invert3DAffineLimit)
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(1, 2, 3), Normalize(Quaternionf(0.3f, 0.1f, 0.2f, 0.9f)), Vector3f(2, 3, 0.5f));
    Matrix4x4f inv;
    ASSERT_TRUE(Matrix4x4f::Invert3DAffine(m, inv));
    EXPECT_TRUE(CompareApproximately(m * inv, Matrix4x4f::identity, 1e-5f));
    EXPECT_EQ(inv.Get(3, 3), 1.0f);

    struct Case { float det; bool ok; };
    for (Case c : {Case{1e-13f, false}, Case{1e-12f, true}})
    {
        Matrix4x4f s;
        s.SetScale(Vector3f(c.det, 1, 1));
        EXPECT_EQ(Matrix4x4f::Invert3DAffine(s, inv), c.ok) << c.det;
        if (!c.ok)
        {
            EXPECT_TRUE(IsAllZero(inv));
        }
    }
}

TEST(Matrix4x4, AxisScaleKindAndLossyScale)
{
    struct Case { Vector3f lengths; int kind; };
    for (Case c : {Case{{2, 2, 2}, kUniformScale}, Case{{1, 2, 1}, kNonUniformScale}, Case{{1, 1, 1}, kUnitScale},
                   Case{{0, 0, 0}, kNonUniformScale}})
    {
        Matrix4x4f m;
        m.SetScale(c.lengths);
        EXPECT_EQ(m.GetAxisScaleKind(1e-5f), c.kind);
    }
    Matrix4x4f m;
    m.SetScale(Vector3f(-2, 3, 4));
    EXPECT_EQ(m.GetLossyScale(), Vector3f(-2, 3, 4));
}

TEST(Matrix4x4, TransformVectorsAndBoxes)
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(5, 5, 5), Quaternionf::identity(), Vector3f(2, 2, 2));
    struct Padded { Vector3f v; float pad; };
    Padded in[2] = {{{1, 0, 0}, 7}, {{0, 1, 2}, 7}};
    Vector3f out[2];
    TransformVectors3x3(m, in, sizeof(Padded), out, sizeof(Vector3f), 2);
    EXPECT_EQ(out[0], Vector3f(2, 0, 0));
    EXPECT_EQ(out[1], Vector3f(0, 2, 4));

    const float centres[3][4] = {{0, 10, 20, 30}, {0, 0, 0, 0}, {0, 0, 0, 0}};
    const float extents[3][4] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    const float touching[6] = {12, 0, 0, 1, 1, 1};  // touches lane 1 (|10-12| = 2 = 1 + 1)
    const float apart[6] = {15, 0, 0, 1, 1, 1};
    EXPECT_TRUE(AnyBoxOverlap4(centres, extents, touching, 1));
    EXPECT_FALSE(AnyBoxOverlap4(centres, extents, apart, 1));
    EXPECT_FALSE(AnyBoxOverlap4(centres, extents, apart, 0));
}

TEST(Matrix3x3, InvertThroughFullInverse)
{
    Matrix3x3f m(2, 0, 0, 0, 4, 0, 1, 0, 1);
    Matrix3x3f inv = m;
    ASSERT_TRUE(inv.Invert());
    EXPECT_TRUE(CompareApproximately(m * inv, Matrix3x3f::identity, 1e-6f));
    Matrix3x3f it = m;
    ASSERT_TRUE(it.InvertTranspose());
    EXPECT_EQ(it.Get(0, 2), inv.Get(2, 0));
    Matrix3x3f singular(1, 2, 3, 2, 4, 6, 0, 0, 1);
    EXPECT_FALSE(singular.Invert());
    Matrix3x3f a = m;
    a.MultiplyRight(inv);
    EXPECT_TRUE(CompareApproximately(a, Matrix3x3f::identity, 1e-6f));
}
