#pragma once

#include <limits>

#include "Runtime/Math/Vector3.h"

// Axis-aligned box as centre and half sizes.
struct AABB
{
    Vector3f center;
    Vector3f extent;

    constexpr AABB() = default;
    constexpr AABB(const Vector3f& c, const Vector3f& e) : center(c), extent(e) {}

    Vector3f GetMin() const { return center - extent; }
    Vector3f GetMax() const { return center + extent; }

    // The box that stands for "no bounds": its extents hold a sentinel no real
    // box has (negative infinity on every axis).
    static const AABB invalidAABB;
    bool IsValid() const { return !(extent.x == invalidAABB.extent.x && extent.y == invalidAABB.extent.y && extent.z == invalidAABB.extent.z); }
};

inline constexpr AABB AABB::invalidAABB = AABB(Vector3f(0.0f, 0.0f, 0.0f),
    Vector3f(-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()));

inline bool operator==(const AABB& a, const AABB& b)
{
    return a.center.x == b.center.x && a.center.y == b.center.y && a.center.z == b.center.z &&
           a.extent.x == b.extent.x && a.extent.y == b.extent.y && a.extent.z == b.extent.z;
}

// Axis-aligned box as minimum and maximum corners.
struct MinMaxAABB
{
    Vector3f min = Vector3f(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity());
    Vector3f max = Vector3f(-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity());

    constexpr MinMaxAABB() = default;
    constexpr MinMaxAABB(const Vector3f& mn, const Vector3f& mx) : min(mn), max(mx) {}
    explicit MinMaxAABB(const AABB& a) : min(a.GetMin()), max(a.GetMax()) {}

    void Encapsulate(const Vector3f& p)
    {
        min = Vector3f(p.x < min.x ? p.x : min.x, p.y < min.y ? p.y : min.y, p.z < min.z ? p.z : min.z);
        max = Vector3f(p.x > max.x ? p.x : max.x, p.y > max.y ? p.y : max.y, p.z > max.z ? p.z : max.z);
    }
    AABB ToAABB() const { return AABB((min + max) * 0.5f, (max - min) * 0.5f); }
};

// A point p is in front of the plane when Dot(normal, p) + distance >= 0.
struct Plane
{
    Vector3f normal;
    float distance = 0.0f;

    constexpr Plane() = default;
    constexpr Plane(const Vector3f& n, float d) : normal(n), distance(d) {}
    float GetDistanceToPoint(const Vector3f& p) const { return Dot(normal, p) + distance; }
};

struct Ray
{
    Vector3f origin;
    Vector3f direction;
};

struct Sphere
{
    Vector3f center;
    float radius = 0.0f;
};
