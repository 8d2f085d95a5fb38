#pragma once

#include <utility>

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/RotationOrder.h"
#include "Runtime/Math/Vector3.h"

// Euler angles (radians) of q for a rotation order; (0, 0, 0) for an order
// outside 0..5. q is not renormalised.
Vector3f QuaternionToEuler(const Quaternionf& q, int order);
float Atan2Angle(float y, float x);
float SignedAsinAngle(float sign, float s);

Quaternionf FromToQuaternion(const Vector3f& from, const Vector3f& to);
// from and to are unit vectors.
Matrix3x3f FromToRotationMatrix(const Vector3f& from, const Vector3f& to);
Vector3f OrthoNormalVector(const Vector3f& n);
void OrthoNormalize(Vector3f* normal, Vector3f* tangent);
void OrthoNormalize(Vector3f* normal, Vector3f* tangent, Vector3f* binormal);
Vector3f MoveTowards(const Vector3f& current, const Vector3f& target, float maxDistance);
Vector3f RotateTowards(const Vector3f& current, const Vector3f& target, float maxRadians, float maxMagnitude);
Vector3f SlerpVector(const Vector3f& a, const Vector3f& b, float t);
// Unit vector and 1/|v|; components not above eps count as 0.
Vector3f NormalizeRobust(const Vector3f& v, float& invOriginalLength, float eps);
Matrix3x3f AxisAngleToMatrix(const Vector3f& axis, float angle);
// False with the identity for a degenerate view or up; false with the matrix
// untouched when the built axes are not orthonormal.
bool LookRotationToMatrix(const Vector3f& view, const Vector3f& up, Matrix3x3f* m);
// Moore-Penrose pseudo-inverse through a 3x3 singular value decomposition;
// finite for singular input.
Matrix3x3f PseudoInverse3x3(const Matrix3x3f& a);
