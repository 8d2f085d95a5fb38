#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/QuaternionMath.h"
#include "Runtime/Math/Random/Random.h"
#include "Runtime/Math/RotationConversions.h"

namespace
{
const float kPi = 3.14159265f;

Quaternionf AxisAngle(const Vector3f& axis, float angle)
{
    float s = std::sin(angle * 0.5f);
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f)};
}
}  // namespace

TEST(Quaternion, ToMatrixAndBackRoundTrips)
{
    // Cover the trace > 0 branch and each largest-diagonal branch.
    const Quaternionf cases[] = {
        Normalize(Quaternionf(0.1f, 0.2f, 0.3f, 0.9f)), AxisAngle({1, 0, 0}, 3.0f), AxisAngle({0, 1, 0}, 3.0f),
        AxisAngle({0, 0, 1}, 3.0f), Normalize(Quaternionf(0.5f, -0.5f, 0.5f, 0.1f))};
    for (const Quaternionf& q : cases)
    {
        Matrix3x3f m;
        Quaternion::ToMatrix(q, m);
        Quaternionf back = MatrixToQuaternion(m);
        if (Dot(back, q) < 0)
            back = -back;
        EXPECT_TRUE(CompareApproximately(back, q, 1e-5f)) << q.x << " " << q.y << " " << q.z << " " << q.w;
        EXPECT_TRUE(CompareApproximately(QuaternionToMatrix4x4(q).MultiplyVector3({1, 2, 3}),
                                         RotateVectorByQuat(q, {1, 2, 3}), 1e-5f));
    }
}

TEST(Quaternion, EulerRoundTripAllOrders)
{
    const Vector3f angles(0.3f, 0.2f, 0.1f);
    for (int order = 0; order < 6; ++order)
    {
        Quaternionf q = EulerToQuaternion(angles, order);
        Vector3f back = QuaternionToEuler(q, order);
        EXPECT_TRUE(CompareApproximately(back, angles, 2e-6f)) << "order " << order;
        EXPECT_TRUE(CompareApproximately(QuaternionToEulerScalar(q, order), back, 0.0f));
        EXPECT_EQ(QuaternionToEuler(Quaternionf::identity(), order), Vector3f(0, 0, 0));
    }
    EXPECT_EQ(QuaternionToEuler(Normalize(Quaternionf(0.1f, 0.2f, 0.3f, 0.9f)), 6), Vector3f(0, 0, 0));
    EXPECT_EQ(QuaternionToEulerScalar(Normalize(Quaternionf(0.1f, 0.2f, 0.3f, 0.9f)), -1), Vector3f(0, 0, 0));
}

TEST(Quaternion, EulerOrderMeansApplicationOrder)
{
    // XYZ applies x first: z * y * x.
    Quaternionf q = EulerToQuaternion({0.3f, 0.2f, 0.1f}, XYZ);
    Quaternionf expected = AxisAngle({0, 0, 1}, 0.1f) * AxisAngle({0, 1, 0}, 0.2f) * AxisAngle({1, 0, 0}, 0.3f);
    EXPECT_TRUE(CompareApproximately(q, expected, 1e-6f));
    Quaternionf zxy = EulerToQuaternion({0.3f, 0.2f, 0.1f}, ZXY);
    Quaternionf expectedZxy = AxisAngle({0, 1, 0}, 0.2f) * AxisAngle({1, 0, 0}, 0.3f) * AxisAngle({0, 0, 1}, 0.1f);
    EXPECT_TRUE(CompareApproximately(zxy, expectedZxy, 1e-6f));
}

TEST(Quaternion, EulerDegenerateMiddleQuarterTurn)
{
    // XYZ with y exactly +90 degrees: x absorbs x - z, z is 0.
    Quaternionf q = EulerToQuaternion({0.3f, kPi / 2, 0.1f}, XYZ);
    Vector3f e = QuaternionToEuler(q, XYZ);
    EXPECT_NEAR(e.x, 0.2f, 1e-5f);
    EXPECT_NEAR(e.y, kPi / 2, 1e-3f);
    EXPECT_EQ(e.z, 0.0f);
    // Whatever the order, the degenerate angles rebuild the same rotation.
    for (int order = 0; order < 6; ++order)
    {
        Vector3f a(0.3f, 0.2f, 0.1f);
        const int middle[6] = {1, 2, 2, 0, 0, 1};
        a[middle[order]] = kPi / 2;
        Quaternionf qo = EulerToQuaternion(a, order);
        Quaternionf rebuilt = EulerToQuaternion(QuaternionToEuler(qo, order), order);
        EXPECT_NEAR(std::fabs(Dot(rebuilt, qo)), 1.0f, 1e-5f) << "order " << order;
    }
}

TEST(Quaternion, SlerpPaths)
{
    Quaternionf a = AxisAngle({0, 1, 0}, 0.2f);
    for (float t : {0.0f, 0.3f, 1.0f})
        EXPECT_TRUE(CompareApproximately(QuaternionSlerp(a, -a, t), a, 1e-6f));

    // d = 0.96: normalised lerp; d = 0.94: sine path. Both stay on the arc.
    for (float d : {0.96f, 0.94f})
    {
        float theta = std::acos(d);
        Quaternionf b = AxisAngle({0, 1, 0}, 0.2f + 2.0f * theta);
        ASSERT_NEAR(Dot(a, b), d, 1e-6f);
        Quaternionf mid = QuaternionSlerp(a, b, 0.5f);
        Quaternionf lerp = Normalize(a + (b - a) * 0.5f);
        if (d > 0.95f)
        {
            EXPECT_TRUE(CompareApproximately(mid, lerp, 0.0f));
        }
        EXPECT_TRUE(CompareApproximately(mid, AxisAngle({0, 1, 0}, 0.2f + theta), 1e-5f));
    }
    EXPECT_NEAR(QuaternionAngle(a, AxisAngle({0, 1, 0}, 0.7f)), 0.5f, 1e-4f);
    EXPECT_EQ(QuaternionAngle(a, a), 0.0f);
}

TEST(Rotation, FromToAndLookRotation)
{
    Quaternionf half = FromToQuaternion({1, 0, 0}, {-1, 0, 0});
    EXPECT_NEAR(std::fabs(half.y), 1.0f, 1e-6f);
    EXPECT_EQ(FromToQuaternion({0, 0, 0}, {1, 0, 0}), Quaternionf::identity());
    Quaternionf q = FromToQuaternion({1, 0, 0}, {0, 3, 0});
    EXPECT_TRUE(CompareApproximately(RotateVectorByQuat(q, {1, 0, 0}), Vector3f(0, 1, 0), 1e-6f));
    Vector3f from = Normalize(Vector3f(1, 2, 3)), to = Normalize(Vector3f(-2, 0.5f, 1));
    EXPECT_TRUE(CompareApproximately(FromToRotationMatrix(from, to).MultiplyVector3(from), to, 1e-5f));

    Matrix3x3f m;
    EXPECT_FALSE(LookRotationToMatrix({0, 1, 0}, {0, 1, 0}, &m));
    EXPECT_TRUE(CompareApproximately(m, Matrix3x3f::identity, 0.0f));
    Quaternionf look;
    ASSERT_TRUE(LookRotationToQuaternion({1, 0, 0}, {0, 1, 0}, &look));
    EXPECT_TRUE(CompareApproximately(RotateVectorByQuat(look, {0, 0, 1}), Vector3f(1, 0, 0), 1e-6f));
}

TEST(Rotation, OrthoNormalizeAndTowards)
{
    Vector3f n(0, 0, 0), t(0, 1, 0);
    OrthoNormalize(&n, &t);
    EXPECT_EQ(n, Vector3f(1, 0, 0));
    EXPECT_EQ(t, Vector3f(0, 1, 0));
    Vector3f n2(0, 0, 2), t2(0, 0, 5), b2(0, 0, 1);
    OrthoNormalize(&n2, &t2, &b2);
    EXPECT_EQ(t2, OrthoNormalVector(Vector3f(0, 0, 1)));
    EXPECT_NEAR(Dot(n2, t2), 0.0f, 1e-6f);
    EXPECT_TRUE(CompareApproximately(b2, Cross(n2, t2), 1e-6f));

    EXPECT_EQ(MoveTowards({0, 0, 0}, {3, 4, 0}, 10), Vector3f(3, 4, 0));
    EXPECT_TRUE(CompareApproximately(MoveTowards({0, 0, 0}, {3, 4, 0}, 1), Vector3f(0.6f, 0.8f, 0), 1e-6f));
    Vector3f r = RotateTowards({1, 0, 0}, {0, 2, 0}, kPi / 4, 0.5f);
    EXPECT_NEAR(Magnitude(r), 1.5f, 1e-5f);
    EXPECT_NEAR(r.x, r.y, 1e-5f);

    Vector3f s = SlerpVector({1, 0, 0}, {0, 2, 0}, 0.5f);
    EXPECT_NEAR(Magnitude(s), 1.5f, 1e-5f);
    EXPECT_NEAR(s.x, s.y, 1e-5f);
    // Opposite vectors turn about OrthoNormalVector(a): halfway is perpendicular to both.
    Vector3f opposite = SlerpVector({1, 0, 0}, {-1, 0, 0}, 0.5f);
    EXPECT_NEAR(Magnitude(opposite), 1.0f, 1e-5f);
    EXPECT_NEAR(opposite.x, 0.0f, 1e-5f);
    EXPECT_NEAR(Dot(opposite, OrthoNormalVector({1, 0, 0})), 0.0f, 1e-5f);
}

TEST(Rotation, NormalizeRobust)
{
    float inv = -1;
    Vector3f v = NormalizeRobust({0, -4, 3}, inv, 1e-6f);
    EXPECT_TRUE(CompareApproximately(v, Vector3f(0, -0.8f, 0.6f), 1e-6f));
    EXPECT_NEAR(inv, 0.2f, 1e-7f);
    EXPECT_EQ(NormalizeRobust({1e-9f, 0, -1e-9f}, inv, 1e-6f), Vector3f(0, 1, 0));
    EXPECT_EQ(inv, 0.0f);
}

TEST(Rotation, PseudoInverse)
{
    Matrix3x3f d(2, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_TRUE(CompareApproximately(PseudoInverse3x3(d), Matrix3x3f(0.5f, 0, 0, 0, 0, 0, 0, 0, 0), 1e-6f));

    Matrix3x3f a(2, 1, 0, -1, 3, 1, 0.5f, 0, 4);
    Matrix3x3f inv = a;
    ASSERT_TRUE(inv.Invert());
    EXPECT_TRUE(CompareApproximately(PseudoInverse3x3(a), inv, 1e-4f));

    // Rank one: A A+ A = A.
    Matrix3x3f r1(1, 2, 3, 2, 4, 6, 3, 6, 9);
    Matrix3x3f p = PseudoInverse3x3(r1);
    for (float f : p.m_Data)
        EXPECT_TRUE(std::isfinite(f));
    EXPECT_TRUE(CompareApproximately(r1 * p * r1, r1, 1e-3f));
}

TEST(Rotation, PseudoInverseMoorePenroseOnRandomMatrices)
{
    Rand r(1);
    for (int n = 0; n < 300; ++n)
    {
        Matrix3x3f a;
        for (int i = 0; i < 9; ++i)
            a[i] = RangedRandom(r, -2.0f, 2.0f);
        if (n % 3 == 1)  // rank 2
            a.SetColumn(2, a.GetColumn(0) * 0.5f + a.GetColumn(1));
        if (n % 3 == 2)  // rank 1
        {
            a.SetColumn(1, a.GetColumn(0) * 2.0f);
            a.SetColumn(2, -a.GetColumn(0));
        }
        const Matrix3x3f p = PseudoInverse3x3(a);
        EXPECT_TRUE(CompareApproximately(a * p * a, a, 2e-3f)) << n;
        EXPECT_TRUE(CompareApproximately(p * a * p, p, 2e-3f * (1.0f + std::fabs(p[0]) + std::fabs(p[4]) + std::fabs(p[8]))))
            << n;
    }
}
