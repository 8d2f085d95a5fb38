#include "Runtime/Shaders/ShaderPassContext.h"

#include <atomic>
#include <cstring>
#include <mutex>

namespace
{
std::atomic<ShaderPassContext*> s_Global{nullptr};
std::mutex s_GlobalMutex;

struct PerRendererMember
{
    const char* name;
    int elements;
    bool halfAllowed;
};
struct PerRendererGroup
{
    PerRendererMember members[7];
    int count;
};
const PerRendererGroup kGroups[kPerRendererGroupCount] = {
    {{{"quelt_ObjectToWorld", 4, false}, {"quelt_WorldToObject", 4, false}, {"quelt_LODFade", 1, false}, {"quelt_WorldTransformParams", 1, true}}, 4},
    {{{"quelt_RenderingLayer", 1, false}}, 1},
    {{{"quelt_LightmapST", 1, false}, {"quelt_DynamicLightmapST", 1, false}}, 2},
    {{{"quelt_SHAr", 1, true}, {"quelt_SHAg", 1, true}, {"quelt_SHAb", 1, true}, {"quelt_SHBr", 1, true}, {"quelt_SHBg", 1, true}, {"quelt_SHBb", 1, true},
      {"quelt_SHC", 1, true}},
     7},
    {{{"quelt_ProbeVolumeParams", 1, false}, {"quelt_ProbeVolumeWorldToObject", 4, false}, {"quelt_ProbeVolumeSizeInv", 1, false},
      {"quelt_ProbeVolumeMin", 1, false}},
     4},
    {{{"quelt_ProbesOcclusion", 1, false}}, 1},
    {{{"quelt_MatrixPreviousM", 4, false}, {"quelt_MatrixPreviousMI", 4, false}, {"quelt_MotionVectorsParams", 1, false}}, 3},
    {{{"quelt_SpecCube0_HDR", 1, true}}, 1},
    {{{"quelt_SpecCube1_HDR", 1, true}}, 1},
    {{{"quelt_LightData", 1, true}, {"quelt_LightIndices", 2, true}}, 2},
};

int GroupSize(int group, bool anyHalf)
{
    int size = 0;
    for (int m = 0; m < kGroups[group].count; ++m)
    {
        const PerRendererMember& pm = kGroups[group].members[m];
        size += pm.elements * (pm.halfAllowed && anyHalf ? 8 : 16);
    }
    return size;
}

int MemberOffsetInGroup(int group, int member, bool anyHalf)
{
    int offset = 0;
    for (int m = 0; m < member; ++m)
    {
        const PerRendererMember& pm = kGroups[group].members[m];
        offset += pm.elements * (pm.halfAllowed && anyHalf ? 8 : 16);
    }
    return offset;
}
}  // namespace

void ShaderPassContext::CopyFrom(const ShaderPassContext& other)
{
    keywords = other.keywords;
    properties.CopyFrom(other.properties);
    applyStencil = other.applyStencil;
}

void ShaderPassContext::SetInstancingMode(int mode)
{
    keywords.Disable(kShaderKeywordInstancingOn);
    keywords.Disable(kShaderKeywordProceduralInstancingOn);
    if (mode == 1)
        keywords.Enable(kShaderKeywordInstancingOn);
    else if (mode == 2)
        keywords.Enable(kShaderKeywordProceduralInstancingOn);
}

void ShaderPassContext::CreateGlobal()
{
    std::lock_guard<std::mutex> lock(s_GlobalMutex);
    if (s_Global.load(std::memory_order_relaxed) == nullptr)
        s_Global.store(new ShaderPassContext(), std::memory_order_release);
}

void ShaderPassContext::DestroyGlobal()
{
    std::lock_guard<std::mutex> lock(s_GlobalMutex);
    delete s_Global.exchange(nullptr, std::memory_order_acq_rel);
}

ShaderPassContext& GetDefaultPassContext()
{
    ShaderPassContext* context = s_Global.load(std::memory_order_acquire);
    if (context == nullptr)
    {
        ShaderPassContext::CreateGlobal();
        context = s_Global.load(std::memory_order_acquire);
    }
    return *context;
}

void EnableGlobalShaderKeyword(const char* name)
{
    GetDefaultPassContext().keywords.Enable(GetShaderGlobalKeywordMap().GetOrCreate(name));
}

void DisableGlobalShaderKeyword(const char* name)
{
    GetDefaultPassContext().keywords.Disable(GetShaderGlobalKeywordMap().GetOrCreate(name));
}

bool IsGlobalShaderKeywordEnabled(const char* name)
{
    return GetDefaultPassContext().keywords.IsEnabled(GetShaderGlobalKeywordMap().GetOrCreate(name));
}

void PerRendererLayout::Reset()
{
    groupMask = 0;
    bufferSize = -1;
    half = false;
    for (int g = 0; g < kPerRendererGroupCount; ++g)
        groupOffsets[g] = -1, groupSizes[g] = 0;
}

bool IsPerRendererMemberName(const char* name)
{
    if (name == nullptr)
        return false;
    for (const PerRendererGroup& g : kGroups)
        for (int m = 0; m < g.count; ++m)
            if (std::strcmp(g.members[m].name, name) == 0)
                return true;
    return false;
}

bool FindPerRendererMember(int nameID, int& group, int& member)
{
    if (nameID == -1)
        return false;
    return [&] {
        const char* name = FastPropertyName::GetName(nameID);
        for (int g = 0; g < kPerRendererGroupCount; ++g)
            for (int m = 0; m < kGroups[g].count; ++m)
                if (std::strcmp(kGroups[g].members[m].name, name) == 0)
                {
                    group = g, member = m;
                    return true;
                }
        return false;
    }();
}

void PerRendererLayoutCheck::Reset()
{
    errorCode = 0;
    errorName = core::string();
    groupMask = 0;
    bufferSize = -1;
    halfCount = 0;
    fullAllowingHalfCount = 0;
    byteMap.clear();
    for (int g = 0; g < kPerRendererGroupCount; ++g)
        groupOffsets[g] = -1, groupSizes[g] = 0;
}

void PerRendererLayoutCheck::SetError(int32_t code, const char* name)
{
    errorCode = code;
    errorName = core::string(name ? name : "");
}

void PerRendererLayoutCheck::Begin(int32_t size)
{
    if (bufferSize < 0)
    {
        bufferSize = size < 0 ? 0 : size;
        byteMap.assign(size_t(bufferSize) * 2, 255);
    }
    else if (size != bufferSize)
        SetError(kPerRendererSizeMismatch, "");
}

void PerRendererLayoutCheck::AddMember(const ConstantBufferMember& member)
{
    if (errorCode != 0)
        return;
    const char* name = FastPropertyName::GetName(member.nameID);
    if (member.componentType != 0 && member.componentType != 3)
        return SetError(kPerRendererNotFloatOrHalf, name);
    if (member.columns <= 2)
        return SetError(kPerRendererNotVectorOrMatrix, name);
    int group, index;
    if (!FindPerRendererMember(member.nameID, group, index))
        return;
    const PerRendererMember& pm = kGroups[group].members[index];
    int elementSize;
    if (member.componentType == 3)
    {
        ++halfCount;
        if (!pm.halfAllowed)
            return SetError(kPerRendererHalfNotAllowed, name);
        if (member.offset % 8 != 0)
            return SetError(kPerRendererHalfNotAligned, name);
        elementSize = 8;
    }
    else
    {
        if (pm.halfAllowed)
            ++fullAllowingHalfCount;
        if (member.offset % 16 != 0)
            return SetError(kPerRendererFullNotAligned, name);
        elementSize = 16;
    }
    const int64_t bytes = int64_t(pm.elements) * elementSize;
    if (member.offset < 0 || int64_t(member.offset) + bytes > bufferSize)
        return SetError(kPerRendererBeyondBuffer, name);
    for (int64_t b = member.offset; b < member.offset + bytes; ++b)
    {
        uint8_t& g = byteMap[size_t(b) * 2];
        if (g != 255 && g != group)
            return SetError(kPerRendererOverlap, name);
        g = uint8_t(group);
        byteMap[size_t(b) * 2 + 1] = uint8_t(index);
    }
}

void PerRendererLayoutCheck::Finish()
{
    if (halfCount > 0 && fullAllowingHalfCount > 0)
        return SetError(kPerRendererMixedPrecision, "QueltPerDraw");
    const bool anyHalf = halfCount > 0;
    bool placed[kPerRendererGroupCount] = {};
    for (int32_t b = 0; b < bufferSize; ++b)
    {
        const uint8_t group = byteMap[size_t(b) * 2];
        if (group == 255 || placed[group])
            continue;
        const int member = byteMap[size_t(b) * 2 + 1];
        const int size = GroupSize(group, anyHalf);
        const int start = b - MemberOffsetInGroup(group, member, anyHalf);
        if (start < 0 || start + size > bufferSize)
            return SetError(kPerRendererOverlap, "QueltPerDraw");
        for (int i = start; i < start + size; ++i)
        {
            const uint8_t other = byteMap[size_t(i) * 2];
            if (other != 255 && other != group)
                return SetError(kPerRendererOverlap, "QueltPerDraw");
        }
        placed[group] = true;
        groupMask |= 1u << group;
        groupOffsets[group] = start;
        groupSizes[group] = size;
    }
}

void PerRendererLayoutCheck::StoreResult(PerRendererLayout& layout) const
{
    for (int g = 0; g < kPerRendererGroupCount; ++g)
        layout.groupOffsets[g] = groupOffsets[g], layout.groupSizes[g] = groupSizes[g];
    layout.groupMask = groupMask;
    layout.bufferSize = bufferSize;
    layout.half = halfCount > 0;
}
