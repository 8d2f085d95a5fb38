#include "Runtime/GfxDeviceStereo/StereoSupportExt.h"

#include <cstring>

#include "Runtime/Logging/LogAssert.h"

namespace
{
stereo::DefaultGfxDeviceImpl& SharedDefaultImpl()
{
    static stereo::DefaultGfxDeviceImpl s_Impl;
    return s_Impl;
}

inline int32_t PerEyeIndex(int32_t eye) { return eye == 1 ? 1 : 0; }
inline int BlockOfEye(int32_t eye) { return eye == 2 ? 0 : 1; }
inline size_t SlotOfEye(int32_t eye) { return eye == 1 ? 1 : 0; }
inline bool ValidEye(int32_t eye) { return eye >= 0 && eye <= 2; }
} // namespace

StereoSupportExt::StereoSupportExt() : m_Stack(kMemDynamicArray), m_Impl(&SharedDefaultImpl())
{
    std::memset(m_Blocks, 0, sizeof(m_Blocks));
}

Matrix4x4f StereoSupportExt::GetBlockMatrix(int block, size_t offset) const
{
    Matrix4x4f m;
    std::memcpy(m.m_Data, m_Blocks[block].bytes + offset, 64);
    return m;
}

void StereoSupportExt::GetBlockVector(int block, size_t offset, float out[4]) const
{
    std::memcpy(out, m_Blocks[block].bytes + offset, 16);
}

void StereoSupportExt::StoreBlockMatrix(int block, size_t offset, const Matrix4x4f& m)
{
    std::memcpy(m_Blocks[block].bytes + offset, m.m_Data, 64);
}

void StereoSupportExt::StoreBlockVector(int block, size_t offset, const float v[4])
{
    std::memcpy(m_Blocks[block].bytes + offset, v, 16);
}

void StereoSupportExt::UploadBlockMatrix(int block, size_t offset)
{
    float m[16];
    std::memcpy(m, m_Blocks[block].bytes + offset, 64);
    m_Impl->UpdateConstantBufferMatrix(block, offset, m);
}

void StereoSupportExt::Init(stereo::ISinglePassStereoImpl* impl, stereo::IStereoDevice* device)
{
    if (impl != nullptr)
        m_Impl = impl;
    m_Device = device;
    const float monoScale[4] = {1, 1, 0, 0};
    const float leftScale[4] = {0.5f, 1, 0, 0};
    const float rightScale[4] = {0.5f, 1, 0.5f, 0};
    StoreBlockVector(0, kOffsetScaleOffset, monoScale);
    StoreBlockVector(0, kOffsetScaleOffset + 16, monoScale);
    StoreBlockVector(1, kOffsetScaleOffset, leftScale);
    StoreBlockVector(1, kOffsetScaleOffset + 16, rightScale);
    if (m_Device == nullptr)
        return;

    const int32_t globals = m_Device->GetPropertyNameId("QueltStereoGlobals");
    const int32_t globalsLR = m_Device->GetPropertyNameId("QueltStereoGlobals_LeftRight");
    m_Impl->CreateConstantBuffer(0, globals, kBlockSize, m_Blocks[0].bytes);
    m_Impl->CreateConstantBuffer(1, globalsLR, kBlockSize, m_Blocks[1].bytes);
    m_Device->SetStereoConstantBuffers(globalsLR, globalsLR, globals, kBlockSize);

    if (!m_Impl->instancedStereo)
    {
        const int32_t eyeIndex = m_Device->GetPropertyNameId("QueltStereoEyeIndex");
        const int32_t left = m_Device->GetPropertyNameId("QueltEyeIndex_Left");
        const int32_t right = m_Device->GetPropertyNameId("QueltEyeIndex_Right");
        if (m_Device->GetRenderer() != kGfxRendererVulkan)
        {
            const int32_t zero[4] = {0, 0, 0, 0};
            const int32_t leftIndex[4] = {0, 0, 0, 0};
            const int32_t rightIndex[4] = {1, 0, 0, 0};
            m_Device->SetGlobalBuffer(eyeIndex, zero, 16);
            m_Device->SetGlobalBuffer(left, leftIndex, 16);
            m_Device->SetGlobalBuffer(right, rightIndex, 16);
        }
        m_Device->SetStereoConstantBuffers(left, right, eyeIndex, 16);
    }
    else
    {
        const int32_t indices = m_Device->GetPropertyNameId("QueltStereoEyeIndices");
        const int32_t indicesLR = m_Device->GetPropertyNameId("QueltStereoEyeIndices_LeftRight");
        const float zero[8] = {};
        const float leftRight[8] = {0, 0, 0, 0, 1, 1, 1, 1};
        m_Device->SetGlobalBuffer(indices, zero, 32);
        m_Device->SetGlobalBuffer(indicesLR, leftRight, 32);
        m_Device->SetStereoConstantBuffers(indicesLR, indicesLR, indices, 32);
    }
    m_Device->SetSinglePassStereo(0);
    m_BoundEye = 2;
    m_Device->SetStereoActiveEye(3);
}

void StereoSupportExt::SetSinglePassStereo(int32_t mode)
{
    if (m_Device == nullptr)
        return;
    if (mode == 0)
    {
        if (m_Device->GetSinglePassStereo() == 1)
            m_Impl->SetViewport(m_Device->GetViewport());
        m_BoundEye = 2;
    }
    else if (mode == 1)
    {
        m_Device->SetViewport(m_Viewports[0]);
        m_BoundEye = 0;
    }
    else
        m_BoundEye = 0;
    m_Device->SetSinglePassStereo(mode);
}

void StereoSupportExt::SetStereoViewport(int32_t eye, const RectInt& rect, bool skipApply)
{
    if (!ValidEye(eye))
        return;
    m_Viewports[PerEyeIndex(eye)] = rect;
    if (!skipApply && m_Device != nullptr && m_Device->GetSinglePassStereo() == 1 && m_BoundEye == eye)
        m_Impl->SetViewport(rect);
}

RectInt StereoSupportExt::GetStereoViewport(int32_t eye) const
{
    return ValidEye(eye) ? m_Viewports[PerEyeIndex(eye)] : RectInt();
}

void StereoSupportExt::SetStereoScissor(const RectInt rects[2])
{
    m_Impl->PrepareScissor();
    m_Scissors[0] = rects[0];
    m_Scissors[1] = rects[1];
    // With no eye bound (2) the left rectangle applies, as for every other
    // per-eye value of eye 2; there is no third entry to read.
    m_Impl->SetScissor(m_Scissors[PerEyeIndex(m_BoundEye)]);
}

void StereoSupportExt::StoreMatrix(int32_t eye, int32_t type, const Matrix4x4f& m)
{
    const int32_t e = PerEyeIndex(eye);
    switch (type)
    {
    case kStereoMatrixProjection:
        m_UnadjustedProjection[e] = m;
        m_Projection[e] = m;
        if (m_Device != nullptr)
            m_Device->AdjustProjectionMatrix(m_Projection[e]);
        break;
    case kStereoMatrixView:
        m_View[e] = m;
        UpdateStereoViewProjection(eye, false);
        break;
    case kStereoMatrix4: m_Matrix4[e] = m; break;
    case kStereoMatrix5: m_Matrix5[e] = m; break;
    case kStereoMatrix16: m_Matrix16[e] = m; break;
    case kStereoMatrix17: m_Matrix17[e] = m; break;
    default: ErrorString("Trying to set an unsupported stereo matrix."); break;
    }
}

void StereoSupportExt::SetStereoMatrix(int32_t eye, int32_t type, const Matrix4x4f& m)
{
    if (!ValidEye(eye))
        return;
    StoreMatrix(eye, type, m);
    if (eye == 2 && m_MirrorMonoToEyes)
    {
        StoreMatrix(0, kStereoMatrixView, m);
        StoreMatrix(1, kStereoMatrixView, m);
    }

    const int block = BlockOfEye(eye);
    const size_t slot = SlotOfEye(eye);
    switch (type)
    {
    case kStereoMatrixProjection: {
        Matrix4x4f adjusted = m;
        if (m_Device != nullptr)
            m_Device->AdjustProjectionMatrix(adjusted);
        StoreBlockMatrix(block, kOffsetProjection + 64 * slot, adjusted);
        UploadBlockMatrix(block, kOffsetProjection + 64 * slot);
        break;
    }
    case kStereoMatrixView: {
        StoreBlockMatrix(block, kOffsetView + 64 * slot, m);
        Matrix4x4f inverse;
        Matrix4x4f::Invert3DAffine(m, inverse);
        StoreBlockMatrix(block, kOffsetInverseView + 64 * slot, inverse);
        UploadBlockMatrix(block, kOffsetView + 64 * slot);
        UploadBlockMatrix(block, kOffsetInverseView + 64 * slot);
        UploadBlockMatrix(block, kOffsetViewProjection + 64 * slot);
        UpdateStereoViewProjection(eye, false);
        break;
    }
    case kStereoMatrix4:
    case kStereoMatrix16:
    case kStereoMatrix17: {
        const size_t base = type == kStereoMatrix4 ? kOffsetMatrix4 : (type == kStereoMatrix16 ? kOffsetMatrix16 : kOffsetMatrix17);
        StoreBlockMatrix(block, base + 64 * slot, m);
        UploadBlockMatrix(block, base + 64 * slot);
        break;
    }
    case kStereoMatrix5: {
        StoreBlockMatrix(block, kOffsetMatrix5 + 64 * slot, m);
        const Vector3f t = m.GetPosition();
        const float position[4] = {t.x, t.y, t.z, 1.0f};
        StoreBlockVector(block, kOffsetEyePosition + 16 * slot, position);
        UploadBlockMatrix(block, kOffsetMatrix5 + 64 * slot);
        m_Impl->UpdateConstantBufferVector(block, kOffsetEyePosition + 16 * slot, position);
        break;
    }
    default: ErrorString("Invalid param to SetStereoMatrix()"); break;
    }
}

void StereoSupportExt::GetStereoMatrix(int32_t eye, int32_t type, Matrix4x4f& out) const
{
    const int32_t e = PerEyeIndex(eye);
    switch (type)
    {
    case kStereoMatrixProjection: out = m_UnadjustedProjection[e]; break;
    case kStereoMatrixView: out = m_View[e]; break;
    case kStereoMatrixViewProjection: out = m_ViewProjection[e]; break;
    case kStereoMatrix4: out = m_Matrix4[e]; break;
    case kStereoMatrix5: out = m_Matrix5[e]; break;
    case kStereoMatrix16: out = m_Matrix16[e]; break;
    case kStereoMatrix17: out = m_Matrix17[e]; break;
    default: ErrorString("Trying to get an unsupported stereo matrix."); break;
    }
}

void StereoSupportExt::UpdateStereoViewProjection(int32_t eye, bool skipUpload)
{
    const int32_t e = PerEyeIndex(eye);
    MultiplyMatrices4x4(m_Projection[e], m_View[e], m_ViewProjection[e]);
    if (skipUpload)
        return;
    const int block = BlockOfEye(eye);
    const size_t slot = SlotOfEye(eye);
    Matrix4x4f vp;
    MultiplyMatrices4x4(GetBlockMatrix(block, kOffsetProjection + 64 * slot), GetBlockMatrix(block, kOffsetView + 64 * slot), vp);
    StoreBlockMatrix(block, kOffsetViewProjection + 64 * slot, vp);
    UploadBlockMatrix(block, kOffsetViewProjection + 64 * slot);
}

void StereoSupportExt::PushStereoMatrices() { m_Stack.push_back(m_Blocks[1]); }

void StereoSupportExt::PopStereoMatrices()
{
    if (m_Stack.empty())
        return; // unpaired pop: nothing saved to restore
    m_Blocks[1] = m_Stack.back();
    m_Stack.pop_back();
    m_Impl->UpdateConstantBuffer(1, m_Blocks[1].bytes);
}

void StereoSupportExt::UploadMonoProjection()
{
    if (m_Device != nullptr)
        m_Impl->UpdateConstantBufferMatrix(0, kOffsetProjection, m_Device->GetProjectionMatrix().m_Data);
}

void StereoSupportExt::UploadMonoViewMatrices()
{
    if (m_Device == nullptr)
        return;
    m_Impl->UpdateConstantBufferMatrix(0, kOffsetView, m_Device->GetViewMatrix().m_Data);
    m_Impl->UpdateConstantBufferMatrix(0, kOffsetInverseView, m_Device->GetInverseViewMatrix().m_Data);
    m_Impl->UpdateConstantBufferMatrix(0, kOffsetViewProjection, m_Device->GetViewProjectionMatrix().m_Data);
}

void StereoSupportExt::UploadMonoViewProjection()
{
    if (m_Device != nullptr)
        m_Impl->UpdateConstantBufferMatrix(0, kOffsetViewProjection, m_Device->GetViewProjectionMatrix().m_Data);
}

void StereoSupportExt::FlipStereoProjections()
{
    if (m_Device == nullptr)
        return;
    m_Impl->UpdateConstantBufferMatrix(0, kOffsetProjection, m_Device->GetProjectionMatrix().m_Data);
    m_Impl->UpdateConstantBufferMatrix(0, kOffsetViewProjection, m_Device->GetViewProjectionMatrix().m_Data);
    if (m_Device->GetSinglePassStereo() == 0)
        return;
    for (size_t k = 0; k < 2; ++k)
    {
        Matrix4x4f proj = GetBlockMatrix(1, kOffsetProjection + 64 * k);
        for (int col = 1; col <= 3; ++col)
            proj.Get(1, col) = -proj.Get(1, col);
        StoreBlockMatrix(1, kOffsetProjection + 64 * k, proj);
        Matrix4x4f vp;
        MultiplyMatrices4x4(proj, GetBlockMatrix(1, kOffsetView + 64 * k), vp);
        StoreBlockMatrix(1, kOffsetViewProjection + 64 * k, vp);
        m_Projection[k] = proj;
        MultiplyMatrices4x4(m_Projection[k], m_View[k], m_ViewProjection[k]);
        UploadBlockMatrix(1, kOffsetProjection + 64 * k);
        UploadBlockMatrix(1, kOffsetViewProjection + 64 * k);
    }
}

void StereoSupportExt::ApplyEye(int32_t eye)
{
    const int32_t e = PerEyeIndex(eye);
    m_Impl->SetViewport(m_Viewports[e]);
    if (m_Device != nullptr && m_Device->IsScissorEnabled())
        m_Impl->SetScissor(m_Scissors[e]);
}

void StereoSupportExt::BeginEyeRestrictedDraw()
{
    if (m_Device == nullptr)
        return;
    const int32_t a = m_Device->GetStereoActiveEye();
    const int32_t mode = m_Device->GetSinglePassStereo();
    if (a != 3 && (mode == 2 || mode == 3))
    {
        m_DoubleInstances = a != 1;
        const float zero[16] = {};
        m_Impl->UpdateConstantBufferMatrix(1, kOffsetProjection + 64 * (a & 1), zero);
        m_Impl->UpdateConstantBufferMatrix(1, kOffsetViewProjection + 64 * (a & 1), zero);
        if (a == 2)
            ApplyEye(1);
    }
    const int32_t renderer = m_Device->GetRenderer();
    if (mode == 1 && (renderer == kGfxRendererVulkan || renderer == kGfxRendererMetal) && m_BoundEye != 2)
        m_Impl->SetViewport(m_Viewports[PerEyeIndex(m_BoundEye)]);
    m_Impl->BindEyeConstantBuffer(m_BoundEye, 0);
}

void StereoSupportExt::EndEyeRestrictedDraw()
{
    if (m_Device == nullptr)
        return;
    const int32_t a = m_Device->GetStereoActiveEye();
    const int32_t mode = m_Device->GetSinglePassStereo();
    if (a != 3 && (mode == 2 || mode == 3))
    {
        m_DoubleInstances = true;
        const size_t k = static_cast<size_t>(a & 1);
        UploadBlockMatrix(1, kOffsetProjection + 64 * k);
        UploadBlockMatrix(1, kOffsetViewProjection + 64 * k);
        if (a == 2)
            ApplyEye(0);
    }
}

void StereoSupportExt::SwitchToNextEye()
{
    m_BoundEye = m_BoundEye == 0 ? 1 : 0;
    ApplyEye(m_BoundEye);
    m_Impl->BindEyeConstantBuffer(m_BoundEye, 1);
}

void StereoSupportExt::DrawStereo(const void* drawArguments)
{
    if (m_Device == nullptr)
        return;
    const int32_t mode = m_Device->GetSinglePassStereo();
    switch (mode)
    {
    case 0:
    case 3: m_Impl->DrawBuffers(drawArguments, false); return;
    case 2: m_Impl->DrawBuffers(drawArguments, m_DoubleInstances); return;
    case 1: break;
    default: return;
    }
    const int32_t mask = m_Device->GetStereoActiveEye();
    if (mask == 3 && m_Device->PluginHandlesStereoMode(1))
    {
        m_Impl->DrawBuffers(drawArguments, false);
        return;
    }
    const int32_t bit = m_BoundEye == 1 ? 2 : 1;
    if (mask & bit)
        m_Impl->DrawBuffers(drawArguments, false);
    if (mask & (bit ^ 3))
    {
        SwitchToNextEye();
        m_Impl->DrawBuffers(drawArguments, false);
    }
}
