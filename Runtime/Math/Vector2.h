#pragma once

#include <cmath>

// Single-precision 2-vector (rectangle layout, texture coordinates).
struct Vector2f
{
    float x = 0.0f, y = 0.0f;

    constexpr Vector2f() = default;
    constexpr Vector2f(float ax, float ay) : x(ax), y(ay) {}

    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    constexpr Vector2f operator+(const Vector2f& o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2f operator-(const Vector2f& o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2f operator-() const { return {-x, -y}; }
    constexpr Vector2f operator*(float s) const { return {x * s, y * s}; }
    Vector2f& operator+=(const Vector2f& o) { x += o.x; y += o.y; return *this; }
    Vector2f& operator-=(const Vector2f& o) { x -= o.x; y -= o.y; return *this; }
    constexpr bool operator==(const Vector2f& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const Vector2f& o) const { return !(*this == o); }
};

inline constexpr Vector2f Scale(const Vector2f& a, const Vector2f& b) { return {a.x * b.x, a.y * b.y}; }
