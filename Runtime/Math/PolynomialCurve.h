#pragma once

#include <cstdint>

#include "Runtime/Math/AnimationCurve.h"

// Polynomial forms of a curve over normalised time 0..1 that evaluate four
// times at once without a segment search, integrate once or twice, and give
// their minimum and maximum quickly (particle systems use them per property).
// A segment is four floats, the coefficients of d^3, d^2, d and 1 in local
// time d; after integration of d^4 .. d, after double integration of d^5 .. d^2.

// True for a curve of at most three unweighted keys spanning 0..1.
bool IsQuickPolynomialCompatible(const AnimationCurve& curve);

// 0 when the piecewise form can represent the curve; 1 when its first key is
// not at 0 and the pre wrap mode loops or ping-pongs; 2 likewise for the last
// key and post wrap mode; 3 when it needs nine or more segments.
int ClassifyForPolynomial(const AnimationCurve& curve);

// Real roots of a x^3 + b x^2 + c x + d = 0; returns how many (0..3).
int SolveCubicRoots(float a, float b, float c, float d, float roots[3]);

// Widens (minMax[0], minMax[1]) by four values.
void MergeMinMax4(float minMax[2], const float values[4]);

struct QuickPolynomialCurve
{
    float segment[2][4] = {};
    float split = 1.0f;          // segment 0 covers [0, split), segment 1 [split, 1]
    float integralAtSplit = 0.0f;

    // False, writing nothing, when the curve is not quick-compatible.
    bool BuildCurve(const AnimationCurve& curve, float scale);
    void Integrate();
    void DoubleIntegrate();
    void EvaluateIntegrated(const float times[4], float out[4]) const;
    void EvaluateDoubleIntegrated(const float times[4], float out[4]) const;
    void FindMinMaxIntegrated(float minMax[2]) const;
    void FindMinMaxDoubleIntegrated(float minMax[2]) const;
};

struct PiecewisePolynomialCurve
{
    enum { kMaxSegments = 8 };
    float segment[kMaxSegments][4] = {};
    float integrationCache[kMaxSegments] = {};
    float doubleIntegrationCache[kMaxSegments] = {};
    float segmentEnd[kMaxSegments] = {};  // the last end is 1.01
    int32_t segmentCount = 1;

    // Weights are ignored: every key pair becomes its Hermite cubic. Segments
    // past the eighth are dropped (ClassifyForPolynomial reports such curves).
    void BuildCurve(const AnimationCurve& curve, float scale);
    void Integrate();
    void DoubleIntegrate();
    void EvaluateIntegrated(const float times[4], float out[4]) const;
    void EvaluateDoubleIntegrated(const float times[4], float out[4]) const;
    void FindMinMaxIntegrated(float minMax[2]) const;
    void FindMinMaxDoubleIntegrated(float minMax[2]) const;

    float SegmentStart(int i) const { return i == 0 ? 0.0f : segmentEnd[i - 1]; }
};
