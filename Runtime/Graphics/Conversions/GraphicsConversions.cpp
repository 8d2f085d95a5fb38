#include "Runtime/Graphics/Conversions/GraphicsConversions.h"

#include <cmath>
#include <cstring>

namespace
{
float ClampShared(float c)
{
    if (!(c > 0.0f)) // negatives and NaN
        return 0.0f;
    return c > 65408.0f ? 65408.0f : c;
}

int FloorLog2(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return int((bits >> 23) & 0xff) - 127;
}

template <class Index>
bool Degenerate(const Index* s) { return s[0] == s[1] || s[1] == s[2] || s[0] == s[2]; }

template <class Index>
uint32_t CountStrip(const Index* strip, uint32_t count)
{
    uint32_t n = 0;
    for (uint32_t i = 0; i + 2 < count; ++i)
        n += Degenerate(strip + i) ? 0 : 1;
    return n;
}

template <class Index>
void AppendStrip(const Index* strip, uint32_t count, std::vector<uint32_t>& triangles)
{
    size_t at = triangles.size();
    triangles.resize(at + 3 * size_t(CountStrip(strip, count)));
    for (uint32_t i = 0; i + 2 < count; ++i)
    {
        const Index* s = strip + i;
        if (Degenerate(s))
            continue;
        triangles[at++] = (i & 1) ? s[1] : s[0];
        triangles[at++] = (i & 1) ? s[0] : s[1];
        triangles[at++] = s[2];
    }
}

float ToLinear(float c)
{
    if (c <= 0.04045f)
        return c / 12.92f;
    if (c < 1.0f)
        return std::pow((c + 0.055f) / 1.055f, 2.4f);
    if (c == 1.0f)
        return 1.0f;
    return std::pow(c, 2.2f);
}
} // namespace

uint32_t PackRGB9E5(float r, float g, float b)
{
    const float c[3] = {ClampShared(r), ClampShared(g), ClampShared(b)};
    float m = c[0] > c[1] ? c[0] : c[1];
    m = m > c[2] ? m : c[2];
    int e = m > 0.0f ? FloorLog2(m) : -16;
    if (e < -16)
        e = -16;
    double d = std::ldexp(1.0, e - 8);
    if (std::floor(m / d + 0.5) == 512.0)
    {
        d *= 2.0;
        ++e;
    }
    uint32_t mantissa[3];
    for (int i = 0; i < 3; ++i)
        mantissa[i] = uint32_t(std::floor(c[i] / d + 0.5));
    return mantissa[0] | mantissa[1] << 9 | mantissa[2] << 18 | uint32_t(e + 16) << 27;
}

void UnpackRGB9E5(uint32_t value, float rgba[4])
{
    const float scale = float(std::ldexp(1.0, int(value >> 27) - 24));
    rgba[0] = float(value & 0x1ff) * scale;
    rgba[1] = float((value >> 9) & 0x1ff) * scale;
    rgba[2] = float((value >> 18) & 0x1ff) * scale;
    rgba[3] = 1.0f;
}

uint32_t CountStripTriangles16(const uint16_t* strip, uint32_t count) { return CountStrip(strip, count); }
uint32_t CountStripTriangles32(const uint32_t* strip, uint32_t count) { return CountStrip(strip, count); }
void AppendStripAsTriangles16(const uint16_t* strip, uint32_t count, std::vector<uint32_t>& triangles)
{
    AppendStrip(strip, count, triangles);
}
void AppendStripAsTriangles32(const uint32_t* strip, uint32_t count, std::vector<uint32_t>& triangles)
{
    AppendStrip(strip, count, triangles);
}

void ProjectCubemapFaceToSH(SphericalHarmonicsL2& sh, const CubemapFaceImage& face, const Vector3f& forward,
                            const Vector3f& right, const Vector3f& up, bool convertToLinear)
{
    if ((face.format != 5 && face.format != 6) || face.size <= 0 || face.data == nullptr)
        return;
    const int n = face.size;
    float local[27] = {};
    double weightTotal = 0.0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
        {
            const float u = float(2 * j + 1) / float(n) - 1.0f, v = float(2 * i + 1) / float(n) - 1.0f;
            Vector3f d = forward + right * u + up * v;
            const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            d *= 1.0f / length;
            const float w = 4.0f / std::pow(1.0f + u * u + v * v, 1.5f);
            const uint8_t* texel = face.data + size_t(i) * size_t(face.rowBytes);
            float colour[3];
            if (face.format == 5)
                for (int c = 0; c < 3; ++c)
                    colour[c] = float(texel[4 * j + 1 + c]) / 255.0f;
            else
                for (int c = 0; c < 3; ++c)
                    std::memcpy(&colour[c], texel + 16 * j + 4 * (1 + c), 4);
            if (convertToLinear)
                for (float& c : colour)
                    c = ToLinear(c);
            const float basis[9] = {0.282095f, -0.488603f * d.y, 0.488603f * d.z, -0.488603f * d.x,
                                    1.092548f * d.x * d.y, -1.092548f * d.y * d.z,
                                    0.946175f * (d.z * d.z - 1.0f / 3.0f), -1.092548f * d.x * d.z,
                                    0.546274f * (d.x * d.x - d.y * d.y)};
            for (int c = 0; c < 3; ++c)
                for (int k = 0; k < 9; ++k)
                    local[9 * c + k] += basis[k] * colour[c] * w;
            weightTotal += w;
        }
    const float norm = float(12.566371 / (6.0 * weightTotal));
    for (int k = 0; k < 27; ++k)
        sh.sh[k] += local[k] * norm;
}
