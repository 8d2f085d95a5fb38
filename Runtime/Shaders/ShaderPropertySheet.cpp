#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <cstring>

#include "Runtime/Math/SphericalHarmonicsL2.h"

int ShaderPropertySheet::FindVector(FastPropertyName name) const
{
    for (int i = m_VectorsBegin; i < m_VectorsEnd; ++i)
        if (m_Names[size_t(i)] == name.index)
            return i;
    return -1;
}

void ShaderPropertySheet::SetVector(FastPropertyName name, const float value[4])
{
    int index = FindVector(name);
    if (index < 0)
    {
        // Vectors are kept together: insert at the end of the vector range.
        index = m_VectorsEnd;
        const uint32_t offset = uint32_t(m_ValueBuffer.size());
        m_ValueBuffer.resize(m_ValueBuffer.size() + 16);
        m_Names.insert(m_Names.begin() + index, name.index);
        m_Descs.insert(m_Descs.begin() + index, offset & kOffsetMask);
        ++m_VectorsEnd;
    }
    std::memcpy(&m_ValueBuffer[m_Descs[size_t(index)] & kOffsetMask], value, 16);
}

const float* ShaderPropertySheet::GetVectorValue(int index) const
{
    return reinterpret_cast<const float*>(&m_ValueBuffer[m_Descs[size_t(index)] & kOffsetMask]);
}

void GetShaderSHConstantsFromSheet(const ShaderPropertySheet* sheet, float out[7][4])
{
    GetDefaultShaderSHConstants(out);
    if (!sheet)
        return;
    for (int i = sheet->m_VectorsBegin; i < sheet->m_VectorsEnd; ++i)
    {
        const uint32_t id = uint32_t(sheet->m_Names[size_t(i)]);
        if ((id & FastPropertyName::kBuiltinMarkerMask) != FastPropertyName::kBuiltinVectorMarker)
            continue;
        const uint32_t builtin = id & FastPropertyName::kBuiltinIndexMask;
        if (builtin >= uint32_t(kShaderVecSHAr) && builtin <= uint32_t(kShaderVecSHC))
        {
            const size_t offset = sheet->m_Descs[size_t(i)] & ShaderPropertySheet::kOffsetMask;
            if (offset + 16 <= sheet->m_ValueBuffer.size())
                std::memcpy(out[builtin - kShaderVecSHAr], &sheet->m_ValueBuffer[offset], 16);
        }
    }
}
