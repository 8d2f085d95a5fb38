#include "Runtime/GfxDevice/opengles/BufferGLES.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"

#include <GLES3/gl32.h>

#include <algorithm>

int ChoosePoolUsageGLES(const GfxBufferDesc& desc, bool computeSupported)
{
    const uint32_t t = desc.target;
    const bool compute = (t & kGfxBufferTargetComputeMask) != 0;
    if (compute && !computeSupported)
        return -1;
    const uint32_t mode = desc.usageMode;
    if (compute)
        return 9;
    if (t & kGfxBufferTargetIndex)
    {
        static const int k[] = {4, 5, 6, 5, 5};
        return mode < 5 ? k[mode] : 5;
    }
    if (t & kGfxBufferTargetVertex)
    {
        static const int k[] = {0, 1, 2, 3, 1};
        return mode < 5 ? k[mode] : 1;
    }
    if (t & kGfxBufferTargetConstant)
        return mode == 0 ? 7 : 8;
    return 0;
}

BufferGLES::BufferGLES(GfxDeviceGLES& device, const GfxBufferDesc& desc) : GfxBuffer(desc), m_Device(device)
{
    // A compute buffer on a device without compute keeps the dynamic
    // compute usage: its data still lives in a GL buffer.
    m_Usage = ChoosePoolUsageGLES(desc, GetGraphicsCapsGLES().hasComputeShaders);
    if (m_Usage < 0)
        m_Usage = 9;
}

BufferGLES::~BufferGLES()
{
    if (m_Data)
        m_Data->Release();
    if (m_Counter)
        m_Counter->Release();
    if (m_HasCompute)
    {
        auto& map = m_Device.GetComputeBuffers();
        auto it = map.find(m_Desc.bufferId);
        if (it != map.end() && it->second == this)
            map.erase(it);
        if (storageSlot >= 0 && storageSlot < 256 && m_Device.GetStorageBindings()[storageSlot] == this)
            m_Device.GetStorageBindings()[storageSlot] = nullptr;
    }
}

DataBufferGLES* BufferGLES::EnsureDataBuffer(DataBufferGLES*& slot, size_t size, int usage)
{
    if (slot && (slot->GetSize() < size || slot->IsInFlight()))
    {
        slot->Release();
        slot = nullptr;
    }
    if (!slot)
        slot = DataBuffersGLES::Get().AcquireBuffer(size, usage, (m_Desc.target & kGfxBufferTargetComputeMask) != 0);
    if (usage == 3)
        slot->EnsureSize(size);
    return slot;
}

void BufferGLES::SetData(const void* data)
{
    EnsureDataBuffer(m_Data, m_Desc.size, m_Usage);
    if (m_Desc.target & (kGfxBufferTargetAppend | kGfxBufferTargetCounter))
        EnsureDataBuffer(m_Counter, 4, 9);
    if (data)
    {
        EnsureDataBuffer(m_Data, m_Desc.size, m_Usage);
        m_Data->Upload(0, m_Desc.size, data);
    }
    if (m_Desc.target & kGfxBufferTargetComputeMask)
    {
        m_HasCompute = true;
        m_Device.GetComputeBuffers().emplace(m_Desc.bufferId, this);
    }
}

void* BufferGLES::BeginWrite(size_t offset, size_t size)
{
    const size_t total = m_Desc.size;
    if (offset > total)
        return nullptr;
    if (size == 0)
        size = total - offset;
    if (size > total - offset)
        return nullptr;
    m_Mapped = GetGraphicsCapsGLES().hasMapBufferRange;
    if (m_Mapped)
    {
        uint32_t access = 0;
        switch (m_Desc.usageMode)
        {
            case 1:
                EnsureDataBuffer(m_Data, offset + size, m_Usage);
                access = GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_FLUSH_EXPLICIT_BIT | GL_MAP_UNSYNCHRONIZED_BIT;
                break;
            case 2:
                if (offset == 0)
                    EnsureDataBuffer(m_Data, total, m_Usage);
                access = GL_MAP_WRITE_BIT | GL_MAP_FLUSH_EXPLICIT_BIT | GL_MAP_UNSYNCHRONIZED_BIT;
                break;
            case 4:
                access = GL_MAP_WRITE_BIT | GL_MAP_FLUSH_EXPLICIT_BIT | GL_MAP_UNSYNCHRONIZED_BIT;
                break;
            default:
                m_Mapped = false;
                return nullptr;
        }
        if (!m_Data)
            EnsureDataBuffer(m_Data, total, m_Usage);
        m_WriteOffset = offset;
        void* p = m_Data->Map(offset, size, access);
        if (!p)
            m_Mapped = false;
        return p;
    }
    if (m_Scratch.size() < total)
        m_Scratch.resize(total);
    m_WriteOffset = offset;
    return m_Scratch.data() + offset;
}

void BufferGLES::EndWrite(size_t bytesWritten)
{
    if (m_Mapped)
    {
        if (m_Data)
        {
            m_Data->FlushMappedRange(0, bytesWritten);
            m_Data->Unmap();
        }
        m_Mapped = false;
        return;
    }
    // Never read beyond what BeginWrite pointed the caller at.
    if (m_WriteOffset > m_Scratch.size())
        return;
    bytesWritten = std::min(bytesWritten, m_Scratch.size() - m_WriteOffset);
    EnsureDataBuffer(m_Data, m_WriteOffset + bytesWritten, m_Usage);
    m_Data->Upload(m_WriteOffset, bytesWritten, m_Scratch.data() + m_WriteOffset);
    if (m_Desc.usageMode == 0)
        std::vector<uint8_t>().swap(m_Scratch);
}
