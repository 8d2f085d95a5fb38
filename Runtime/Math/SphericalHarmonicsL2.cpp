#include "Runtime/Math/SphericalHarmonicsL2.h"

void SphericalHarmonicsL2::Clear()
{
    for (float& f : sh)
        f = 0.0f;
}

void SphericalHarmonicsL2::Add(const SphericalHarmonicsL2& other)
{
    for (int i = 0; i < kFloatCount; ++i)
        sh[i] += other.sh[i];
}

void SphericalHarmonicsL2::AddWeighted(const SphericalHarmonicsL2& other, float weight)
{
    for (int i = 0; i < kFloatCount; ++i)
        sh[i] += other.sh[i] * weight;
}

void SphericalHarmonicsL2::AddAmbient(const ColorRGBAf& color)
{
    GetCoefficient(0, 0) += color.r;
    GetCoefficient(1, 0) += color.g;
    GetCoefficient(2, 0) += color.b;
}

void SphericalHarmonicsL2::AddDirectionalLight(const Vector3f& d, const ColorRGBAf& color)
{
    // Band convolution weight times basis function, for each coefficient.
    const float basis[kCoeffCount] = {
        0.2820948f * 0.2820948f,
        -0.3257350f * (-0.48860252f * d.y),
        0.3257350f * (0.48860252f * d.z),
        -0.3257350f * (-0.48860252f * d.x),
        0.2731371f * (1.0925485f * d.x * d.y),
        -0.2731371f * (-1.0925485f * d.y * d.z),
        0.07884789f * (0.9461747f * (d.z * d.z - 1.0f / 3.0f)),
        -0.2731371f * (-1.0925485f * d.x * d.z),
        0.13656854f * (0.54627424f * (d.x * d.x - d.y * d.y)),
    };
    const float k = 2.956793f;  // 16 pi / 17
    const float channel[3] = {color.r * k, color.g * k, color.b * k};
    for (int c = 0; c < kColorChannels; ++c)
        for (int i = 0; i < kCoeffCount; ++i)
            GetCoefficient(c, i) += channel[c] * basis[i];
}

void SphericalHarmonicsL2::GetShaderConstants(float out[7][4]) const
{
    for (int c = 0; c < kColorChannels; ++c)
    {
        const float* s = sh + c * kCoeffCount;
        out[c][0] = s[3];
        out[c][1] = s[1];
        out[c][2] = s[2];
        out[c][3] = s[0] - s[6];
        out[3 + c][0] = s[4];
        out[3 + c][1] = s[5];
        out[3 + c][2] = 3.0f * s[6];
        out[3 + c][3] = s[7];
    }
    out[6][0] = GetCoefficient(0, 8);
    out[6][1] = GetCoefficient(1, 8);
    out[6][2] = GetCoefficient(2, 8);
    out[6][3] = 1.0f;
}

void GetDefaultShaderSHConstants(float out[7][4])
{
    for (int v = 0; v < 7; ++v)
        for (int c = 0; c < 4; ++c)
            out[v][c] = 0.0f;
    out[6][3] = 1.0f;
}
