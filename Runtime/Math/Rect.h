#pragma once

// Axis-aligned rectangle: corner (x, y) and size.
struct Rectf
{
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;

    constexpr Rectf() = default;
    constexpr Rectf(float ax, float ay, float aw, float ah) : x(ax), y(ay), width(aw), height(ah) {}

    constexpr bool operator==(const Rectf& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
    constexpr bool operator!=(const Rectf& o) const { return !(*this == o); }
};
