#pragma once

#include <cmath>

#include "Runtime/Math/Vector3.h"

// Rotation quaternion (x, y, z, w); w is the scalar part. Products are Hamilton products.
struct Quaternionf
{
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;

    constexpr Quaternionf() = default;
    constexpr Quaternionf(float ax, float ay, float az, float aw) : x(ax), y(ay), z(az), w(aw) {}

    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    constexpr Quaternionf operator+(const Quaternionf& o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
    constexpr Quaternionf operator-(const Quaternionf& o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
    constexpr Quaternionf operator-() const { return {-x, -y, -z, -w}; }
    constexpr Quaternionf operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
    constexpr Quaternionf operator/(float s) const { return {x / s, y / s, z / s, w / s}; }
    Quaternionf& operator+=(const Quaternionf& o) { x += o.x; y += o.y; z += o.z; w += o.w; return *this; }
    Quaternionf& operator-=(const Quaternionf& o) { x -= o.x; y -= o.y; z -= o.z; w -= o.w; return *this; }
    Quaternionf& operator*=(float s) { x *= s; y *= s; z *= s; w *= s; return *this; }
    constexpr bool operator==(const Quaternionf& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
    constexpr bool operator!=(const Quaternionf& o) const { return !(*this == o); }

    // Hamilton product.
    constexpr Quaternionf operator*(const Quaternionf& b) const
    {
        return {w * b.x + x * b.w + y * b.z - z * b.y,
                w * b.y + y * b.w + z * b.x - x * b.z,
                w * b.z + z * b.w + x * b.y - y * b.x,
                w * b.w - x * b.x - y * b.y - z * b.z};
    }

    static constexpr Quaternionf identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
};

inline constexpr Quaternionf operator*(float s, const Quaternionf& q) { return q * s; }
inline constexpr float Dot(const Quaternionf& a, const Quaternionf& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
inline float Magnitude(const Quaternionf& q) { return std::sqrt(Dot(q, q)); }
inline Quaternionf Normalize(const Quaternionf& q) { return q / Magnitude(q); }
inline constexpr Quaternionf Conjugate(const Quaternionf& q) { return {-q.x, -q.y, -q.z, q.w}; }

// Rotates a vector by a unit quaternion.
inline Vector3f RotateVectorByQuat(const Quaternionf& q, const Vector3f& v)
{
    Vector3f u(q.x, q.y, q.z);
    Vector3f t = Cross(u, v) * 2.0f;
    return v + t * q.w + Cross(u, t);
}

inline bool CompareApproximately(const Quaternionf& a, const Quaternionf& b, float eps = 0.00001f)
{
    return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps &&
           std::fabs(a.w - b.w) <= eps;
}
