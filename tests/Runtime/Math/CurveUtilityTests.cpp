#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Math/CurveUtility.h"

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

AnimationCurve WeightedCurve()
{
    AnimationCurve c = Curve({Key(0, 0, 0, 3), Key(1, 1, -1, 0)});
    c.m_Curve[0].weightedMode = kOutWeighted;
    c.m_Curve[0].outWeight = 0.7f;
    c.m_Curve[1].weightedMode = kInWeighted;
    c.m_Curve[1].inWeight = 0.15f;
    return c;
}
}  // namespace

TEST(CurveUtility, FindNearestKey)
{
    AnimationCurve c = Curve({Key(0, 0), Key(1, 0), Key(2, 0)});
    struct Case { float t; int index; };
    for (Case k : {Case{-1, 0}, Case{0.4f, 0}, Case{0.5f, 0}, Case{0.6f, 1}, Case{1.9f, 2}, Case{9, 2}})
        EXPECT_EQ(FindNearestKey(c, k.t), k.index) << k.t;
}

TEST(CurveUtility, CropCurve)
{
    AnimationCurve c = Curve({Key(0, 0, 0, 2), Key(1, 1, 0.5f, 0.5f), Key(2, 0, -1, 0)});
    AnimationCurve out;
    ASSERT_TRUE(CropCurve(c, out, 0.5f, 1.5f));
    ASSERT_EQ(out.GetKeyCount(), 3);
    EXPECT_EQ(out.GetKey(0).time, 0.0f);
    EXPECT_EQ(out.GetKey(1).time, 0.5f);
    EXPECT_EQ(out.GetKey(2).time, 1.0f);
    for (float t : {0.0f, 0.2f, 0.5f, 0.8f, 1.0f})
        EXPECT_NEAR(out.Evaluate(t), c.Evaluate(t + 0.5f), 1e-5f) << t;

    AnimationCurve untouched = Curve({Key(5, 5)});
    EXPECT_FALSE(CropCurve(c, untouched, 1.0f, 1.0005f));
    EXPECT_EQ(untouched.GetKeyCount(), 1);
    EXPECT_FALSE(CropCurve(AnimationCurve(), untouched, 0, 1));
    EXPECT_FALSE(CropCurve(c, untouched, std::nanf(""), 1));
    EXPECT_EQ(untouched.GetKeyCount(), 1);

    // The shift uses the unclamped start.
    ASSERT_TRUE(CropCurve(c, out, -1.0f, 2.0f));
    EXPECT_EQ(out.GetKey(0).time, 1.0f);
    EXPECT_EQ(out.GetKey(2).time, 3.0f);

    // A weighted curve keeps its shape through the split.
    AnimationCurve w = WeightedCurve();
    ASSERT_TRUE(CropCurve(w, out, 0.2f, 0.9f));
    for (float t : {0.0f, 0.1f, 0.35f, 0.6f, 0.7f})
        EXPECT_NEAR(out.Evaluate(t), w.Evaluate(t + 0.2f), 5e-4f) << t;
}

TEST(CurveUtility, InsertKeyPreservingShape)
{
    AnimationCurve c = Curve({Key(0, 0, 0, 2), Key(1, 1, -1, 0)});
    AnimationCurve before = c;
    KeyInsertHint hint;
    EXPECT_EQ(InsertKeyPreservingShape(c, 0.4f, &hint), 1);
    EXPECT_EQ(hint.time, std::numeric_limits<float>::infinity());
    for (float t : {0.1f, 0.4f, 0.7f})
        EXPECT_NEAR(c.Evaluate(t), before.Evaluate(t), 1e-5f);
    EXPECT_EQ(InsertKeyPreservingShape(c, 0.400001f), -1);
    EXPECT_EQ(InsertKeyPreservingShape(c, 5.0f), -1);

    AnimationCurve w = WeightedCurve();
    AnimationCurve wBefore = w;
    ASSERT_EQ(InsertKeyPreservingShape(w, 0.3f), 1);
    for (float t : {0.1f, 0.3f, 0.6f, 0.95f})
        EXPECT_NEAR(w.Evaluate(t), wBefore.Evaluate(t), 5e-4f) << t;

    AnimationCurve single = Curve({Key(0, 7, 3, 3)});
    ASSERT_EQ(InsertKeyPreservingShape(single, 2.0f), 1);
    EXPECT_EQ(single.GetKey(1).value, 7.0f);
    EXPECT_EQ(single.GetKey(1).inSlope, 0.0f);
}

TEST(CurveUtility, EvaluateSegmentKey)
{
    Keyframe l = Key(0, 0, 0, 1), r = Key(2, 2, 1, 0);
    Keyframe k = EvaluateSegmentKey(l, r, 1.0f);
    EXPECT_NEAR(k.value, 1.0f, 1e-6f);
    EXPECT_NEAR(k.inSlope, 1.0f, 1e-6f);
    EXPECT_EQ(k.inWeight, kDefaultWeight);
    EXPECT_EQ(EvaluateSegmentKey(l, r, -1.0f).value, 0.0f);
    EXPECT_EQ(EvaluateSegmentKey(l, r, 3.0f).value, 2.0f);
    Keyframe tiny = EvaluateSegmentKey(Key(0, 0, 0, 1), Key(1e-8f, 1, 0, 0), 0.5e-8f);
    EXPECT_EQ(tiny.outSlope, 5729578.0f);
    Keyframe stepped = EvaluateSegmentKey(Key(0, 3, 0, INFINITY), r, 1.0f);
    EXPECT_EQ(stepped.value, 3.0f);
    EXPECT_EQ(stepped.inSlope, INFINITY);
}

TEST(CurveUtility, MergeComponentCurve)
{
    // Into an empty target: defaults in the other components.
    AnimationCurve x = Curve({Key(0, 1, 0, 1), Key(1, 2, 1, 0)});
    x.m_RotationOrder = XYZ;
    Vector3Curve target;
    MergeComponentCurve(x, 0, target, Vector3f(7, 8, 9));
    ASSERT_EQ(target.GetKeyCount(), 2);
    EXPECT_EQ(target.GetKey(1).value, Vector3f(2, 8, 9));
    EXPECT_EQ(target.GetKey(0).outSlope, Vector3f(1, 0, 0));
    EXPECT_EQ(target.m_RotationOrder, XYZ);

    // Into a target with other key times: both curves' shapes survive.
    AnimationCurve y = Curve({Key(0.5f, 5, 0, 0), Key(1, 6, 0, 0)});
    MergeComponentCurve(y, 1, target, Vector3f(0, 0, 0));
    ASSERT_EQ(target.GetKeyCount(), 3);
    EXPECT_EQ(target.GetKey(1).time, 0.5f);
    for (float t : {0.25f, 0.5f, 0.75f})
        EXPECT_NEAR(target.Evaluate(t).x, x.Evaluate(t), 1e-5f) << t;
    EXPECT_NEAR(target.Evaluate(0.75f).y, y.Evaluate(0.75f), 1e-5f);
    EXPECT_NEAR(target.Evaluate(0.0f).y, 5.0f, 1e-5f);

    // A constant source writes its value with flat slopes.
    AnimationCurve constant = Curve({Key(0, 4, 9, 9)});
    MergeComponentCurve(constant, 2, target, Vector3f(0, 0, 0));
    for (const auto& k : target.m_Curve)
    {
        EXPECT_EQ(k.value.z, 4.0f);
        EXPECT_EQ(k.inSlope.z, 0.0f);
    }
}

TEST(CurveUtility, LoopTangentsAndLinearTangents)
{
    AnimationCurve c = Curve({Key(0, 0), Key(1, 1), Key(2, 0)});
    CloseCurveLoop(c, 3.0f);
    ASSERT_EQ(c.GetKeyCount(), 4);
    EXPECT_EQ(c.GetKey(3).value, 0.0f);
    // Across the seam: prev of key 0 is key 2 (value 0, one period back).
    EXPECT_FLOAT_EQ(c.GetKey(0).outSlope, 0.5f);
    EXPECT_FLOAT_EQ(c.GetKey(3).inSlope, c.GetKey(0).outSlope);
    CloseCurveLoop(c, 3.0f);  // existing end time: still 4 keys
    EXPECT_EQ(c.GetKeyCount(), 4);

    SetLinearTangents(c);
    EXPECT_FLOAT_EQ(c.GetKey(1).outSlope, -1.0f);
    EXPECT_FLOAT_EQ(c.GetKey(2).inSlope, -1.0f);
    EXPECT_NEAR(c.Evaluate(1.5f), 0.5f, 1e-6f);
}

TEST(CurveUtility, QuaternionContinuity)
{
    QuaternionCurve q;
    q.AddKey(QuaternionKeyframe(0, {0, 0, 0, 1}));
    q.AddKey(QuaternionKeyframe(1, {0, 0, 0, -1}));
    q.AddKey(QuaternionKeyframe(2, {0, 0.1f, 0, -0.99f}));
    EnsureQuaternionContinuity(q);
    // Key 0 is compared with the last key and flips; the others follow it.
    EXPECT_EQ(q.GetKey(0).value.w, -1.0f);
    EXPECT_EQ(q.GetKey(1).value.w, -1.0f);
    EXPECT_EQ(q.GetKey(2).value.w, -0.99f);
    EXPECT_EQ(q.GetKey(0).outSlope.w, 0.0f);

    q.m_Curve[2].value = -q.m_Curve[2].value;
    FixLastQuaternionKey(q);
    EXPECT_EQ(q.GetKey(2).value.w, -0.99f);
}

TEST(CurveUtility, ConvertWeightedToSampled)
{
    AnimationCurve w = WeightedCurve();
    AnimationCurve out;
    ASSERT_TRUE(ConvertWeightedToSampled(w, out, 30.0f));
    ASSERT_EQ(out.GetKeyCount(), 31);
    for (int i = 0; i <= 30; ++i)
    {
        EXPECT_NEAR(out.GetKey(i).time, i / 30.0f, 1e-6f);
        EXPECT_EQ(out.GetKey(i).weightedMode, 0);
        EXPECT_NEAR(out.GetKey(i).value, w.Evaluate(i / 30.0f), 1e-5f);
    }
    EXPECT_FALSE(IsWeightedCurve(out));
    EXPECT_TRUE(IsWeightedCurve(w));

    AnimationCurve plain = Curve({Key(0, 0), Key(1, 1)});
    AnimationCurve keep = Curve({Key(3, 3)});
    EXPECT_FALSE(ConvertWeightedToSampled(plain, keep, 30.0f));
    EXPECT_EQ(keep.GetKeyCount(), 1);

    // Keys before the first weighted segment are copied, after it appended.
    AnimationCurve mixed = Curve({Key(-1, 0), Key(0, 0, 0, 3), Key(1, 1, -1, 0), Key(2, 0)});
    mixed.m_Curve[1].weightedMode = kOutWeighted;
    ASSERT_TRUE(ConvertWeightedToSampled(mixed, out, 10.0f));
    EXPECT_EQ(out.GetKeyCount(), 1 + 11 + 1);
    EXPECT_EQ(out.GetKey(0).time, -1.0f);
    EXPECT_EQ(out.GetKey(12).time, 2.0f);
}
