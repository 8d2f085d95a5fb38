#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/AnimationCurveBindings.h"

namespace
{
const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

Keyframe Key(float t, float v, float in = 0.0f, float out = 0.0f)
{
    Keyframe k(t, v);
    k.inSlope = in;
    k.outSlope = out;
    return k;
}

AnimationCurve Curve(std::initializer_list<Keyframe> keys, int pre = kWrapClamp, int post = kWrapClamp)
{
    AnimationCurve c;
    for (const Keyframe& k : keys)
        c.AddKey(k);
    c.m_PreInfinity = pre;
    c.m_PostInfinity = post;
    return c;
}

// Linear ramp 0 -> 1 over [0, 1] expressed as a Hermite segment.
AnimationCurve Ramp(int pre = kWrapClamp, int post = kWrapClamp)
{
    return Curve({Key(0, 0, 1, 1), Key(1, 1, 1, 1)}, pre, post);
}
}  // namespace

TEST(AnimationCurve, DefaultsAndDegenerateCurves)
{
    AnimationCurve empty;
    EXPECT_EQ(empty.m_PreInfinity, kWrapClamp);
    EXPECT_EQ(empty.m_RotationOrder, ZXY);
    EXPECT_EQ(empty.Evaluate(3.0f), 0.0f);
    EXPECT_EQ(empty.EvaluateClamp(3.0f), 0.0f);
    EXPECT_EQ(empty.GetRange(), std::make_pair(kInf, -kInf));
    Vector3Curve emptyVec;
    EXPECT_EQ(emptyVec.Evaluate(1.0f), Vector3f(0, 0, 0));
    QuaternionCurve emptyQuat;
    EXPECT_EQ(emptyQuat.Evaluate(1.0f), Quaternionf(0, 0, 0, 0));

    for (int code = 0; code < 4; ++code)
    {
        AnimationCurve single = Curve({Key(2, 7)}, code, code);
        for (float t : {-100.0f, 2.0f, 5.0f})
            EXPECT_EQ(single.Evaluate(t), 7.0f);
    }

    AnimationCurve badTime = Curve({Key(0, 1), Key(kInf, 2)});
    EXPECT_EQ(badTime.Evaluate(0.5f), 0.0f);
    AnimationCurve nanTime;
    nanTime.m_Curve = {Key(kNaN, 1), Key(1, 2)};
    EXPECT_EQ(nanTime.Evaluate(0.5f), 0.0f);
}

TEST(AnimationCurve, WrapModes)
{
    struct Case { int pre, post; float t, expected; };
    const Case cases[] = {
        {kWrapClamp, kWrapClamp, 0.5f, 0.5f},
        {kWrapClamp, kWrapClamp, 2.0f, 1.0f},
        {kWrapClamp, kWrapClamp, -5.0f, 0.0f},
        {kWrapClamp, kWrapRepeat, 1.0f, 0.0f},     // last key time starts the next cycle
        {kWrapClamp, kWrapRepeat, 1.25f, 0.25f},
        {kWrapClamp, kWrapDefault, 3.75f, 0.75f},
        {kWrapRepeat, kWrapClamp, -0.25f, 0.75f},
        {kWrapPingPong, kWrapPingPong, 1.25f, 0.75f},
        {kWrapPingPong, kWrapPingPong, 2.25f, 0.25f},
        {kWrapPingPong, kWrapPingPong, -0.25f, 0.25f},
    };
    for (const Case& c : cases)
    {
        AnimationCurve curve = Ramp(c.pre, c.post);
        EXPECT_NEAR(curve.Evaluate(c.t), c.expected, 1e-5f) << c.pre << "/" << c.post << " t=" << c.t;
        EXPECT_NEAR(curve.EvaluateWithoutCache(c.t), c.t == 1.0f && c.post == kWrapRepeat ? 1.0f : c.expected, 1e-5f);
        // A second evaluation served from the cache agrees.
        EXPECT_NEAR(curve.Evaluate(c.t), c.expected, 1e-5f);
    }
}

TEST(AnimationCurve, CacheServesNearbyTimesAndIsEmptiedByEdits)
{
    AnimationCurve c = Curve({Key(0, 0), Key(1, 1), Key(2, 0), Key(3, 1)});
    EXPECT_NEAR(c.Evaluate(0.5f), 0.5f, 1e-6f);
    EXPECT_EQ(c.m_Cache.index, 0);
    EXPECT_EQ(c.m_Cache.time, 0.0f);
    EXPECT_EQ(c.m_Cache.timeEnd, 1.0f);
    c.Evaluate(2.5f);
    EXPECT_EQ(c.m_Cache.index, 2);
    c.Evaluate(1.5f);  // backward probe from the hint
    EXPECT_EQ(c.m_Cache.index, 1);

    // Clamp segment before the first key spans 1000 time units.
    c.Evaluate(-10.0f);
    EXPECT_EQ(c.m_Cache.time, -1010.0f);
    EXPECT_EQ(c.m_Cache.timeEnd, 0.0f);

    c.AddKey(Key(4, 5));
    EXPECT_EQ(c.m_Cache.time, kInf);
    EXPECT_EQ(c.m_Cache.index, 0);
    EXPECT_EQ(c.m_ClampCache.time, kInf);

    // A caller's cache leaves the curve's own untouched.
    CurveCache mine;
    c.Evaluate(3.5f, &mine);
    EXPECT_EQ(mine.index, 3);
    EXPECT_EQ(c.m_Cache.time, kInf);
}

TEST(AnimationCurve, EvaluateClampAtLastKey)
{
    AnimationCurve c = Curve({Key(0, 0, 0, 2), Key(1, 3, 5, 0)});
    c.m_PostInfinity = kWrapRepeat;  // ignored by EvaluateClamp
    EXPECT_FLOAT_EQ(c.EvaluateClamp(1.0f), 3.0f);
    EXPECT_FLOAT_EQ(c.EvaluateClamp(1.001f), 3.0f);
    EXPECT_FLOAT_EQ(c.EvaluateClamp(-4.0f), 0.0f);
    EXPECT_NEAR(c.EvaluateClamp(0.5f), c.EvaluateWithoutCache(0.5f), 1e-5f);
}

TEST(AnimationCurve, SteppedSegments)
{
    AnimationCurve c = Curve({Key(0, 2, 0, kInf), Key(1, 5), Key(2, 9)});
    for (float t : {0.0f, 0.3f, 0.99f})
    {
        EXPECT_EQ(c.Evaluate(t), 2.0f);
        EXPECT_EQ(c.EvaluateWithoutCache(t), 2.0f);
    }
    Vector3Curve v;
    Vector3Keyframe a(0, {1, 1, 1}), b(1, {3, 3, 3});
    a.outSlope = {kInf, 0, 0};
    v.AddKey(a);
    v.AddKey(b);
    Vector3f r = v.Evaluate(0.5f);
    EXPECT_EQ(r.x, 1.0f);  // stepped component
    EXPECT_NEAR(r.y, 2.0f, 1e-6f);
    QuaternionCurve q;
    QuaternionKeyframe qa(0, {0, 0, 0, 1}), qb(1, {0, 1, 0, 0});
    qa.outSlope = {0, 0, kInf, 0};
    q.AddKey(qa);
    q.AddKey(qb);
    EXPECT_EQ(q.Evaluate(0.5f), Quaternionf(0, 0, 0, 1));  // one stepped component steps all
    EXPECT_EQ(q.EvaluateWithoutCache(0.5f), Quaternionf(0, 0, 0, 1));
}

TEST(AnimationCurve, QuaternionCurveIsNotNormalised)
{
    QuaternionCurve q;
    q.AddKey(QuaternionKeyframe(0, {0, 0, 0, 1}));
    q.AddKey(QuaternionKeyframe(1, {0, 1, 0, 0}));
    Quaternionf mid = q.Evaluate(0.5f);
    EXPECT_NEAR(mid.y, 0.5f, 1e-6f);
    EXPECT_NEAR(mid.w, 0.5f, 1e-6f);
}

TEST(AnimationCurve, WeightedSegments)
{
    // Weights of 1/3 in force give the Hermite segment.
    AnimationCurve hermite = Curve({Key(0, 0, 0, 2), Key(2, 1, -1, 0)});
    AnimationCurve weighted = hermite;
    weighted.m_Curve[0].weightedMode = kOutWeighted;
    weighted.m_Curve[1].weightedMode = kInWeighted;
    weighted.InvalidateCache();
    for (float t : {0.1f, 0.5f, 1.0f, 1.7f})
        EXPECT_NEAR(weighted.Evaluate(t), hermite.Evaluate(t), 1e-5f) << t;
    EXPECT_EQ(weighted.m_Cache.time, kInf);  // weighted segments are never cached

    // Heavy weights: the curve passes the end points and stays monotone here.
    weighted.m_Curve[0].outWeight = 0.9f;
    weighted.m_Curve[1].inWeight = 0.05f;
    weighted.InvalidateCache();
    EXPECT_NEAR(weighted.Evaluate(0.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(weighted.Evaluate(1.9999f), 1.0f, 1e-3f);
    float prev = -1.0f;
    for (float t = 0.0f; t < 0.6f; t += 0.05f)
    {
        float v = weighted.Evaluate(t);
        EXPECT_GE(v, prev);
        prev = v;
    }
}

TEST(AnimationCurve, SolveBezierParameterCases)
{
    // Linear case: weights 1/3 give u = s.
    EXPECT_NEAR(SolveBezierParameter(0.3f, kDefaultWeight, 1.0f - kDefaultWeight), 0.3f, 1e-5f);
    // Every case inverts the time polynomial.
    struct Case { float w1, x2; };
    for (Case c : {Case{0.9f, 0.95f}, Case{0.1f, 0.2f}, Case{0.5f, 0.5f}, Case{0.0f, 1.0f}, Case{0.6f, 0.9f}})
        for (float s : {0.05f, 0.4f, 0.8f})
        {
            float u = SolveBezierParameter(s, c.w1, c.x2);
            float iu = 1.0f - u;
            float x = 3 * u * iu * iu * c.w1 + 3 * u * u * iu * c.x2 + u * u * u;
            EXPECT_NEAR(x, s, 2e-4f) << c.w1 << " " << c.x2 << " s=" << s;
        }
}

TEST(AnimationCurve, SolveBezierParameterSweep)
{
    // With handles inside (0, 1) the time polynomial is monotone: exactly one
    // root, whichever branch (cubic with one or three real roots, quadratic,
    // linear) the solve takes. (A handle of length 0 beside one near the same
    // end loses about 0.01 to the single-precision cancellation of the solve.)
    int worst = 0;
    float worstError = 0.0f;
    for (int i = 1; i < 20; ++i)
        for (int j = 1; j < 20; ++j)
            for (int k = 1; k < 20; ++k)
            {
                const float w1 = i / 20.0f, x2 = j / 20.0f, s = k / 20.0f;
                const float u = SolveBezierParameter(s, w1, x2);
                const float iu = 1.0f - u;
                const float x = 3 * u * iu * iu * w1 + 3 * u * u * iu * x2 + u * u * u;
                if (std::fabs(x - s) > worstError)
                {
                    worstError = std::fabs(x - s);
                    worst = i * 10000 + j * 100 + k;
                }
            }
    EXPECT_LT(worstError, 1e-3f) << "w1=" << worst / 10000 << "/20 x2=" << worst / 100 % 100 << "/20 s=" << worst % 100 << "/20";
}

TEST(AnimationCurveEditing, AddKeyKeepsOrderAndRejectsDuplicates)
{
    AnimationCurve c = Curve({Key(1, 1), Key(0, 0), Key(2, 2)});
    ASSERT_EQ(c.GetKeyCount(), 3);
    EXPECT_EQ(c.GetKey(0).time, 0.0f);
    EXPECT_EQ(c.AddKey(Key(1, 5)), -1);
    EXPECT_EQ(c.GetKeyCount(), 3);
    EXPECT_EQ(c.AddKey(Key(1.000001f, 5)), 2);
    c.RemoveKeys(1, 3);
    EXPECT_EQ(c.GetKeyCount(), 2);
    EXPECT_EQ(c.GetKey(1).time, 2.0f);
}

TEST(AnimationCurveEditing, WrapModeTable)
{
    struct Case { int mode, stored, readBack; };
    for (Case c : {Case{0, 3, 0}, Case{1, 2, 8}, Case{2, 1, 2}, Case{3, 2, 8}, Case{4, 0, 4}, Case{7, 2, 8},
                   Case{-1, 2, 8}})
    {
        AnimationCurve curve;
        curve.SetPreInfinity(c.mode);
        curve.SetPostInfinity(c.mode);
        EXPECT_EQ(curve.m_PreInfinity, c.stored);
        EXPECT_EQ(curve.GetPreInfinity(), c.readBack);
        EXPECT_EQ(curve.GetPostInfinity(), c.readBack);
    }
    AnimationCurve odd;
    odd.m_PostInfinity = 17;
    EXPECT_EQ(odd.GetPostInfinity(), 8);
}

TEST(AnimationCurveEditing, MoveKey)
{
    struct Case { float newTime; int index; float storedTime; };
    for (Case c : {Case{2.000005f, 1, 1.0f}, Case{1.5f, 1, 1.5f}, Case{0.999995f, 1, 0.999995f}, Case{2.5f, 2, 2.5f},
                   // Exactly on the first or last remaining key: the key keeps its old time.
                   Case{3.0f, 1, 1.0f}, Case{0.0f, 1, 1.0f}})
    {
        AnimationCurve curve = Curve({Key(0, 0), Key(1, 1), Key(2, 2), Key(3, 3)});
        int index = curve.MoveKey(1, Key(c.newTime, 42));
        ASSERT_EQ(curve.GetKeyCount(), 4) << c.newTime;
        EXPECT_EQ(index, c.index) << c.newTime;
        EXPECT_EQ(curve.GetKey(index).time, c.storedTime) << c.newTime;
        EXPECT_EQ(curve.GetKey(index).value, 42.0f);
    }
}

TEST(AnimationCurveEditing, RecalculateSplineSlope)
{
    AnimationCurve c = Curve({Key(0, 0), Key(1, 2), Key(3, 3)});
    struct Case { float bias, slope; };
    for (Case k : {Case{1, 2.0f}, Case{-1, 0.5f}, Case{0, 1.25f}})
    {
        RecalculateSplineSlope(c, 1, k.bias);
        EXPECT_FLOAT_EQ(c.GetKey(1).inSlope, k.slope);
        EXPECT_FLOAT_EQ(c.GetKey(1).outSlope, k.slope);
    }
    RecalculateSplineSlope(c, 0, 0);
    EXPECT_FLOAT_EQ(c.GetKey(0).outSlope, 2.0f);
    RecalculateSplineSlope(c, 2, 0);
    EXPECT_FLOAT_EQ(c.GetKey(2).inSlope, 0.5f);

    // A neighbour at the same time gives a zero quotient, in the middle and at the ends.
    AnimationCurve same;
    same.m_Curve = {Key(0, 0), Key(0, 5), Key(1, 6)};
    RecalculateSplineSlope(same, 1, 1);
    EXPECT_EQ(same.GetKey(1).outSlope, 0.0f);
    RecalculateSplineSlope(same, 0, 0);
    EXPECT_EQ(same.GetKey(0).outSlope, 0.0f);
    AnimationCurve sameEnd;
    sameEnd.m_Curve = {Key(0, 0), Key(1, 1), Key(1, 5)};
    RecalculateSplineSlope(sameEnd, 2, 0);
    EXPECT_EQ(sameEnd.GetKey(2).inSlope, 0.0f);
}

TEST(AnimationCurveEditing, AddKeySmoothTangentsAndScaleTime)
{
    AnimationCurve c = Curve({Key(0, 0), Key(2, 2)});
    EXPECT_EQ(c.AddKeySmoothTangents(1, 4), 1);
    EXPECT_FLOAT_EQ(c.GetKey(0).outSlope, 4.0f);
    EXPECT_FLOAT_EQ(c.GetKey(1).inSlope, 1.0f);  // (4 + -2) / 2
    EXPECT_FLOAT_EQ(c.GetKey(2).inSlope, -2.0f);
    c.ScaleTime(2);
    EXPECT_EQ(c.GetKey(2).time, 4.0f);
    EXPECT_FLOAT_EQ(c.GetKey(2).inSlope, -1.0f);
}

TEST(AnimationCurveEditing, FindSegmentIndex)
{
    AnimationCurve c = Curve({Key(0, 0), Key(1, 0), Key(2, 0), Key(3, 0), Key(4, 0), Key(5, 0)});
    EXPECT_EQ(c.FindSegmentIndex(0.0f), -1);
    EXPECT_EQ(c.FindSegmentIndex(5.0f), -1);
    EXPECT_EQ(c.FindSegmentIndex(2.5f), 2);
    EXPECT_EQ(c.FindSegmentIndex(2.0f), 1);
    for (int hint = 0; hint < 6; ++hint)
        for (float t : {0.5f, 1.5f, 2.5f, 3.5f, 4.5f})
            EXPECT_EQ(c.FindSegmentIndex(t, hint), (int)t) << hint << " " << t;
}

TEST(AnimationCurveEditing, SplitWeightedSegmentKeepsShape)
{
    Keyframe l = Key(0, 0, 0, 3), r = Key(2, 1, -1, 0);
    l.weightedMode = kOutWeighted;
    l.outWeight = 0.7f;
    r.weightedMode = kInWeighted;
    r.inWeight = 0.2f;
    auto split = SplitWeightedSegment(l, r, 0.8f);
    EXPECT_EQ(split.key.weightedMode, kBothWeighted);
    EXPECT_EQ(split.key.time, 0.8f);
    Keyframe l2 = l, r2 = r;
    l2.outWeight = split.lhsOutWeight;
    r2.inWeight = split.rhsInWeight;
    for (float t : {0.1f, 0.4f, 0.8f, 1.2f, 1.9f})
    {
        float whole = InterpolateKeyframe(l, r, t);
        float halves = t <= 0.8f ? InterpolateKeyframe(l2, split.key, t) : InterpolateKeyframe(split.key, r2, t);
        EXPECT_NEAR(halves, whole, 2e-4f) << t;
    }
}

TEST(AnimationCurveBindings, ScriptFacingOperations)
{
    Keyframe keys[] = {Key(3, 3), Key(1, 1), Key(2, kNaN), Key(0, 0)};
    AnimationCurve* c = AnimationCurveBindings::Internal_Create(keys, 4);
    ASSERT_EQ(c->GetKeyCount(), 3);
    EXPECT_EQ(c->GetKey(0).time, 0.0f);
    EXPECT_EQ(c->GetKey(2).time, 3.0f);

    CurveBindingException ex;
    Keyframe k = AnimationCurveBindings::GetKey(*c, 5, &ex);
    EXPECT_STREQ(ex.type, "IndexOutOfRangeException");
    EXPECT_STREQ(ex.message, "GetKey");
    EXPECT_EQ(k.inWeight, kDefaultWeight);
    for (auto op : {0, 1, 2})
    {
        CurveBindingException e;
        if (op == 0)
        {
            EXPECT_EQ(AnimationCurveBindings::MoveKey(*c, -1, Key(9, 9), &e), 0);
        }
        if (op == 1)
            AnimationCurveBindings::RemoveKey(*c, 3, &e);
        if (op == 2)
            AnimationCurveBindings::SmoothTangents(*c, 3, 0, &e);
        EXPECT_STREQ(e.message, op == 0 ? "MoveKey" : op == 1 ? "RemoveKey" : "SmoothTangents");
        EXPECT_EQ(c->GetKeyCount(), 3);
    }

    dynamic_array<Keyframe> borrowed = AnimationCurveBindings::GetKeys(*c);
    EXPECT_EQ(borrowed.data(), c->m_Curve.data());
    EXPECT_FALSE(borrowed.owns_data());
    AnimationCurve* copy = AnimationCurveBindings::Internal_Create(borrowed.data(), borrowed.size());
    EXPECT_TRUE(AnimationCurveBindings::Internal_Equals(c, copy));
    copy->SetPostInfinity(2);
    EXPECT_FALSE(AnimationCurveBindings::Internal_Equals(c, copy));
    EXPECT_FALSE(AnimationCurveBindings::Internal_Equals(c, nullptr));
    EXPECT_TRUE(AnimationCurveBindings::Internal_Equals(nullptr, nullptr));

    AnimationCurve empty;
    EXPECT_EQ(AnimationCurveBindings::GetKeys(empty).size(), 0u);
    AnimationCurveBindings::Internal_Destroy(copy);
    AnimationCurveBindings::Internal_Destroy(c);
    AnimationCurveBindings::Internal_Destroy(nullptr);
}

namespace
{
// Records the declared fields of one level.
struct RecordingTransfer
{
    int version = 0;
    std::vector<std::string> names;
    bool reading = false;
    void SetVersion(int v) { version = v; }
    bool IsReading() const { return reading; }
    template <class T>
    void Transfer(T&, const char* name)
    {
        names.push_back(name);
    }
};
}  // namespace

TEST(AnimationCurve, DeclaredStoredForm)
{
    RecordingTransfer keyFields;
    Keyframe k;
    k.Transfer(keyFields);
    EXPECT_EQ(keyFields.version, 3);
    EXPECT_EQ(keyFields.names, (std::vector<std::string>{"time", "value", "inSlope", "outSlope", "weightedMode",
                                                          "inWeight", "outWeight"}));

    AnimationCurve c;
    c.AddKey(Keyframe(0, 1));
    c.AddKey(Keyframe(1, 2));
    c.Evaluate(0.5f);
    ASSERT_NE(c.m_Cache.time, kInf);
    RecordingTransfer curveFields;
    curveFields.reading = true;
    c.Transfer(curveFields);
    EXPECT_EQ(curveFields.version, 2);
    EXPECT_EQ(curveFields.names,
              (std::vector<std::string>{"m_Curve", "m_PreInfinity", "m_PostInfinity", "m_RotationOrder"}));
    EXPECT_EQ(c.m_Cache.time, kInf);  // a read empties the caches
}
