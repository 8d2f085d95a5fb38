#pragma once

#include <cmath>

// Single-precision 3-vector shared by all engine math.
struct Vector3f
{
    float x = 0.0f, y = 0.0f, z = 0.0f;

    constexpr Vector3f() = default;
    constexpr Vector3f(float ax, float ay, float az) : x(ax), y(ay), z(az) {}

    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    constexpr Vector3f operator+(const Vector3f& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3f operator-(const Vector3f& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3f operator-() const { return {-x, -y, -z}; }
    constexpr Vector3f operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3f operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3f& operator+=(const Vector3f& o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vector3f& operator-=(const Vector3f& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    Vector3f& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    constexpr bool operator==(const Vector3f& o) const { return x == o.x && y == o.y && z == o.z; }
    constexpr bool operator!=(const Vector3f& o) const { return !(*this == o); }

    static const Vector3f zero;
    static const Vector3f one;
    static const Vector3f infinityVec;
    static const Vector3f xAxis;
    static const Vector3f yAxis;
    static const Vector3f zAxis;
};

inline constexpr Vector3f operator*(float s, const Vector3f& v) { return v * s; }

inline constexpr float Dot(const Vector3f& a, const Vector3f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline constexpr Vector3f Cross(const Vector3f& a, const Vector3f& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline constexpr float SqrMagnitude(const Vector3f& v) { return Dot(v, v); }
inline float Magnitude(const Vector3f& v) { return std::sqrt(Dot(v, v)); }
inline Vector3f Normalize(const Vector3f& v) { return v / Magnitude(v); }
inline constexpr Vector3f Scale(const Vector3f& a, const Vector3f& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
// Normalises when the length exceeds eps, else gives the zero vector.
inline Vector3f NormalizeSafe(const Vector3f& v, float eps = 0.00001f)
{
    float m = Magnitude(v);
    return m > eps ? v / m : Vector3f(0.0f, 0.0f, 0.0f);
}
inline bool CompareApproximately(const Vector3f& a, const Vector3f& b, float eps = 0.00001f)
{
    return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps;
}
