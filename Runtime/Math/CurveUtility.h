#pragma once

#include <limits>

#include "Runtime/Math/AnimationCurve.h"

// Editing services over keyframed curves used by animation import, clip
// building and the script API. Each works for the float, vector and
// quaternion curves unless its comment names one.

// Index of the key nearest to time (ties go to the earlier key).
template <class T>
int FindNearestKey(const AnimationCurveTpl<T>& curve, float time);

// Copies the part of curve inside [start, end] into out, with new end keys on
// the curve where the window does not meet a key, shifted so that start is 0.
// False (out untouched) for an invalid curve or a window of 0.001 or less.
template <class T>
bool CropCurve(const AnimationCurveTpl<T>& curve, AnimationCurveTpl<T>& out, float start, float end);

// Search state carried between insertions.
struct KeyInsertHint
{
    float time = std::numeric_limits<float>::infinity();
    int index = 0;
};

// Inserts a key at time without changing the curve's shape; the new index or -1.
template <class T>
int InsertKeyPreservingShape(AnimationCurveTpl<T>& curve, float time, KeyInsertHint* hint = nullptr);

// The key lying on the (non-weighted) segment between left and right at time.
template <class T>
KeyframeTpl<T> EvaluateSegmentKey(const KeyframeTpl<T>& left, const KeyframeTpl<T>& right, float time);

// Writes a float curve into component `component` of a vector or quaternion curve.
template <class T>
void MergeComponentCurve(const AnimationCurve& source, int component, AnimationCurveTpl<T>& target, const T& defaultValue);

// Tangent smoothing of one key with wrapped neighbours (the curve is a loop).
template <class T>
void RecalculateSplineSlopeLoop(AnimationCurveTpl<T>& curve, int index, float bias);

// Adds a key at endTime repeating the first key and smooths both ends as a loop.
template <class T>
void CloseCurveLoop(AnimationCurveTpl<T>& curve, float endTime);

void SetLinearTangents(AnimationCurve& curve);
template <class T>
void SetSegmentLinearTangent(AnimationCurveTpl<T>& curve, int segment);

// Flips quaternion keys so that neighbours lie in the same hemisphere.
void EnsureQuaternionContinuity(QuaternionCurve& curve);
void FixLastQuaternionKey(QuaternionCurve& curve);

// Replaces every weighted segment by keys sampled at sampleRate; false (out
// untouched) when the curve has no weighted segment.
template <class T>
bool ConvertWeightedToSampled(const AnimationCurveTpl<T>& curve, AnimationCurveTpl<T>& out, float sampleRate);

template <class T>
bool IsWeightedCurve(const AnimationCurveTpl<T>& curve);
