#pragma once

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/RotationOrder.h"

namespace Quaternion
{
// The 3x3 rotation matrix of a unit quaternion (no normalisation).
void ToMatrix(const Quaternionf& q, Matrix3x3f& out);
}

// Rotation of a column-major 3x3 matrix as a unit quaternion.
Quaternionf MatrixToQuaternion(const Matrix3x3f& m);
// False (q untouched) when the look rotation is degenerate.
bool LookRotationToQuaternion(const Vector3f& forward, const Vector3f& up, Quaternionf* q);
Quaternionf EulerToQuaternion(const Vector3f& angles, int order);
// Per-angle table form of the Euler conversion; same angles as QuaternionToEuler.
Vector3f QuaternionToEulerScalar(const Quaternionf& q, int order);
// a * b * c, computed as (a * b) * c.
Quaternionf QuaternionMultiply3(const Quaternionf& a, const Quaternionf& b, const Quaternionf& c);
// Spherical interpolation along the shorter arc.
Quaternionf QuaternionSlerp(const Quaternionf& a, const Quaternionf& b, float t);
float QuaternionAngle(const Quaternionf& a, const Quaternionf& b);
