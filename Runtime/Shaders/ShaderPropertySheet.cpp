#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <xxhash.h>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Math/SphericalHarmonicsL2.h"

namespace
{
const char kSheetFile[] = "Runtime/Shaders/ShaderPropertySheet";
const uint32_t kElementSize[kShaderPropKindCount] = {4, 16, 64, 36, 12, 4};
const char* const kCompanionSuffix[3] = {"_ST", "_TexelSize", "_HDR"};

void SheetWarning(const char* text)
{
    DebugStringToFile(text, kSheetFile, 0, kScriptingWarning);
}
}  // namespace

bool IsActiveColorSpaceLinear()
{
    return GetActiveColorSpaceOrNone() == 1;
}

void GetTextureDecodeValues(int32_t mode, int32_t colorSpace, float out[4])
{
    float v[4] = {1, 1, 0, 0};
    switch (mode)
    {
    case 2: case 5: case 9:
        if (colorSpace != 0) v[0] = 34.493244f, v[1] = 2.2f, v[2] = 0, v[3] = 1;
        else v[0] = 5.0f, v[1] = 1.0f, v[2] = 0, v[3] = 1;
        break;
    case 1: case 7:
        if (colorSpace != 0) v[0] = 4.5947938f, v[1] = 1, v[2] = 0, v[3] = 0;
        else v[0] = 2.0f, v[1] = 1, v[2] = 0, v[3] = 0;
        break;
    case 4: v[0] = 2, v[1] = 1, v[2] = -1, v[3] = 0; break;
    default: break;
    }
    std::memcpy(out, v, sizeof(v));
}

ShaderConstantBufferCaps& GetShaderConstantBufferCaps()
{
    static ShaderConstantBufferCaps caps;
    return caps;
}

// --- lookup and building

int ShaderPropertySheet::FindIndex(int nameID, int kind) const
{
    if (kind < 0 || kind >= kShaderPropKindCount)
        return -1;
    for (int i = m_KindStarts[kind]; i < m_KindStarts[kind + 1]; ++i)
        if (m_Names[size_t(i)] == nameID)
            return i;
    return -1;
}

int ShaderPropertySheet::FindPropertyIndex(int nameID, int kind) const
{
    if (m_Names.empty())
        return -1;
    const int index = FindIndex(nameID, kind);
    return index < 0 ? -1 : int(GetOffset(m_Descs[size_t(index)]));
}

bool ShaderPropertySheet::HasProperty(int nameID) const
{
    for (int i = 0; i < GetPropertyCount(); ++i)
        if (m_Names[size_t(i)] == nameID)
            return true;
    return false;
}

bool ShaderPropertySheet::ReserveValueSpace(int nameID, size_t bytes)
{
    // The descriptor holds offsets below 1 MiB: a value that would start or
    // end past it cannot be addressed, so it is refused rather than wrapped
    // onto another property's bytes.
    if (m_Values.size() + bytes > kMaxValueBytes)
    {
        char text[256];
        std::snprintf(text, sizeof(text), "Property (%s) does not fit into the property sheet: values are limited to %u bytes.",
                      FastPropertyName::GetName(nameID), unsigned(kMaxValueBytes));
        DebugStringToFile(text, kSheetFile, 0, kError);
        return false;
    }
    return true;
}

int ShaderPropertySheet::AddProperty(int nameID, int kind, int count)
{
    if (kind < 0 || kind >= kShaderPropKindCount || !m_Names.owns_data())
        return -1;
    if (count < 1)
        count = 1;
    if (count > int(kMaxArraySize))
        count = int(kMaxArraySize);
    const size_t bytes = size_t(count) * kElementSize[kind];
    if (!ReserveValueSpace(nameID, bytes))
        return -1;
    const uint32_t offset = uint32_t(m_Values.size());
    const int index = m_KindStarts[kind + 1];
    m_Names.insert(size_t(index), nameID);
    m_Descs.insert(size_t(index), offset | (uint32_t(count) << kArraySizeShift));
    for (int k = kind + 1; k <= kShaderPropKindCount; ++k)
        ++m_KindStarts[k];
    m_Values.resize_uninitialized(m_Values.size() + bytes);
    return index;
}

int ShaderPropertySheet::FindOrAddProperty(int nameID, int kind, int count, uint32_t flags)
{
    int index = (flags & kFlagAppendOnly) ? -1 : FindIndex(nameID, kind);
    if (index < 0)
        index = AddProperty(nameID, kind, count);
    if (index >= 0 && (flags & kFlagGamma))
        m_Descs[size_t(index)] |= kGammaBit;
    return index;
}

void ShaderPropertySheet::ReserveProperties(size_t count)
{
    m_Names.reserve(count);
    m_Descs.reserve(count);
}

void ShaderPropertySheet::ReserveValueBytes(size_t bytes)
{
    m_Values.reserve(bytes);
}

// --- scalar setters

int ShaderPropertySheet::SetFloat(int nameID, float value, uint32_t flags)
{
    const int index = FindOrAddProperty(nameID, kShaderPropFloat, 1, flags);
    if (index < 0)
        return -1;
    if ((m_Descs[size_t(index)] & kGammaBit) && IsActiveColorSpaceLinear())
        value = GammaToLinearSpace(value);
    std::memcpy(ValueAt(index), &value, 4);
    return index;
}

int ShaderPropertySheet::SetVector(int nameID, const float value[4], uint32_t flags)
{
    const int index = FindOrAddProperty(nameID, kShaderPropVector, 1, flags);
    if (index < 0)
        return -1;
    float v[4] = {value[0], value[1], value[2], value[3]};
    if ((m_Descs[size_t(index)] & kGammaBit) && IsActiveColorSpaceLinear())
        for (int i = 0; i < 3; ++i)
            v[i] = GammaToLinearSpace(v[i]);
    std::memcpy(ValueAt(index), v, 16);
    return index;
}

int ShaderPropertySheet::SetVectorComponent(int nameID, int component, const float start[4], uint32_t flags, float value)
{
    if (component < 0 || component > 3)
        return -1;
    const bool linear = IsActiveColorSpaceLinear();
    float v[4];
    int index = FindIndex(nameID, kShaderPropVector);
    if (index >= 0)
    {
        std::memcpy(v, ValueAt(index), 16);
        index = FindOrAddProperty(nameID, kShaderPropVector, 1, flags);
    }
    else
    {
        std::memcpy(v, start, 16);
        if (component != 3 && (flags & kFlagGamma) && linear)
            for (int i = 0; i < 3; ++i)
                v[i] = GammaToLinearSpace(v[i]);
        index = FindOrAddProperty(nameID, kShaderPropVector, 1, flags);
    }
    if (index < 0)
        return -1;
    if (component < 3 && (m_Descs[size_t(index)] & kGammaBit) && linear)
        value = GammaToLinearSpace(value);
    v[component] = value;
    std::memcpy(ValueAt(index), v, 16);
    return index;
}

int ShaderPropertySheet::SetMatrix(int nameID, const float value[16], uint32_t flags)
{
    const int index = FindOrAddProperty(nameID, kShaderPropMatrix, 1, flags);
    if (index >= 0)
        std::memcpy(ValueAt(index), value, 64);
    return index;
}

int ShaderPropertySheet::SetBuffer(int nameID, int32_t handle, uint32_t flags)
{
    const int index = FindOrAddProperty(nameID, kShaderPropBuffer, 1, flags);
    if (index >= 0)
        std::memcpy(ValueAt(index), &handle, 4);
    return index;
}

int ShaderPropertySheet::SetConstantBuffer(int nameID, int32_t handle, int32_t offset, int32_t size, uint32_t flags)
{
    const ShaderConstantBufferCaps& caps = GetShaderConstantBufferCaps();
    if (!caps.supported)
    {
        SheetWarning("SetConstantBuffer: The current renderer does not support constant buffers. This call will have no effect.");
        return -1;
    }
    if (offset != 0)
    {
        if (caps.minOffsetAlignment <= 0)
        {
            SheetWarning("SetConstantBuffer: The current renderer does not support binding constant buffers with non-zero offset. This call will have no effect.");
            return -1;
        }
        const int64_t a = caps.minOffsetAlignment;
        if ((int64_t(offset) + a - 1) / a * a != offset)
        {
            SheetWarning("SetConstantBuffer: The offset must be a multiple of SystemInfo.minConstantBufferOffsetAlignment. This call will have no effect.");
            return -1;
        }
    }
    const int index = FindOrAddProperty(nameID, kShaderPropConstantBuffer, 1, flags);
    if (index >= 0)
    {
        const int32_t words[3] = {handle, offset, size};
        std::memcpy(ValueAt(index), words, 12);
    }
    return index;
}

int ShaderPropertySheet::SetArrayProperty(int nameID, int kind, const void* source, int count)
{
    if (count <= 0 || (kind != kShaderPropFloat && kind != kShaderPropVector && kind != kShaderPropMatrix))
        return -1;
    char text[512];
    if (count > int(kMaxArraySize))
    {
        std::snprintf(text, sizeof(text), "Property (%s) exceeds maximum allowed array size (%d). Cap to (%d).", FastPropertyName::GetName(nameID), count,
                      int(kMaxArraySize));
        SheetWarning(text);
        count = int(kMaxArraySize);
    }
    const int index = FindOrAddProperty(nameID, kind, count, 0);
    if (index < 0)
        return -1;
    const int stored = GetArraySize(m_Descs[size_t(index)]);
    if (stored < count)
    {
        std::snprintf(text, sizeof(text), "Property (%s) exceeds previous array size (%d vs %d). Cap to previous size.", FastPropertyName::GetName(nameID), count,
                      stored);
        SheetWarning(text);
        count = stored;
    }
    const size_t bytes = size_t(count) * kElementSize[kind];
    if (source != nullptr)
        std::memcpy(ValueAt(index), source, bytes);
    else
        std::memset(ValueAt(index), 0, bytes);
    return index;
}

// --- textures

int ShaderPropertySheet::AddTextureProperty(const FastTexturePropertyName& name, const ShaderDefaultTexture* def)
{
    const int index = AddProperty(name.name.index, kShaderPropTexture, 1);
    if (index < 0)
        return -1;
    ShaderTextureValue record = {{0, 0, 1, 0, 0, -1}, -1, -1, -1};
    if (def != nullptr)
        record.texture.InitFromDefault(def->declaredDimension, def->defaultName);
    std::memcpy(ValueAt(index), &record, sizeof(record));
    const float st[4] = {1, 1, 0, 0}, texel[4] = {1, 1, 1, 1};
    float hdr[4];
    GetTextureDecodeValues(0, 0, hdr);
    SetCompanion(index, name, 0, st);
    SetCompanion(index, name, 1, texel);
    SetCompanion(index, name, 2, hdr);
    return int(GetOffset(m_Descs[size_t(FindIndex(name.name.index, kShaderPropTexture))]));
}

int ShaderPropertySheet::FindOrAddTextureIndex(const FastTexturePropertyName& name)
{
    const int index = FindIndex(name.name.index, kShaderPropTexture);
    if (index >= 0)
        return index;
    if (AddTextureProperty(name) < 0)
        return -1;
    return FindIndex(name.name.index, kShaderPropTexture);
}

int ShaderPropertySheet::FindOrAddTextureProperty(const FastTexturePropertyName& name)
{
    const int index = FindOrAddTextureIndex(name);
    return index < 0 ? -1 : int(GetOffset(m_Descs[size_t(index)]));
}

int ShaderPropertySheet::FindOrAddTextureIndexNoCompanions(int nameID)
{
    int index = FindIndex(nameID, kShaderPropTexture);
    if (index >= 0)
        return index;
    index = AddProperty(nameID, kShaderPropTexture, 1);
    if (index < 0)
        return -1;
    const ShaderTextureValue record = {{0, 0, 1, 0, 0, -1}, -1, -1, -1};
    std::memcpy(ValueAt(index), &record, sizeof(record));
    return index;
}

int ShaderPropertySheet::AddTextureCompanion(int textureIndex, const FastTexturePropertyName& name, int which)
{
    ShaderTextureValue* record = GetTextureValue(textureIndex);
    int32_t* slot = which == 0 ? &record->scaleOffsetIndex : which == 1 ? &record->texelSizeIndex : &record->hdrIndex;
    // A record written whole (SetTextureRecord) may carry an index that names
    // no vector of this sheet: such a companion is created afresh.
    if (*slot >= 0 && *slot < m_KindStarts[kShaderPropVector + 1] - m_KindStarts[kShaderPropVector])
        return m_KindStarts[kShaderPropVector] + *slot;
    int companionID = which == 0 ? name.scaleOffsetName.index : which == 1 ? name.texelSizeName.index : name.hdrName.index;
    const int textureNameID = m_Names[size_t(textureIndex)];
    if (companionID == -1)
    {
        const std::string text = std::string(FastPropertyName::GetName(textureNameID)) + kCompanionSuffix[which];
        companionID = FastPropertyName::FromName(text.c_str());
    }
    const int vectorIndex = FindOrAddProperty(companionID, kShaderPropVector, 1, 0);
    if (vectorIndex < 0)
        return -1;
    m_Descs[size_t(vectorIndex)] |= kDerivedBit;
    // Adding a vector shifted the texture range by one: look the record up again.
    record = GetTextureValue(FindIndex(textureNameID, kShaderPropTexture));
    slot = which == 0 ? &record->scaleOffsetIndex : which == 1 ? &record->texelSizeIndex : &record->hdrIndex;
    *slot = vectorIndex - m_KindStarts[kShaderPropVector];
    return vectorIndex;
}

void ShaderPropertySheet::SetCompanion(int, const FastTexturePropertyName& name, int which, const float v[4])
{
    // Each companion added shifts the texture range, so the record is found
    // again by name rather than by an index taken earlier.
    const int textureIndex = FindIndex(name.name.index, kShaderPropTexture);
    if (textureIndex < 0)
        return;
    const int vectorIndex = AddTextureCompanion(textureIndex, name, which);
    if (vectorIndex >= 0)
        std::memcpy(ValueAt(vectorIndex), v, 16);
}

void ShaderPropertySheet::StoreTexture(int index, const FastTexturePropertyName& name, const ShaderTextureSource* texture, bool unscaled)
{
    const int nameID = m_Names[size_t(index)];
    const float one[4] = {1, 1, 1, 1};
    float hdr[4];
    if (texture == nullptr || texture->MustNotBeSampled())
    {
        GetTextureValue(index)->texture.SetTexture(0, 0, 0, 0, nameID);
        GetTextureDecodeValues(0, 0, hdr);
        SetCompanion(index, name, 1, one);
        SetCompanion(FindIndex(nameID, kShaderPropTexture), name, 2, hdr);
        return;
    }
    const int32_t id = unscaled ? texture->GetUnscaledTextureID() : texture->GetTextureID();
    GetTextureValue(index)->texture.SetTexture(id, texture->GetDimension(), texture->GetShaderTextureWord(), texture->GetBindMultisampled() ? 1 : 0, nameID);
    const float texel[4] = {texture->GetTexelSizeX(), texture->GetTexelSizeY(), float(unscaled ? texture->GetDataWidth() : texture->GetWidth()),
                            float(unscaled ? texture->GetDataHeight() : texture->GetHeight())};
    SetCompanion(index, name, 1, texel);
    int32_t mode = 0, colorSpace = 0;
    texture->GetHDRDecodeFields(mode, colorSpace);
    GetTextureDecodeValues(mode, IsActiveColorSpaceLinear() ? colorSpace : 0, hdr);
    SetCompanion(FindIndex(nameID, kShaderPropTexture), name, 2, hdr);
}

int ShaderPropertySheet::SetTexture(const FastTexturePropertyName& name, const ShaderTextureSource* texture)
{
    const int index = FindOrAddTextureIndex(name);
    if (index >= 0)
        StoreTexture(index, name, texture, false);
    return FindIndex(name.name.index, kShaderPropTexture);
}

int ShaderPropertySheet::SetTextureUnscaled(const FastTexturePropertyName& name, const ShaderTextureSource* texture)
{
    const int index = FindOrAddTextureIndex(name);
    if (index >= 0)
        StoreTexture(index, name, texture, true);
    return FindIndex(name.name.index, kShaderPropTexture);
}

int ShaderPropertySheet::SetTextureAndScaleOffset(const FastTexturePropertyName& name, const ShaderTextureSource* texture, const float scale[2], const float offset[2])
{
    SetTexture(name, texture);
    return SetTextureScaleOffset(name, scale, offset);
}

int ShaderPropertySheet::SetTextureUnscaledAndScaleOffset(const FastTexturePropertyName& name, const ShaderTextureSource* texture, const float scale[2],
                                                          const float offset[2])
{
    SetTextureUnscaled(name, texture);
    return SetTextureScaleOffset(name, scale, offset);
}

void ShaderPropertySheet::WriteScaleOffset(int index, const FastTexturePropertyName& name, float v[4])
{
    if (std::fabs(v[0] - 1.0f) <= 0.000001f && std::fabs(v[1] - 1.0f) <= 0.000001f)
        v[0] = v[1] = 1.0f;
    if (std::fabs(v[2]) <= 0.000001f && std::fabs(v[3]) <= 0.000001f)
        v[2] = v[3] = 0.0f;
    SetCompanion(index, name, 0, v);
}

int ShaderPropertySheet::SetTextureScaleOffset(const FastTexturePropertyName& name, const float scale[2], const float offset[2])
{
    const int index = FindOrAddTextureIndex(name);
    if (index < 0)
        return -1;
    float v[4] = {scale[0], scale[1], offset[0], offset[1]};
    WriteScaleOffset(index, name, v);
    return FindIndex(name.name.index, kShaderPropTexture);
}

int ShaderPropertySheet::SetTextureScaleOffsetComponent(const FastTexturePropertyName& name, int component, float value)
{
    if (component < 0 || component > 3)
        return -1;
    const int index = FindOrAddTextureIndex(name);
    if (index < 0)
        return -1;
    float v[4];
    GetTextureScaleOffset(GetTextureValue(index)->scaleOffsetIndex, v);
    v[component] = value;
    WriteScaleOffset(index, name, v);
    return FindIndex(name.name.index, kShaderPropTexture);
}

int ShaderPropertySheet::SetTextureWithID(int nameID, int32_t textureID, int32_t dimension, int32_t textureWord)
{
    const int index = FindOrAddTextureIndexNoCompanions(nameID);
    if (index >= 0)
        GetTextureValue(index)->texture.SetTexture(textureID, dimension, textureWord, 0, nameID);
    return index;
}

int ShaderPropertySheet::SetTextureByName(int nameID, const ShaderTextureSource* texture)
{
    const int index = FindOrAddTextureIndexNoCompanions(nameID);
    if (index < 0)
        return -1;
    FastTexturePropertyName name;
    name.name.index = nameID;
    StoreTexture(index, name, texture, false);
    return FindIndex(nameID, kShaderPropTexture);
}

int ShaderPropertySheet::SetTextureWithSize(const FastTexturePropertyName& name, int32_t textureID, int width, int height, float texelWidth, float texelHeight)
{
    const int index = FindOrAddTextureIndex(name);
    if (index < 0)
        return -1;
    GetTextureValue(index)->texture.SetTexture(textureID, textureID != 0 ? 2 : 0, 0, 0, name.name.index);
    const float texel[4] = {texelWidth, texelHeight, float(width), float(height)};
    const float one[4] = {1, 1, 1, 1};
    SetCompanion(index, name, 1, textureID != 0 ? texel : one);
    float hdr[4];
    GetTextureDecodeValues(0, 0, hdr);
    SetCompanion(FindIndex(name.name.index, kShaderPropTexture), name, 2, hdr);
    return FindIndex(name.name.index, kShaderPropTexture);
}

int ShaderPropertySheet::SetTextureFromValues(const FastTexturePropertyName& name, const TexturePropertyValues* values)
{
    const int index = FindOrAddTextureIndex(name);
    if (index < 0)
        return -1;
    if (values != nullptr && values->textureID != 0)
    {
        GetTextureValue(index)->texture.SetTexture(values->textureID, values->dimension, values->textureWord, values->bindMultisampled ? 1 : 0, name.name.index);
        SetCompanion(index, name, 1, values->texelSize);
        SetCompanion(FindIndex(name.name.index, kShaderPropTexture), name, 2, values->decode);
    }
    else
    {
        GetTextureValue(index)->texture.SetTexture(0, 0, 0, 0, name.name.index);
        const float one[4] = {1, 1, 1, 1};
        float hdr[4];
        GetTextureDecodeValues(0, 0, hdr);
        SetCompanion(index, name, 1, one);
        SetCompanion(FindIndex(name.name.index, kShaderPropTexture), name, 2, hdr);
    }
    return FindIndex(name.name.index, kShaderPropTexture);
}

int ShaderPropertySheet::SetTextureRecord(int nameID, const ShaderTextureValue& record)
{
    FastTexturePropertyName name;
    name.name.index = nameID;
    const int index = FindOrAddTextureIndex(name);
    if (index >= 0)
        std::memcpy(ValueAt(index), &record, sizeof(record));
    return index;
}

void ShaderPropertySheet::CopyTexturePropertyFrom(const ShaderPropertySheet& other, const FastTexturePropertyName& name)
{
    const int from = other.FindIndex(name.name.index, kShaderPropTexture);
    if (from < 0)
        return;
    const ShaderTextureValue src = *other.GetTextureValue(from);
    const int to = FindOrAddTextureIndexNoCompanions(name.name.index);
    if (to < 0)
        return;
    ShaderTextureValue* dst = GetTextureValue(to);
    dst->texture = src.texture;
    dst->scaleOffsetIndex = dst->texelSizeIndex = dst->hdrIndex = -1;
    const int32_t srcIndices[3] = {src.scaleOffsetIndex, src.texelSizeIndex, src.hdrIndex};
    for (int which = 0; which < 3; ++which)
    {
        if (srcIndices[which] < 0 || srcIndices[which] >= other.m_KindStarts[kShaderPropVector + 1] - other.m_KindStarts[kShaderPropVector])
            continue;
        const int srcVector = other.m_KindStarts[kShaderPropVector] + srcIndices[which];
        FastTexturePropertyName companion = name;
        FastPropertyName& cname = which == 0 ? companion.scaleOffsetName : which == 1 ? companion.texelSizeName : companion.hdrName;
        cname.index = other.m_Names[size_t(srcVector)];
        const int vectorIndex = AddTextureCompanion(FindIndex(name.name.index, kShaderPropTexture), companion, which);
        if (vectorIndex < 0)
            continue;
        std::memcpy(ValueAt(vectorIndex), other.ValueAt(srcVector), 16);
        m_Descs[size_t(vectorIndex)] |= other.m_Descs[size_t(srcVector)] & (kGammaBit | kDerivedBit);
    }
}

// --- getters

float ShaderPropertySheet::GetFloat(int index) const
{
    float v;
    std::memcpy(&v, ValueAt(index), 4);
    if ((m_Descs[size_t(index)] & kGammaBit) && IsActiveColorSpaceLinear())
        v = LinearToGammaSpace(v);
    return v;
}

void ShaderPropertySheet::GetVector(int index, float out[4]) const
{
    std::memcpy(out, ValueAt(index), 16);
    if ((m_Descs[size_t(index)] & kGammaBit) && IsActiveColorSpaceLinear())
        for (int i = 0; i < 3; ++i)
            out[i] = LinearToGammaSpace(out[i]);
}

void ShaderPropertySheet::GetTextureScaleOffset(int companionIndex, float out[4]) const
{
    const int index = m_KindStarts[kShaderPropVector] + companionIndex;
    if (companionIndex < 0 || index >= m_KindStarts[kShaderPropVector + 1])
    {
        const float st[4] = {1, 1, 0, 0};
        std::memcpy(out, st, 16);
        return;
    }
    std::memcpy(out, ValueAt(index), 16);
}

std::vector<float> ShaderPropertySheet::GetMatrixArray(int nameID) const
{
    const int index = FindIndex(nameID, kShaderPropMatrix);
    if (index < 0)
        return {};
    const float* p = reinterpret_cast<const float*>(ValueAt(index));
    return std::vector<float>(p, p + 16 * size_t(GetArraySize(m_Descs[size_t(index)])));
}

const ShaderTextureValue* ShaderPropertySheet::GetTextureValue(int index) const
{
    return reinterpret_cast<const ShaderTextureValue*>(ValueAt(index));
}

ShaderTextureValue* ShaderPropertySheet::GetTextureValue(int index)
{
    return reinterpret_cast<ShaderTextureValue*>(ValueAt(index));
}

const float* ShaderPropertySheet::GetRawFloats(int index) const
{
    return reinterpret_cast<const float*>(ValueAt(index));
}

// --- whole sheet

void ShaderPropertySheet::CopyFrom(const ShaderPropertySheet& other)
{
    if (&other == this)
        return;
    std::memcpy(m_KindStarts, other.m_KindStarts, sizeof(m_KindStarts));
    m_Names.assign(other.m_Names.data(), other.m_Names.size());
    m_Descs.assign(other.m_Descs.data(), other.m_Descs.size());
    m_Values.assign(other.m_Values.data(), other.m_Values.size());
    m_ValueHash = other.m_ValueHash;
    m_LayoutHash = other.m_LayoutHash;
    m_Pending.clear();
}

void ShaderPropertySheet::Clear(bool keepMemory)
{
    for (int32_t& s : m_KindStarts)
        s = 0;
    m_Names.clear(keepMemory);
    m_Descs.clear(keepMemory);
    m_Values.clear(keepMemory);
    m_Pending.clear();
    m_ValueHash = m_LayoutHash = 0;
}

int32_t ShaderPropertySheet::ComputeHash()
{
    if (m_Names.empty())
    {
        m_ValueHash = m_LayoutHash = 0;
        return 0;
    }
    uint32_t layout = XXH32(m_Names.data(), m_Names.size() * 4, 0x8F37154Bu);
    layout = XXH32(m_Descs.data(), m_Descs.size() * 4, layout);
    m_LayoutHash = int32_t(layout);
    m_ValueHash = int32_t(XXH32(m_Values.data(), m_Values.size(), layout));
    return m_ValueHash;
}

void ShaderPropertySheet::ClearTextureReferences(int32_t textureID)
{
    for (int i = m_KindStarts[kShaderPropTexture]; i < m_KindStarts[kShaderPropTexture + 1]; ++i)
        if (GetTextureValue(i)->texture.textureID == textureID)
            GetTextureValue(i)->texture.textureID = 0;
}

void ShaderPropertySheet::Lerp(ShaderPropertySheet& dest, const ShaderPropertySheet& start, const ShaderPropertySheet& end, float t)
{
    const bool linear = IsActiveColorSpaceLinear();
    for (int i = start.m_KindStarts[kShaderPropFloat]; i < start.m_KindStarts[kShaderPropFloat + 1]; ++i)
    {
        const int nameID = start.m_Names[size_t(i)];
        const bool gamma = (start.m_Descs[size_t(i)] & kGammaBit) != 0;
        float s, e = 0.0f;
        std::memcpy(&s, start.ValueAt(i), 4);
        const int ei = end.FindIndex(nameID, kShaderPropFloat);
        if (ei >= 0)
            std::memcpy(&e, end.ValueAt(ei), 4);
        float r = e * t + (1.0f - t) * s;
        if (gamma && linear)
            r = LinearToGammaSpace(r);
        dest.SetFloat(nameID, r, gamma ? kFlagGamma : 0);
    }
    for (int i = start.m_KindStarts[kShaderPropVector]; i < start.m_KindStarts[kShaderPropVector + 1]; ++i)
    {
        const int nameID = start.m_Names[size_t(i)];
        const bool gamma = (start.m_Descs[size_t(i)] & kGammaBit) != 0;
        float s[4], e[4] = {0, 0, 0, 0}, r[4];
        std::memcpy(s, start.ValueAt(i), 16);
        const int ei = end.FindIndex(nameID, kShaderPropVector);
        if (ei >= 0)
            std::memcpy(e, end.ValueAt(ei), 16);
        for (int c = 0; c < 4; ++c)
            r[c] = e[c] * t + (1.0f - t) * s[c];
        if (gamma && linear)
            for (int c = 0; c < 3; ++c)
                r[c] = LinearToGammaSpace(r[c]);
        dest.SetVector(nameID, r, gamma ? kFlagGamma : 0);
    }
}

size_t ShaderPropertySheet::GetFlattenedSize() const
{
    return 36 + 8 * size_t(GetPropertyCount()) + m_Values.size();
}

void ShaderPropertySheet::FlattenTo(uint8_t* out) const
{
    const size_t count = size_t(GetPropertyCount());
    std::memcpy(out, m_KindStarts, 28);
    out += 28;
    std::memcpy(out, m_Names.data(), count * 4);
    out += count * 4;
    std::memcpy(out, m_Descs.data(), count * 4);
    out += count * 4;
    if (!m_Values.empty())
        std::memcpy(out, m_Values.data(), m_Values.size());
    out += m_Values.size();
    std::memcpy(out, &m_ValueHash, 4);
    std::memcpy(out + 4, &m_LayoutHash, 4);
}

bool ShaderPropertySheet::ViewFlattened(const uint8_t* block, size_t size)
{
    Clear(false);
    if (block == nullptr || size < 36)
        return false;
    int32_t starts[kShaderPropKindCount + 1];
    std::memcpy(starts, block, 28);
    for (int k = 0; k < kShaderPropKindCount; ++k)
        if (starts[k] < 0 || starts[k] > starts[k + 1])
            return false;
    const size_t count = size_t(starts[kShaderPropKindCount]);
    if (count > (size - 36) / 8)
        return false;
    const size_t valueBytes = size - 36 - 8 * count;
    if ((reinterpret_cast<uintptr_t>(block) & 3) != 0)
        return false;  // the views read words in place
    uint8_t* base = const_cast<uint8_t*>(block);
    std::memcpy(m_KindStarts, starts, sizeof(starts));
    m_Names.view(reinterpret_cast<int32_t*>(base + 28), count);
    m_Descs.view(reinterpret_cast<uint32_t*>(base + 28 + 4 * count), count);
    m_Values.view(base + 28 + 8 * count, valueBytes);
    std::memcpy(&m_ValueHash, block + size - 8, 4);
    std::memcpy(&m_LayoutHash, block + size - 4, 4);
    // Every value must lie inside the viewed block.
    for (size_t i = 0; i < count; ++i)
    {
        int kind = 0;
        while (kind < kShaderPropKindCount - 1 && int(i) >= m_KindStarts[kind + 1])
            ++kind;
        const uint32_t d = m_Descs[i];
        if (size_t(GetOffset(d)) + size_t(GetArraySize(d) ? GetArraySize(d) : 1) * kElementSize[kind] > valueBytes)
        {
            Clear(false);
            return false;
        }
    }
    return true;
}

// --- deferred additions

int ShaderPropertySheet::AddPendingProperty(int nameID, int kind, int count)
{
    if (kind < kShaderPropFloat || kind > kShaderPropMatrix || !m_Values.owns_data())
        return -1;
    if (count < 1)
        count = 1;
    if (count > int(kMaxArraySize))
        count = int(kMaxArraySize);
    const size_t bytes = size_t(count) * kElementSize[kind];
    if (!ReserveValueSpace(nameID, bytes))
        return -1;
    const uint32_t offset = uint32_t(m_Values.size());
    m_Values.resize_uninitialized(m_Values.size() + bytes);
    m_Pending.push_back({kind, nameID, offset | (uint32_t(count) << kArraySizeShift)});
    return int(offset);
}

int ShaderPropertySheet::FindPendingProperty(int nameID, int kind) const
{
    for (size_t i = 0; i < m_Pending.size(); ++i)
        if (m_Pending[i].nameID == nameID && m_Pending[i].kind == kind)
            return int(i);
    return -1;
}

void ShaderPropertySheet::CommitPendingProperties()
{
    if (m_Pending.empty())
        return;
    int pendingPerKind[kShaderPropKindCount] = {};
    for (const PendingEntry& p : m_Pending)
        ++pendingPerKind[p.kind];
    const size_t oldCount = size_t(GetPropertyCount());
    const size_t newCount = oldCount + m_Pending.size();
    m_Names.resize_uninitialized(newCount);
    m_Descs.resize_uninitialized(newCount);
    int newStarts[kShaderPropKindCount + 1];
    int added = 0;
    for (int k = 0; k <= kShaderPropKindCount; ++k)
    {
        newStarts[k] = m_KindStarts[k] + added;
        if (k < kShaderPropKindCount)
            added += pendingPerKind[k];
    }
    for (int k = kShaderPropKindCount - 1; k >= 0; --k)
    {
        const int n = m_KindStarts[k + 1] - m_KindStarts[k];
        std::memmove(m_Names.data() + newStarts[k], m_Names.data() + m_KindStarts[k], size_t(n) * 4);
        std::memmove(m_Descs.data() + newStarts[k], m_Descs.data() + m_KindStarts[k], size_t(n) * 4);
    }
    int fill[kShaderPropKindCount];
    for (int k = 0; k < kShaderPropKindCount; ++k)
        fill[k] = newStarts[k] + (m_KindStarts[k + 1] - m_KindStarts[k]);
    for (const PendingEntry& p : m_Pending)
    {
        m_Names[size_t(fill[p.kind])] = p.nameID;
        m_Descs[size_t(fill[p.kind])] = p.desc;
        ++fill[p.kind];
    }
    std::memcpy(m_KindStarts, newStarts, sizeof(newStarts));
    m_Pending.clear();
}

void GetShaderSHConstantsFromSheet(const ShaderPropertySheet* sheet, float out[7][4])
{
    GetDefaultShaderSHConstants(out);
    if (!sheet)
        return;
    for (int i = sheet->GetKindStart(kShaderPropVector); i < sheet->GetKindEnd(kShaderPropVector); ++i)
    {
        const uint32_t id = uint32_t(sheet->GetNameAt(i));
        if ((id & FastPropertyName::kBuiltinMarkerMask) != FastPropertyName::kBuiltinVectorMarker)
            continue;
        const uint32_t builtin = id & FastPropertyName::kBuiltinIndexMask;
        if (builtin >= uint32_t(kShaderVecSHAr) && builtin <= uint32_t(kShaderVecSHC))
            std::memcpy(out[builtin - kShaderVecSHAr], sheet->GetRawFloats(i), 16);
    }
}
