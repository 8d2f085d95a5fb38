#pragma once
// Camera: the component that says from where and how a scene is seen. Only
// its stored settings live here (clear mode and colour, viewport, clip planes,
// projection, depth, culling mask, target, stereo values); the renderer that
// reads them is not part of this program yet, so the component draws nothing.
// Every live camera is listed in creation order, with the image effects that
// script components add to it.
#include <cstdint>
#include <vector>

#include "Runtime/Camera/ImageFilter.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Serialize/MathSerializeTraits.h"
#include "Runtime/Serialize/SerializeObject.h"

// Stored field shapes.
struct CameraBitField
{
    uint32_t m_Bits = 0xFFFFFFFFu;
    static const char* GetTypeString() { return "BitField"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Bits, "m_Bits");
    }
};

class Camera : public Behaviour
{
    REGISTER_CLASS(Camera);
    DECLARE_OBJECT_SERIALIZE();

public:
    enum ClearMode
    {
        kSkybox = 1,
        kSolidColor = 2,
        kDepthOnly = 3,
        kDontClear = 4
    };

    Camera(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Camera() override;

    void Reset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    uint32_t GetClearFlags() const { return m_ClearFlags; }
    void SetClearFlags(uint32_t flags) { m_ClearFlags = flags; }
    const ColorRGBAf& GetBackgroundColor() const { return m_BackGroundColor; }
    void SetBackgroundColor(float r, float g, float b, float a) { m_BackGroundColor = {r, g, b, a}; }
    const Rectf& GetNormalizedViewportRect() const { return m_NormalizedViewPortRect; }
    float GetNear() const { return m_NearClip; }
    void SetNear(float value) { m_NearClip = value; }
    float GetFar() const { return m_FarClip; }
    void SetFar(float value) { m_FarClip = value; }
    float GetFov() const { return m_FieldOfView; }
    void SetFov(float value) { m_FieldOfView = value; }
    bool GetOrthographic() const { return m_Orthographic; }
    void SetOrthographic(bool value) { m_Orthographic = value; }
    float GetOrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float value) { m_OrthographicSize = value; }
    float GetDepth() const { return m_Depth; }
    void SetDepth(float value) { m_Depth = value; }
    uint32_t GetCullingMask() const { return m_CullingMask.m_Bits; }
    void SetCullingMask(uint32_t mask) { m_CullingMask.m_Bits = mask; }
    int32_t GetRenderingPath() const { return m_RenderingPath; }
    void SetRenderingPath(int32_t path) { m_RenderingPath = path; }
    int32_t GetTargetDisplay() const { return m_TargetDisplay; }
    void SetTargetDisplay(int32_t display) { m_TargetDisplay = display; }

    // The scene whose objects the camera shows (a scene handle; 0: every scene).
    int32_t GetScene() const { return m_SceneHandle; }
    void SetScene(int32_t sceneHandle) { m_SceneHandle = sceneHandle; }

    // Every live camera in creation order.
    static const std::vector<Camera*>& GetAllCameras();

    // Image effects in the order they were added; adding one that is there
    // already (same component and callback) replaces it in place.
    void AddImageFilter(const ImageFilter& filter);
    void RemoveImageFilter(Object* component, ImageFilterCallback callback);
    const std::vector<ImageFilter>& GetImageFilters() const { return m_ImageFilters; }
    bool HasImageFilters() const { return !m_ImageFilters.empty(); }
    bool HasOpaqueImageFilters() const;

private:
    uint32_t m_ClearFlags = kSkybox;
    ColorRGBAf m_BackGroundColor;
    int32_t m_ProjectionMatrixMode = 1;
    int32_t m_GateFitMode = 2;
    Vector2f m_SensorSize;
    Vector2f m_LensShift;
    float m_FocalLength = 50.0f;
    Rectf m_NormalizedViewPortRect{0.0f, 0.0f, 1.0f, 1.0f};
    float m_NearClip = 0.3f;
    float m_FarClip = 1000.0f;
    float m_FieldOfView = 60.0f;
    bool m_Orthographic = false;
    float m_OrthographicSize = 5.0f;
    float m_Depth = 0.0f;
    CameraBitField m_CullingMask;
    int32_t m_RenderingPath = -1;
    PPtr<Object> m_TargetTexture;
    int32_t m_TargetDisplay = 0;
    int32_t m_TargetEye = 3;
    bool m_HDR = true;
    bool m_AllowMSAA = true;
    bool m_AllowDynamicResolution = false;
    int32_t m_SceneHandle = 0; // not stored
    bool m_ForceIntoRT = false;
    bool m_OcclusionCulling = true;
    float m_StereoConvergence = 10.0f;
    float m_StereoSeparation = 0.022f;
    std::vector<ImageFilter> m_ImageFilters; // not stored
};

template<class TransferFunction>
void Camera::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.SetVersion(2);
    if (transfer.IsRemapPPtrTransfer())
    {
        // References are all a remap visits.
        transfer.TransferWithTypeString(m_TargetTexture, "m_TargetTexture", "PPtr<RenderTexture>");
        return;
    }
    transfer.Transfer(m_ClearFlags, "m_ClearFlags");
    transfer.Transfer(m_BackGroundColor, "m_BackGroundColor");
    transfer.Transfer(m_ProjectionMatrixMode, "m_projectionMatrixMode");
    transfer.Transfer(m_GateFitMode, "m_GateFitMode");
    transfer.Align();
    transfer.Transfer(m_SensorSize, "m_SensorSize", 0x200000);
    transfer.Transfer(m_LensShift, "m_LensShift", 0x200000);
    transfer.Transfer(m_FocalLength, "m_FocalLength", 0x800000);
    transfer.Transfer(m_NormalizedViewPortRect, "m_NormalizedViewPortRect");
    transfer.Transfer(m_NearClip, "near clip plane");
    transfer.Transfer(m_FarClip, "far clip plane");
    transfer.Transfer(m_FieldOfView, "field of view", 0x800000);
    transfer.Transfer(m_Orthographic, "orthographic");
    transfer.Align();
    transfer.Transfer(m_OrthographicSize, "orthographic size");
    transfer.Transfer(m_Depth, "m_Depth");
    transfer.Transfer(m_CullingMask, "m_CullingMask");
    transfer.Transfer(m_RenderingPath, "m_RenderingPath", 0x800000);
    transfer.TransferWithTypeString(m_TargetTexture, "m_TargetTexture", "PPtr<RenderTexture>");
    transfer.Transfer(m_TargetDisplay, "m_TargetDisplay", 0x800000);
    transfer.Transfer(m_TargetEye, "m_TargetEye");
    transfer.Transfer(m_HDR, "m_HDR");
    transfer.Transfer(m_AllowMSAA, "m_AllowMSAA");
    transfer.Transfer(m_AllowDynamicResolution, "m_AllowDynamicResolution", 0x800000);
    transfer.Transfer(m_ForceIntoRT, "m_ForceIntoRT");
    transfer.Transfer(m_OcclusionCulling, "m_OcclusionCulling");
    transfer.Align();
    transfer.Transfer(m_StereoConvergence, "m_StereoConvergence");
    transfer.Transfer(m_StereoSeparation, "m_StereoSeparation");
}
