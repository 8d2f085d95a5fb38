#include "Runtime/GfxDevice/opengles/VertexDeclarationGLES.h"

VertexDeclarationGLES::VertexDeclarationGLES(const VertexChannelsInfo& layout) : channels(layout)
{
    for (const ChannelInfo& c : layout.channels)
        if (c.IsValid() && c.stream < 32)
            streamMask |= 1u << c.stream;
}

VertexDeclarationCache::~VertexDeclarationCache() = default;

VertexDeclaration* VertexDeclarationCache::FindOrCreate(const VertexChannelsInfo& layout)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    auto it = m_Entries.find(layout);
    if (it != m_Entries.end())
        return it->second;
    VertexDeclaration* d = CreateVertexDeclaration(layout);
    m_Entries.emplace(layout, d);
    return d;
}

size_t VertexDeclarationCache::GetCount() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Entries.size();
}

void VertexDeclarationCache::Clear()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    for (auto& e : m_Entries)
        DestroyVertexDeclaration(e.second);
    m_Entries.clear();
}

VertexDeclarationCacheGLES::~VertexDeclarationCacheGLES() { Clear(); }

VertexDeclaration* VertexDeclarationCacheGLES::CreateVertexDeclaration(const VertexChannelsInfo& layout)
{
    return new VertexDeclarationGLES(layout);
}

void VertexDeclarationCacheGLES::DestroyVertexDeclaration(VertexDeclaration* declaration)
{
    delete declaration;
}
