#include "Runtime/Math/PolynomialCurve.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Math/CurveUtility.h"

namespace
{
void SetConstant(float seg[4], float value)
{
    seg[0] = seg[1] = seg[2] = 0.0f;
    seg[3] = value;
}

void SetFromCache(float seg[4], const AnimationCurve& curve, int lhs)
{
    CurveCache cache;
    curve.CalculateCacheData(cache, lhs, lhs + 1, 0.0f);
    for (int i = 0; i < 4; ++i)
        seg[i] = cache.coeff[i];
}

void ScaleCoefficients(float seg[4], const float factors[4])
{
    for (int i = 0; i < 4; ++i)
        seg[i] *= factors[i];
}

const float kIntegrate[4] = {1.0f / 4.0f, 1.0f / 3.0f, 1.0f / 2.0f, 1.0f};
const float kDoubleIntegrate[4] = {1.0f / 20.0f, 1.0f / 12.0f, 1.0f / 6.0f, 1.0f / 2.0f};
const float kDifferentiate[4] = {4.0f, 3.0f, 2.0f, 1.0f};

// d * (c3 + d * (c2 + d * (c1 + d * c0)))
inline float Horner(const float c[4], float d)
{
    return d * (c[3] + d * (c[2] + d * (c[1] + d * c[0])));
}

// Integral of an unintegrated cubic over [0, d].
inline float IntegralOf(const float c[4], float d)
{
    float integrated[4] = {c[0], c[1], c[2], c[3]};
    ScaleCoefficients(integrated, kIntegrate);
    return Horner(integrated, d);
}

double SignedCbrt(double v)
{
    return v < 0.0 ? -std::cbrt(-v) : std::cbrt(v);
}

void Widen(float minMax[2], float v)
{
    minMax[0] = std::min(minMax[0], v);
    minMax[1] = std::max(minMax[1], v);
}

// Adds the values of an integrated curve at the derivative's roots inside
// [start, end) and at end.
template <class Eval>
void WidenBySegment(float minMax[2], const float integrated[4], float start, float end, Eval evaluate)
{
    float derivative[4] = {integrated[0], integrated[1], integrated[2], integrated[3]};
    ScaleCoefficients(derivative, kDifferentiate);
    float roots[3];
    const int count = SolveCubicRoots(derivative[0], derivative[1], derivative[2], derivative[3], roots);
    for (int i = 0; i < count; ++i)
    {
        const float t = start + roots[i];
        if (start <= t && t < end)
            Widen(minMax, evaluate(t));
    }
    Widen(minMax, evaluate(end));
}
}  // namespace

bool IsQuickPolynomialCompatible(const AnimationCurve& curve)
{
    const int n = curve.GetKeyCount();
    if (n > 3 || IsWeightedCurve(curve))
        return false;
    if (n >= 2)
        return std::fabs(curve.m_Curve.front().time) <= 0.0001f && std::fabs(curve.m_Curve.back().time - 1.0f) <= 0.0001f;
    return true;
}

int ClassifyForPolynomial(const AnimationCurve& curve)
{
    const int n = curve.GetKeyCount();
    if (n == 0)
        return 0;
    const float first = curve.m_Curve.front().time, last = curve.m_Curve.back().time;
    auto loops = [](int mode) { return mode == 4 || mode == 2; };
    if (first != 0.0f && loops(curve.GetPreInfinity()))
        return 1;
    if (last != 1.0f && loops(curve.GetPostInfinity()))
        return 2;
    const int segments = (n - 1) + (first != 0.0f ? 1 : 0) + (last != 1.0f ? 1 : 0);
    if (segments >= 9)
        return 3;
    return 0;
}

int SolveCubicRoots(float a, float b, float c, float d, float roots[3])
{
    if (std::fabs(a) < 0.0001f)
    {
        if (std::fabs(b) < 0.00001f)
        {
            if (std::fabs(c) > 0.00001f)
            {
                roots[0] = -d / c;
                return 1;
            }
            return 0;
        }
        const float disc = c * c - 4.0f * b * d;
        if (disc < 0.0f)
            return 0;
        const float s = std::sqrt(disc);
        roots[0] = (s - c) / (2.0f * b);
        roots[1] = (-s - c) / (2.0f * b);
        return 2;
    }

    const double A = a, B = b, C = c, D = d;
    const double f = B / (3.0 * A);
    const double g = C / (3.0 * A) - f * f;
    const double h = g * g * g;
    const double q = D / (2.0 * A) + f * f * f - (C / A) * f / 2.0;
    double r;
    if (h + q * q > 0.0)
    {
        const double R = SignedCbrt(std::sqrt(h + q * q) - q);
        // With g = 0 and q > 0 the first cube root vanishes; the root is then
        // the cube root of -2q on its own.
        r = R != 0.0 ? R - f - g / R : SignedCbrt(-2.0 * q) - f;
    }
    else if (h == 0.0)
    {
        r = -f;  // triple root
    }
    else
    {
        const double sq = std::sqrt(-h);
        const double phi = std::acos(std::clamp(-q / sq, -1.0, 1.0));
        const double m = std::pow(sq, 1.0 / 3.0);
        const double amplitude = m - g / m;
        r = -INFINITY;
        for (int k = 0; k < 3; ++k)
            r = std::max(r, amplitude * std::cos((phi + 2.0 * M_PI * k) / 3.0) - f);
    }

    const float rf = float(r);
    roots[0] = rf;
    const float qb = rf * a + b;
    const float qc = rf * b + c + rf * rf * a;
    const float disc = qb * qb - 4.0f * a * qc;
    if (disc < 0.0f)
        return 1;
    const float s = std::sqrt(disc);
    roots[1] = (s - qb) / (2.0f * a);
    roots[2] = (-s - qb) / (2.0f * a);
    return 3;
}

void MergeMinMax4(float minMax[2], const float values[4])
{
    for (int i = 0; i < 4; ++i)
        Widen(minMax, values[i]);
}

// ---------------------------------------------------------------------------
// QuickPolynomialCurve

bool QuickPolynomialCurve::BuildCurve(const AnimationCurve& curve, float scale)
{
    if (!IsQuickPolynomialCompatible(curve))
        return false;
    for (auto& seg : segment)
        SetConstant(seg, 0.0f);
    split = 1.0f;
    const int n = curve.GetKeyCount();
    if (n == 1)
    {
        SetConstant(segment[0], curve.m_Curve[0].value);
        SetConstant(segment[1], curve.m_Curve[0].value);
    }
    else if (n >= 2)
    {
        for (int i = 0; i < 2; ++i)
        {
            if (i + 1 < n)
                SetFromCache(segment[i], curve, i);
            else
                std::copy(segment[i - 1], segment[i - 1] + 4, segment[i]);
        }
        if (n >= 3)
            split = curve.m_Curve[1].time;
    }
    for (auto& seg : segment)
        for (float& c : seg)
            c *= scale;
    return true;
}

void QuickPolynomialCurve::Integrate()
{
    ScaleCoefficients(segment[0], kIntegrate);
    ScaleCoefficients(segment[1], kIntegrate);
}

void QuickPolynomialCurve::DoubleIntegrate()
{
    integralAtSplit = IntegralOf(segment[0], split);
    ScaleCoefficients(segment[0], kDoubleIntegrate);
    ScaleCoefficients(segment[1], kDoubleIntegrate);
}

void QuickPolynomialCurve::EvaluateIntegrated(const float times[4], float out[4]) const
{
    for (int i = 0; i < 4; ++i)
    {
        const float a = std::min(times[i], split);
        const float b = std::max(times[i] - split, 0.0f);
        out[i] = Horner(segment[0], a) + Horner(segment[1], b);
    }
}

void QuickPolynomialCurve::EvaluateDoubleIntegrated(const float times[4], float out[4]) const
{
    for (int i = 0; i < 4; ++i)
    {
        const float a = std::min(times[i], split);
        const float b = std::max(times[i] - split, 0.0f);
        out[i] = integralAtSplit * b + a * Horner(segment[0], a) + b * Horner(segment[1], b);
    }
}

void QuickPolynomialCurve::FindMinMaxIntegrated(float minMax[2]) const
{
    minMax[0] = minMax[1] = 0.0f;
    auto evaluate = [this](float t) {
        const float times[4] = {t, t, t, t};
        float out[4];
        EvaluateIntegrated(times, out);
        return out[0];
    };
    WidenBySegment(minMax, segment[0], 0.0f, split, evaluate);
    WidenBySegment(minMax, segment[1], split, 1.0f, [&](float t) { return evaluate(t); });
}

void QuickPolynomialCurve::FindMinMaxDoubleIntegrated(float minMax[2]) const
{
    minMax[0] = minMax[1] = 0.0f;
    for (int i = 0; i < 20; i += 4)
    {
        const float times[4] = {(i + 1) * 0.05f, (i + 2) * 0.05f, (i + 3) * 0.05f, (i + 4) * 0.05f};
        float values[4];
        EvaluateDoubleIntegrated(times, values);
        MergeMinMax4(minMax, values);
    }
}

// ---------------------------------------------------------------------------
// PiecewisePolynomialCurve

void PiecewisePolynomialCurve::BuildCurve(const AnimationCurve& curve, float scale)
{
    for (int i = 0; i < kMaxSegments; ++i)
    {
        SetConstant(segment[i], 0.0f);
        integrationCache[i] = doubleIntegrationCache[i] = segmentEnd[i] = 0.0f;
    }
    segmentCount = 1;
    segmentEnd[0] = 1.01f;
    const int n = curve.GetKeyCount();
    if (n == 0)
    {
        SetConstant(segment[0], scale);
        return;
    }
    if (n == 1)
    {
        SetConstant(segment[0], curve.m_Curve[0].value * scale);
        return;
    }
    const auto& keys = curve.m_Curve;
    int count = 0;
    auto add = [&](float end) -> float* {
        if (count >= kMaxSegments)
            return nullptr;
        segmentEnd[count] = end;
        return segment[count++];
    };
    if (keys.front().time != 0.0f)
        if (float* seg = add(keys.front().time))
            SetConstant(seg, keys.front().value);
    for (int i = 0; i + 1 < n; ++i)
        if (float* seg = add(keys[i + 1].time))
            SetFromCache(seg, curve, i);
    if (keys.back().time != 1.0f)
        if (float* seg = add(1.0f))
            SetConstant(seg, keys.back().value);
    segmentCount = count;
    segmentEnd[count - 1] = 1.01f;
    for (int i = 0; i < count; ++i)
        for (float& c : segment[i])
            c *= scale;
}

void PiecewisePolynomialCurve::Integrate()
{
    float sum = 0.0f;
    for (int i = 0; i < segmentCount; ++i)
    {
        integrationCache[i] = sum;
        sum += IntegralOf(segment[i], segmentEnd[i] - SegmentStart(i));
    }
    for (int i = 0; i < segmentCount; ++i)
        ScaleCoefficients(segment[i], kIntegrate);
}

void PiecewisePolynomialCurve::DoubleIntegrate()
{
    float sum = 0.0f;
    for (int i = 0; i < segmentCount; ++i)
    {
        integrationCache[i] = sum;
        sum += IntegralOf(segment[i], segmentEnd[i] - SegmentStart(i));
    }
    for (int i = 0; i < segmentCount; ++i)
        ScaleCoefficients(segment[i], kDoubleIntegrate);
    float doubleSum = 0.0f;
    for (int i = 0; i < segmentCount; ++i)
    {
        doubleIntegrationCache[i] = doubleSum;
        const float d = std::max(0.0f, segmentEnd[i] - SegmentStart(i));
        doubleSum += integrationCache[i] * d + d * Horner(segment[i], d);
    }
}

void PiecewisePolynomialCurve::EvaluateIntegrated(const float times[4], float out[4]) const
{
    for (int k = 0; k < 4; ++k)
    {
        const float t = times[k];
        out[k] = 1.0f;
        for (int j = 0; j < segmentCount; ++j)
            if (segmentEnd[j] >= t)
            {
                out[k] = integrationCache[j] + Horner(segment[j], t - SegmentStart(j));
                break;
            }
    }
}

void PiecewisePolynomialCurve::EvaluateDoubleIntegrated(const float times[4], float out[4]) const
{
    for (int k = 0; k < 4; ++k)
    {
        const float t = times[k];
        out[k] = 1.0f;
        for (int j = 0; j < segmentCount; ++j)
            if (segmentEnd[j] >= t)
            {
                const float d = t - SegmentStart(j);
                out[k] = doubleIntegrationCache[j] + d * integrationCache[j] + d * Horner(segment[j], d);
                break;
            }
    }
}

void PiecewisePolynomialCurve::FindMinMaxIntegrated(float minMax[2]) const
{
    minMax[0] = minMax[1] = 0.0f;
    auto evaluate = [this](float t) {
        const float times[4] = {t, t, t, t};
        float out[4];
        EvaluateIntegrated(times, out);
        return out[0];
    };
    for (int i = 0; i < segmentCount; ++i)
        WidenBySegment(minMax, segment[i], SegmentStart(i), segmentEnd[i], evaluate);
}

void PiecewisePolynomialCurve::FindMinMaxDoubleIntegrated(float minMax[2]) const
{
    minMax[0] = minMax[1] = 0.0f;
    for (int i = 0; i < 20; i += 4)
    {
        const float times[4] = {(i + 1) * 0.05f, (i + 2) * 0.05f, (i + 3) * 0.05f, (i + 4) * 0.05f};
        float values[4];
        EvaluateDoubleIntegrated(times, values);
        MergeMinMax4(minMax, values);
    }
}
