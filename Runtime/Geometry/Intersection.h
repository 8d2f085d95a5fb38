#pragma once

// Shared geometry routines for boxes, spheres, planes, rays and frusta. All are
// pure functions on 32-bit floats, callable from any thread.

#include <cstddef>
#include <cstdint>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/dynamic_array.h"


// ---- Boxes and points ----
AABB TransformAABB(const AABB& box, const Matrix4x4f& m);
void TransformAABB(const AABB& box, const Matrix4x4f& m, AABB& out);
AABB TransformAABBByPose(const AABB& box, const Vector3f& position, const Quaternionf& rotation);
AABB InverseTransformAABBByPose(const AABB& box, const Vector3f& position, const Quaternionf& rotation);
AABB TransformAABBByCorners(const AABB& box, const Matrix4x4f& m);
MinMaxAABB TransformAABBCorners(const MinMaxAABB& box, const Matrix4x4f& m);
void GetAABBCorners(const AABB& box, Vector3f out[8]);
void GetMinMaxAABBCorners(const MinMaxAABB& box, Vector3f out[8]);
bool AABBContainsPoint(const AABB& box, const Vector3f& p);
// True when every minimum of a is >= b's and every maximum of a is <= b's,
// that is when a lies inside b.
bool AABBContainsAABB(const AABB& a, const AABB& b);
Vector3f ClosestPointOnAABB(const Vector3f& p, const AABB& box, float& sqrDistance);
float SqrDistanceToAABB(const Vector3f& p, const AABB& box);
bool IntersectAABBAABB(const AABB& a, const AABB& b);
bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b);
bool IntersectMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b);
bool IntersectionOfMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b, MinMaxAABB& out);
bool IntersectSphereAABB(const AABB& box, const Sphere& sphere);
bool CapsuleInsideSphere(const Vector3f& p0, const Vector3f& p1, float capsuleRadius, const Sphere& sphere);
float TriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c);
Vector2f ClosestPointOnSegment2D(const Vector2f& p, const Vector2f& a, const Vector2f& b);

// ---- Plane sets ----
bool IntersectAABBPlanes(const AABB& box, const Plane* planes, int count);
bool IntersectAABBPlanesMasked(const AABB& box, const Plane* planes, uint32_t mask);

// Four planes in lanes: x, y, z and d of planes 0..3.
struct alignas(16) PlaneGroup
{
    float x[4];
    float y[4];
    float z[4];
    float d[4];
};
// Groups planes by four; a short last group repeats the last plane. Returns
// the plane count rounded up to a multiple of 4 (groups = result / 4).
int PlanesToSoA(const Plane* planes, int count, PlaneGroup* out);
bool IntersectAABBPlanesSoA(const AABB& box, const PlaneGroup* groups, int groupCount);
bool IntersectSpherePlanesSoA(const Sphere& sphere, const PlaneGroup* groups, int groupCount);
float SmallestPenetrationBehindPlanes(const Vector3f& p, const Plane* planes, int count);

// ---- Rays and segments ----
bool IntersectRayPlane(const Ray& ray, const Plane& plane, float& t);
// Returns the index of the first plane hit (t through outT) or -1 (outT = -1).
int RayFirstPlaneHit(const Ray& ray, const Plane* planes, int count, float& outT);
bool IntersectRayTriangle(const Ray& ray, const Vector3f& v0, const Vector3f& v1, const Vector3f& v2, float& t);
bool IntersectRayAABB(const Ray& ray, const AABB& box, float& tNear, float& tFar);
bool IntersectRayAABB(const Ray& ray, const AABB& box, float& tNear);
bool IntersectSegmentPlane(const Vector3f& a, const Vector3f& b, const Plane& plane, Vector3f& out);
bool IntersectSegmentLine2D(const Vector2f& p0, const Vector2f& p1, const Vector2f& q0, const Vector2f& q1, Vector2f& out);

// ---- Frusta ----
// Corners in the order near (-1,-1), (1,-1), (1,1), (-1,1), then far likewise.
void ExtractFrustumCorners(const Matrix4x4f& m, Vector3f out[8]);
void SliceFrustumCorners(const Vector3f corners[8], float a, float b, Vector3f out[8]);
void PyramidFarCorners(const Matrix4x4f& m, float d, float k, Vector3f out[4]);
// Projects polygons (vertex counts per polygon) through m, clips them to
// W >= 0 and Z + W >= 0 and returns the clip-space bounds clamped to [-1, 1].
// Any number of polygons and vertices is handled.
void CalculateProjectedBounds(const Vector3f* points, const uint8_t* vertexCounts, int polygonCount, const Matrix4x4f& m,
    Vector3f& outMin, Vector3f& outMax);
// Clips the frustum to the box and appends every kept point plus its
// extrusion against direction, up to the box.
void ClipFrustumToBoxAndExtrude(const Vector3f corners[8], const Vector3f& direction, const MinMaxAABB& box,
    dynamic_array<Vector3f>& outPoints);
void CalculateSliceBoundingSphere(const Vector3f corners[8], Vector3f& center, float& radius);
// Sphere through four points; coplanar points give the smallest sphere around
// their centroid that holds all four instead of a division by zero.
void CircumscribedSphere(const Vector3f p[4], Vector3f& center, float& radius);
float Determinant4x4(const float rows[4][4]);
bool IntersectSphereTransformedAABB(const AABB& localBox, const Matrix4x4f& m, uint32_t flags, const Sphere& sphere);
