#include "Runtime/Math/Half.h"

#include <cstring>
#include <mutex>

#include "Runtime/Allocator/RuntimeInitializeAndCleanup.h"

namespace
{
FloatToHalfTable s_Table;
std::once_flag s_TableOnce;

void FillTable()
{
    for (uint32_t i = 0; i < 256; ++i)
    {
        uint32_t base, shift;
        if (i <= 101)
        {
            base = 0;
            shift = 24;
        }
        else if (i <= 112)
        {
            base = 1024u >> (112 - i);
            shift = 125 - i;
        }
        else if (i <= 142)
        {
            base = (i - 112) << 11;
            shift = 12;
        }
        else if (i <= 254)
        {
            base = 0xF800;
            shift = 24;
        }
        else
        {
            base = 0xF800;
            shift = 12;
        }
        s_Table.entries[i] = (base & 0xFFFF) | (shift << 16);
    }
}

void BuildFloatToHalfTableCallback(void*)
{
    BuildFloatToHalfTable();
}

// Built by the engine's start-up list; a conversion before that builds it too.
RuntimeInitializeAndCleanupHandle s_BuildFloatToHalfTable(BuildFloatToHalfTableCallback, nullptr, 0);
}  // namespace

void BuildFloatToHalfTable()
{
    std::call_once(s_TableOnce, FillTable);
}

const FloatToHalfTable& GetFloatToHalfTable()
{
    BuildFloatToHalfTable();
    return s_Table;
}

uint16_t FloatToHalf(float value)
{
    const FloatToHalfTable& table = GetFloatToHalfTable();
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    const uint32_t sign = (bits >> 16) & 0x8000u;
    const uint32_t exponent = (bits >> 23) & 0xFFu;
    const uint32_t mantissa = bits & 0x7FFFFFu;
    const uint32_t entry = table.entries[exponent];
    const uint32_t v = (entry & 0xFFFFu) | (mantissa >> ((entry >> 16) & 0xFFu));
    uint32_t half;
    if (exponent == 255 && mantissa != 0)
        half = ((v >> 1) & 0x7FFFu) | 0x100u;  // NaN stays NaN
    else
        half = ((v & 0xFFFFu) + 1) >> 1;
    return uint16_t(half | sign);
}
