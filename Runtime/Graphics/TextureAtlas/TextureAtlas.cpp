#include "Runtime/Graphics/TextureAtlas/TextureAtlas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Logging/LogAssert.h"

// ---- Packing tree ----

void AtlasNode::Reset(AtlasNode* node)
{
    delete node->child[0];
    delete node->child[1];
    node->child[0] = node->child[1] = nullptr;
    node->used = false;
    node->edgeFlags = 0;
}

void AtlasNode::SetRoot(float w, float h)
{
    Reset(this);
    x = y = 0.0f;
    width = w;
    height = h;
    edgeFlags = 15;
}

AtlasNode* AtlasNode::Insert(AtlasNode* node, float& width, float& height, bool roundTo4, bool allowScale, float padX, float padY)
{
    while (node != nullptr)
    {
        if (node->child[0] != nullptr)
        {
            if (AtlasNode* leaf = Insert(node->child[0], width, height, roundTo4, allowScale, padX, padY))
                return leaf;
            node = node->child[1];
            continue;
        }
        if (node->used)
            return nullptr;
        if (allowScale)
        {
            float kx = ((node->edgeFlags & 3u) == 3u && width > node->width) ? node->width / width : 1.0f;
            float ky = ((node->edgeFlags & 12u) == 12u && height > node->height) ? node->height / height : 1.0f;
            float k = std::min(kx, ky);
            width *= k;
            height *= k;
        }
        const bool fitsX = width <= node->width - padX + 0.5f;
        const bool fitsY = height <= node->height - padY + 0.5f;
        bool refuseX = false;
        if (!fitsX)
        {
            if ((node->edgeFlags & 2u) && width <= node->width)
                padX = node->width - width;
            else
                refuseX = true;
        }
        if (!fitsY)
        {
            if ((node->edgeFlags & 8u) && height <= node->height)
                padY = node->height - height;
            else
                return nullptr;
        }
        if (refuseX)
            return nullptr;
        const float dw = node->width - width, dh = node->height - height;
        if ((dh <= std::max(2.0f * padY, 1e-5f) && dw <= std::max(2.0f * padX, 1e-5f)) || (roundTo4 && dw < 4.0f && dh < 4.0f))
        {
            node->used = true;
            return node;
        }
        AtlasNode* a = new AtlasNode();
        AtlasNode* b = new AtlasNode();
        node->child[0] = a;
        node->child[1] = b;
        const uint32_t e = node->edgeFlags;
        if (dw > dh)
        {
            float d = padX + width;
            if (roundTo4)
                d = static_cast<float>((static_cast<int>(d) + 3) & ~3);
            a->x = node->x, a->y = node->y, a->width = d, a->height = node->height;
            b->x = node->x + d, b->y = node->y, b->width = node->width - d, b->height = node->height;
            a->edgeFlags = (e & 12u) | (e & 1u);
            b->edgeFlags = (e & 12u) | (e & 2u);
        }
        else
        {
            float d = padY + height;
            if (roundTo4)
                d = static_cast<float>((static_cast<int>(d) + 3) & ~3);
            a->x = node->x, a->y = node->y, a->width = node->width, a->height = d;
            b->x = node->x, b->y = node->y + d, b->width = node->width, b->height = node->height - d;
            a->edgeFlags = (e & 3u) | (e & 4u);
            b->edgeFlags = (e & 3u) | (e & 8u);
        }
        node = a;
    }
    return nullptr;
}

bool PackRectsIntoAtlases(dynamic_array<Vector2f>& sizes, int atlasWidth, int atlasHeight, dynamic_array<Vector2f>& positions,
    dynamic_array<int>& atlasIndices, int& atlasCount, const std::atomic<bool>* cancelFlag, int padding)
{
    atlasCount = 0;
    if (padding < 0 || atlasWidth < 0 || atlasHeight < 0)
        return false;
    positions.resize_initialized(sizes.size());
    atlasIndices.resize_initialized(sizes.size());
    if (sizes.empty())
        return true;
    std::vector<AtlasNode*> roots;
    auto freeAll = [&roots]() {
        for (AtlasNode* r : roots)
            delete r;
        roots.clear();
    };
    const float pad = static_cast<float>(padding);
    for (size_t i = 0; i < sizes.size(); ++i)
    {
        AtlasNode* leaf = nullptr;
        size_t atlas = 0;
        for (; atlas <= roots.size(); ++atlas)
        {
            bool fresh = false;
            if (cancelFlag != nullptr && cancelFlag->load(std::memory_order_relaxed))
            {
                freeAll();
                return false;
            }
            if (atlas == roots.size())
            {
                AtlasNode* root = new AtlasNode();
                root->SetRoot(static_cast<float>(atlasWidth), static_cast<float>(atlasHeight));
                roots.push_back(root);
                fresh = true;
            }
            leaf = AtlasNode::Insert(roots[atlas], sizes[i].x, sizes[i].y, false, true, pad, pad);
            if (leaf != nullptr)
                break;
            if (fresh)
            {
                // Even a fresh atlas refused it (a size that is not a number):
                // stop instead of opening atlases forever.
                freeAll();
                return false;
            }
        }
        positions[i] = Vector2f(leaf->x, leaf->y);
        atlasIndices[i] = static_cast<int>(atlas);
    }
    atlasCount = static_cast<int>(roots.size());
    freeAll();
    return true;
}

bool GenerateAtlasLayout(dynamic_array<Vector2f>& sizes, int atlasSize, int padding, dynamic_array<Rectf>& rects)
{
    dynamic_array<Vector2f> positions;
    dynamic_array<int> indices;
    int atlasCount = 0;
    if (!PackRectsIntoAtlases(sizes, atlasSize, atlasSize, positions, indices, atlasCount, nullptr, padding) || atlasCount != 1)
        return false;
    rects.resize_initialized(sizes.size());
    for (size_t i = 0; i < sizes.size(); ++i)
        rects[i] = Rectf(positions[i].x, positions[i].y, sizes[i].x, sizes[i].y);
    return true;
}

// ---- Formats ----

bool IsBlockCompressedFormat(int f)
{
    return (f >= 10 && f <= 12) || (f >= 24 && f <= 34) || (f >= 41 && f <= 53) || (f >= 64 && f <= 71);
}

int BlockBytesForFormat(int f) { return (f == kAtlasFormatDXT5 || f == kAtlasFormatETC2_RGBA8) ? 16 : 8; }

namespace
{
int BytesPerPixel(int f)
{
    switch (f)
    {
    case kAtlasFormatARGB4444:
    case kAtlasFormatRGBA4444: return 2;
    default: return 4;
    }
}
} // namespace

size_t AtlasImageSize(int width, int height, int format)
{
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (IsBlockCompressedFormat(format))
        return static_cast<size_t>((width + 3) / 4) * ((height + 3) / 4) * BlockBytesForFormat(format);
    return static_cast<size_t>(width) * height * BytesPerPixel(format);
}

namespace
{
int StoredFormat(const IAtlasTexture& t)
{
    int f = t.GetStoredFormat();
    return f == -1 ? kAtlasFormatARGB32 : f;
}

int CombineFormats(int current, int n)
{
    switch (current)
    {
    case 2:
    case 13: return (n == 2 || n == 13) ? current : 4;
    case 10: return n == 10 ? 10 : (n == 12 ? 12 : 4);
    case 12: return (n == 10 || n == 12) ? 12 : 4;
    case 34: return n == 34 ? 34 : ((n == 45 || n == 47) ? n : 4);
    case 45: return (n == 34 || n == 45) ? 45 : (n == 47 ? 47 : 4);
    case 47: return (n == 34 || n == 45 || n == 47) ? 47 : 4;
    default: return 4;
    }
}

uint32_t NextPowerOfTwo(uint32_t v)
{
    uint32_t p = 1;
    while (p < v && p < (1u << 31))
        p <<= 1;
    return p;
}

struct Item
{
    IAtlasTexture* texture;
    int width, height;
    AtlasNode* leaf;
};

void WritePixel(uint8_t* dst, int format, const uint8_t* rgba)
{
    switch (format)
    {
    case kAtlasFormatARGB32:
        dst[0] = rgba[3], dst[1] = rgba[0], dst[2] = rgba[1], dst[3] = rgba[2];
        break;
    case kAtlasFormatARGB4444: {
        uint16_t v = static_cast<uint16_t>(((rgba[3] >> 4) << 12) | ((rgba[0] >> 4) << 8) | ((rgba[1] >> 4) << 4) | (rgba[2] >> 4));
        std::memcpy(dst, &v, 2);
        break;
    }
    case kAtlasFormatRGBA4444: {
        uint16_t v = static_cast<uint16_t>(((rgba[0] >> 4) << 12) | ((rgba[1] >> 4) << 8) | ((rgba[2] >> 4) << 4) | (rgba[3] >> 4));
        std::memcpy(dst, &v, 2);
        break;
    }
    default:
        std::memcpy(dst, rgba, 4);
        break;
    }
}

// Copies (plainly, or scaled by point sampling) a source RGBA32 image into the
// rectangle (x, y, w, h) of an atlas level, clipped to the level.
void BlitIntoLevel(const uint8_t* src, int srcW, int srcH, uint8_t* level, int levelW, int levelH, int format, int x, int y, int w, int h)
{
    if (w <= 0 || h <= 0 || srcW <= 0 || srcH <= 0)
        return;
    const int bpp = BytesPerPixel(format);
    for (int row = 0; row < h; ++row)
    {
        int ty = y + row;
        if (ty < 0 || ty >= levelH)
            continue;
        int sy = (srcH == h) ? row : std::min(srcH - 1, static_cast<int>((row + 0.5f) * srcH / h));
        for (int col = 0; col < w; ++col)
        {
            int tx = x + col;
            if (tx < 0 || tx >= levelW)
                continue;
            int sx = (srcW == w) ? col : std::min(srcW - 1, static_cast<int>((col + 0.5f) * srcW / w));
            WritePixel(level + (static_cast<size_t>(ty) * levelW + tx) * bpp, format, src + (static_cast<size_t>(sy) * srcW + sx) * 4);
        }
    }
}

// Opaque alpha blocks put in front of 8-byte colour blocks when a 16-byte
// block format is the target: all-255 explicit DXT5 alpha, and an EAC alpha
// block with base 255 and multiplier 0.
const uint8_t kDXT5OpaqueAlpha[8] = {0xFF, 0xFF, 0, 0, 0, 0, 0, 0};
const uint8_t kEACOpaqueAlpha[8] = {0xFF, 0x00, 0, 0, 0, 0, 0, 0};

void CopyBlocks(const uint8_t* src, int srcFormat, int blocksW, int blocksH, uint8_t* dst, int dstFormat, int dstRowBlocks,
    uint8_t* dstEnd)
{
    const int srcB = BlockBytesForFormat(srcFormat), dstB = BlockBytesForFormat(dstFormat);
    const uint8_t* prefix = nullptr;
    if (srcFormat != dstFormat)
    {
        if (dstFormat == kAtlasFormatDXT5 && srcFormat == kAtlasFormatDXT1)
            prefix = kDXT5OpaqueAlpha;
        else if (dstFormat == kAtlasFormatETC2_RGBA8 && (srcFormat == kAtlasFormatETC_RGB4 || srcFormat == kAtlasFormatETC2_RGB))
            prefix = kEACOpaqueAlpha;
        else
            return;
    }
    for (int by = 0; by < blocksH; ++by)
        for (int bx = 0; bx < blocksW; ++bx)
        {
            uint8_t* d = dst + (static_cast<size_t>(by) * dstRowBlocks + bx) * dstB;
            if (d + dstB > dstEnd)
                return;
            const uint8_t* s = src + (static_cast<size_t>(by) * blocksW + bx) * srcB;
            if (prefix)
            {
                std::memcpy(d, prefix, 8);
                std::memcpy(d + 8, s, 8);
            }
            else
                std::memcpy(d, s, srcB);
        }
}
} // namespace

bool PackTextureAtlas(IAtlasTexture& atlas, int maxAtlasSize, int count, IAtlasTexture* const* textures, Rectf* rects, int padding,
    bool mipFlag, const AtlasDeviceCaps& caps)
{
    if (count <= 0)
        return false;
    const int f = maxAtlasSize < 9 ? 8 : static_cast<int>(NextPowerOfTwo(static_cast<uint32_t>(maxAtlasSize)));

    // Format.
    int first = StoredFormat(*textures[0]);
    int format = (first == 2 || first == 10 || first == 12 || first == 13 || first == 34 || first == 45 || first == 47) ? first : 4;
    for (int i = 0; i < count; ++i)
        format = CombineFormats(format, StoredFormat(*textures[i]));

    // Item sizes.
    std::vector<Item> items(count);
    for (int i = 0; i < count; ++i)
    {
        int dims[2] = {textures[i]->GetDataWidth(), textures[i]->GetDataHeight()};
        for (int& d : dims)
            if (d > f && d > 4)
            {
                int v = d;
                while (v / 2 > f && v > 9)
                    v /= 2;
                d = v / 2;
                format = 4;
            }
        items[i] = {textures[i], std::max(dims[0], 0), std::max(dims[1], 0), nullptr};
    }

    // Mip maps.
    bool anyMips = false, allMips = true;
    for (const Item& it : items)
    {
        anyMips |= it.texture->HasMipMaps();
        allMips &= it.texture->HasMipMaps();
    }
    if (anyMips && !allMips && IsBlockCompressedFormat(format))
        format = 4;
    const bool atlasMips = anyMips || mipFlag;

    // Starting size.
    uint64_t area = 0;
    int maxW = 0, maxH = 0;
    for (const Item& it : items)
    {
        area += static_cast<uint64_t>(it.width) * static_cast<uint64_t>(it.height);
        maxW = std::max(maxW, it.width);
        maxH = std::max(maxH, it.height);
    }
    int W = std::min<int>(f, NextPowerOfTwo(std::max<uint32_t>(maxW, static_cast<uint32_t>(std::sqrt(static_cast<double>(area))))));
    uint64_t perRow = W ? area / static_cast<uint64_t>(W) : 0;
    int H = std::min<int>(f, NextPowerOfTwo(static_cast<uint32_t>(std::max<uint64_t>(maxH, std::min<uint64_t>(perRow, 1u << 31)))));

    AtlasNode root;
    bool placed = false;
    std::vector<Item*> order(count);
    for (int n = 0; n <= 99 && !placed;)
    {
        const bool roundTo4 = IsBlockCompressedFormat(format);
        for (int mode = 0; mode < 3 && !placed; ++mode)
        {
            root.SetRoot(static_cast<float>(W), static_cast<float>(H));
            for (int i = 0; i < count; ++i)
                order[i] = &items[i];
            std::sort(order.begin(), order.end(), [mode](const Item* a, const Item* b) {
                if (mode == 0)
                    return static_cast<int64_t>(a->width) * a->height > static_cast<int64_t>(b->width) * b->height;
                if (mode == 1)
                    return a->width != b->width ? a->width > b->width : a->height > b->height;
                return a->height != b->height ? a->height > b->height : a->width > b->width;
            });
            placed = true;
            for (Item* it : order)
            {
                float w = static_cast<float>(it->width), h = static_cast<float>(it->height);
                it->leaf = AtlasNode::Insert(&root, w, h, roundTo4, false, static_cast<float>(padding), static_cast<float>(padding));
                if (it->leaf == nullptr)
                {
                    placed = false;
                    break;
                }
            }
        }
        if (placed)
            break;
        if (W < f || H < f)
        {
            if (W == f)
                H *= 2;
            else if (H == f)
                W *= 2;
            else if (W < H)
                W *= 2;
            else
                H *= 2;
        }
        else
        {
            for (Item& it : items)
                if (it.width > 4 && it.height > 4)
                {
                    it.width = it.width * 3 / 4;
                    it.height = it.height * 3 / 4;
                }
            if (IsBlockCompressedFormat(format))
                format = 4;
            ++n;
        }
    }
    if (!placed)
        return false;

    for (int i = 0; i < count; ++i)
    {
        const Item& it = items[i];
        float x = it.leaf->x, y = it.leaf->y;
        rects[i] = Rectf(x / W, y / H, (x + it.width) / W - x / W, (y + it.height) / H - y / H);
    }

    int atlasFormat = format;
    if (format == 2 || format == 13)
        atlasFormat = caps.supportsGraphicsFormat67 ? 2 : (caps.supportsGraphicsFormat66 ? 13 : 4);
    if (!atlas.InitTexture(W, H, atlasFormat, atlasMips))
    {
        ErrorString("Unable to init atlas texture");
        return false;
    }
    uint8_t* data = atlas.GetWritableRawData();
    const size_t dataSize = atlas.GetRawDataSize();
    if (data == nullptr)
    {
        ErrorString("Unable to init atlas texture");
        return false;
    }
    std::memset(data, 0, dataSize);
    uint8_t* const dataEnd = data + dataSize;
    const int atlasMipCount = std::max(atlas.GetMipCount(), 1);
    auto levelOffset = [&](int level) {
        size_t off = 0;
        for (int l = 0; l < level; ++l)
            off += AtlasImageSize(std::max(W >> l, 1), std::max(H >> l, 1), atlasFormat);
        return off;
    };

    if (!IsBlockCompressedFormat(atlasFormat))
    {
        std::vector<uint8_t> temp;
        for (const Item& it : items)
        {
            const int mips = std::min(atlasMipCount, std::max(it.texture->GetMipCount(), 1));
            for (int l = 0; l < mips; ++l)
            {
                const int x = static_cast<int>(it.leaf->x) >> l, y = static_cast<int>(it.leaf->y) >> l;
                const int w = it.width >> l, h = it.height >> l;
                const int levelW = std::max(W >> l, 1), levelH = std::max(H >> l, 1);
                const size_t off = levelOffset(l);
                if (off + AtlasImageSize(levelW, levelH, atlasFormat) > dataSize)
                    break;
                uint8_t* level = data + off;
                const uint8_t* direct = it.texture->GetRGBA32Level(l);
                if (direct != nullptr)
                {
                    BlitIntoLevel(direct, std::max(it.texture->GetDataWidth() >> l, 1), std::max(it.texture->GetDataHeight() >> l, 1), level,
                        levelW, levelH, atlasFormat, x, y, w, h);
                }
                else
                {
                    const int ew = std::max(it.width >> l, 1), eh = std::max(it.height >> l, 1);
                    temp.resize(static_cast<size_t>(ew) * eh * 4);
                    it.texture->ExtractRGBA32(l, ew, eh, temp.data());
                    BlitIntoLevel(temp.data(), ew, eh, level, levelW, levelH, atlasFormat, x, y, w, h);
                }
            }
        }
        return true;
    }

    for (const Item& it : items)
    {
        if (!it.texture->HasPixelData() || it.texture->GetRawData() == nullptr)
        {
            ErrorStringMsg("Could not read texture data for texture '%s'. Make sure that Read/Write access is enabled in the texture importer advanced settings\n",
                it.texture->GetName());
            continue;
        }
        const int srcFormat = StoredFormat(*it.texture);
        const uint8_t* src = it.texture->GetRawData();
        int x = static_cast<int>(it.leaf->x), y = static_cast<int>(it.leaf->y);
        int leafW = static_cast<int>(it.leaf->width), leafH = static_cast<int>(it.leaf->height);
        int itemW = it.width, itemH = it.height, atlasW = W, atlasH = H;
        int srcW = it.texture->GetDataWidth(), srcH = it.texture->GetDataHeight();
        const int texMips = std::max(it.texture->GetMipCount(), 1);
        size_t dstLevel = 0, srcLevel = 0;
        for (int l = 0;; ++l)
        {
            uint8_t* dst = data + dstLevel + ((static_cast<size_t>(atlasW) * (y / 4)) / 4 + x / 4) * BlockBytesForFormat(atlasFormat);
            CopyBlocks(src + srcLevel, srcFormat, (itemW + 3) / 4, (itemH + 3) / 4, dst, atlasFormat, (atlasW + 3) / 4, dataEnd);
            dstLevel += AtlasImageSize(atlasW, atlasH, atlasFormat);
            srcLevel += AtlasImageSize(srcW, srcH, srcFormat);
            x /= 2;
            y /= 2;
            if (x % 4 != 0 || y % 4 != 0 || leafW < 8 || leafH < 8 || l + 1 >= std::min(atlasMipCount, texMips))
                break;
            leafW /= 2;
            leafH /= 2;
            itemW = std::max(itemW / 2, 4);
            itemH = std::max(itemH / 2, 4);
            atlasW = std::max(atlasW / 2, 4);
            atlasH = std::max(atlasH / 2, 4);
            srcW = std::max(srcW / 2, 1);
            srcH = std::max(srcH / 2, 1);
        }
    }
    return true;
}

void FinishPackedAtlas(IAtlasTexture& atlas, bool makeNoLongerReadable)
{
    if (!IsBlockCompressedFormat(StoredFormat(atlas)))
        atlas.RebuildMipMaps();
    if (makeNoLongerReadable)
        atlas.ClearReadableFlags();
    atlas.AwakeFromLoad(0);
}

bool PackTexturesIntoAtlas(IAtlasTexture& atlas, int maxAtlasSize, int count, IAtlasTexture* const* textures, Rectf* rects, int padding,
    bool finish, bool makeNoLongerReadable, const AtlasDeviceCaps& caps)
{
    maxAtlasSize = std::min(maxAtlasSize, caps.maxTextureSize);
    std::vector<IAtlasTexture*> unique;
    std::vector<int> map(std::max(count, 0), -1);
    for (int i = 0; i < count; ++i)
    {
        rects[i] = Rectf(0, 0, 0, 0);
        if (textures[i] == nullptr)
            continue;
        auto found = std::find(unique.begin(), unique.end(), textures[i]);
        if (found != unique.end())
            map[i] = static_cast<int>(found - unique.begin());
        else
        {
            map[i] = static_cast<int>(unique.size());
            unique.push_back(textures[i]);
        }
    }
    if (!unique.empty())
    {
        std::vector<Rectf> packed(unique.size());
        if (!PackTextureAtlas(atlas, maxAtlasSize, static_cast<int>(unique.size()), unique.data(), packed.data(), padding, false, caps))
            return false;
        for (int i = 0; i < count; ++i)
            if (map[i] >= 0)
                rects[i] = packed[map[i]];
    }
    if (finish)
        FinishPackedAtlas(atlas, makeNoLongerReadable);
    return true;
}
