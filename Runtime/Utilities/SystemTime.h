#pragma once
// Wall-clock ticks (100 ns since 1 January of year 1) and system random bytes.

#include <cstddef>
#include <cstdint>

const uint64_t kTicksAtUnixEpoch = 621355968000000000ULL;

uint64_t GetCurrentTimeTicks();
inline uint64_t SecondsToTicks(int64_t unixSeconds) { return uint64_t(unixSeconds) * 10000000ULL + kTicksAtUnixEpoch; }
inline int64_t TicksToSeconds(uint64_t ticks) { return (int64_t(ticks) - int64_t(kTicksAtUnixEpoch)) / 10000000LL; }

// size bytes from "/dev/urandom", else "/dev/random" (non-blocking); true only
// when all of them were read.
bool GetRandomBytes(void* buffer, size_t size);
