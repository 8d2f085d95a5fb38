#pragma once
// Standard Base64 decoding (A-Z, a-z, 0-9, "+", "/"; "=" ends a group). White
// space and zero bytes are skipped; any other character makes the result 0.

#include <cstddef>

// Null text: the estimate length * 3 / 4 + 3. Null or empty output: the exact
// decoded size. An output smaller than both gives 0. Otherwise writes the
// bytes and returns their count.
size_t Base64Decode(const char* text, size_t length, void* output, size_t outputSize);
size_t Base64DecodedSize(const char* text, size_t length);
