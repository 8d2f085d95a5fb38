#include "Runtime/Hash/SpookyHashV2.h"

#include <cstring>

namespace
{
const uint64_t kConst = 0xdeadbeefdeadbeefULL;
const size_t kNumVars = 12;
const size_t kBlockSize = kNumVars * 8; // 96
const size_t kBufSize = 2 * kBlockSize; // 192

inline uint64_t Rot64(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

inline uint64_t Load64(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v; // little-endian host
}

inline uint32_t Load32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// One 96-byte block into the 12-word state: each line adds a word, feeds two
// lanes forward, rotates and adds.
inline void Mix(const uint8_t* block, uint64_t& s0, uint64_t& s1, uint64_t& s2, uint64_t& s3, uint64_t& s4, uint64_t& s5,
    uint64_t& s6, uint64_t& s7, uint64_t& s8, uint64_t& s9, uint64_t& s10, uint64_t& s11)
{
    s0 += Load64(block + 0);   s2 ^= s10; s11 ^= s0;  s0 = Rot64(s0, 11);  s11 += s1;
    s1 += Load64(block + 8);   s3 ^= s11; s0 ^= s1;   s1 = Rot64(s1, 32);  s0 += s2;
    s2 += Load64(block + 16);  s4 ^= s0;  s1 ^= s2;   s2 = Rot64(s2, 43);  s1 += s3;
    s3 += Load64(block + 24);  s5 ^= s1;  s2 ^= s3;   s3 = Rot64(s3, 31);  s2 += s4;
    s4 += Load64(block + 32);  s6 ^= s2;  s3 ^= s4;   s4 = Rot64(s4, 17);  s3 += s5;
    s5 += Load64(block + 40);  s7 ^= s3;  s4 ^= s5;   s5 = Rot64(s5, 28);  s4 += s6;
    s6 += Load64(block + 48);  s8 ^= s4;  s5 ^= s6;   s6 = Rot64(s6, 39);  s5 += s7;
    s7 += Load64(block + 56);  s9 ^= s5;  s6 ^= s7;   s7 = Rot64(s7, 57);  s6 += s8;
    s8 += Load64(block + 64);  s10 ^= s6; s7 ^= s8;   s8 = Rot64(s8, 55);  s7 += s9;
    s9 += Load64(block + 72);  s11 ^= s7; s8 ^= s9;   s9 = Rot64(s9, 54);  s8 += s10;
    s10 += Load64(block + 80); s0 ^= s8;  s9 ^= s10;  s10 = Rot64(s10, 22); s9 += s11;
    s11 += Load64(block + 88); s1 ^= s9;  s10 ^= s11; s11 = Rot64(s11, 46); s10 += s0;
}

inline void EndPartial(uint64_t h[12])
{
    h[11] += h[1];  h[2] ^= h[11];  h[1] = Rot64(h[1], 44);
    h[0] += h[2];   h[3] ^= h[0];   h[2] = Rot64(h[2], 15);
    h[1] += h[3];   h[4] ^= h[1];   h[3] = Rot64(h[3], 34);
    h[2] += h[4];   h[5] ^= h[2];   h[4] = Rot64(h[4], 21);
    h[3] += h[5];   h[6] ^= h[3];   h[5] = Rot64(h[5], 38);
    h[4] += h[6];   h[7] ^= h[4];   h[6] = Rot64(h[6], 33);
    h[5] += h[7];   h[8] ^= h[5];   h[7] = Rot64(h[7], 10);
    h[6] += h[8];   h[9] ^= h[6];   h[8] = Rot64(h[8], 13);
    h[7] += h[9];   h[10] ^= h[7];  h[9] = Rot64(h[9], 38);
    h[8] += h[10];  h[11] ^= h[8];  h[10] = Rot64(h[10], 53);
    h[9] += h[11];  h[0] ^= h[9];   h[11] = Rot64(h[11], 42);
    h[10] += h[0];  h[1] ^= h[10];  h[0] = Rot64(h[0], 54);
}

inline void End(const uint8_t* block, uint64_t h[12])
{
    for (size_t i = 0; i < 12; ++i)
        h[i] += Load64(block + 8 * i);
    EndPartial(h);
    EndPartial(h);
    EndPartial(h);
}

inline void ShortMix(uint64_t& h0, uint64_t& h1, uint64_t& h2, uint64_t& h3)
{
    h2 = Rot64(h2, 50); h2 += h3; h0 ^= h2;
    h3 = Rot64(h3, 52); h3 += h0; h1 ^= h3;
    h0 = Rot64(h0, 30); h0 += h1; h2 ^= h0;
    h1 = Rot64(h1, 41); h1 += h2; h3 ^= h1;
    h2 = Rot64(h2, 54); h2 += h3; h0 ^= h2;
    h3 = Rot64(h3, 48); h3 += h0; h1 ^= h3;
    h0 = Rot64(h0, 38); h0 += h1; h2 ^= h0;
    h1 = Rot64(h1, 37); h1 += h2; h3 ^= h1;
    h2 = Rot64(h2, 62); h2 += h3; h0 ^= h2;
    h3 = Rot64(h3, 34); h3 += h0; h1 ^= h3;
    h0 = Rot64(h0, 5);  h0 += h1; h2 ^= h0;
    h1 = Rot64(h1, 36); h1 += h2; h3 ^= h1;
}

inline void ShortEnd(uint64_t& h0, uint64_t& h1, uint64_t& h2, uint64_t& h3)
{
    h3 ^= h2; h2 = Rot64(h2, 15); h3 += h2;
    h0 ^= h3; h3 = Rot64(h3, 52); h0 += h3;
    h1 ^= h0; h0 = Rot64(h0, 26); h1 += h0;
    h2 ^= h1; h1 = Rot64(h1, 51); h2 += h1;
    h3 ^= h2; h2 = Rot64(h2, 28); h3 += h2;
    h0 ^= h3; h3 = Rot64(h3, 9);  h0 += h3;
    h1 ^= h0; h0 = Rot64(h0, 47); h1 += h0;
    h2 ^= h1; h1 = Rot64(h1, 54); h2 += h1;
    h3 ^= h2; h2 = Rot64(h2, 32); h3 += h2;
    h0 ^= h3; h3 = Rot64(h3, 25); h0 += h3;
    h1 ^= h0; h0 = Rot64(h0, 63); h1 += h0;
}

void Short(const uint8_t* p, size_t length, uint64_t* hash1, uint64_t* hash2)
{
    size_t remainder = length % 32;
    uint64_t a = *hash1, b = *hash2, c = kConst, d = kConst;
    if (length > 15)
    {
        const uint8_t* end = p + (length / 32) * 32;
        for (; p < end; p += 32)
        {
            c += Load64(p);
            d += Load64(p + 8);
            ShortMix(a, b, c, d);
            a += Load64(p + 16);
            b += Load64(p + 24);
        }
        if (remainder >= 16)
        {
            c += Load64(p);
            d += Load64(p + 8);
            ShortMix(a, b, c, d);
            p += 16;
            remainder -= 16;
        }
    }
    d += static_cast<uint64_t>(length) << 56;
    switch (remainder)
    {
    case 15: d += static_cast<uint64_t>(p[14]) << 48; [[fallthrough]];
    case 14: d += static_cast<uint64_t>(p[13]) << 40; [[fallthrough]];
    case 13: d += static_cast<uint64_t>(p[12]) << 32; [[fallthrough]];
    case 12: d += Load32(p + 8); c += Load64(p); break;
    case 11: d += static_cast<uint64_t>(p[10]) << 16; [[fallthrough]];
    case 10: d += static_cast<uint64_t>(p[9]) << 8; [[fallthrough]];
    case 9: d += static_cast<uint64_t>(p[8]); [[fallthrough]];
    case 8: c += Load64(p); break;
    case 7: c += static_cast<uint64_t>(p[6]) << 48; [[fallthrough]];
    case 6: c += static_cast<uint64_t>(p[5]) << 40; [[fallthrough]];
    case 5: c += static_cast<uint64_t>(p[4]) << 32; [[fallthrough]];
    case 4: c += Load32(p); break;
    case 3: c += static_cast<uint64_t>(p[2]) << 16; [[fallthrough]];
    case 2: c += static_cast<uint64_t>(p[1]) << 8; [[fallthrough]];
    case 1: c += static_cast<uint64_t>(p[0]); break;
    case 0: c += kConst; d += kConst; break;
    }
    ShortEnd(a, b, c, d);
    *hash1 = a;
    *hash2 = b;
}
} // namespace

void SpookyHash128(const void* message, size_t length, uint64_t* hash1, uint64_t* hash2)
{
    const uint8_t* p = static_cast<const uint8_t*>(message);
    if (length < kBufSize)
    {
        Short(p, length, hash1, hash2);
        return;
    }
    uint64_t h[12];
    h[0] = h[3] = h[6] = h[9] = *hash1;
    h[1] = h[4] = h[7] = h[10] = *hash2;
    h[2] = h[5] = h[8] = h[11] = kConst;
    const uint8_t* end = p + (length / kBlockSize) * kBlockSize;
    {
        uint64_t s0 = h[0], s1 = h[1], s2 = h[2], s3 = h[3], s4 = h[4], s5 = h[5];
        uint64_t s6 = h[6], s7 = h[7], s8 = h[8], s9 = h[9], s10 = h[10], s11 = h[11];
        for (; p < end; p += kBlockSize)
            Mix(p, s0, s1, s2, s3, s4, s5, s6, s7, s8, s9, s10, s11);
        h[0] = s0, h[1] = s1, h[2] = s2, h[3] = s3, h[4] = s4, h[5] = s5;
        h[6] = s6, h[7] = s7, h[8] = s8, h[9] = s9, h[10] = s10, h[11] = s11;
    }
    const size_t remainder = length - (end - static_cast<const uint8_t*>(message));
    uint8_t buf[kBlockSize];
    std::memcpy(buf, end, remainder);
    std::memset(buf + remainder, 0, kBlockSize - remainder);
    buf[kBlockSize - 1] = static_cast<uint8_t>(remainder);
    End(buf, h);
    *hash1 = h[0];
    *hash2 = h[1];
}

uint64_t SpookyHash64(const void* message, size_t length, uint64_t seed)
{
    uint64_t h1 = seed, h2 = seed;
    SpookyHash128(message, length, &h1, &h2);
    return h1;
}

uint32_t SpookyHash32(const void* message, size_t length, uint32_t seed)
{
    uint64_t h1 = seed, h2 = seed;
    SpookyHash128(message, length, &h1, &h2);
    return static_cast<uint32_t>(h1);
}
