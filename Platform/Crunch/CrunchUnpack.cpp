#include "Platform/Crunch/CrunchUnpack.h"

#include <cstring>
#include <new>

namespace crunch
{
namespace
{
constexpr uint32_t kHeaderBytes = 28;
constexpr uint32_t kContextMagic = 0x51435258; // marks a live context

struct Context
{
    uint32_t magic = kContextMagic;
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    TextureInfo info;
};

uint32_t Word(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

bool ReadInfo(const void* data, uint32_t size, TextureInfo& info)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    if (p == nullptr || size < kHeaderBytes || std::memcmp(p, "QCRN", 4) != 0)
        return false;
    info.userData0 = Word(p + 4);
    info.format = Word(p + 8);
    info.width = Word(p + 12);
    info.height = Word(p + 16);
    info.faces = Word(p + 20);
    info.levels = Word(p + 24);
    info.bytesPerBlock = BytesPerBlock(info.format);
    return info.bytesPerBlock != 0 && info.width != 0 && info.height != 0 && info.faces >= 1 && info.faces <= 6 &&
           info.levels >= 1 && info.levels <= 16;
}

uint64_t LevelBytes(const TextureInfo& info, uint32_t level)
{
    const uint64_t w = (info.width >> level) ? (info.width >> level) : 1;
    const uint64_t h = (info.height >> level) ? (info.height >> level) : 1;
    return ((w + 3) / 4) * ((h + 3) / 4) * info.bytesPerBlock;
}
} // namespace

uint32_t BytesPerBlock(uint32_t format)
{
    if (format == 0 || (format >= 9 && format <= 11))
        return 8;
    if (format >= 1 && format <= 8 || format == 12)
        return 16;
    return 0;
}

UnpackContext UnpackBegin(const void* data, uint32_t size)
{
    TextureInfo info;
    if (!ReadInfo(data, size, info))
        return nullptr;
    Context* context = new (std::nothrow) Context;
    if (context)
    {
        context->data = static_cast<const uint8_t*>(data);
        context->size = size;
        context->info = info;
    }
    return context;
}

bool GetTextureInfo(const void* data, uint32_t size, TextureInfo* info)
{
    if (info == nullptr || info->structSize != sizeof(TextureInfo))
        return false;
    TextureInfo read;
    if (!ReadInfo(data, size, read))
        return false;
    *info = read;
    return true;
}

bool UnpackLevel(UnpackContext handle, void** destinations, uint32_t destinationSize, uint32_t rowPitch,
                 uint32_t level)
{
    Context* context = static_cast<Context*>(handle);
    if (context == nullptr || context->magic != kContextMagic || destinations == nullptr || level > 15)
        return false;
    const TextureInfo& info = context->info;
    if (level >= info.levels)
        return false;
    uint64_t offset = kHeaderBytes;
    for (uint32_t l = 0; l < level; ++l)
        offset += LevelBytes(info, l) * info.faces;
    const uint64_t levelBytes = LevelBytes(info, level);
    if (offset + levelBytes * info.faces > context->size)
        return false;
    const uint32_t w = (info.width >> level) ? (info.width >> level) : 1;
    const uint32_t h = (info.height >> level) ? (info.height >> level) : 1;
    const uint64_t rowBytes = uint64_t((w + 3) / 4) * info.bytesPerBlock;
    const uint64_t rows = (h + 3) / 4;
    if (rowPitch < rowBytes || (rows - 1) * rowPitch + rowBytes > destinationSize)
        return false;
    for (uint32_t face = 0; face < info.faces; ++face)
    {
        uint8_t* dst = static_cast<uint8_t*>(destinations[face]);
        if (dst == nullptr)
            return false;
        const uint8_t* src = context->data + offset + face * levelBytes;
        for (uint64_t r = 0; r < rows; ++r)
            std::memcpy(dst + r * rowPitch, src + r * rowBytes, size_t(rowBytes));
    }
    return true;
}

bool UnpackEnd(UnpackContext handle)
{
    Context* context = static_cast<Context*>(handle);
    if (context == nullptr || context->magic != kContextMagic)
        return false;
    context->magic = 0;
    delete context;
    return true;
}
} // namespace crunch
