#include "Runtime/GfxDevice/opengles/TextureIdMapGLES.h"

#include "Runtime/GfxDevice/GfxResourceIDMap.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"

namespace TextureIdMapGLES
{
TextureGLES* Query(TextureID id)
{
    return static_cast<TextureGLES*>(GetTextureIDMap().GetResource(uint32_t(id)));
}

TextureGLES* QueryOrCreate(ApiGLES& api, uint32_t target, TextureID id)
{
    GfxResourceIDMap& map = GetTextureIDMap();
    TextureGLES* record = static_cast<TextureGLES*>(map.GetResource(uint32_t(id)));
    if (uint32_t(id) > GfxResourceIDMap::kMaxID)
    {
        map.SetResource(uint32_t(id), nullptr); // logs the write as well
        return nullptr;
    }
    if (!record)
    {
        record = new TextureGLES();
        map.SetResource(uint32_t(id), record);
    }
    if (record->texture == 0)
    {
        record->texture = api.GenTexture();
        record->target = target;
    }
    return record;
}

void Remove(TextureID id)
{
    if (uint32_t(id) <= GfxResourceIDMap::kMaxID)
        GetTextureIDMap().SetResource(uint32_t(id), nullptr);
}
} // namespace TextureIdMapGLES
