#pragma once
// The low-level heap calls behind the default allocators, and the block header
// they write: the 64-bit word just before a block holds (requested size x 2),
// plus 1 when alignment padding precedes it; with padding, the 32-bit word
// before that holds (padding x 2) + 1 and the padding bytes before it are
// filled with 0xAB.
#include <cstddef>
#include <cstdint>

struct LowLevelAllocator
{
    static void* Malloc(size_t size);
    static void* Realloc(void* ptr, size_t size, size_t oldSize);
    static void Free(void* ptr, size_t size);
    // count x size bytes, cleared; logs the fatal "Overflow in memory
    // allocator." and returns null when the product overflows.
    static void* CallocArray(size_t count, size_t size);
};

namespace AllocationHeader
{
constexpr size_t kHeaderSize = 8;
// Writes the header into raw memory (at least size + align + 7 bytes) and
// returns the aligned block address.
void* Write(void* raw, size_t size, size_t align);
// The same layout for a block that stays at offset `offset` from raw.
void* WriteAt(void* raw, size_t offset, size_t size);
inline size_t GetRequestedSize(const void* block)
{
    return (size_t)(((const uint64_t*)block)[-1] >> 1);
}
inline size_t GetPadding(const void* block)
{
    uint64_t word = ((const uint64_t*)block)[-1];
    if (!(word & 1))
        return 0;
    return ((const uint32_t*)((const char*)block - kHeaderSize))[-1] >> 1;
}
inline void* GetRaw(void* block)
{
    return (char*)block - kHeaderSize - GetPadding(block);
}
}
