#pragma once

// Stereo (two-eye) rendering state of a graphics device. Eyes are 0 (left),
// 1 (right) and 2 (mono); per-eye matrices store eye 2 as eye 0; in the
// constant blocks eye 2 addresses block 0 and eyes 0 and 1 block 1.

#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace stereo
{
// What a device backend does for the stereo extension. The byte after the
// dispatch pointer selects instanced stereo.
class ISinglePassStereoImpl
{
public:
    virtual ~ISinglePassStereoImpl() = default;
    virtual void SetViewport(const RectInt& rect) = 0;
    virtual void PrepareScissor() = 0;
    virtual void SetScissor(const RectInt& rect) = 0;
    virtual void BindEyeConstantBuffer(int32_t blockIndex, int32_t flag) = 0;
    virtual void CreateConstantBuffer(int32_t index, int32_t nameId, size_t size, const void* initialData) = 0;
    virtual void UpdateConstantBuffer(int32_t index, const void* wholeBlock) = 0;
    virtual void UpdateConstantBufferMatrix(int32_t index, size_t offset, const float matrix[16]) = 0;
    virtual void UpdateConstantBufferVector(int32_t index, size_t offset, const float vector[4]) = 0;
    virtual void DrawBuffers(const void* drawArguments, bool doubleInstances) = 0;

    bool instancedStereo = false;
};

// The implementation every extension starts with: does nothing.
class DefaultGfxDeviceImpl : public ISinglePassStereoImpl
{
public:
    void SetViewport(const RectInt&) override {}
    void PrepareScissor() override {}
    void SetScissor(const RectInt&) override {}
    void BindEyeConstantBuffer(int32_t, int32_t) override {}
    void CreateConstantBuffer(int32_t, int32_t, size_t, const void*) override {}
    void UpdateConstantBuffer(int32_t, const void*) override {}
    void UpdateConstantBufferMatrix(int32_t, size_t, const float*) override {}
    void UpdateConstantBufferVector(int32_t, size_t, const float*) override {}
    void DrawBuffers(const void*, bool) override {}
};

// The device state the extension reads and writes.
class IStereoDevice
{
public:
    virtual ~IStereoDevice() = default;
    virtual int32_t GetSinglePassStereo() const = 0;
    // Stores the mode and sets the device's dirty flag.
    virtual void SetSinglePassStereo(int32_t mode) = 0;
    virtual int32_t GetStereoActiveEye() const = 0;
    virtual void SetStereoActiveEye(int32_t eye) = 0;
    virtual int32_t GetRenderer() const = 0;
    virtual RectInt GetViewport() const = 0;
    virtual void SetViewport(const RectInt& rect) = 0;
    virtual bool IsScissorEnabled() const = 0;
    // The device's projection adjustment (with its capability and device flags).
    virtual void AdjustProjectionMatrix(Matrix4x4f& m) const = 0;
    virtual const Matrix4x4f& GetProjectionMatrix() const = 0;
    virtual const Matrix4x4f& GetViewMatrix() const = 0;
    virtual const Matrix4x4f& GetInverseViewMatrix() const = 0;
    virtual const Matrix4x4f& GetViewProjectionMatrix() const = 0;
    // Shader property id of a name (resolved once by the caller's table).
    virtual int32_t GetPropertyNameId(const char* name) = 0;
    virtual void SetGlobalBuffer(int32_t nameId, const void* data, size_t size) = 0;
    // Which buffers serve left, right and mono.
    virtual void SetStereoConstantBuffers(int32_t leftNameId, int32_t rightNameId, int32_t monoNameId, size_t size) = 0;
    // True when a native rendering plug-in answers query 8 for the mode.
    virtual bool PluginHandlesStereoMode(int32_t mode) = 0;
};
} // namespace stereo

enum StereoMatrixType
{
    kStereoMatrixProjection = 0,
    kStereoMatrixView = 1,
    kStereoMatrixViewProjection = 3, // read only
    kStereoMatrix4 = 4,
    kStereoMatrix5 = 5, // its translation is the eye position
    kStereoMatrix16 = 16,
    kStereoMatrix17 = 17,
};

class StereoSupportExt
{
public:
    enum
    {
        kBlockSize = 1088,
        kOffsetProjection = 0,
        kOffsetView = 128,
        kOffsetInverseView = 256,
        kOffsetViewProjection = 384,
        kOffsetMatrix16 = 512,
        kOffsetMatrix17 = 640,
        kOffsetMatrix4 = 768,
        kOffsetMatrix5 = 896,
        kOffsetEyePosition = 1024,
        kOffsetScaleOffset = 1056,
    };
    struct Block
    {
        alignas(16) uint8_t bytes[kBlockSize];
    };

    StereoSupportExt();

    void Init(stereo::ISinglePassStereoImpl* impl, stereo::IStereoDevice* device);
    void SetSinglePassStereo(int32_t mode);
    void SetStereoViewport(int32_t eye, const RectInt& rect, bool skipApply = false);
    RectInt GetStereoViewport(int32_t eye) const;
    void SetStereoScissor(const RectInt rects[2]);
    void SetStereoMatrix(int32_t eye, int32_t type, const Matrix4x4f& m);
    void GetStereoMatrix(int32_t eye, int32_t type, Matrix4x4f& out) const;
    void UpdateStereoViewProjection(int32_t eye, bool skipUpload);
    void PushStereoMatrices();
    // Restores block 1 from the stack; an empty stack changes nothing.
    void PopStereoMatrices();
    void UploadMonoProjection();
    void UploadMonoViewMatrices();
    void UploadMonoViewProjection();
    void FlipStereoProjections();
    void BeginEyeRestrictedDraw();
    void EndEyeRestrictedDraw();
    void SwitchToNextEye();
    void DrawStereo(const void* drawArguments);

    int32_t GetBoundEye() const { return m_BoundEye; }
    const uint8_t* GetConstantBlock(int index) const { return m_Blocks[index & 1].bytes; }
    void SetMirrorMonoToEyes(bool mirror) { m_MirrorMonoToEyes = mirror; }
    bool GetMirrorMonoToEyes() const { return m_MirrorMonoToEyes; }
    bool GetDoubleInstances() const { return m_DoubleInstances; }
    size_t GetStackDepth() const { return m_Stack.size(); }

    // Block entries as floats (for uploads and tests).
    Matrix4x4f GetBlockMatrix(int block, size_t offset) const;
    void GetBlockVector(int block, size_t offset, float out[4]) const;

private:
    void StoreMatrix(int32_t eye, int32_t type, const Matrix4x4f& m);
    void StoreBlockMatrix(int block, size_t offset, const Matrix4x4f& m);
    void StoreBlockVector(int block, size_t offset, const float v[4]);
    void UploadBlockMatrix(int block, size_t offset);
    void ApplyEye(int32_t eye);

    Block m_Blocks[2];
    dynamic_array<Block> m_Stack;
    RectInt m_Viewports[2];
    RectInt m_Scissors[2];
    Matrix4x4f m_Projection[2]; // adjusted
    Matrix4x4f m_View[2];
    Matrix4x4f m_ViewProjection[2];
    Matrix4x4f m_Matrix16[2];
    Matrix4x4f m_Matrix17[2];
    Matrix4x4f m_Matrix4[2];
    Matrix4x4f m_Matrix5[2];
    Matrix4x4f m_UnadjustedProjection[2];
    int32_t m_BoundEye = 2;
    stereo::ISinglePassStereoImpl* m_Impl;
    stereo::IStereoDevice* m_Device = nullptr;
    bool m_MirrorMonoToEyes = false;
    bool m_DoubleInstances = true;
};
