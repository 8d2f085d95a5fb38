#pragma once
// 128-bit identifiers (four 32-bit words) and 128-bit hashes (two 64-bit halves).

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Core/Containers/String.h"

struct GUID
{
    uint32_t data[4] = { 0, 0, 0, 0 };

    bool IsValid() const { return (data[0] | data[1] | data[2] | data[3]) != 0; }
    void Reset() { data[0] = data[1] = data[2] = data[3] = 0; }
    uint32_t Hash() const { return data[0] ^ data[1] ^ data[2] ^ data[3]; }
    friend bool operator==(const GUID& a, const GUID& b) { return std::memcmp(a.data, b.data, 16) == 0; }
    friend bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }
    friend bool operator<(const GUID& a, const GUID& b)
    {
        for (int i = 0; i < 4; ++i)
            if (a.data[i] != b.data[i])
                return a.data[i] < b.data[i];
        return false;
    }
};

struct Hash128
{
    union
    {
        uint64_t u64[2];
        uint32_t u32[4];
        uint8_t bytes[16];
    } hashData = { { 0, 0 } };

    void Reset() { hashData.u64[0] = hashData.u64[1] = 0; }
    bool IsValid() const { return (hashData.u64[0] | hashData.u64[1]) != 0; }
    uint64_t Hash() const { return hashData.u64[0] ^ hashData.u64[1]; }
    // Copies at most 16 bytes into the hash and zero-fills the rest.
    void SetBytes(const void* bytes, size_t count)
    {
        Reset();
        std::memcpy(hashData.bytes, bytes, count < 16 ? count : 16);
    }
    friend bool operator==(const Hash128& a, const Hash128& b) { return a.hashData.u64[0] == b.hashData.u64[0] && a.hashData.u64[1] == b.hashData.u64[1]; }
    friend bool operator!=(const Hash128& a, const Hash128& b) { return !(a == b); }
    friend bool operator<(const Hash128& a, const Hash128& b)
    {
        return a.hashData.u64[0] != b.hashData.u64[0] ? a.hashData.u64[0] < b.hashData.u64[0] : a.hashData.u64[1] < b.hashData.u64[1];
    }
};

// 32 lowercase hex digits: the words in order, each least significant nibble
// first (0x12345678 gives "87654321").
core::string GUIDToString(const GUID& guid);
void GUIDToString(const GUID& guid, char out[32]);
// 16 bytes from the platform UUID generator.
GUID NewGUID();
// 32 lowercase hex digits, one pair per byte.
core::string HashToHexString(const void* bytes16);
inline core::string Hash128ToString(const Hash128& h) { return HashToHexString(h.hashData.bytes); }
