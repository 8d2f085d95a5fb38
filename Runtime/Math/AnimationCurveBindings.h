#pragma once

#include <cstddef>

#include "Runtime/Math/AnimationCurve.h"

// An exception recorded by a native curve call; the script binding raises it
// when the call returns. type is null when nothing was recorded.
struct CurveBindingException
{
    const char* type = nullptr;     // "IndexOutOfRangeException"
    const char* message = nullptr;  // the operation's name
    bool IsSet() const { return type != nullptr; }
};

// Native side of the script-facing AnimationCurve object.
namespace AnimationCurveBindings
{
AnimationCurve* Internal_Create(const Keyframe* keys, size_t count);
void Internal_Destroy(AnimationCurve* curve);
bool Internal_Equals(const AnimationCurve* a, const AnimationCurve* b);
int AddKeySmoothTangents(AnimationCurve& curve, float time, float value);
int MoveKey(AnimationCurve& curve, int index, const Keyframe& key, CurveBindingException* exception);
void RemoveKey(AnimationCurve& curve, int index, CurveBindingException* exception);
// Copies the keys, drops non-finite ones, sorts the rest by time.
void SetKeys(AnimationCurve& curve, const Keyframe* keys, size_t count);
Keyframe GetKey(const AnimationCurve& curve, int index, CurveBindingException* exception);
// An array borrowing the curve's key storage (not freed with the array); the
// binding copies it into a script array.
dynamic_array<Keyframe> GetKeys(AnimationCurve& curve);
void SmoothTangents(AnimationCurve& curve, int index, float weight, CurveBindingException* exception);
}  // namespace AnimationCurveBindings
