#include "Runtime/Shaders/ShaderTags.h"

#include <atomic>
#include <cstring>
#include <map>

#include "Runtime/Threads/ReadWriteSpinLock.h"

int32_t kShaderTagLightMode, kShaderTagShadowCaster, kShaderTagShadowCollector, kShaderTagVertex, kShaderTagVertexLM,
    kShaderTagVertexLMRGBM, kShaderTagTrue, kShaderTagQueue, kShaderTagRequireOptions, kShaderTagForceNoShadowCasting,
    kShaderTagIgnoreProjector, kShaderTagShadowSupport, kShaderTagPassFlags, kShaderTagRenderType,
    kShaderTagDisableBatching, kShaderTagLodFading, kShaderTagRenderPipeline;
int32_t kShaderPassTypeTags[kShaderPassTypeCount];

namespace
{
struct CaseInsensitiveLess
{
    bool operator()(const char* a, const char* b) const
    {
        for (;; ++a, ++b)
        {
            unsigned char ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
            if (ca >= 'A' && ca <= 'Z')
                ca = static_cast<unsigned char>(ca + 32);
            if (cb >= 'A' && cb <= 'Z')
                cb = static_cast<unsigned char>(cb + 32);
            if (ca != cb)
                return ca < cb;
            if (ca == 0)
                return false;
        }
    }
};

using TagMap = std::map<const char*, int32_t, CaseInsensitiveLess>;
std::atomic<TagMap*> s_Tags{nullptr};
ReadWriteSpinLock s_Lock;

struct NamedTag
{
    int32_t* constant;
    const char* text;
};
const NamedTag kNamedTags[] = {
    {nullptr, "<invalid>"},
    {&kShaderTagLightMode, "LIGHTMODE"},
    {&kShaderTagShadowCaster, "SHADOWCASTER"},
    {&kShaderTagShadowCollector, "SHADOWCOLLECTOR"},
    {&kShaderTagVertex, "Vertex"},
    {&kShaderTagVertexLM, "VertexLM"},
    {&kShaderTagVertexLMRGBM, "VertexLMRGBM"},
    {&kShaderTagTrue, "true"},
    {&kShaderTagQueue, "QUEUE"},
    {&kShaderTagRequireOptions, "REQUIREOPTIONS"},
    {&kShaderTagForceNoShadowCasting, "FORCENOSHADOWCASTING"},
    {&kShaderTagIgnoreProjector, "IGNOREPROJECTOR"},
    {&kShaderTagShadowSupport, "SHADOWSUPPORT"},
    {&kShaderTagPassFlags, "PASSFLAGS"},
    {&kShaderTagRenderType, "RenderType"},
    {&kShaderTagDisableBatching, "DisableBatching"},
    {&kShaderTagLodFading, "LodFading"},
    {&kShaderTagRenderPipeline, "RenderPipeline"},
};
const char* const kPassTypeTexts[kShaderPassTypeCount] = {
    "ALWAYS", "VERTEX", "VERTEXLM", "VERTEXLMRGBM", "FORWARDBASE", "FORWARDADD", "PREPASSBASE", "PREPASSFINAL",
    "SHADOWCASTER", "SHADOWCOLLECTOR", "DEFERRED", "META", "MOTIONVECTORS", "NEVEREXECUTED", "SRPDEFAULTUNLIT",
};
}  // namespace

int32_t ShaderTags::TagToID(const char* tag)
{
    if (tag == nullptr || tag[0] == '\0')
        return 0;
    TagMap* map = s_Tags.load(std::memory_order_acquire);
    if (map == nullptr)
        return 0;  // no registry: nothing is interned
    {
        ReadWriteSpinLock::AutoReadLock lock(s_Lock);
        auto it = map->find(tag);
        if (it != map->end())
            return it->second;
    }
    const size_t n = std::strlen(tag) + 1;
    char* copy = new char[n];
    std::memcpy(copy, tag, n);
    ReadWriteSpinLock::AutoWriteLock lock(s_Lock);
    auto it = map->find(copy);
    if (it != map->end())
    {
        delete[] copy;
        return it->second;
    }
    const int32_t id = int32_t(map->size());
    map->emplace(copy, id);
    return id;
}

int32_t ShaderTags::TagToID(const core::string& tag)
{
    return TagToID(tag.c_str());
}

core::string ShaderTags::IDToTag(int32_t id)
{
    if (id == 0)
        return core::string();
    TagMap* map = s_Tags.load(std::memory_order_acquire);
    if (map != nullptr)
    {
        ReadWriteSpinLock::AutoReadLock lock(s_Lock);
        for (const auto& entry : *map)
            if (entry.second == id)
                return core::string(entry.first);
    }
    return core::string("<unknown tag>");
}

void ShaderTags::StaticInitialize()
{
    if (s_Tags.load(std::memory_order_acquire) != nullptr)
        return;
    s_Tags.store(new TagMap(), std::memory_order_release);
    for (const NamedTag& t : kNamedTags)
    {
        const int32_t id = TagToID(t.text);
        if (t.constant != nullptr)
            *t.constant = id;
    }
    for (int i = 0; i < kShaderPassTypeCount; ++i)
        kShaderPassTypeTags[i] = TagToID(kPassTypeTexts[i]);
}

void ShaderTags::StaticCleanup()
{
    TagMap* map = s_Tags.load(std::memory_order_acquire);
    if (map == nullptr)
        return;
    {
        ReadWriteSpinLock::AutoWriteLock lock(s_Lock);
        s_Tags.store(nullptr, std::memory_order_release);
    }
    for (auto& entry : *map)
        delete[] entry.first;
    delete map;
}

ShaderPassType GetPassTypeFromTags(ShaderPassType defaultType, const ShaderTagMap& tags)
{
    for (const auto& tag : tags)
    {
        if (tag.first != kShaderTagLightMode)
            continue;
        for (int i = 0; i < kShaderPassTypeCount; ++i)
            if (kShaderPassTypeTags[i] == tag.second)
                return ShaderPassType(i);
        return kPassNeverExecuted;
    }
    return defaultType;
}
