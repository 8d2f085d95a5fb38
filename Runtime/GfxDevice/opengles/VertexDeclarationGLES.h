#pragma once
// Vertex declarations: one passive object per vertex layout. On OpenGL ES a
// declaration makes no GL object; the draw sets the attributes up from its
// channel descriptors, because GL attribute state depends on the buffers
// bound at draw time.
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

enum { kVertexChannelCount = 14 };

// One channel: stream index, byte offset in the vertex, engine component
// format, component count in the low 4 bits. All zero: channel absent.
struct ChannelInfo
{
    uint8_t stream = 0;
    uint8_t offset = 0;
    uint8_t format = 0;
    uint8_t dimension = 0;
    bool IsValid() const { return stream | offset | format | dimension; }
    int GetDimension() const { return dimension & 0xF; }
};

// Channels in order: position, normal, tangent, colour, texcoord 0-7, blend
// weights, blend indices.
struct VertexChannelsInfo
{
    ChannelInfo channels[kVertexChannelCount];
    bool operator<(const VertexChannelsInfo& o) const { return std::memcmp(channels, o.channels, sizeof(channels)) < 0; }
};

class VertexDeclaration
{
public:
    virtual ~VertexDeclaration() = default;
    uint32_t streamMask = 0; // bit s: a present channel reads stream s
};

class VertexDeclarationGLES : public VertexDeclaration
{
public:
    explicit VertexDeclarationGLES(const VertexChannelsInfo& layout);
    VertexChannelsInfo channels;
};

// The engine's look-up by whole layout; creation and destruction are the
// backend's. The same layout gives the same object while the cache lives.
class VertexDeclarationCache
{
public:
    virtual ~VertexDeclarationCache();
    VertexDeclaration* FindOrCreate(const VertexChannelsInfo& layout);
    size_t GetCount() const;

protected:
    virtual VertexDeclaration* CreateVertexDeclaration(const VertexChannelsInfo& layout) = 0;
    virtual void DestroyVertexDeclaration(VertexDeclaration* declaration) = 0;
    // Derived destructors call this: the creators are gone after them.
    void Clear();

private:
    mutable std::mutex m_Lock;
    std::map<VertexChannelsInfo, VertexDeclaration*> m_Entries;
};

class VertexDeclarationCacheGLES : public VertexDeclarationCache
{
public:
    ~VertexDeclarationCacheGLES() override;
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelsInfo& layout) override;
    void DestroyVertexDeclaration(VertexDeclaration* declaration) override;
};
