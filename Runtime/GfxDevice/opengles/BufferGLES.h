#pragma once
// The device's graphics buffer: picks a pool usage from its descriptor and
// keeps its GL data (and, for append and counter buffers, a 4-byte counter)
// in pooled DataBufferGLES objects. Writing into a buffer the GPU may still
// read never waits: the old data buffer is orphaned and a fresh one used.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/opengles/DataBuffersGLES.h"

#include <vector>

class GfxDeviceGLES;

// Target flag bits the pool usage and the compute records read.
enum
{
    kGfxBufferTargetComputeMask = 0x1F0, // bits 4 to 8
    kGfxBufferTargetAppend = 1u << 6,
    kGfxBufferTargetCounter = 1u << 7,
    kGfxBufferTargetConstant = 1u << 9
};

// The pool usage of a descriptor; -1 for a compute buffer on a device
// without compute support.
int ChoosePoolUsageGLES(const GfxBufferDesc& desc, bool computeSupported);

class BufferGLES : public GfxBuffer
{
public:
    BufferGLES(GfxDeviceGLES& device, const GfxBufferDesc& desc);
    ~BufferGLES() override;

    // Creates the GL storage, with the initial data when given.
    void SetData(const void* data);
    // The buffer in `slot`, large enough and not in flight (a buffer the GPU
    // may still read is orphaned and replaced).
    DataBufferGLES* EnsureDataBuffer(DataBufferGLES*& slot, size_t size, int usage);

    // The device's begin/end write: mapped when the driver can, else through
    // the scratch array. Null for a range beyond the buffer.
    void* BeginWrite(size_t offset, size_t size);
    void EndWrite(size_t bytesWritten);

    DataBufferGLES*& MainSlot() { return m_Data; }
    DataBufferGLES* GetDataBuffer() const { return m_Data; }
    DataBufferGLES* GetCounterBuffer() const { return m_Counter; }
    int GetPoolUsage() const { return m_Usage; }
    uint32_t GetGLName() const { return m_Data ? m_Data->GetBuffer() : 0; }
    bool HasComputeRecord() const { return m_HasCompute; }
    int storageSlot = -1;    // storage-buffer binding slot, -1 none
    uint32_t viewTexture = 0; // buffer-texture view, 0 none

private:
    GfxDeviceGLES& m_Device;
    DataBufferGLES* m_Data = nullptr;
    DataBufferGLES* m_Counter = nullptr;
    int m_Usage = 0;
    bool m_HasCompute = false;
    bool m_Mapped = false;
    size_t m_WriteOffset = 0;
    std::vector<uint8_t> m_Scratch;
};
