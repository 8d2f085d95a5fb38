#include "Runtime/GfxDevice/opengles/DataBuffersGLES.h"

#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Logging/LogAssert.h"

#include <GLES3/gl32.h>

#include <algorithm>
#include <cstring>

#define GL_CALL(api, name) reinterpret_cast<decltype(&::name)>((api).gl.fn[kGLEP_##name])

namespace
{
DataBuffersGLES* s_Pool = nullptr;

ApiGLES* Api() { return GetCurrentApiGLES(); }

bool RangeFits(size_t offset, size_t size, size_t total)
{
    return offset <= total && size <= total - offset;
}
} // namespace

uint32_t GetDataBufferUsageHintGLES(int usage)
{
    switch (usage)
    {
        case 0: case 4: case 7: return GL_STATIC_DRAW;
        case 1: case 5: case 8: case 9: case 10: return GL_DYNAMIC_DRAW;
        case 2: case 6: return GL_STREAM_DRAW;
        case 3: return GL_STATIC_COPY;
        default:
            printf_console("ERROR: Invalid DataBufferGLES usage: %d\n", usage);
            return GL_DYNAMIC_DRAW;
    }
}

// DataBufferGLES --------------------------------------------------------------

DataBufferGLES::DataBufferGLES(DataBuffersGLES& owner, size_t size, int usage, bool clear)
    : m_Owner(owner), m_Size(size), m_Usage(usage), m_UsageHint(GetDataBufferUsageHintGLES(usage))
{
    if (clear)
    {
        std::vector<uint8_t> zeros(size, 0);
        Allocate(size, zeros.data());
    }
}

DataBufferGLES::~DataBufferGLES()
{
    if (m_Buffer != 0)
        if (ApiGLES* api = Api())
            api->DeleteBuffer(m_Buffer);
}

int DataBufferGLES::GetDataTarget() const
{
    // Index data goes through the element-array target, vertex data through
    // the array target (the call layer turns both into the copy-write target
    // where it can); everything else prefers copy-write.
    if (m_Usage >= 4 && m_Usage <= 6)
        return 0;
    if (m_Usage <= 2)
        return 1;
    return GetGraphicsCapsGLES().hasCopyBuffer ? 2 : 1;
}

void DataBufferGLES::Allocate(size_t size, const void* data)
{
    ApiGLES* api = Api();
    if (!api)
        return;
    if (m_Buffer == 0)
        m_Buffer = api->CreateBuffer(GetDataTarget(), intptr_t(size), data, m_UsageHint);
    else
        api->BufferData(m_Buffer, GetDataTarget(), intptr_t(size), data, m_UsageHint);
    m_Size = std::max(m_Size, size);
    m_Allocated = true;
    m_AllocFrame = m_Owner.m_Frame;
}

void DataBufferGLES::EnsureSize(size_t size)
{
    if (!m_Allocated || m_Size < size)
        Allocate(std::max(size, m_Size), nullptr);
}

bool DataBufferGLES::Upload(size_t offset, size_t size, const void* data)
{
    if (!RangeFits(offset, size, m_Size))
    {
        ErrorString("DataBufferGLES: upload range lies beyond the buffer");
        return false;
    }
    if (!m_Allocated)
    {
        if (offset == 0 && size == m_Size)
        {
            Allocate(m_Size, data);
            RecordUpdate();
            return true;
        }
        Allocate(m_Size, nullptr);
    }
    if (data && size != 0)
        if (ApiGLES* api = Api())
            api->BufferSubData(m_Buffer, GetDataTarget(), intptr_t(offset), intptr_t(size), data);
    RecordUpdate();
    return true;
}

void* DataBufferGLES::Map(size_t offset, size_t size, uint32_t access)
{
    if (!RangeFits(offset, size, m_Size))
        return nullptr;
    if (!m_Allocated)
        Allocate(m_Size, nullptr);
    ApiGLES* api = Api();
    if (!api)
        return nullptr;
    m_MappedReadOnly = (access & GL_MAP_READ_BIT) && !(access & GL_MAP_WRITE_BIT);
    return api->MapBufferRange(m_Buffer, GetDataTarget(), intptr_t(offset), intptr_t(size), access);
}

void DataBufferGLES::FlushMappedRange(size_t offset, size_t size)
{
    if (!GetGraphicsCapsGLES().hasMapBufferRange)
        return;
    if (ApiGLES* api = Api())
        api->FlushMappedBufferRange(m_Buffer, GetDataTarget(), intptr_t(offset), intptr_t(size));
}

void DataBufferGLES::Unmap()
{
    if (ApiGLES* api = Api())
        api->UnmapBuffer(m_Buffer, GetDataTarget());
    if (!m_MappedReadOnly)
        RecordUpdate();
    m_MappedReadOnly = false;
}

bool DataBufferGLES::CopyFrom(DataBufferGLES& source, size_t sourceOffset, size_t destinationOffset, size_t size)
{
    if (!RangeFits(sourceOffset, size, source.m_Size) || !RangeFits(destinationOffset, size, m_Size))
        return false;
    if (!m_Allocated)
        Allocate(m_Size, nullptr);
    if (!source.m_Allocated)
        source.Allocate(source.m_Size, nullptr);
    if (ApiGLES* api = Api())
        api->CopyBufferSubData(source.m_Buffer, m_Buffer, intptr_t(sourceOffset), intptr_t(destinationOffset), intptr_t(size));
    RecordUpdate();
    return true;
}

void DataBufferGLES::RecordUpdate() { m_LastUpdate = m_Owner.m_Frame; }
void DataBufferGLES::RecordUse() { m_LastUse = m_Owner.m_Frame; }
void DataBufferGLES::Release() { m_Owner.ReleaseBuffer(this); }

bool DataBufferGLES::IsInFlight() const
{
    return m_LastUse > m_Owner.m_LastCompleted && m_LastUse <= m_Owner.m_Frame;
}

// DataBuffersGLES -------------------------------------------------------------

DataBuffersGLES& DataBuffersGLES::Get()
{
    if (!s_Pool)
        s_Pool = new DataBuffersGLES();
    return *s_Pool;
}

void DataBuffersGLES::Destroy()
{
    delete s_Pool;
    s_Pool = nullptr;
}

DataBuffersGLES::~DataBuffersGLES()
{
    for (DataBufferGLES* b : m_Pending)
        delete b;
    for (auto& list : m_Free)
        for (auto& entry : list)
            delete entry.second;
    if (ApiGLES* api = Api())
        for (auto& fence : m_Fences)
            GL_CALL(*api, glDeleteSync)(GLsync(fence.first));
}

size_t DataBuffersGLES::GetFreeCount(int usage) const
{
    return usage >= 0 && usage < kDataBufferUsageCount ? m_Free[usage].size() : 0;
}

DataBufferGLES* DataBuffersGLES::AcquireBuffer(size_t size, int usage, bool clear)
{
    const size_t minSize = size_t(std::max(GetGraphicsCapsGLES().minBufferAllocationSize, 0));
    const bool exact = usage == 1 || usage == 5 || usage == 9;
    if (!exact)
        size = std::max(size, minSize);
    if (usage >= 0 && usage < kDataBufferUsageCount)
    {
        auto& list = m_Free[usage];
        auto it = list.lower_bound(size);
        if (it != list.end())
        {
            const size_t found = it->first;
            const bool fits = exact ? found == size : found <= std::max(size * 3 / 2, minSize);
            if (fits)
            {
                DataBufferGLES* buffer = it->second;
                list.erase(it);
                if (clear)
                {
                    if (void* p = buffer->Map(0, size, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT))
                    {
                        std::memset(p, 0, size);
                        buffer->Unmap();
                    }
                }
                return buffer;
            }
        }
    }
    return new DataBufferGLES(*this, size, usage, clear);
}

void DataBuffersGLES::ReleaseBuffer(DataBufferGLES* buffer)
{
    if (!buffer)
        return;
    if (buffer->IsInFlight() || buffer->m_Usage < 0 || buffer->m_Usage >= kDataBufferUsageCount)
    {
        // An out-of-range usage has no free list: it waits on the pending list
        // and is deleted with the pool.
        m_Pending.push_back(buffer);
        return;
    }
    m_Free[buffer->m_Usage].emplace(buffer->m_Size, buffer);
}

void DataBuffersGLES::OnEndFrame()
{
    ApiGLES* api = Api();
    if (GetGraphicsCapsGLES().hasFenceSync && api && api->gl.fn[kGLEP_glFenceSync])
    {
        // Oldest fences are at the back.
        while (!m_Fences.empty())
        {
            auto& oldest = m_Fences.back();
            const GLenum r = GL_CALL(*api, glClientWaitSync)(GLsync(oldest.first), 0, 0);
            if (r != GL_ALREADY_SIGNALED)
                break;
            m_LastCompleted = oldest.second;
            GL_CALL(*api, glDeleteSync)(GLsync(oldest.first));
            m_Fences.pop_back();
        }
        GLsync fence = GL_CALL(*api, glFenceSync)(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        m_Fences.insert(m_Fences.begin(), {fence, m_Frame});
    }
    else
    {
        ++m_LastCompleted;
    }
    ++m_Frame;

    for (size_t i = 0; i < m_Pending.size();)
    {
        DataBufferGLES* b = m_Pending[i];
        if (!b->IsInFlight() && b->m_Usage >= 0 && b->m_Usage < kDataBufferUsageCount)
        {
            m_Free[b->m_Usage].emplace(b->m_Size, b);
            m_Pending[i] = m_Pending.back();
            m_Pending.pop_back();
        }
        else
            ++i;
    }
    if (m_Frame % 10 == 0)
        Collect();
}

void DataBuffersGLES::Collect()
{
    for (auto& list : m_Free)
        for (auto it = list.begin(); it != list.end();)
        {
            DataBufferGLES* b = it->second;
            const float idle = float(uint32_t(m_Frame - b->m_LastUse));
            const float weight = std::min(float(b->m_Size) * 0.00016666666f, 50.0f) + idle;
            if (weight >= 59.0f && !b->IsInFlight())
            {
                it = list.erase(it);
                delete b;
            }
            else
                ++it;
        }
}

void DataBuffersGLES::InvalidateAll()
{
    for (DataBufferGLES* b : m_Pending)
    {
        b->m_Buffer = 0;
        delete b;
    }
    m_Pending.clear();
    for (auto& list : m_Free)
    {
        for (auto& entry : list)
        {
            entry.second->m_Buffer = 0;
            delete entry.second;
        }
        list.clear();
    }
    // The sync objects died with the context too.
    m_Fences.clear();
}
