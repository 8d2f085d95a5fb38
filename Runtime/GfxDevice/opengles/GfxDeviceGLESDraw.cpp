// The device's buffer operations, vertex declarations and buffer draws.
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/BufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/GfxDevice/opengles/TextureIdMapGLES.h"
#include "Runtime/Logging/LogAssert.h"

#include <algorithm>
#include <cstring>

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
    BindConstantBuffers(2, false);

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
    RecordConstantBufferUse();
    AfterDrawCall();
}

void GfxDeviceGLES::DrawBuffersIndirect(GfxBuffer* indexBuffer, int32_t topology, GfxBuffer* const* streams,
                                        const uint32_t* strides, int32_t streamCount, ComputeBufferID args,
                                        uint32_t argsOffset, void* vertexDeclaration)
{
    if (!vertexDeclaration || !m_Initialized)
        return;
    auto it = m_ComputeBuffers.find(args);
    if (it == m_ComputeBuffers.end() || !it->second->GetDataBuffer())
        return;
    streamCount = std::clamp(streamCount, 0, 8);
    const VertexDeclarationGLES* decl = static_cast<const VertexDeclarationGLES*>(vertexDeclaration);
    SetupVertexAttributes(m_ProgramInputs, decl->channels.channels, streams, strides, streamCount, 0);
    BeforeDrawCall();
    BindConstantBuffers(2, false);
    const uint32_t argsBuffer = it->second->GetGLName();
    BufferGLES* index = static_cast<BufferGLES*>(indexBuffer);
    if (index)
    {
        m_Api.BindElementArrayBuffer(index->GetGLName());
        m_Api.DrawElementsIndirect(topology, argsBuffer, argsOffset, index->GetStride() == 4 ? 4 : 2);
        if (index->GetDataBuffer())
            index->GetDataBuffer()->RecordUse();
    }
    else
        m_Api.DrawArraysIndirect(topology, argsBuffer, argsOffset);
    ++m_Stats.drawCalls;
    RecordConstantBufferUse();
    for (int32_t s = 0; s < streamCount; ++s)
        if (streams && streams[s])
            if (DataBufferGLES* d = static_cast<BufferGLES*>(streams[s])->GetDataBuffer())
                d->RecordUse();
    AfterDrawCall();
}

int GfxDeviceGLES::CreateConstantBuffer(uint64_t key, const void* data)
{
    const size_t size = size_t(key >> 32);
    for (size_t i = 0; i < m_ConstantBuffers.size(); ++i)
        if (m_ConstantBuffers[i].first == key)
        {
            ConstantBufferGLES* cb = m_ConstantBuffers[i].second;
            if (data)
            {
                std::memcpy(cb->shadow.data(), data, size);
                cb->dirty = true;
            }
            return int(i);
        }
    ConstantBufferGLES* cb = new ConstantBufferGLES();
    cb->shadow.assign(size, 0);
    if (data && size)
        std::memcpy(cb->shadow.data(), data, size);
    cb->buffer = DataBuffersGLES::Get().AcquireBuffer(size, 8, false);
    m_ConstantBuffers.emplace_back(key, cb);
    return int(m_ConstantBuffers.size() - 1);
}

bool GfxDeviceGLES::UpdateConstantBuffer(int handle, size_t offset, const void* data, size_t size)
{
    if (handle < 0 || size_t(handle) >= m_ConstantBuffers.size() || !data)
        return false;
    ConstantBufferGLES* cb = m_ConstantBuffers[size_t(handle)].second;
    // A write beyond the shadow copy would corrupt the heap: refused.
    if (offset > cb->shadow.size() || size > cb->shadow.size() - offset)
        return false;
    uint8_t* at = cb->shadow.data() + offset;
    if (std::memcmp(at, data, size) != 0)
    {
        std::memcpy(at, data, size);
        cb->dirty = true;
    }
    return true;
}

void GfxDeviceGLES::BindConstantBuffers(int eye, bool skipIdentical)
{
    for (auto& entry : m_ConstantBuffers)
    {
        ConstantBufferGLES* cb = entry.second;
        ConstantBufferGLES* used = cb;
        if (eye == 0 || eye == 1)
        {
            if (skipIdentical && cb->eyes[0] == cb->eyes[1])
                continue;
            if (cb->eyes[eye])
                used = cb->eyes[eye];
        }
        if (used->dirty)
        {
            if (used->buffer && used->buffer->IsInFlight())
            {
                used->buffer->Release();
                used->buffer = DataBuffersGLES::Get().AcquireBuffer(used->shadow.size(), 8, false);
            }
            if (used->buffer)
                used->buffer->Upload(0, used->shadow.size(), used->shadow.data());
            used->dirty = false;
        }
        if (cb->binding >= 0 && used->buffer)
            m_Api.BindUniformBuffer(cb->binding, used->buffer->GetBuffer());
    }
}

void GfxDeviceGLES::RecordConstantBufferUse()
{
    for (auto& entry : m_ConstantBuffers)
        if (entry.second->buffer && entry.second->binding >= 0)
            entry.second->buffer->RecordUse();
}

void GfxDeviceGLES::DestroyConstantBuffers()
{
    for (auto& entry : m_ConstantBuffers)
    {
        if (entry.second->buffer)
            entry.second->buffer->Release();
        delete entry.second;
    }
    m_ConstantBuffers.clear();
}

void GfxDeviceGLES::SetConstantBufferBinding(int handle, int binding)
{
    if (handle >= 0 && size_t(handle) < m_ConstantBuffers.size())
        m_ConstantBuffers[size_t(handle)].second->binding = int16_t(binding);
}

const GfxDeviceGLES::ConstantBufferGLES* GfxDeviceGLES::GetConstantBuffer(int handle) const
{
    return handle >= 0 && size_t(handle) < m_ConstantBuffers.size() ? m_ConstantBuffers[size_t(handle)].second : nullptr;
}

void GfxDeviceGLES::DeleteTexture(TextureID texture)
{
    TextureGLES* record = TextureIdMapGLES::Query(texture);
    if (!record)
        return;
    if (record->texture != 0)
        UnbindTextureEverywhere(record->texture);
    TextureIdMapGLES::Remove(texture);
    if (record->texture != 0)
        m_Api.DeleteTexture(record->texture);
    if (record->viewTexture != 0)
        m_Api.DeleteTexture(record->viewTexture);
    delete record;
}

void GfxDeviceGLES::GenerateMips(TextureID texture)
{
    const TextureGLES* record = TextureIdMapGLES::Query(texture);
    if (!record || record->texture == 0 || record->target == 0x8D65) // GL_TEXTURE_EXTERNAL_OES
        return;
    m_Api.GenerateMipmap(record->texture, record->target);
}
