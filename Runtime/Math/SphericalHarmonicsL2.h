#pragma once

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"

// Second-order spherical harmonics: nine coefficients per channel, red first,
// then green, then blue. Within a channel: 0 constant, 1-3 linear (y, z, x),
// 4-8 quadratic (xy, yz, 3z^2 - 1, xz, x^2 - y^2).
struct SphericalHarmonicsL2
{
    enum { kCoeffCount = 9, kColorChannels = 3, kFloatCount = 27 };
    float sh[kFloatCount] = {};

    float& GetCoefficient(int channel, int index) { return sh[channel * kCoeffCount + index]; }
    float GetCoefficient(int channel, int index) const { return sh[channel * kCoeffCount + index]; }

    void Clear();
    void Add(const SphericalHarmonicsL2& other);
    void AddWeighted(const SphericalHarmonicsL2& other, float weight);
    void AddAmbient(const ColorRGBAf& color);
    // direction is a unit vector.
    void AddDirectionalLight(const Vector3f& direction, const ColorRGBAf& color);
    // The seven ambient shader vectors "quelt_SHAr" .. "quelt_SHC".
    void GetShaderConstants(float out[7][4]) const;

};

// The default of the seven vectors: all zero except the last component of
// "quelt_SHC", which is 1.
void GetDefaultShaderSHConstants(float out[7][4]);
