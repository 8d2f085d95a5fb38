#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Graphics/ScriptableRenderLoop/ScriptableCullingParameters.h"
#include "Runtime/Utilities/dynamic_array.h"

class Material;

namespace scriptruntime
{
struct Object;
}

// What the hand-over to a script render pipeline takes from the rest of the
// engine. The owners (script runtime start-up, graphics and quality settings,
// intermediate renderers, stereo device) install their functions; a missing
// function answers "absent".
struct ScriptableRenderPipelineHooks
{
    bool (*scriptRuntimeExists)() = nullptr;
    // The managed object of the graphics settings' render pipeline asset.
    scriptruntime::Object* (*getRenderPipelineAsset)() = nullptr;
    // The managed pipeline object an asset yields.
    scriptruntime::Object* (*getRenderPipeline)(scriptruntime::Object* asset) = nullptr;
    // The native material behind a managed material.
    Material* (*getNativeMaterial)(scriptruntime::Object* managedMaterial) = nullptr;
    void (*clearIntermediateRenderers)(int32_t cameraInstanceID, int32_t layerMask) = nullptr;
    void (*clearAllIntermediateRenderers)() = nullptr;
    // Stereo culling view and projection, and the value stored with them.
    bool (*getStereoCullingMatrices)(const ScriptableRenderCamera& camera, Matrix4x4f& view, Matrix4x4f& projection,
                                     int32_t& value) = nullptr;
    float (*getQualityShadowDistance)() = nullptr;
    bool (*qualityShadowsEnabled)() = nullptr;
};

void SetScriptableRenderPipelineHooks(const ScriptableRenderPipelineHooks& hooks);
const ScriptableRenderPipelineHooks& GetScriptableRenderPipelineHooks();

bool IsScriptableRenderPipelineActive();
// The managed pipeline object of the asset, or null without an asset.
scriptruntime::Object* GetScriptableRenderPipeline();

// Default materials a pipeline asset may supply, by index.
enum RenderPipelineDefaultMaterial
{
    kDefaultMaterial = 0,
    kDefaultParticleMaterial,
    kDefaultLineMaterial,
    kDefaultTerrainMaterial,
    kDefaultUIMaterial,
    kDefaultUIOverdrawMaterial,
    kDefaultUIETC1SupportedMaterial,
    kDefault2DMaterial,
    kRenderPipelineDefaultMaterialCount
};
Material* GetRenderPipelineDefaultMaterial(int index);

// A resource the context holds one reference of; allocated under its label
// (MallocWithLabel) so that the last release frees it there.
struct RefCountedRenderResource
{
    MemLabelIdentifier label = kMemDefault;
    std::atomic<int32_t> refCount{1};
    virtual ~RefCountedRenderResource() = default;
};

// Commands recorded for one camera: three buffers (label 1) and a block (label 3).
struct CameraCommandRecord
{
    void* buffers[3] = {nullptr, nullptr, nullptr};
    void* block = nullptr;
};

typedef void (*ScriptableRenderCallback)(void* callbackValue);

// One render call of a script pipeline: made by the camera code, rendered,
// destroyed. Main thread only.
class ScriptableRenderContext
{
public:
    ScriptableRenderContext();
    ~ScriptableRenderContext();
    ScriptableRenderContext(const ScriptableRenderContext&) = delete;
    ScriptableRenderContext& operator=(const ScriptableRenderContext&) = delete;

    // Hands the cameras to the pipeline's DoRenderLoop_Internal, then clears
    // each camera's intermediate renderers.
    void Render(ScriptableRenderCamera* const* cameras, size_t cameraCount, ScriptableRenderCallback callback,
                void* callbackValue);

    // Takes over one reference of a resource, released at destruction.
    void AddResource(RefCountedRenderResource* resource) { m_Resources.push_back(resource); }
    CameraCommandRecord* AddCameraCommandRecord();

    size_t GetCommandCapacity() const { return m_Commands.capacity(); }
    ScriptableRenderCallback GetCallback() const { return m_Callback; }
    void* GetCallbackValue() const { return m_CallbackValue; }

    static Material* GetBlitMaterial();
    static bool IsRendering();

private:
    struct Command
    {
        int32_t type;
        int32_t data;
    };

    dynamic_array<Command> m_Commands;
    ScriptableRenderCallback m_Callback = nullptr;
    void* m_CallbackValue = nullptr;
    std::vector<RefCountedRenderResource*> m_Resources;
    std::vector<CameraCommandRecord*> m_CameraRecords;
    dynamic_array<uint8_t> m_TempAllocations;  // the command-recording state's temporary blocks
};

// Clears the intermediate renderers of all cameras.
void ClearAllIntermediateRenderers();

// Fills the parameters from a camera; false when the camera cannot cull. In
// stereo the camera receives the stereo culling matrices.
bool GetCullingParameters(ScriptableRenderCamera& camera, bool stereo, ScriptableCullingParameters& out);
void SetCullingParametersCameraFlag(const ScriptableRenderCamera& camera, ScriptableCullingParameters& parameters);

// A constant buffer as the shader loader describes it.
struct ShaderConstantBufferInfo
{
    struct Member
    {
        core::string name;
        int32_t offset = 0;
    };
    core::string name;
    int32_t layoutCount = 1;
    std::vector<Member> members;
    int32_t size = 0;
};

// Which per-draw instancing matrices a buffer holds (bits 1, 2, 4, 8), with
// 0x80000000 for anything else; 0 for another buffer.
uint32_t ClassifyInstancingPerDrawBuffer(const ShaderConstantBufferInfo& buffer, int32_t* outSize);

// A record whose members are present as its flags say.
struct PresentFieldsRecord
{
    uint32_t presentFlags = 0;
    uint32_t members[4] = {0, 0, 0, 0};
    uint32_t extra = 0;
};
// Copies the members that the flags mark: bit 0 the first, bit 2 the second,
// bit 1 the third, bit 3 the fourth together with the extra value.
void CopyPresentFields(const PresentFieldsRecord& source, uint32_t out[4], uint32_t* outExtra);
