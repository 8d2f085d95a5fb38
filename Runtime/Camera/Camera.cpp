#include "Runtime/Camera/Camera.h"

#include <algorithm>
#include <mutex>

#include "Runtime/SceneManager/SceneManagerBindings.h"

IMPLEMENT_REGISTER_CLASS(Camera, 20, Behaviour, ClassRegistrationOptions().Module("Core"));

namespace
{
// Scripts set a camera's scene through the scene manager's bindings; only
// cameras take it.
void SetSceneOfCamera(Object& object, int32_t sceneHandle)
{
    if (Camera* camera = dynamic_cast<Camera*>(&object))
        camera->SetScene(sceneHandle);
}
const bool s_CameraSceneSetterInstalled = (SetCameraSceneSetter(&SetSceneOfCamera), true);
} // namespace
IMPLEMENT_OBJECT_SERIALIZE(Camera)

namespace
{
// Cameras of a scene are constructed on the loading thread, so the list
// takes a lock; it is read on the main thread.
std::mutex s_CamerasMutex;

std::vector<Camera*>& AllCameras()
{
    static std::vector<Camera*> cameras;
    return cameras;
}

void AddCamera(Camera* camera)
{
    std::lock_guard<std::mutex> lock(s_CamerasMutex);
    AllCameras().push_back(camera);
}

void RemoveCamera(Camera* camera)
{
    std::lock_guard<std::mutex> lock(s_CamerasMutex);
    std::vector<Camera*>& all = AllCameras();
    auto it = std::find(all.begin(), all.end(), camera);
    if (it == all.end())
        return;
    *it = all.back();
    all.pop_back();
}

// The default clear colour.
constexpr float kBackgroundR = 0.19215687f;
constexpr float kBackgroundG = 0.30196080f;
constexpr float kBackgroundB = 0.47450981f;
} // namespace

Camera::Camera(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode)
{
    m_BackGroundColor = {kBackgroundR, kBackgroundG, kBackgroundB, 0.0f};
    m_SensorSize = {36.0f, 24.0f};
    AddCamera(this);
}

Camera::~Camera()
{
    RemoveCamera(this);
}

void Camera::MainThreadCleanup()
{
    RemoveCamera(this);
    Behaviour::MainThreadCleanup();
}

void Camera::Reset()
{
    Behaviour::Reset();
    m_ClearFlags = kSkybox;
    m_BackGroundColor = {kBackgroundR, kBackgroundG, kBackgroundB, 0.0f};
    m_ProjectionMatrixMode = 1;
    m_GateFitMode = 2;
    m_SensorSize = {36.0f, 24.0f};
    m_LensShift = {0.0f, 0.0f};
    m_FocalLength = 50.0f;
    m_NormalizedViewPortRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    m_NearClip = 0.3f;
    m_FarClip = 1000.0f;
    m_FieldOfView = 60.0f;
    m_Orthographic = false;
    m_OrthographicSize = 5.0f;
    m_Depth = 0.0f;
    m_CullingMask.m_Bits = 0xFFFFFFFFu;
    m_RenderingPath = -1;
    m_TargetTexture = PPtr<Object>();
    m_TargetDisplay = 0;
    m_TargetEye = 3;
    m_HDR = true;
    m_AllowMSAA = true;
    m_AllowDynamicResolution = false;
    m_ForceIntoRT = false;
    m_OcclusionCulling = true;
    m_StereoConvergence = 10.0f;
    m_StereoSeparation = 0.022f;
}

void Camera::CheckConsistency()
{
    Behaviour::CheckConsistency();
    m_RenderingPath = std::clamp(m_RenderingPath, -1, 3);
    if (!m_Orthographic && m_NearClip < 0.01f)
        m_NearClip = 0.01f;
    if (!(m_FarClip >= m_NearClip + 0.01f))
        m_FarClip = m_NearClip + 0.01f;
    if (!(m_FieldOfView >= 0.00001f))
        m_FieldOfView = 0.00001f;
    else if (m_FieldOfView > 179.0f)
        m_FieldOfView = 179.0f;
}

void Camera::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Behaviour::AwakeFromLoad(mode);
    CheckConsistency();
}

const std::vector<Camera*>& Camera::GetAllCameras()
{
    return AllCameras();
}

void Camera::AddImageFilter(const ImageFilter& filter)
{
    for (ImageFilter& f : m_ImageFilters)
        if (f.component == filter.component && f.callback == filter.callback)
        {
            f = filter;
            return;
        }
    m_ImageFilters.push_back(filter);
}

void Camera::RemoveImageFilter(Object* component, ImageFilterCallback callback)
{
    for (auto it = m_ImageFilters.begin(); it != m_ImageFilters.end(); ++it)
        if (it->component == component && it->callback == callback)
        {
            m_ImageFilters.erase(it);
            return;
        }
}

bool Camera::HasOpaqueImageFilters() const
{
    for (const ImageFilter& f : m_ImageFilters)
        if (f.stage == ImageFilter::kAfterOpaque)
            return true;
    return false;
}
