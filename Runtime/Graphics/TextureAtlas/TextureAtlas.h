#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/dynamic_array.h"

// One node of a packing tree. Edge flags: bit 0 touches x = 0, bit 1 touches
// x = atlas width, bit 2 touches y = 0, bit 3 touches y = atlas height.
struct AtlasNode
{
    AtlasNode* child[2] = {nullptr, nullptr};
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    bool used = false;
    uint32_t edgeFlags = 0;

    AtlasNode() = default;
    AtlasNode(const AtlasNode&) = delete;
    AtlasNode& operator=(const AtlasNode&) = delete;
    ~AtlasNode() { Reset(this); }

    // Places a width x height request; returns the leaf or null. With
    // allowScale a request wider or taller than a node spanning the whole
    // atlas is scaled down, and the new size is written back.
    static AtlasNode* Insert(AtlasNode* node, float& width, float& height, bool roundTo4, bool allowScale, float padX, float padY);
    // Frees the children and clears the node (used 0, edge flags 0).
    static void Reset(AtlasNode* node);
    void SetRoot(float w, float h);
};

// Packs sizes (updated in place when an item is scaled down) into as many
// width x height atlases as needed. False for negative padding or atlas size
// and when cancelFlag becomes set.
bool PackRectsIntoAtlases(dynamic_array<Vector2f>& sizes, int atlasWidth, int atlasHeight, dynamic_array<Vector2f>& positions,
    dynamic_array<int>& atlasIndices, int& atlasCount, const std::atomic<bool>* cancelFlag, int padding);

// The script-facing layout call: one square atlas of the given size; succeeds
// only when exactly one atlas was used.
bool GenerateAtlasLayout(dynamic_array<Vector2f>& sizes, int atlasSize, int padding, dynamic_array<Rectf>& rects);

// Texture formats as the engine numbers them.
enum AtlasTextureFormat : int
{
    kAtlasFormatARGB4444 = 2,
    kAtlasFormatRGBA32 = 4,
    kAtlasFormatARGB32 = 5,
    kAtlasFormatDXT1 = 10,
    kAtlasFormatDXT5 = 12,
    kAtlasFormatRGBA4444 = 13,
    kAtlasFormatETC_RGB4 = 34,
    kAtlasFormatETC2_RGB = 45,
    kAtlasFormatETC2_RGBA8 = 47,
};
bool IsBlockCompressedFormat(int format);
int BlockBytesForFormat(int format);
// Bytes of one level of a width x height image in the format.
size_t AtlasImageSize(int width, int height, int format);

// What the packer needs of a texture (the textures subsystem implements it).
// Pixel images are 4 bytes per pixel (RGBA32) rows without padding.
class IAtlasTexture
{
public:
    virtual ~IAtlasTexture() = default;
    virtual const char* GetName() const = 0;
    virtual int GetDataWidth() const = 0;
    virtual int GetDataHeight() const = 0;
    // Stored format; -1 counts as ARGB32.
    virtual int GetStoredFormat() const = 0;
    virtual bool HasPixelData() const = 0;
    virtual int GetMipCount() const = 0;
    virtual bool HasMipMaps() const { return GetMipCount() > 1; }
    // Direct access to an RGBA32 level image, or null when the texture must
    // extract its pixels instead.
    virtual const uint8_t* GetRGBA32Level(int level) const = 0;
    // Writes width x height RGBA32 pixels of the level (scaled as needed).
    virtual void ExtractRGBA32(int level, int width, int height, uint8_t* out) const = 0;
    // Raw data of all levels (for block copies), or null.
    virtual const uint8_t* GetRawData() const = 0;

    // Atlas side.
    virtual bool InitTexture(int width, int height, int format, bool mipMaps) = 0;
    virtual uint8_t* GetWritableRawData() = 0;
    virtual size_t GetRawDataSize() const = 0;
    virtual void RebuildMipMaps() = 0;
    virtual void ClearReadableFlags() = 0;
    virtual void AwakeFromLoad(int mode) = 0;
};

struct AtlasDeviceCaps
{
    int maxTextureSize = 16384;
    bool supportsGraphicsFormat67 = false; // the 16-bit RGBA packed format
    bool supportsGraphicsFormat66 = false;
};

// Rects are normalised (x, y, width, height) in the atlas.
bool PackTextureAtlas(IAtlasTexture& atlas, int maxAtlasSize, int count, IAtlasTexture* const* uniqueTextures, Rectf* rects, int padding,
    bool mipFlag, const AtlasDeviceCaps& caps);
bool PackTexturesIntoAtlas(IAtlasTexture& atlas, int maxAtlasSize, int count, IAtlasTexture* const* textures, Rectf* rects, int padding,
    bool finish, bool makeNoLongerReadable, const AtlasDeviceCaps& caps);
void FinishPackedAtlas(IAtlasTexture& atlas, bool makeNoLongerReadable);
