#include "Runtime/Math/PerlinNoise.h"

#include <algorithm>
#include <cmath>

namespace
{
// The reference permutation of 0..255 from the improved-noise paper, stored twice.
const unsigned char kPermutation[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
    8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
    117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
    71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
    55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
    18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
    124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
    28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
    129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
    242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
    67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

struct PermutationTable
{
    int p[512];
    PermutationTable()
    {
        for (int i = 0; i < 512; ++i)
            p[i] = kPermutation[i & 255];
    }
};
const PermutationTable s_Perm;

inline float Fade(float t)
{
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

inline float Lerp(float t, float a, float b)
{
    return a + t * (b - a);
}

inline float Grad(int hash, float u, float v)
{
    const int h = hash & 15;
    float first = (h & 8) ? v : u;
    if (h & 1)
        first = -first;
    float second = h < 4 ? v : ((h & 13) == 12 ? u : 0.0f);
    if (h & 2)
        second = -second;
    return first + second;
}
}  // namespace

float PerlinNoise2D(float x, float y)
{
    // No lattice cell for infinite or NaN coordinates.
    if (!std::isfinite(x) || !std::isfinite(y))
        return 0.0f;
    x = std::fabs(x);
    y = std::fabs(y);
    const float fx = std::floor(x), fy = std::floor(y);
    // Integer parts modulo 256 (through double so that huge inputs do not overflow).
    const int X = int(std::fmod(double(fx), 256.0));
    const int Y = int(std::fmod(double(fy), 256.0));
    x = std::min(x - fx, 1.0f);
    y = std::min(y - fy, 1.0f);
    const float u = Fade(x), v = Fade(y);
    const int* p = s_Perm.p;
    const int A = p[X] + Y, AA = p[A], AB = p[A + 1];
    const int B = p[X + 1] + Y, BA = p[B], BB = p[B + 1];
    return Lerp(v, Lerp(u, Grad(p[AA], x, y), Grad(p[BA], x - 1.0f, y)),
                Lerp(u, Grad(p[AB], x, y - 1.0f), Grad(p[BB], x - 1.0f, y - 1.0f)));
}
