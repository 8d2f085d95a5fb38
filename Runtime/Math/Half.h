#pragma once

#include <cstdint>

// Float-to-half conversion through a table indexed by the float's exponent
// byte: the low 16 bits hold the half base shifted left by one (one extra bit
// for rounding), bits 16-23 the right shift of the 23-bit mantissa. Ties round
// up (away from zero in magnitude), unlike the CPU's conversion instruction.
struct FloatToHalfTable
{
    uint32_t entries[256];
};

// Builds the table; run once at engine start, and by the first conversion
// should that come earlier.
void BuildFloatToHalfTable();
const FloatToHalfTable& GetFloatToHalfTable();
uint16_t FloatToHalf(float value);
