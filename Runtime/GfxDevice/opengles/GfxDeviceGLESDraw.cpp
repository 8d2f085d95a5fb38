// The device's buffer operations, vertex declarations and buffer draws.
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/BufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Logging/LogAssert.h"

#include <algorithm>

GfxBuffer* GfxDeviceGLES::CreateBuffer(const GfxBufferDesc& desc)
{
    BufferGLES* buffer = new BufferGLES(*this, desc);
    LinkLiveBuffer(buffer);
    buffer->SetData(nullptr);
    return buffer;
}

void GfxDeviceGLES::UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t)
{
    BufferGLES* b = static_cast<BufferGLES*>(buffer);
    if (!b)
        return;
    // A buffer the GPU may still read is replaced rather than waited for.
    DataBufferGLES* d = b->EnsureDataBuffer(b->MainSlot(), b->GetBufferSize(), b->GetPoolUsage());
    d->Upload(0, b->GetBufferSize(), data);
}

void GfxDeviceGLES::UpdateBufferDirect(GfxBuffer* buffer, const void* data, uint32_t flags)
{
    UpdateBuffer(buffer, data, flags);
}

void* GfxDeviceGLES::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    return buffer ? static_cast<BufferGLES*>(buffer)->BeginWrite(offset, size) : nullptr;
}

void GfxDeviceGLES::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten)
{
    if (buffer)
        static_cast<BufferGLES*>(buffer)->EndWrite(bytesWritten);
}

VertexDeclaration* GfxDeviceGLES::FindOrCreateVertexDeclaration(const VertexChannelsInfo& layout)
{
    return m_VertexDeclarations.FindOrCreate(layout);
}

void* GfxDeviceGLES::GetVertexDeclaration(const void* channels)
{
    if (!channels)
        return nullptr;
    return FindOrCreateVertexDeclaration(*static_cast<const VertexChannelsInfo*>(channels));
}

void GfxDeviceGLES::SetCurrentProgramGLES(uint32_t program, uint32_t vertexInputMask)
{
    m_Program = program;
    m_ProgramInputs = program ? vertexInputMask : 0;
    m_Api.UseProgram(program);
}

void GfxDeviceGLES::SetupVertexAttributes(uint32_t programMask, const ChannelInfo* channels, GfxBuffer* const* streams,
                                          const uint32_t* strides, int streamCount, int baseVertex)
{
    const int maxAttribs = std::min(GetGraphicsCapsGLES().maxVertexAttributes, 15);
    uint32_t set = 0;
    for (int i = 0; i < kVertexChannelCount; ++i)
    {
        if (!(programMask & (1u << i)))
            continue;
        const ChannelInfo& c = channels[i];
        // A channel on the default stream (index == stream count) has no
        // buffer on this device: the attribute is skipped.
        if (!c.IsValid() || c.stream >= streamCount || !streams || !streams[c.stream])
            continue;
        const BufferGLES* buffer = static_cast<const BufferGLES*>(streams[c.stream]);
        const uint32_t stride = strides ? strides[c.stream] : buffer->GetStride();
        if (i >= maxAttribs)
        {
            printf_console("OpenGL warning: Trying to bind too many vertex attributes (got %i max is %i).\n", i, maxAttribs);
            continue;
        }
        m_Api.SetVertexAttrib(i, buffer->GetGLName(), c.format, c.GetDimension(), stride,
                              uintptr_t(stride) * uint32_t(baseVertex) + c.offset);
        set |= 1u << i;
    }
    for (int i = 1; i < maxAttribs; ++i)
        if (!(set & (1u << i)))
            m_Api.DisableVertexAttrib(i);
}

void GfxDeviceGLES::DrawBuffers(GfxBuffer* indexBuffer, int32_t, GfxBuffer* const* streams, const uint32_t* strides,
                                int32_t streamCount, const DrawBuffersRange* ranges, int32_t rangeCount,
                                void* vertexDeclaration)
{
    if (!vertexDeclaration || !m_Initialized || rangeCount <= 0 || !ranges)
        return;
    streamCount = std::clamp(streamCount, 0, 8);
    const VertexDeclarationGLES* decl = static_cast<const VertexDeclarationGLES*>(vertexDeclaration);
    const bool baseVertexDraws = GetGraphicsCapsGLES().hasDrawBaseVertex;
    if (baseVertexDraws)
        SetupVertexAttributes(m_ProgramInputs, decl->channels.channels, streams, strides, streamCount, 0);
    BeforeDrawCall();

    BufferGLES* index = static_cast<BufferGLES*>(indexBuffer);
    const int indexSize = index ? (index->GetStride() == 4 ? 4 : 2) : 0;
    int lastBase = -1;
    for (int32_t r = 0; r < rangeCount; ++r)
    {
        const DrawBuffersRange& range = ranges[r];
        int baseVertex = int(range.baseVertex);
        if (!baseVertexDraws)
        {
            if (baseVertex != lastBase)
                SetupVertexAttributes(m_ProgramInputs, decl->channels.channels, streams, strides, streamCount, baseVertex);
            lastBase = baseVertex;
            baseVertex = 0;
        }
        const int instances = range.instanceCount == 0 ? 1 : int(range.instanceCount);
        if (index)
        {
            m_Api.BindElementArrayBuffer(index->GetGLName());
            m_Api.DrawElements(int(range.topology), range.firstIndexByte, int(range.indexCount), baseVertex, instances,
                               indexSize);
        }
        else
            m_Api.DrawArrays(int(range.topology), int(range.firstVertex), int(range.vertexCount), instances);
        ++m_Stats.drawCalls;
    }
    if (index && index->GetDataBuffer())
        index->GetDataBuffer()->RecordUse();
    for (int32_t s = 0; s < streamCount; ++s)
        if (streams && streams[s])
            if (DataBufferGLES* d = static_cast<BufferGLES*>(streams[s])->GetDataBuffer())
                d->RecordUse();
    AfterDrawCall();
}
