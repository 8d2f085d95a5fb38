#include "Runtime/Graphics/ScriptableRenderLoop/ScriptableRenderContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/QuaternionMath.h"
#include "Runtime/Shaders/Material.h"

namespace
{
ScriptableRenderPipelineHooks s_Hooks;
// Covers exactly one DoRenderLoop_Internal call; main thread only.
bool s_IsRendering = false;
Material* s_BlitMaterial = nullptr;

const char* const kDefaultMaterialGetters[kRenderPipelineDefaultMaterialCount] = {
    "get_defaultMaterial",     "get_defaultParticleMaterial",   "get_defaultLineMaterial",
    "get_defaultTerrainMaterial", "get_defaultUIMaterial",      "get_defaultUIOverdrawMaterial",
    "get_defaultUIETC1SupportedMaterial", "get_default2DMaterial",
};

const char kRenderPipelineManagerNamespace[] = "QueltEngine.Rendering";

bool ScriptRuntimeExists()
{
    return s_Hooks.scriptRuntimeExists && s_Hooks.scriptRuntimeExists();
}

scriptruntime::Object* GetRenderPipelineAsset()
{
    return s_Hooks.getRenderPipelineAsset ? s_Hooks.getRenderPipelineAsset() : nullptr;
}

scriptruntime::Method* FindMethod(scriptruntime::Class* klass, const char* name)
{
    for (; klass != nullptr; klass = klass->parent)
        for (scriptruntime::Method* m : klass->methods)
            if (m->name == name)
                return m;
    return nullptr;
}

void LogScriptException(scriptruntime::Object* exception)
{
    const std::string message = scriptruntime::ExceptionMessage(exception);
    DebugStringToFile(message.c_str(), "./Runtime/Graphics/ScriptableRenderLoop/ScriptableRenderContext", 0,
                      kScriptingException);
}

Vector3f NormalizeAboveEpsilon(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 0.00001f ? v / length : Vector3f(0.0f, 0.0f, 0.0f);
}

CullingPlane NormalizedPlane(float a, float b, float c, float d)
{
    CullingPlane p;
    const float length = std::sqrt(a * a + b * b + c * c);
    const float inv = length > 0.0f ? 1.0f / length : 0.0f;
    p.normal = Vector3f(a * inv, b * inv, c * inv);
    p.distance = d * inv;
    return p;
}

// Left, right, bottom, top, near and far planes of a world-to-clip matrix.
void ExtractPlanes(const Matrix4x4f& m, CullingPlane planes[kCullingPlaneCount])
{
    auto row = [&](int r, int c) { return m.Get(r, c); };
    for (int i = 0; i < 3; ++i)
    {
        planes[2 * i] = NormalizedPlane(row(3, 0) + row(i, 0), row(3, 1) + row(i, 1), row(3, 2) + row(i, 2),
                                        row(3, 3) + row(i, 3));
        planes[2 * i + 1] = NormalizedPlane(row(3, 0) - row(i, 0), row(3, 1) - row(i, 1), row(3, 2) - row(i, 2),
                                            row(3, 3) - row(i, 3));
    }
}
}  // namespace

void SetScriptableRenderPipelineHooks(const ScriptableRenderPipelineHooks& hooks)
{
    s_Hooks = hooks;
}

const ScriptableRenderPipelineHooks& GetScriptableRenderPipelineHooks()
{
    return s_Hooks;
}

scriptruntime::Object* GetScriptableRenderPipeline()
{
    scriptruntime::Object* asset = GetRenderPipelineAsset();
    if (asset == nullptr || s_Hooks.getRenderPipeline == nullptr)
        return nullptr;
    return s_Hooks.getRenderPipeline(asset);
}

bool IsScriptableRenderPipelineActive()
{
    return ScriptRuntimeExists() && GetRenderPipelineAsset() != nullptr && GetScriptableRenderPipeline() != nullptr;
}

Material* GetRenderPipelineDefaultMaterial(int index)
{
    if (index < 0 || index >= kRenderPipelineDefaultMaterialCount)
        return nullptr;
    scriptruntime::Object* asset = GetRenderPipelineAsset();
    if (asset == nullptr)
        return nullptr;
    scriptruntime::Method* getter = FindMethod(asset->klass, kDefaultMaterialGetters[index]);
    if (getter == nullptr)
        return nullptr;
    scriptruntime::Object* exception = nullptr;
    scriptruntime::Object* managed = scriptruntime::Invoke(getter, asset, nullptr, &exception);
    if (exception != nullptr)
    {
        LogScriptException(exception);
        return nullptr;
    }
    if (managed == nullptr || s_Hooks.getNativeMaterial == nullptr)
        return nullptr;
    return s_Hooks.getNativeMaterial(managed);
}

// ---------------------------------------------------------------------------
// ScriptableRenderContext

ScriptableRenderContext::ScriptableRenderContext() : m_TempAllocations(kMemTempAlloc)
{
    m_Commands.reserve(128);
    if (s_BlitMaterial == nullptr)
    {
        if (Shader* shader = GetScriptMapper().FindShader("Hidden/BlitCopyWithDepth"))
        {
            s_BlitMaterial = Material::CreateMaterial(shader, 61);
        }
        else
        {
            LogEntry entry;
            entry.message = "Unable to use Blit. Shader is not yet initialized!";
            entry.file = "./Runtime/Graphics/ScriptableRenderLoop/ScriptableRenderContext";
            entry.line = 157;
            entry.mode = kError;
            WriteLogEntry(entry);
        }
    }
}

ScriptableRenderContext::~ScriptableRenderContext()
{
    for (CameraCommandRecord* record : m_CameraRecords)
    {
        for (void*& buffer : record->buffers)
            if (buffer)
                FreeWithLabel(buffer, MemLabelIdentifier(1));
        if (record->block)
            FreeWithLabel(record->block, MemLabelIdentifier(3));
        delete record;
    }
    for (RefCountedRenderResource* resource : m_Resources)
    {
        if (resource->refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        {
            const MemLabelIdentifier label = resource->label;
            resource->~RefCountedRenderResource();
            FreeWithLabel(resource, label);
        }
    }
}

CameraCommandRecord* ScriptableRenderContext::AddCameraCommandRecord()
{
    m_CameraRecords.push_back(new CameraCommandRecord());
    return m_CameraRecords.back();
}

Material* ScriptableRenderContext::GetBlitMaterial()
{
    return s_BlitMaterial;
}

bool ScriptableRenderContext::IsRendering()
{
    return s_IsRendering;
}

void ScriptableRenderContext::Render(ScriptableRenderCamera* const* cameras, size_t cameraCount,
                                     ScriptableRenderCallback callback, void* callbackValue)
{
    if (s_IsRendering)
        LogOnce("Recursive rendering is not supported in SRP (are you calling Camera.Render from within a render "
                "pipeline?).",
                0x100, 0);
    if (!ScriptRuntimeExists())
        return;

    s_IsRendering = true;
    scriptruntime::Object* pipeline = GetScriptableRenderPipeline();
    m_Callback = callback;
    m_CallbackValue = callbackValue;

    scriptruntime::Class* manager = scriptruntime::FindClassAnywhere(kRenderPipelineManagerNamespace, "RenderPipelineManager");
    scriptruntime::Method* entry = manager ? FindMethod(manager, "DoRenderLoop_Internal") : nullptr;
    scriptruntime::Class* cameraClass = scriptruntime::FindClassAnywhere("QueltEngine", "Camera");
    if (entry != nullptr && cameraClass != nullptr)
    {
        scriptruntime::Array* managedCameras = scriptruntime::NewArray(cameraClass, cameraCount);
        auto** slots = static_cast<scriptruntime::Object**>(scriptruntime::ArrayElements(managedCameras));
        for (size_t i = 0; i < cameraCount; ++i)
            scriptruntime::WriteBarrier(&slots[i], static_cast<scriptruntime::Object*>(cameras[i]->GetScriptWrapper()));
        // The context travels by reference as a value holding its address.
        struct ContextValue
        {
            ScriptableRenderContext* context;
        } contextValue = {this};
        void* args[3] = {pipeline, managedCameras, &contextValue};
        scriptruntime::Object* exception = nullptr;
        scriptruntime::Invoke(entry, nullptr, args, &exception);
        if (exception != nullptr)
            LogScriptException(exception);
    }
    else
    {
        LogOnce("RenderPipelineManager.DoRenderLoop_Internal is missing: the render pipeline cannot render.", kError, 0);
    }
    s_IsRendering = false;

    if (s_Hooks.clearIntermediateRenderers)
        for (size_t i = 0; i < cameraCount; ++i)
            s_Hooks.clearIntermediateRenderers(cameras[i]->GetInstanceID(), 0);
}

void ClearAllIntermediateRenderers()
{
    if (s_Hooks.clearAllIntermediateRenderers)
        s_Hooks.clearAllIntermediateRenderers();
}

// ---------------------------------------------------------------------------
// Culling parameters

bool GetCullingParameters(ScriptableRenderCamera& camera, bool stereo, ScriptableCullingParameters& out)
{
    if (!camera.CanCull())
        return false;
    out.accurateOcclusionThreshold = -1.0f;
    out.maximumPortalCullingJobs = 6;

    bool isStereo = false;
    int32_t stereoValue = 0;
    if (stereo && camera.IsStereoEnabled() && s_Hooks.getStereoCullingMatrices)
    {
        Matrix4x4f view, projection;
        if (s_Hooks.getStereoCullingMatrices(camera, view, projection, stereoValue))
        {
            camera.SetStereoCullingMatrices(view, projection);
            isStereo = true;
        }
    }

    camera.FillCullingParameters(out);
    out.cameraFarPlane = camera.GetFar();
    out.cullingOptions |= kCullingFlagNeedsLighting | kCullingFlagNeedsReflectionProbes;
    if (isStereo)
        out.cullingOptions |= kCullingFlagStereo;
    out.cullingMask = camera.GetCullingMask();
    out.cameraInstanceID = camera.GetInstanceID();
    if (isStereo)
    {
        out.stereoValue = stereoValue;
        out.worldToCameraMatrix = camera.GetWorldToCameraMatrix();
        out.projectionMatrix = camera.GetProjectionMatrix();
    }

    out.cameraPixelRect = camera.GetPixelRect();
    out.viewDirection = -NormalizeAboveEpsilon(camera.GetCameraToWorldMatrix().GetAxisZ());
    out.orthographic = camera.GetOrthographic();
    out.orthographicSize = camera.GetOrthographicSize();
    out.nearPlane = camera.GetNear();
    out.farPlane = camera.GetFar();
    out.aspect = camera.GetAspect();

    if (isStereo)
    {
        for (int eye = 0; eye < 2; ++eye)
            out.worldToClipMatrix[eye] = camera.GetStereoProjectionMatrix(eye) * camera.GetStereoViewMatrix(eye);
    }
    else
    {
        out.worldToClipMatrix[0] = camera.GetWorldToCameraMatrix();
        out.worldToClipMatrix[1] = camera.GetCullingMatrix();
    }
    for (int i = 0; i < 2; ++i)
        Matrix4x4f::InvertFull(out.worldToClipMatrix[i], out.clipToWorldMatrix[i]);

    const Matrix4x4f localToWorld = camera.GetLocalToWorldMatrix();
    out.cameraForward = NormalizeAboveEpsilon(localToWorld.MultiplyVector3(Vector3f(0, 0, 1)));
    out.cameraUp = NormalizeAboveEpsilon(localToWorld.MultiplyVector3(Vector3f(0, 1, 0)));
    out.cameraRight = NormalizeAboveEpsilon(Cross(out.cameraUp, out.cameraForward));
    out.cameraEulerAngles = QuaternionToEulerScalar(camera.GetRotation(), ZXY);

    out.cullingMatrix = isStereo ? out.worldToClipMatrix[0] : camera.GetCullingMatrix();
    Matrix4x4f::InvertFull(out.cullingMatrix, out.inverseCullingMatrix);

    ExtractPlanes(out.cullingMatrix, out.cullingPlanes);
    out.cullingPlaneCount = kCullingPlaneCount;

    if (GetRenderPipelineAsset() != nullptr)
    {
        out.shadowDistance = out.farPlane;
        out.cullingOptions |= kCullingFlagShadowCasters;
    }
    else
    {
        const float quality = s_Hooks.getQualityShadowDistance ? s_Hooks.getQualityShadowDistance() : out.farPlane;
        out.shadowDistance = std::min(out.farPlane, quality);
        if (s_Hooks.qualityShadowsEnabled && s_Hooks.qualityShadowsEnabled())
            out.cullingOptions |= kCullingFlagShadowCasters;
    }
    // Shadow casters: the camera's planes with the far plane pulled in to the
    // shadow distance along the view direction.
    for (int i = 0; i < kCullingPlaneCount; ++i)
        out.shadowCullingPlanes[i] = out.cullingPlanes[i];
    const Vector3f forward = -out.viewDirection;
    CullingPlane& shadowFar = out.shadowCullingPlanes[5];
    shadowFar.normal = -forward;
    shadowFar.distance = Dot(forward, camera.GetPosition()) + out.shadowDistance;

    for (int i = 0; i < kCullingPlaneCount; ++i)
        out.cullingPlanesCopy[i] = out.cullingPlanes[i];
    camera.GetLayerCullDistances(out.layerCullDistances);
    out.layerCullSpherical = camera.GetLayerCullSpherical();
    for (int eye = 0; eye < 2; ++eye)
    {
        out.stereoViewMatrix[eye] = camera.GetStereoViewMatrix(eye);
        out.stereoProjectionMatrix[eye] = camera.GetStereoProjectionMatrix(eye);
    }
    return true;
}

void SetCullingParametersCameraFlag(const ScriptableRenderCamera& camera, ScriptableCullingParameters& parameters)
{
    if (camera.GetCullingOption())
        parameters.cullingOptions |= kCullingFlagCameraOption;
}

// ---------------------------------------------------------------------------
// Shader support

uint32_t ClassifyInstancingPerDrawBuffer(const ShaderConstantBufferInfo& buffer, int32_t* outSize)
{
    struct Known
    {
        const char* name;
        int32_t offset;
        uint32_t bit;
    };
    static const Known kKnown[] = {
        {"quelt_ObjectToWorldArray", 0, 1},
        {"quelt_WorldToObjectArray", 64, 2},
        {"quelt_PreviousMatrixArray", 128, 4},
        {"quelt_PreviousMatrixIArray", 192, 8},
    };
    *outSize = 0;
    if (std::strcmp(buffer.name.c_str(), "QueltInstancing_PerDraw0") != 0)
        return 0;
    if (buffer.layoutCount != 1)
        return 0x80000000u;
    uint32_t bits = 0;
    for (const auto& member : buffer.members)
    {
        uint32_t bit = 0x80000000u;
        for (const Known& k : kKnown)
            if (member.offset == k.offset && std::strcmp(member.name.c_str(), k.name) == 0)
                bit = k.bit;
        bits |= bit;
    }
    *outSize = buffer.size;
    return bits;
}

void CopyPresentFields(const PresentFieldsRecord& source, uint32_t out[4], uint32_t* outExtra)
{
    if (source.presentFlags & 1u)
        out[0] = source.members[0];
    if (source.presentFlags & 4u)
        out[1] = source.members[1];
    if (source.presentFlags & 2u)
        out[2] = source.members[2];
    if (source.presentFlags & 8u)
    {
        out[3] = source.members[3];
        if (outExtra)
            *outExtra = source.extra;
    }
}
