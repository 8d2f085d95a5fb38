#pragma once
// Native helpers behind the script API's numeric internal calls, callable
// directly by engine code and benchmarks.
#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"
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

} // namespace ScriptBindingsMath

// Box queries with the borders inside.
namespace BoundsScripting
{
bool Contains(const ScriptBindingsMath::Bounds& b, const Vector3f& p);
float SqrDistance(const ScriptBindingsMath::Bounds& b, const Vector3f& p);
// The point itself when inside, else clamped to the box on each axis.
Vector3f ClosestPoint(const ScriptBindingsMath::Bounds& b, const Vector3f& p);
} // namespace BoundsScripting

namespace MatrixScripting
{
Matrix4x4f TRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);
} // namespace MatrixScripting

// Rotations as scripts compute them (Euler angles in rotation order 4: z, x, y).
namespace QuaternionScripting
{
Quaternionf Slerp(const Quaternionf& a, const Quaternionf& b, float t); // t clamped to 0..1
Quaternionf SlerpUnclamped(const Quaternionf& a, const Quaternionf& b, float t);
Quaternionf Lerp(const Quaternionf& a, const Quaternionf& b, float t); // t clamped to 0..1
Quaternionf LerpUnclamped(const Quaternionf& a, const Quaternionf& b, float t);
Vector3f ToEuler(const Quaternionf& q); // radians
void ToAxisAngle(const Quaternionf& q, Vector3f* axis, float* angleRadians);
Quaternionf AngleAxis(float angleDegrees, const Vector3f& axis);
Quaternionf LookRotation(const Vector3f& forward, const Vector3f& upwards);
} // namespace QuaternionScripting
