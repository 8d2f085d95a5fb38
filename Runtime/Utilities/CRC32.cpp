#include "Runtime/Utilities/CRC32.h"

#include <cstring>

#include "Runtime/Allocator/RuntimeInitializeAndCleanup.h"

namespace
{
constexpr uint32_t ReflectedEntry(uint32_t index)
{
    uint32_t c = index;
    for (int k = 0; k < 8; ++k)
        c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : (c >> 1);
    return c;
}

struct ConstantTable
{
    uint32_t v[256];
    constexpr ConstantTable() : v()
    {
        for (uint32_t i = 0; i < 256; ++i)
            v[i] = ReflectedEntry(i);
    }
};
constexpr ConstantTable kConstantTable;

uint32_t g_RuntimeTable[256];
bool g_RuntimeTableBuilt = false;

uint32_t Reverse32(uint32_t v)
{
    uint32_t r = 0;
    for (int i = 0; i < 32; ++i)
    {
        r = (r << 1) | (v & 1);
        v >>= 1;
    }
    return r;
}
} // namespace

const uint32_t CRC32::kTable[256] = {
#define QUELT_CRC_ROW(i) kConstantTable.v[i], kConstantTable.v[i + 1], kConstantTable.v[i + 2], kConstantTable.v[i + 3]
#define QUELT_CRC_16(i) QUELT_CRC_ROW(i), QUELT_CRC_ROW(i + 4), QUELT_CRC_ROW(i + 8), QUELT_CRC_ROW(i + 12)
    QUELT_CRC_16(0), QUELT_CRC_16(16), QUELT_CRC_16(32), QUELT_CRC_16(48), QUELT_CRC_16(64), QUELT_CRC_16(80),
    QUELT_CRC_16(96), QUELT_CRC_16(112), QUELT_CRC_16(128), QUELT_CRC_16(144), QUELT_CRC_16(160), QUELT_CRC_16(176),
    QUELT_CRC_16(192), QUELT_CRC_16(208), QUELT_CRC_16(224), QUELT_CRC_16(240)
#undef QUELT_CRC_16
#undef QUELT_CRC_ROW
};

uint32_t CRC32::Update(uint32_t crc, const void* data, size_t size)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i)
        crc = UpdateTable(crc, p[i]);
    return crc;
}

uint32_t CRC32::Compute(const char* text)
{
    return Compute(text, std::strlen(text));
}

void CRC32::BuildRuntimeTable()
{
    // Each entry computed most-significant-bit first with the normal
    // polynomial, then bit-reversed: the same values as the reflected table.
    for (uint32_t i = 0; i < 256; ++i)
    {
        uint32_t c = Reverse32(i);
        for (int k = 0; k < 8; ++k)
            c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : (c << 1);
        g_RuntimeTable[i] = Reverse32(c);
    }
    g_RuntimeTableBuilt = true;
}

const uint32_t* CRC32::GetRuntimeTable()
{
    if (!g_RuntimeTableBuilt)
        BuildRuntimeTable();
    return g_RuntimeTable;
}

namespace
{
void BuildRuntimeTableStep(void*) { CRC32::BuildRuntimeTable(); }
RuntimeInitializeAndCleanupHandle s_RuntimeTableRecord(BuildRuntimeTableStep, nullptr, -1);
}
