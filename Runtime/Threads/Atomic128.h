#pragma once
// Tagged 128-bit words ({pointer, tag}) changed with one compare-and-swap
// (cmpxchg16b on x86-64), which keeps the lock-free lists ABA-safe.
#include <cstdint>

struct alignas(16) AtomicWord128
{
    uint64_t lo; // the pointer
    uint64_t hi; // the tag
};

inline AtomicWord128 AtomicLoad128(const AtomicWord128* word)
{
    unsigned __int128 value = __atomic_load_n((const unsigned __int128*)word, __ATOMIC_ACQUIRE);
    return AtomicWord128{(uint64_t)value, (uint64_t)(value >> 64)};
}

inline void AtomicStore128(AtomicWord128* word, AtomicWord128 value)
{
    unsigned __int128 v = ((unsigned __int128)value.hi << 64) | value.lo;
    __atomic_store_n((unsigned __int128*)word, v, __ATOMIC_RELEASE);
}

// On failure `expected` receives the current value.
inline bool AtomicCompareExchange128(AtomicWord128* word, AtomicWord128& expected, AtomicWord128 desired)
{
    unsigned __int128 e = ((unsigned __int128)expected.hi << 64) | expected.lo;
    unsigned __int128 d = ((unsigned __int128)desired.hi << 64) | desired.lo;
    bool ok = __atomic_compare_exchange_n((unsigned __int128*)word, &e, d, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE);
    if (!ok)
        expected = AtomicWord128{(uint64_t)e, (uint64_t)(e >> 64)};
    return ok;
}
