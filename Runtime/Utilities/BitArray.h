#pragma once
// Bit arrays stored as 32-bit words: n bits use (n + 31) / 32 words.

#include <cstddef>
#include <cstdint>
#include <cstring>

inline size_t GetBitArrayWordCount(size_t bitCount) { return (bitCount + 31) / 32; }
inline void ClearBitArray(uint32_t* words, size_t bitCount) { std::memset(words, 0, GetBitArrayWordCount(bitCount) * 4); }
inline void CopyBitArray(uint32_t* destination, const uint32_t* source, size_t bitCount)
{
    std::memcpy(destination, source, GetBitArrayWordCount(bitCount) * 4);
}
// Clears in the destination every bit set in the source.
inline void ClearBitsSetInBitArray(uint32_t* destination, const uint32_t* source, size_t bitCount)
{
    for (size_t i = 0, n = GetBitArrayWordCount(bitCount); i < n; ++i)
        destination[i] &= ~source[i];
}
inline bool IsBitSet(const uint32_t* words, size_t bit) { return (words[bit >> 5] >> (bit & 31)) & 1; }
inline void SetBit(uint32_t* words, size_t bit) { words[bit >> 5] |= 1u << (bit & 31); }
inline void ClearBit(uint32_t* words, size_t bit) { words[bit >> 5] &= ~(1u << (bit & 31)); }
