#include "Runtime/GfxDevice/GpuProgramParameters.h"

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderUtilities.h"

namespace
{
const uint32_t kBuiltinNameBase = 1u << 30;

int32_t NameID(const char* name, GpuProgramNameSet* names)
{
    const int32_t id = FastPropertyName(name).index;
    if (names != nullptr && (id < 0 || uint32_t(id) < kBuiltinNameBase))
        names->insert(id);
    return id;
}

GpuValueList* ListFor(GpuProgramParameters& p, int32_t constantBuffer)
{
    if (constantBuffer < 0)
        return &p.globals;
    if (size_t(constantBuffer) >= p.constantBuffers.size())
        return nullptr;
    return &p.constantBuffers[size_t(constantBuffer)].values;
}

void Append(GpuProgramParameters& p, int32_t nameID, int32_t index, int32_t arraySize, int32_t type, int32_t rows, int32_t columns, bool matrix, int32_t constantBuffer, int32_t memberBlock)
{
    if (memberBlock >= 0)
    {
        if (constantBuffer < 0 || size_t(constantBuffer) >= p.constantBuffers.size())
            return;
        auto& blocks = p.constantBuffers[size_t(constantBuffer)].memberBlocks;
        if (size_t(memberBlock) >= blocks.size())
            blocks.resize(size_t(memberBlock) + 1);
        blocks[size_t(memberBlock)].push_back({nameID, index, type, uint8_t(rows), uint8_t(columns)});
        return;
    }
    GpuValueList* list = ListFor(p, constantBuffer);
    if (list == nullptr)
        return;
    GpuValueParameter v;
    v.nameID = nameID;
    v.index = index;
    v.arraySize = arraySize;
    v.type = type;
    v.rowCount = uint8_t(rows);
    v.columnCount = uint8_t(columns);
    v.isMatrix = matrix ? 1 : 0;
    list->values.push_back(v);
}

void AddValue(GpuProgramParameters& p, const char* name, int32_t index, int32_t arraySize, int32_t type, int32_t rows, int32_t columns, bool matrix, int32_t constantBuffer, int32_t memberBlock, GpuProgramNameSet* names)
{
    int slot = -1;
    if (IsBuiltinInstanceMatrixParam(name, &slot))
    {
        GpuBuiltinSlot& b = p.builtins[slot];
        b.index = index;
        b.rowCount = int16_t(rows);
        b.columnCount = int16_t(columns);
        b.constantBuffer = constantBuffer;
        if (constantBuffer >= 0 && size_t(constantBuffer) < p.constantBuffers.size())
        {
            b.constantBufferBinding = p.constantBuffers[size_t(constantBuffer)].binding;
            b.constantBufferSize = p.constantBuffers[size_t(constantBuffer)].size;
        }
        b.isMatrix = matrix ? 1 : 0;
        // The object-to-world pair is supplied per instance, never from sheets.
        if (slot < 2)
            return;
    }
    Append(p, NameID(name, names), index, arraySize, type, rows, columns, matrix, constantBuffer, memberBlock);
}

uint32_t ListSize(const GpuValueList& list)
{
    uint32_t size = 4;
    for (size_t i = 0; i < list.values.size(); ++i)
    {
        const GpuValueParameter& v = list.values[i];
        const uint32_t element = i < size_t(list.scalarCount) ? 4 : i < size_t(list.scalarCount + list.vectorCount) ? 16 : 64;
        size += element * uint32_t(v.arraySize > 0 ? v.arraySize : 1) + 4;
    }
    return size;
}

void SortAndGroup(GpuValueList& list)
{
    std::stable_sort(list.values.begin(), list.values.end(), [](const GpuValueParameter& a, const GpuValueParameter& b) {
        if (a.rowCount != b.rowCount)
            return a.rowCount < b.rowCount;
        if (a.columnCount != b.columnCount)
            return a.columnCount < b.columnCount;
        return a.isMatrix < b.isMatrix;
    });
    size_t i = 0;
    while (i < list.values.size() && list.values[i].columnCount == 1)
        ++i;
    list.scalarCount = int32_t(i);
    while (i < list.values.size() && !list.values[i].isMatrix)
        ++i;
    list.vectorCount = int32_t(i) - list.scalarCount;
    list.matrixCount = int32_t(list.values.size() - i);
}

// ---------------------------------------------------------------- the stream

void PutWord(std::vector<uint8_t>& out, uint32_t word)
{
    uint8_t bytes[4] = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)};
    out.insert(out.end(), bytes, bytes + 4);
}

struct Lookup
{
    const float* data = nullptr;
    uint32_t count = 0; // elements found
    int kind = kGpuValueDefault;
    uint32_t dataWord = 0;
};

Lookup FindValue(int32_t nameID, int group, const GfxDevice* device, const ShaderPropertySheet* first, const ShaderPropertySheet* second)
{
    Lookup found;
    if (nameID >= 0 && uint32_t(nameID) >= kBuiltinNameBase)
    {
        const uint32_t builtin = uint32_t(nameID) & FastPropertyName::kBuiltinIndexMask;
        found.kind = kGpuValueBuiltin;
        found.dataWord = builtin;
        if (device != nullptr && group == 1 && builtin < uint32_t(kBuiltinShaderVectorCount))
        {
            found.data = device->GetBuiltinParams().vectors[builtin];
            found.count = 1;
        }
        return found;
    }
    // Scalars, vectors and matrices are looked up in their kind's range.
    FastPropertyName name;
    name.index = nameID;
    const int kind = group == 0 ? kShaderPropFloat : group == 1 ? kShaderPropVector : kShaderPropMatrix;
    const ShaderPropertySheet* sheets[2] = {first, second};
    for (int s = 0; s < 2; ++s)
    {
        if (sheets[s] == nullptr)
            continue;
        const int at = sheets[s]->FindIndex(nameID, kind);
        if (at >= 0)
        {
            found.data = sheets[s]->GetRawFloats(at);
            found.count = uint32_t(ShaderPropertySheet::GetArraySize(sheets[s]->GetDescAt(at)));
            found.kind = s == 0 ? kGpuValueFromFirstSheet : kGpuValueFromSecondSheet;
            found.dataWord = sheets[s]->GetDescAt(at);
            return found;
        }
    }
    return found;
}

void WriteList(const GpuValueList& list, const GfxDevice* device, const ShaderPropertySheet* first, const ShaderPropertySheet* second, std::vector<uint8_t>& out,
               size_t streamStart, uint64_t positionBase, GpuResourceUseCollector* collector)
{
    static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    static const float kZero[16] = {};
    for (size_t i = 0; i < list.values.size(); ++i)
    {
        const GpuValueParameter& v = list.values[i];
        const int group = i < size_t(list.scalarCount) ? 0 : i < size_t(list.scalarCount + list.vectorCount) ? 1 : 2;
        const uint32_t floats = group == 0 ? 1 : group == 1 ? 4 : 16;
        const uint32_t headerCount = uint32_t(v.arraySize > 0 ? v.arraySize : 1) & 0xFFFF;
        Lookup found = FindValue(v.nameID, group, device, first, second);
        if (found.kind == kGpuValueDefault)
        {
            found.data = group == 2 ? kIdentity : kZero;
            found.count = 1;
        }
        PutWord(out, (headerCount << 16) | (uint32_t(i) & 0xFFFF));
        const size_t dataPosition = out.size() - streamStart;
        const uint32_t copied = std::min(found.count, headerCount);
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(found.data);
        out.insert(out.end(), bytes, bytes + copied * floats * 4);
        out.insert(out.end(), size_t(headerCount - copied) * floats * 4, uint8_t(0));
        if (collector != nullptr && found.kind != kGpuValueFromFirstSheet)
        {
            collector->groups[group].push_back({dataPosition + positionBase, v.nameID, found.dataWord, 0, uint16_t(found.count), uint16_t(headerCount)});
            collector->totals[group] += headerCount;
        }
    }
    PutWord(out, 0xFFFF);
}
} // namespace

void AddVectorParameter(GpuProgramParameters& p, const char* name, int32_t index, int32_t arraySize, int32_t type, int32_t columnCount, int32_t constantBuffer, int32_t memberBlock, GpuProgramNameSet* names)
{
    Append(p, NameID(name, names), index, arraySize, type, 1, columnCount, false, constantBuffer, memberBlock);
}

void AddValueParameter(GpuProgramParameters& p, const char* name, int32_t index, int32_t arraySize, int32_t type, int32_t rowCount, int32_t columnCount, int32_t constantBuffer, int32_t memberBlock, GpuProgramNameSet* names)
{
    AddValue(p, name, index, arraySize, type, rowCount, columnCount, false, constantBuffer, memberBlock, names);
}

void AddMatrixParameter(GpuProgramParameters& p, const char* name, int32_t index, int32_t arraySize, int32_t type, int32_t rowCount, int32_t columnCount, int32_t constantBuffer, int32_t memberBlock, GpuProgramNameSet* names)
{
    AddValue(p, name, index, arraySize, type, rowCount, columnCount, true, constantBuffer, memberBlock, names);
}

void AddTextureParameter(GpuProgramParameters& p, const char* name, int32_t index, int32_t samplerIndex, bool multisampled, int32_t dimension, GpuProgramNameSet* names)
{
    p.textures.push_back({NameID(name, names), index, samplerIndex, uint8_t(multisampled ? 1 : 0), dimension});
}

void AddBufferParameter(GpuProgramParameters& p, const char* name, int32_t index, GpuProgramNameSet* names, int32_t a, int32_t b)
{
    p.buffers.push_back({NameID(name, names), index, a, b});
}

void AddUAVParameter(GpuProgramParameters& p, const char* name, int32_t index, int32_t value, GpuProgramNameSet* names)
{
    p.uavs.push_back({NameID(name, names), index, value});
}

int32_t AddConstantBuffer(GpuProgramParameters& p, const char* name, int32_t size, int32_t binding)
{
    GpuConstantBuffer cb;
    cb.nameID = FastPropertyName(name).index;
    cb.size = size;
    cb.binding = binding;
    p.constantBuffers.push_back(cb);
    return int32_t(p.constantBuffers.size() - 1);
}

void FinishParameters(GpuProgramParameters& p)
{
    SortAndGroup(p.globals);
    uint32_t size = ListSize(p.globals);
    for (GpuConstantBuffer& cb : p.constantBuffers)
    {
        SortAndGroup(cb.values);
        size += cb.wholeKind == 2 ? 4 : ListSize(cb.values);
        size += 16;
    }
    size += 16 * uint32_t(p.textures.size());
    size += 20 * uint32_t(p.buffers.size());
    size += 8 * uint32_t(p.samplers.size());
    size += 16;
    p.preparedSize = size;
}

namespace
{
// Texture bindings {texture id, unit, sampler index, multisampled} after a
// count word, then (position, handle) per found buffer and -1. A texture found
// in neither sheet is left to the caller, who learns it through the flag.
void WriteTexturesAndBuffers(const GpuProgramParameters& p, const ShaderPropertySheet* first, const ShaderPropertySheet* second, std::vector<uint8_t>& out,
                             char* usesFlag, bool matchDimension)
{
    const size_t countAt = out.size();
    PutWord(out, 0);
    uint32_t written = 0;
    for (const GpuTextureParameter& t : p.textures)
    {
        const ShaderPropertySheet* sheets[2] = {first, second};
        const ShaderTextureValue* value = nullptr;
        for (int s = 0; s < 2 && value == nullptr; ++s)
        {
            if (sheets[s] == nullptr)
                continue;
            const int at = sheets[s]->FindIndex(t.nameID, kShaderPropTexture);
            if (at < 0)
                continue;
            const ShaderTextureValue* v = sheets[s]->GetTextureValue(at);
            if (!matchDimension || t.dimension == 1 || t.dimension == v->texture.dimension)
                value = v;
        }
        if (value == nullptr)
        {
            if (usesFlag != nullptr)
                *usesFlag = 1;
            continue;
        }
        ShaderTextureProperty::Binding binding;
        value->texture.MakeBinding(t.index, t.samplerIndex, t.multisampled != 0, binding);
        PutWord(out, uint32_t(binding.textureID));
        PutWord(out, uint32_t(binding.unit));
        PutWord(out, uint32_t(binding.samplerIndex));
        PutWord(out, uint32_t(binding.multisampled));
        ++written;
    }
    std::memcpy(&out[countAt], &written, 4);
    for (size_t i = 0; i < p.buffers.size(); ++i)
    {
        const ShaderPropertyValueRef ref = ShaderPropertyLookup::Buffer(first, second, p.buffers[i].nameID);
        if (ref.source == kShaderPropertyFromDefault)
            continue;
        PutWord(out, uint32_t(i));
        PutWord(out, uint32_t(*static_cast<const int32_t*>(ref.value)));
    }
    PutWord(out, 0xFFFFFFFFu);
}
} // namespace

namespace
{
void PrepareValuesImpl(const GpuProgramParameters& p, const GfxDevice* device, const ShaderPropertySheet* first, const ShaderPropertySheet* second, std::vector<uint8_t>& out,
                       uint64_t positionBase, GpuResourceUseCollector* collector, char* usesFlag, bool matchDimension)
{
    const size_t start = out.size();
    out.reserve(start + p.preparedSize);
    WriteList(p.globals, device, first, second, out, start, positionBase, collector);
    for (const GpuConstantBuffer& cb : p.constantBuffers)
    {
        if (cb.wholeKind == 2)
            PutWord(out, 0xFFFF);
        else
            WriteList(cb.values, device, first, second, out, start, positionBase, collector);
    }
    WriteTexturesAndBuffers(p, first, second, out, usesFlag, matchDimension);
    PutWord(out, uint32_t(p.samplers.size()));
    for (void* sampler : p.samplers)
    {
        const uint64_t value = reinterpret_cast<uintptr_t>(sampler);
        PutWord(out, uint32_t(value));
        PutWord(out, uint32_t(value >> 32));
    }
    PutWord(out, 0); // whole-buffer bindings
}
} // namespace

void PrepareValues(const GpuProgramParameters& p, const GfxDevice* device, const ShaderPropertySheet* first, const ShaderPropertySheet* second, std::vector<uint8_t>& out, uint64_t positionBase,
                   GpuResourceUseCollector* collector, char* usesFlag)
{
    PrepareValuesImpl(p, device, first, second, out, positionBase, collector, usesFlag, false);
}

void PrepareValuesFromSheet(const GpuProgramParameters& p, const GfxDevice* device, const ShaderPropertySheet& sheet, std::vector<uint8_t>& out)
{
    char unused = 0;
    PrepareValuesImpl(p, device, &sheet, nullptr, out, 0, nullptr, &unused, true);
}
