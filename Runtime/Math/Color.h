#pragma once

#include <algorithm>
#include <cstdint>

// Colour with four float channels.
struct ColorRGBAf
{
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;

    constexpr ColorRGBAf() = default;
    constexpr ColorRGBAf(float ar, float ag, float ab, float aa = 1.0f) : r(ar), g(ag), b(ab), a(aa) {}

    float& operator[](int i) { return (&r)[i]; }
    const float& operator[](int i) const { return (&r)[i]; }
    constexpr ColorRGBAf operator+(const ColorRGBAf& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    constexpr ColorRGBAf operator-(const ColorRGBAf& o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    constexpr ColorRGBAf operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr bool operator==(const ColorRGBAf& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    constexpr bool operator!=(const ColorRGBAf& o) const { return !(*this == o); }
};

// Colour with four bytes in the order r, g, b, a (r is the low byte of the
// little-endian 32-bit word).
struct ColorRGBA32
{
    uint8_t r = 0, g = 0, b = 0, a = 0;

    constexpr ColorRGBA32() = default;
    constexpr ColorRGBA32(uint8_t ar, uint8_t ag, uint8_t ab, uint8_t aa) : r(ar), g(ag), b(ab), a(aa) {}

    constexpr uint32_t AsUInt32() const { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24; }
    static constexpr ColorRGBA32 FromUInt32(uint32_t v)
    {
        return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    }
    constexpr bool operator==(const ColorRGBA32& o) const { return AsUInt32() == o.AsUInt32(); }
    constexpr bool operator!=(const ColorRGBA32& o) const { return !(*this == o); }
};
