// Arbitrary blocks, image sizes, destination sizes and format pairs through
// the block decoder: it must decode or refuse, never read past the source or
// write past a destination of dstWidth x dstHeight texels.
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Graphics/TextureDecompression/TextureDecompression.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 6)
        return 0;
    static const TextureFormat kSources[] = {10, 11, 12, 24, 25, 26, 27, 30, 32, 34, 41, 42, 43, 44, 45, 46, 47, 48};
    static const TextureFormat kDestinations[] = {1, 3, 4, 5, 7, 13, 62, 63};
    const TextureFormat src = kSources[data[0] % (sizeof kSources / sizeof kSources[0])];
    const TextureFormat dst = kDestinations[data[1] % (sizeof kDestinations / sizeof kDestinations[0])];
    const int32_t width = data[2] % 40, height = data[3] % 40;
    const int32_t dstWidth = data[4] % 40, dstHeight = data[5] % 40;
    const std::vector<uint8_t> blocks(data + 6, data + size);
    const size_t texel = TexelBlockBytes(dst);
    std::vector<uint8_t> out(size_t(dstWidth) * dstHeight * (texel ? texel : 1));
    DecodeCompressedBlocks(src, dst, width, height, blocks.empty() ? nullptr : blocks.data(), dstWidth, dstHeight,
                           out.empty() ? nullptr : out.data(), blocks.size());
    return 0;
}
