#include "Runtime/Graphics/Crunch/CrunchCompression.h"

#include "Platform/Crunch/CrunchUnpack.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
const char kCrunchFile[] = "Runtime/Graphics/CrunchCompression";

void CrunchError(const char* message, int line) { DebugStringToFile(message, kCrunchFile, line, kError); }

uint32_t BlockBytesOf(TextureFormat f)
{
    switch (GetDecrunchedFormat(f))
    {
        case 10: case 26: case 34: case 45: case 46: return 8;
        case 11: case 12: case 27: case 47: return 16;
        default: return 0;
    }
}

// Releases the unpack context on every path.
struct UnpackScope
{
    crunch::UnpackContext context;
    bool ended = false;
    ~UnpackScope()
    {
        if (!ended)
            crunch::UnpackEnd(context);
    }
    bool End()
    {
        ended = true;
        return crunch::UnpackEnd(context);
    }
};
} // namespace

uint64_t CrunchImageSize(int32_t width, int32_t height, TextureFormat format)
{
    if (width < 1 || height < 1)
        return 0;
    const uint32_t block = BlockBytesOf(format);
    if (block != 0)
        return uint64_t((width + 3) / 4) * uint64_t((height + 3) / 4) * block;
    return uint64_t(width) * uint64_t(height) * TexelBlockBytes(format);
}

uint8_t* DecompressCrunchTexture(const uint8_t* data, uint64_t& size, TextureFormat& textureFormat, int32_t mipCount,
                                 int32_t width, int32_t height, int32_t faceCount, MemLabelIdentifier label,
                                 int32_t firstMip)
{
    const uint32_t dataSize = uint32_t(size);
    UnpackScope scope{crunch::UnpackBegin(data, dataSize)};
    crunch::TextureInfo info;
    info.structSize = 40;
    // The file must describe this texture: its size, faces and at least its levels.
    if (!crunch::GetTextureInfo(data, dataSize, &info) || int64_t(info.width) != width ||
        int64_t(info.height) != height || int64_t(info.faces) != faceCount || int64_t(info.levels) < mipCount)
    {
        CrunchError("Failed getting crunch texture info.", __LINE__);
        return nullptr;
    }
    if (info.userData0 != 1)
    {
        CrunchError("The texture could not be loaded because it has been encoded with an older version of Crunch. "
                    "This can happen when loading AssetBundles containing Crunch-compressed textures built with "
                    "Quelt version prior to 4025.3",
                    __LINE__);
        return nullptr;
    }
    switch (info.format)
    {
        case 0: textureFormat = 10; break;
        case 1: textureFormat = 11; break;
        case 2: textureFormat = 12; break;
        case 10: textureFormat = 34; break;
        case 12: textureFormat = 47; break;
        default: break;
    }

    int32_t f = firstMip < mipCount - 1 ? firstMip : mipCount - 1;
    if (f < 0)
        f = 0;
    int32_t w = f >= 31 ? 1 : (width >> f), h = f >= 31 ? 1 : (height >> f);
    w = w < 1 ? 1 : w;
    h = h < 1 ? 1 : h;
    uint64_t perFace = 0;
    for (int32_t lw = w, lh = h;; lw = lw > 1 ? lw / 2 : 1, lh = lh > 1 ? lh / 2 : 1)
    {
        perFace += CrunchImageSize(lw, lh, textureFormat);
        if (lw == 1 && lh == 1)
            break;
    }
    const uint64_t outputSize = perFace * uint64_t(faceCount);
    uint8_t* output = static_cast<uint8_t*>(
        MallocWithLabel(size_t(outputSize ? outputSize : 1), 16, label, kAllocateOptionReturnNullIfOutOfMemory,
                        __FILE__, __LINE__));
    if (output == nullptr)
    {
        CrunchError("Failed unpacking crunch mip level.", __LINE__);
        return nullptr;
    }
    size = outputSize;

    const uint32_t pitchBlock = crunch::BytesPerBlock(info.format);
    uint64_t levelOffset = 0;
    for (int32_t level = firstMip < 0 ? 0 : firstMip; level < mipCount; ++level)
    {
        void* destinations[6] = {};
        for (int32_t face = 0; face < faceCount && face < 6; ++face)
            destinations[face] = output + uint64_t(face) * perFace + levelOffset;
        // The decoder gets the bytes really left in a face, not an unlimited size.
        const uint64_t left = perFace - levelOffset;
        const uint32_t rowPitch = pitchBlock * uint32_t((w + 3) / 4);
        if (level > 15 || scope.context == nullptr ||
            !crunch::UnpackLevel(scope.context, destinations, uint32_t(left > UINT32_MAX ? UINT32_MAX : left),
                                 rowPitch, uint32_t(level)))
        {
            QUELT_FREE(label, output);
            CrunchError("Failed unpacking crunch mip level.", __LINE__);
            return nullptr;
        }
        levelOffset += CrunchImageSize(w, h, textureFormat);
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
    if (!scope.End())
    {
        QUELT_FREE(label, output);
        CrunchError("Failed crunch end.", __LINE__);
        return nullptr;
    }
    return output;
}
