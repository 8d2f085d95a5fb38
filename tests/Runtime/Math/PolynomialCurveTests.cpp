#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Runtime/Math/PolynomialCurve.h"

namespace
{
Keyframe Key(float t, float v, float in = 0.0f, float out = 0.0f)
{
    Keyframe k(t, v);
    k.inSlope = in;
    k.outSlope = out;
    return k;
}

AnimationCurve Curve(std::initializer_list<Keyframe> keys)
{
    AnimationCurve c;
    for (const Keyframe& k : keys)
        c.AddKey(k);
    return c;
}

// Reference integral of the curve by the trapezoid rule.
float NumericIntegral(const AnimationCurve& c, float t, float scale = 1.0f)
{
    const int steps = 4000;
    float sum = 0.0f;
    for (int i = 0; i < steps; ++i)
    {
        float a = t * i / steps, b = t * (i + 1) / steps;
        sum += (c.EvaluateClamp(a) + c.EvaluateClamp(b)) * 0.5f * (b - a);
    }
    return sum * scale;
}
}  // namespace

TEST(PolynomialCurve, Compatibility)
{
    struct Case { AnimationCurve curve; bool quick; };
    AnimationCurve weighted = Curve({Key(0, 0), Key(1, 1)});
    weighted.m_Curve[0].weightedMode = kOutWeighted;
    const Case cases[] = {
        {Curve({}), true},
        {Curve({Key(0.5f, 1)}), true},
        {Curve({Key(0, 0), Key(1.00005f, 1)}), true},
        {Curve({Key(0, 0), Key(1.001f, 1)}), false},
        {Curve({Key(0, 0), Key(0.3f, 0), Key(0.6f, 0), Key(1, 1)}), false},
        {weighted, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsQuickPolynomialCompatible(c.curve), c.quick) << c.curve.GetKeyCount();

    QuickPolynomialCurve q;
    q.split = 0.25f;
    EXPECT_FALSE(q.BuildCurve(cases[3].curve, 1.0f));
    EXPECT_EQ(q.split, 0.25f);  // untouched

    AnimationCurve ten;
    for (int i = 0; i < 10; ++i)
        ten.AddKey(Key(i / 9.0f, 0));
    EXPECT_EQ(ClassifyForPolynomial(ten), 3);
    AnimationCurve late = Curve({Key(0.1f, 0), Key(1, 1)});
    late.SetPreInfinity(2);
    EXPECT_EQ(ClassifyForPolynomial(late), 1);
    AnimationCurve early = Curve({Key(0, 0), Key(0.5f, 1)});
    early.SetPostInfinity(4);
    EXPECT_EQ(ClassifyForPolynomial(early), 2);
    EXPECT_EQ(ClassifyForPolynomial(AnimationCurve()), 0);
    EXPECT_EQ(ClassifyForPolynomial(Curve({Key(0.2f, 0), Key(0.8f, 1)})), 0);
}

TEST(PolynomialCurve, QuickForm)
{
    QuickPolynomialCurve q;
    ASSERT_TRUE(q.BuildCurve(Curve({Key(0, 0, 1, 1), Key(1, 1, 1, 1)}), 1.0f));
    EXPECT_NEAR(q.segment[0][0], 0.0f, 1e-6f);
    EXPECT_NEAR(q.segment[0][1], 0.0f, 1e-6f);
    EXPECT_EQ(q.segment[0][2], 1.0f);
    EXPECT_EQ(q.segment[0][3], 0.0f);
    EXPECT_EQ(q.split, 1.0f);
    q.Integrate();
    const float times[4] = {0.0f, 0.5f, 1.0f, 0.25f};
    float out[4];
    q.EvaluateIntegrated(times, out);
    EXPECT_NEAR(out[2], 0.5f, 1e-6f);
    EXPECT_NEAR(out[1], 0.125f, 1e-6f);

    AnimationCurve three = Curve({Key(0, 0, 0, 0), Key(0.5f, 2, 0, 0), Key(1, 1, 0, 0)});
    ASSERT_TRUE(q.BuildCurve(three, 2.0f));
    EXPECT_EQ(q.split, 0.5f);
    EXPECT_EQ(q.segment[1][3], 4.0f);  // starts at the middle key's value, scaled
    QuickPolynomialCurve single;
    ASSERT_TRUE(single.BuildCurve(Curve({Key(0.3f, 3)}), 2.0f));
    EXPECT_EQ(single.segment[1][3], 6.0f);

    QuickPolynomialCurve integrated = q, twice = q;
    integrated.Integrate();
    twice.DoubleIntegrate();
    for (float t : {0.2f, 0.5f, 0.8f, 1.0f})
    {
        const float ts[4] = {t, t, t, t};
        integrated.EvaluateIntegrated(ts, out);
        EXPECT_NEAR(out[0], NumericIntegral(three, t, 2.0f), 1e-4f) << t;
    }
    // d/dt of the double integral is the integral: compare by finite difference.
    const float ts[4] = {0.7f - 1e-3f, 0.7f + 1e-3f, 0.7f, 0.7f};
    twice.EvaluateDoubleIntegrated(ts, out);
    EXPECT_NEAR((out[1] - out[0]) / 2e-3f, NumericIntegral(three, 0.7f, 2.0f), 2e-3f);

    float mm[2];
    integrated.FindMinMaxIntegrated(mm);
    EXPECT_EQ(mm[0], 0.0f);
    EXPECT_NEAR(mm[1], NumericIntegral(three, 1.0f, 2.0f), 1e-4f);
    twice.FindMinMaxDoubleIntegrated(mm);
    EXPECT_EQ(mm[0], 0.0f);
    EXPECT_GT(mm[1], 0.0f);
}

TEST(PolynomialCurve, PiecewiseForm)
{
    PiecewisePolynomialCurve p;
    p.BuildCurve(AnimationCurve(), 3.0f);
    EXPECT_EQ(p.segmentCount, 1);
    EXPECT_EQ(p.segment[0][3], 3.0f);
    EXPECT_EQ(p.segmentEnd[0], 1.01f);
    p.BuildCurve(Curve({Key(0.4f, 2)}), 3.0f);
    EXPECT_EQ(p.segment[0][3], 6.0f);

    AnimationCurve c = Curve({Key(0.2f, 1, 0, 2), Key(0.8f, 3, -1, 0)});
    p.BuildCurve(c, 1.0f);
    ASSERT_EQ(p.segmentCount, 3);
    EXPECT_EQ(p.segmentEnd[0], 0.2f);
    EXPECT_EQ(p.segmentEnd[1], 0.8f);
    EXPECT_EQ(p.segmentEnd[2], 1.01f);
    EXPECT_EQ(p.segment[0][3], 1.0f);
    EXPECT_EQ(p.segment[2][3], 3.0f);

    PiecewisePolynomialCurve once = p, twice = p;
    once.Integrate();
    twice.DoubleIntegrate();
    float out[4];
    const float ts[4] = {0.1f, 0.5f, 0.9f, 1.0f};
    once.EvaluateIntegrated(ts, out);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(out[i], NumericIntegral(c, ts[i]), 1e-4f) << ts[i];
    const float beyond[4] = {1.5f, 0, 0, 0};
    once.EvaluateIntegrated(beyond, out);
    EXPECT_EQ(out[0], 1.0f);

    const float fd[4] = {0.6f - 1e-3f, 0.6f + 1e-3f, 0, 0};
    twice.EvaluateDoubleIntegrated(fd, out);
    EXPECT_NEAR((out[1] - out[0]) / 2e-3f, NumericIntegral(c, 0.6f), 2e-3f);

    // A curve dipping below zero: the integral's minimum is inside a segment.
    AnimationCurve dip = Curve({Key(0, -1, 0, 0), Key(0.5f, 1, 0, 0), Key(1, 1, 0, 0)});
    PiecewisePolynomialCurve d;
    d.BuildCurve(dip, 1.0f);
    d.Integrate();
    float mm[2];
    d.FindMinMaxIntegrated(mm);
    EXPECT_NEAR(mm[0], NumericIntegral(dip, 0.25f), 1e-4f);
    EXPECT_NEAR(mm[1], NumericIntegral(dip, 1.01f), 1e-3f);
}

TEST(PolynomialCurve, SolveCubicRoots)
{
    float r[3];
    ASSERT_EQ(SolveCubicRoots(1, 0, -1, 0, r), 3);
    EXPECT_NEAR(r[0], 1.0f, 1e-6f);
    std::sort(r + 1, r + 3);
    EXPECT_NEAR(r[1], -1.0f, 1e-6f);
    EXPECT_NEAR(r[2], 0.0f, 1e-6f);
    ASSERT_EQ(SolveCubicRoots(0, 1, 0, -1, r), 2);
    EXPECT_EQ(r[0], 1.0f);
    EXPECT_EQ(r[1], -1.0f);
    ASSERT_EQ(SolveCubicRoots(0, 0, 2, -1, r), 1);
    EXPECT_EQ(r[0], 0.5f);
    EXPECT_EQ(SolveCubicRoots(0, 0, 0, 1, r), 0);
    EXPECT_EQ(SolveCubicRoots(0, 1, 0, 1, r), 0);
    ASSERT_EQ(SolveCubicRoots(1, 0, 0, -8, r), 1);  // one real root
    EXPECT_NEAR(r[0], 2.0f, 1e-5f);
    ASSERT_GE(SolveCubicRoots(1, 0, 0, 8, r), 1);  // g = 0, q > 0
    EXPECT_NEAR(r[0], -2.0f, 1e-5f);
    ASSERT_GE(SolveCubicRoots(1, -3, 3, -1, r), 1);  // triple root at 1
    EXPECT_NEAR(r[0], 1.0f, 1e-4f);

    float mm[2] = {0, 0};
    const float v[4] = {3, -2, 1, 0.5f};
    MergeMinMax4(mm, v);
    EXPECT_EQ(mm[0], -2.0f);
    EXPECT_EQ(mm[1], 3.0f);
}
