#pragma once

#include <cstddef>
#include <cstdint>

// SpookyHash version 2, 128-bit form: seeds go in, the two 64-bit halves of
// the hash come out. Bit-exact with the published algorithm (outputs name
// symbols in generated code libraries).
void SpookyHash128(const void* message, size_t length, uint64_t* hash1, uint64_t* hash2);
uint64_t SpookyHash64(const void* message, size_t length, uint64_t seed);
uint32_t SpookyHash32(const void* message, size_t length, uint32_t seed);
