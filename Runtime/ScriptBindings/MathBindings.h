#pragma once
// Native helpers behind the script API's numeric internal calls, callable
// directly by engine code and benchmarks.
#include <cstdint>

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

namespace ScriptBindingsMath
{
// A box as scripts hold it: centre, then half the size.
struct Bounds
{
    Vector3f center;
    Vector3f extents;
};

// One step of the engine-wide generator, taken whole even when several
// threads draw at once.
uint32_t DrawSharedRandom();
// t * min + (1 - t) * max with t from the low 23 bits of one draw.
float RandomRange(float min, float max);
// min inclusive, max exclusive in either order; min == max draws nothing.
int32_t RandomRangeInt(int32_t min, int32_t max);

int32_t NextPowerOfTwo(int32_t value);
int32_t ClosestPowerOfTwo(int32_t value);
bool IsPowerOfTwo(int32_t value);
float GammaToLinearSpace(float value);
float LinearToGammaSpace(float value);
// Exact binary16 to binary32.
float HalfToFloat(uint16_t half);

bool BoundsContains(const Bounds& b, const Vector3f& p);
float BoundsSqrDistance(const Bounds& b, const Vector3f& p);
Vector3f BoundsClosestPoint(const Bounds& b, const Vector3f& p);

Quaternionf QuaternionLerp(const Quaternionf& a, const Quaternionf& b, float t, bool clamp);
void ToAxisAngle(const Quaternionf& q, Vector3f* axis, float* angleRadians);
Quaternionf AngleAxis(float angleDegrees, const Vector3f& axis);
Quaternionf LookRotation(const Vector3f& forward, const Vector3f& upwards);
} // namespace ScriptBindingsMath
