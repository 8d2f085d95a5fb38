// Skinning and blend shapes on the two built-in compute shaders, shared by
// every device that runs compute.
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/FastPropertyName.h"

namespace
{
const char kSkinningMarker[] = "ComputeSkinningDispatch";

struct ComputeShaders
{
    bool searchedSkinning = false, searchedBlend = false;
    void* skinning = nullptr;
    void* blendShape = nullptr;
};
ComputeShaders s_Shaders;

struct SkinningIDs
{
    int32_t inMatrices, inVertices, inSkin, outVertices, vertCount;
    SkinningIDs()
        : inMatrices(FastPropertyName("inMatrices").index), inVertices(FastPropertyName("inVertices").index), inSkin(FastPropertyName("inSkin").index),
          outVertices(FastPropertyName("outVertices").index), vertCount(FastPropertyName("g_VertCount").index)
    {
    }
};

struct BlendIDs
{
    int32_t vertices, blendShapes, firstVert, vertCount, weight;
    BlendIDs()
        : vertices(FastPropertyName("inOutMeshVertices").index), blendShapes(FastPropertyName("inBlendShapeVertices").index),
          firstVert(FastPropertyName("g_FirstVert").index), vertCount(FastPropertyName("g_VertCount").index), weight(FastPropertyName("g_Weight").index)
    {
    }
};

void* FindShader(bool& searched, void*& shader, const char* name)
{
    const GfxComputeShaderAccess& access = GetGfxComputeShaderAccess();
    if (!searched && access.find != nullptr)
    {
        searched = true;
        shader = access.find(name);
    }
    return shader;
}

// The profile event spans the dispatch.
struct ProfileScope
{
    explicit ProfileScope(GfxDevice& d) : device(d) { device.BeginProfileEvent(const_cast<char*>(kSkinningMarker)); }
    ~ProfileScope() { device.EndProfileEvent(const_cast<char*>(kSkinningMarker)); }
    GfxDevice& device;
};
} // namespace

GfxComputeShaderAccess& GetGfxComputeShaderAccess()
{
    static GfxComputeShaderAccess access;
    return access;
}

int32_t SelectSkinningKernel(int32_t bonesPerVertex, uint32_t channels)
{
    if ((channels & ~6u) != 1)
        return -1;
    int32_t base;
    switch (bonesPerVertex)
    {
    case 1: base = 4; break;
    case 2: base = 8; break;
    case 4: base = 12; break;
    case 255: base = 0; break;
    default: return -1; // the renderer passes no other bone count
    }
    return base | int32_t((channels >> 1) & 3);
}

int32_t SelectBlendShapeKernel(uint32_t channels)
{
    if ((channels & ~6u) != 1)
        return -1;
    if ((channels & 6u) == 6u)
        return 2;
    return (channels & 2u) ? 1 : 0;
}

int32_t ComputeSkinningThreadGroups(int32_t vertexCount)
{
    return vertexCount <= 0 ? 0 : (vertexCount + 63) / 64;
}

void GfxDevice::SkinOnGpu(const GfxSkinSource& source, void*, GfxBuffer* matrices, GfxBuffer* output, int32_t vertexCount, int32_t bonesPerVertex, uint32_t channels)
{
    void* shader = FindShader(s_Shaders.searchedSkinning, s_Shaders.skinning, "Internal-Skinning.compute");
    if (shader == nullptr)
        return;
    static const SkinningIDs ids;
    const int32_t kernel = SelectSkinningKernel(bonesPerVertex, channels);
    if (kernel < 0)
        return;
    GfxDevice& recording = IsGfxDevice() ? GetGfxDevice() : *this;
    ProfileScope scope(recording);
    const GfxComputeShaderAccess& access = GetGfxComputeShaderAccess();
    const int32_t count = vertexCount;
    access.setValue(shader, kernel, ids.vertCount, &count, 4);
    access.setBuffer(shader, kernel, ids.inMatrices, matrices);
    access.setBuffer(shader, kernel, ids.inVertices, source.vertices);
    access.setBuffer(shader, kernel, ids.inSkin, source.skin);
    access.setBuffer(shader, kernel, ids.outVertices, output);
    access.dispatch(shader, kernel, ComputeSkinningThreadGroups(vertexCount), 1, 1);
}

void GfxDevice::ApplyBlendShapes(GfxBuffer* vertexBuffer, GfxBuffer* blendShapes, int32_t firstVertex, int32_t vertexCount, uint32_t channels, float weight)
{
    void* shader = FindShader(s_Shaders.searchedBlend, s_Shaders.blendShape, "Internal-BlendShape.compute");
    if (shader == nullptr)
        return;
    static const BlendIDs ids;
    const int32_t kernel = SelectBlendShapeKernel(channels);
    if (kernel < 0 || vertexCount == 0)
        return;
    GfxDevice& recording = IsGfxDevice() ? GetGfxDevice() : *this;
    ProfileScope scope(recording);
    const GfxComputeShaderAccess& access = GetGfxComputeShaderAccess();
    access.setValue(shader, kernel, ids.firstVert, &firstVertex, 4);
    access.setValue(shader, kernel, ids.vertCount, &vertexCount, 4);
    access.setValue(shader, kernel, ids.weight, &weight, 4);
    access.setBuffer(shader, kernel, ids.vertices, vertexBuffer);
    access.setBuffer(shader, kernel, ids.blendShapes, blendShapes);
    access.dispatch(shader, kernel, ComputeSkinningThreadGroups(vertexCount), 1, 1);
}

void GfxDevice::UpdateComputeSkinPoseBuffer(ComputeBufferID matrices, GfxSkinPoseData* pose)
{
    if (pose == nullptr)
        return;
    if (!pose->fence.IsEmpty())
        pose->fence.Complete();
    SetComputeBufferData(matrices, pose->matrices.data(), pose->matrices.size() * sizeof(Matrix4x4f), 0);
    if (pose->refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete pose;
}

// Tests and the shutdown forget the shaders found so far.
void ResetComputeSkinningShaders()
{
    s_Shaders = ComputeShaders();
}
