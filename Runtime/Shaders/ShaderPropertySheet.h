#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Shaders/FastPropertyName.h"

// Property values of a material or draw: names, descriptors and a value
// buffer. Each descriptor's low 20 bits are the value's byte offset; vectors
// take 16 bytes and occupy the index range [m_VectorsBegin, m_VectorsEnd).
class ShaderPropertySheet
{
public:
    enum : uint32_t { kOffsetMask = 0xFFFFFu };

    std::vector<int> m_Names;
    std::vector<uint32_t> m_Descs;
    std::vector<uint8_t> m_ValueBuffer;
    int m_VectorsBegin = 0;
    int m_VectorsEnd = 0;

    // Sets (adding when missing) a vector property.
    void SetVector(FastPropertyName name, const float value[4]);
    // Index of a property, or -1.
    int FindVector(FastPropertyName name) const;
    const float* GetVectorValue(int index) const;
};

// The seven ambient spherical-harmonics shader vectors of a sheet: the
// defaults (zero, with quelt_SHC.w = 1) overwritten by the sheet's own
// built-in SH vectors. A null sheet gives the defaults.
void GetShaderSHConstantsFromSheet(const ShaderPropertySheet* sheet, float out[7][4]);
