#pragma once

#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

struct CullingPlane
{
    Vector3f normal;   // points into the kept half-space
    float distance = 0.0f;  // normal . p + distance >= 0 inside
};

struct CullingRectInt
{
    int32_t x = 0, y = 0, width = 0, height = 0;
};

enum
{
    kCullingPlaneCount = 6,      // left, right, bottom, top, near, far
    kMaxCullingPlanes = 10,
    kLayerCount = 32,
};

// Bits of ScriptableCullingParameters::cullingOptions.
enum ScriptableCullingFlags : uint32_t
{
    kCullingFlagCameraOption = 1u << 1,    // the camera's culling option is on
    kCullingFlagNeedsLighting = 1u << 2,
    kCullingFlagNeedsReflectionProbes = 1u << 3,
    kCullingFlagStereo = 1u << 4,
    kCullingFlagShadowCasters = 1u << 6,
};

// What the script render pipeline culls with, filled from a camera.
struct ScriptableCullingParameters
{
    uint32_t cullingOptions = 0;
    float accurateOcclusionThreshold = 0.0f;  // preset to -1
    int32_t maximumPortalCullingJobs = 0;     // preset to 6
    int32_t cullingMask = 0;
    int32_t cameraInstanceID = 0;
    float cameraFarPlane = 0.0f;
    int32_t stereoValue = 0;
    CullingRectInt cameraPixelRect;
    Vector3f viewDirection;
    bool orthographic = false;
    float orthographicSize = 0.0f;
    float nearPlane = 0.0f;
    float farPlane = 0.0f;
    float aspect = 0.0f;
    Matrix4x4f worldToCameraMatrix;
    Matrix4x4f projectionMatrix;
    Matrix4x4f worldToClipMatrix[2];
    Matrix4x4f clipToWorldMatrix[2];
    Matrix4x4f cullingMatrix;
    Matrix4x4f inverseCullingMatrix;
    Vector3f cameraForward;
    Vector3f cameraUp;
    Vector3f cameraRight;
    Vector3f cameraEulerAngles;  // ZXY
    CullingPlane cullingPlanes[kMaxCullingPlanes];
    int32_t cullingPlaneCount = 0;
    float shadowDistance = 0.0f;
    CullingPlane shadowCullingPlanes[kCullingPlaneCount];
    CullingPlane cullingPlanesCopy[kCullingPlaneCount];
    float layerCullDistances[kLayerCount] = {};
    bool layerCullSpherical = false;
    Matrix4x4f stereoViewMatrix[2];
    Matrix4x4f stereoProjectionMatrix[2];
};

// The camera as the script render pipeline sees it; the camera implements
// these from its own properties.
class ScriptableRenderCamera
{
public:
    virtual ~ScriptableRenderCamera() = default;

    virtual int32_t GetInstanceID() const = 0;
    // The camera's script wrapper (a managed object), or null.
    virtual void* GetScriptWrapper() const = 0;

    virtual bool CanCull() const = 0;
    virtual bool IsStereoEnabled() const = 0;
    virtual void SetStereoCullingMatrices(const Matrix4x4f& view, const Matrix4x4f& projection) = 0;
    // Fills the camera's own part of the parameters.
    virtual void FillCullingParameters(ScriptableCullingParameters& out) const = 0;
    // The option that sets kCullingFlagCameraOption.
    virtual bool GetCullingOption() const = 0;

    virtual float GetNear() const = 0;
    virtual float GetFar() const = 0;
    virtual float GetAspect() const = 0;
    virtual bool GetOrthographic() const = 0;
    virtual float GetOrthographicSize() const = 0;
    virtual int32_t GetCullingMask() const = 0;
    virtual CullingRectInt GetPixelRect() const = 0;
    virtual Matrix4x4f GetWorldToCameraMatrix() const = 0;
    virtual Matrix4x4f GetCameraToWorldMatrix() const = 0;
    virtual Matrix4x4f GetProjectionMatrix() const = 0;
    virtual Matrix4x4f GetCullingMatrix() const = 0;
    virtual Matrix4x4f GetLocalToWorldMatrix() const = 0;
    virtual Quaternionf GetRotation() const = 0;
    virtual Vector3f GetPosition() const = 0;
    virtual void GetLayerCullDistances(float out[kLayerCount]) const = 0;
    virtual bool GetLayerCullSpherical() const = 0;
    virtual Matrix4x4f GetStereoViewMatrix(int eye) const = 0;
    virtual Matrix4x4f GetStereoProjectionMatrix(int eye) const = 0;
};
