#pragma once
// The standard reflected CRC-32 (polynomial 0x04C11DB7, as in zlib): start
// value 0xFFFFFFFF, final value the bitwise NOT of the running value.

#include <cstddef>
#include <cstdint>

class CRC32
{
public:
    static uint32_t Begin() { return 0xFFFFFFFFu; }
    static uint32_t End(uint32_t crc) { return ~crc; }
    // One byte through the constant table.
    static uint32_t UpdateTable(uint32_t crc, uint8_t byte) { return kTable[(crc ^ byte) & 0xFF] ^ (crc >> 8); }
    static uint32_t Update(uint32_t crc, const void* data, size_t size);
    static uint32_t Compute(const void* data, size_t size) { return End(Update(Begin(), data, size)); }
    static uint32_t Compute(const char* text);

    // The table built at engine start (identical to the constant one).
    static const uint32_t* GetRuntimeTable();
    static void BuildRuntimeTable();

    static const uint32_t kTable[256];
};
