#pragma once

#include <cstdint>

// The engine's random numbers: Marsaglia's xorshift128 on four 32-bit words,
// seeded by a multiplicative recurrence. Every user produces the same sequence
// from the same seed.
//
// NOT for anything security-relevant: the sequence is fully predictable from
// any four consecutive outputs. Use the crypto library for keys, tokens and
// nonces.
class Rand
{
public:
    uint32_t x, y, z, w;

    explicit Rand(uint32_t seed = 0) { SetSeed(seed); }

    void SetSeed(uint32_t seed)
    {
        x = seed;
        y = 1812433253u * x + 1u;
        z = 1812433253u * y + 1u;
        w = 1812433253u * z + 1u;
    }

    uint32_t Get()
    {
        uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return w;
    }

    // In [0, 1], both ends included.
    float GetFloat() { return GetFloatFromInt(Get()); }

    static float GetFloatFromInt(uint32_t value)
    {
        // 1.192093e-7f has the bits 0x34000001, the float nearest to 1/8388607.
        return float(value & 0x007FFFFFu) * 1.192093e-7f;
    }
};

// Script "Random.Range" for floats: f * min + (1 - f) * max.
float RangedRandom(Rand& r, float min, float max);
// Script "Random.RandomRangeInt": min inclusive, max exclusive (either order);
// min == max returns min without drawing.
int RangedRandom(Rand& r, int min, int max);

// Four independent generators stored lane by lane, for drawing four values at once.
// Not for anything security-relevant either.
struct alignas(16) Rand4
{
    uint32_t x[4], y[4], z[4], w[4];

    explicit Rand4(uint32_t seed = 0) { SetSeed(seed); }

    // Lane i is seeded as Rand::SetSeed(seed + 367 * i).
    void SetSeed(uint32_t seed)
    {
        for (int i = 0; i < 4; ++i)
        {
            Rand r(seed + 367u * uint32_t(i));
            x[i] = r.x;
            y[i] = r.y;
            z[i] = r.z;
            w[i] = r.w;
        }
    }

    uint32_t Get(int lane)
    {
        uint32_t t = x[lane] ^ (x[lane] << 11);
        x[lane] = y[lane];
        y[lane] = z[lane];
        z[lane] = w[lane];
        w[lane] = w[lane] ^ (w[lane] >> 19) ^ t ^ (t >> 8);
        return w[lane];
    }

    void Get4(uint32_t out[4])
    {
        for (int i = 0; i < 4; ++i)
            out[i] = Get(i);
    }

    void GetFloat4(float out[4])
    {
        for (int i = 0; i < 4; ++i)
            out[i] = Rand::GetFloatFromInt(Get(i));
    }
};

// Overwrites state with 16 unpredictable bytes from the system's random device,
// or, when that cannot be read, a hash of time, process and build values.
void FillRandomSeed(Rand& state);

// The engine-wide generator behind the script random calls; seeded from the
// system at engine start (CreateGlobalRandom) and freed at shutdown.
Rand& GetGlobalRandom();
void CreateGlobalRandom();
void DestroyGlobalRandom();
// Places CreateGlobalRandom / DestroyGlobalRandom on the start-up list (order
// 0); done once at static initialisation.
void RegisterGlobalRandom();
