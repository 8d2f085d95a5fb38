#pragma once

#include <cstddef>
#include <cstdint>

// 64-bit CityHash, the published 1.0.2 algorithm (the variant data stores
// and column databases keep for stable keys).
uint64_t CityHash64(const void* data, size_t length);
