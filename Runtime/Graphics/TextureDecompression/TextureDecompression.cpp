#include "Runtime/Graphics/TextureDecompression/TextureDecompression.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

// The packaged kit is a shared library with C linkage.
#define ASTCENC_DYNAMIC_LIBRARY 1
#include <astcenc.h>

namespace
{
inline uint8_t Clamp255(int v) { return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v)); }
inline uint8_t Extend4(uint32_t v) { return uint8_t((v << 4) | v); }
inline uint8_t Extend5(uint32_t v) { return uint8_t((v << 3) | (v >> 2)); }
inline uint8_t Extend6(uint32_t v) { return uint8_t((v << 2) | (v >> 4)); }
inline uint8_t Extend7(uint32_t v) { return uint8_t((v << 1) | (v >> 6)); }

uint64_t ReadBigEndian64(const uint8_t* p)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | p[i];
    return v;
}

inline void Put(uint8_t* rgba, int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    uint8_t* p = rgba + 4 * (4 * y + x);
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = a;
}

// ---- DXT / BC ----

void DecodeColourBlock(const uint8_t* block, uint8_t* rgba, bool allowThreeColour)
{
    const uint32_t c0 = block[0] | (block[1] << 8), c1 = block[2] | (block[3] << 8);
    uint8_t codes[4][4];
    const uint32_t colours[2] = {c0, c1};
    for (int i = 0; i < 2; ++i)
    {
        codes[i][0] = Extend5((colours[i] >> 11) & 0x1f);
        codes[i][1] = Extend6((colours[i] >> 5) & 0x3f);
        codes[i][2] = Extend5(colours[i] & 0x1f);
        codes[i][3] = 255;
    }
    const bool threeColour = allowThreeColour && c0 <= c1;
    for (int c = 0; c < 3; ++c)
    {
        const int a = codes[0][c], b = codes[1][c];
        if (threeColour)
        {
            codes[2][c] = uint8_t((a + b) / 2);
            codes[3][c] = 0;
        }
        else
        {
            codes[2][c] = uint8_t((2 * a + b) / 3);
            codes[3][c] = uint8_t((a + 2 * b) / 3);
        }
    }
    codes[2][3] = 255;
    codes[3][3] = threeColour ? 0 : 255;
    const uint32_t indices = block[4] | (block[5] << 8) | (block[6] << 16) | (uint32_t(block[7]) << 24);
    for (int i = 0; i < 16; ++i)
        std::memcpy(rgba + 4 * i, codes[(indices >> (2 * i)) & 3], 4);
}

// The 8-value interpolated channel of DXT5 alpha and BC4/BC5.
void DecodeChannelBlock(const uint8_t* block, uint8_t* out, size_t stride)
{
    const int a0 = block[0], a1 = block[1];
    uint8_t codes[8] = {uint8_t(a0), uint8_t(a1)};
    if (a0 > a1)
        for (int i = 1; i <= 6; ++i)
            codes[1 + i] = uint8_t(((7 - i) * a0 + i * a1) / 7);
    else
    {
        for (int i = 1; i <= 4; ++i)
            codes[1 + i] = uint8_t(((5 - i) * a0 + i * a1) / 5);
        codes[6] = 0;
        codes[7] = 255;
    }
    uint64_t indices = 0;
    for (int i = 0; i < 6; ++i)
        indices |= uint64_t(block[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i)
        out[stride * i] = codes[(indices >> (3 * i)) & 7];
}

// ---- ETC ----

const int kEtcModifiers[8][4] = {{2, 8, -2, -8}, {5, 17, -5, -17}, {9, 29, -9, -29}, {13, 42, -13, -42},
                                 {18, 60, -18, -60}, {24, 80, -24, -80}, {33, 106, -33, -106}, {47, 183, -47, -183}};
const int kEtcDistances[8] = {3, 6, 11, 16, 23, 32, 41, 64};
const int kEacModifiers[16][8] = {
    {-3, -6, -9, -15, 2, 5, 8, 14}, {-3, -7, -10, -13, 2, 6, 9, 12}, {-2, -5, -8, -13, 1, 4, 7, 12},
    {-2, -4, -6, -13, 1, 3, 5, 12}, {-3, -6, -8, -12, 2, 5, 7, 11}, {-3, -7, -9, -11, 2, 6, 8, 10},
    {-4, -7, -8, -11, 3, 6, 7, 10}, {-3, -5, -8, -11, 2, 4, 7, 10}, {-2, -6, -8, -10, 1, 5, 7, 9},
    {-2, -5, -8, -10, 1, 4, 7, 9},  {-2, -4, -8, -10, 1, 3, 7, 9},  {-2, -5, -7, -10, 1, 4, 6, 9},
    {-3, -4, -7, -10, 2, 3, 6, 9},  {-1, -2, -3, -10, 0, 1, 2, 9},  {-4, -6, -8, -9, 3, 5, 7, 8},
    {-3, -5, -7, -9, 2, 4, 6, 8}};

inline int PixelIndex(uint64_t bits, int x, int y)
{
    const int i = 4 * x + y;
    return int(((bits >> (16 + i)) & 1) << 1 | ((bits >> i) & 1));
}

inline uint32_t Bits(uint64_t v, int high, int low) { return uint32_t((v >> low) & ((uint64_t(1) << (high - low + 1)) - 1)); }

// Paints four colours selected directly by each texel's index (T and H modes).
void PaintBlock(uint64_t bits, const int paint[4][3], bool punchThrough, uint8_t* rgba)
{
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const int idx = PixelIndex(bits, x, y);
            if (punchThrough && idx == 2)
                Put(rgba, x, y, 0, 0, 0, 0);
            else
                Put(rgba, x, y, Clamp255(paint[idx][0]), Clamp255(paint[idx][1]), Clamp255(paint[idx][2]), 255);
        }
}

void DecodeEtcColour(const uint8_t* block, uint8_t* rgba, bool alphaMode)
{
    const uint64_t bits = ReadBigEndian64(block);
    // In the punch-through format bit 33 is the opaque flag and the block is always differential.
    const bool diff = alphaMode ? true : Bits(bits, 33, 33) != 0;
    const bool punchThrough = alphaMode && Bits(bits, 33, 33) == 0;
    const bool flip = Bits(bits, 32, 32) != 0;
    int base[2][3];
    if (!diff)
    {
        for (int c = 0; c < 3; ++c)
        {
            base[0][c] = Extend4(Bits(bits, 63 - 8 * c, 60 - 8 * c));
            base[1][c] = Extend4(Bits(bits, 59 - 8 * c, 56 - 8 * c));
        }
    }
    else
    {
        int five[3], sum[3];
        for (int c = 0; c < 3; ++c)
        {
            five[c] = int(Bits(bits, 63 - 8 * c, 59 - 8 * c));
            int delta = int(Bits(bits, 58 - 8 * c, 56 - 8 * c));
            if (delta >= 4)
                delta -= 8;
            sum[c] = five[c] + delta;
        }
        if (sum[0] < 0 || sum[0] > 31)
        {
            // T mode.
            int c1[3] = {Extend4(Bits(bits, 60, 59) << 2 | Bits(bits, 57, 56)), Extend4(Bits(bits, 55, 52)),
                         Extend4(Bits(bits, 51, 48))};
            int c2[3] = {Extend4(Bits(bits, 47, 44)), Extend4(Bits(bits, 43, 40)), Extend4(Bits(bits, 39, 36))};
            const int d = kEtcDistances[Bits(bits, 35, 34) << 1 | Bits(bits, 32, 32)];
            const int paint[4][3] = {{c1[0], c1[1], c1[2]},
                                     {c2[0] + d, c2[1] + d, c2[2] + d},
                                     {c2[0], c2[1], c2[2]},
                                     {c2[0] - d, c2[1] - d, c2[2] - d}};
            PaintBlock(bits, paint, punchThrough, rgba);
            return;
        }
        if (sum[1] < 0 || sum[1] > 31)
        {
            // H mode.
            const uint32_t r1 = Bits(bits, 62, 59), g1 = Bits(bits, 58, 56) << 1 | Bits(bits, 52, 52);
            const uint32_t b1 = Bits(bits, 51, 51) << 3 | Bits(bits, 49, 47);
            const uint32_t r2 = Bits(bits, 46, 43), g2 = Bits(bits, 42, 39), b2 = Bits(bits, 38, 35);
            const uint32_t v1 = r1 << 8 | g1 << 4 | b1, v2 = r2 << 8 | g2 << 4 | b2;
            const int d = kEtcDistances[Bits(bits, 34, 34) << 2 | Bits(bits, 32, 32) << 1 | (v1 >= v2 ? 1 : 0)];
            const int c1[3] = {Extend4(r1), Extend4(g1), Extend4(b1)};
            const int c2[3] = {Extend4(r2), Extend4(g2), Extend4(b2)};
            const int paint[4][3] = {{c1[0] + d, c1[1] + d, c1[2] + d},
                                     {c1[0] - d, c1[1] - d, c1[2] - d},
                                     {c2[0] + d, c2[1] + d, c2[2] + d},
                                     {c2[0] - d, c2[1] - d, c2[2] - d}};
            PaintBlock(bits, paint, punchThrough, rgba);
            return;
        }
        if (sum[2] < 0 || sum[2] > 31)
        {
            // Planar mode: always opaque.
            const int o[3] = {Extend6(Bits(bits, 62, 57)), Extend7(Bits(bits, 56, 56) << 6 | Bits(bits, 54, 49)),
                              Extend6(Bits(bits, 48, 48) << 5 | Bits(bits, 44, 43) << 3 | Bits(bits, 41, 39))};
            const int h[3] = {Extend6(Bits(bits, 38, 34) << 1 | Bits(bits, 32, 32)), Extend7(Bits(bits, 31, 25)),
                              Extend6(Bits(bits, 24, 19))};
            const int v[3] = {Extend6(Bits(bits, 18, 13)), Extend7(Bits(bits, 12, 6)), Extend6(Bits(bits, 5, 0))};
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                {
                    uint8_t c[3];
                    for (int k = 0; k < 3; ++k)
                        c[k] = Clamp255((x * (h[k] - o[k]) + y * (v[k] - o[k]) + 4 * o[k] + 2) >> 2);
                    Put(rgba, x, y, c[0], c[1], c[2], 255);
                }
            return;
        }
        for (int c = 0; c < 3; ++c)
        {
            base[0][c] = Extend5(uint32_t(five[c]));
            base[1][c] = Extend5(uint32_t(sum[c]));
        }
    }
    const int table[2] = {int(Bits(bits, 39, 37)), int(Bits(bits, 36, 34))};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const int sub = flip ? (y >= 2) : (x >= 2);
            const int idx = PixelIndex(bits, x, y);
            if (punchThrough && idx == 2)
            {
                Put(rgba, x, y, 0, 0, 0, 0);
                continue;
            }
            const int m = (punchThrough && idx == 0) ? 0 : kEtcModifiers[table[sub]][idx];
            Put(rgba, x, y, Clamp255(base[sub][0] + m), Clamp255(base[sub][1] + m), Clamp255(base[sub][2] + m), 255);
        }
}

uint32_t BlockBytes(TextureFormat f)
{
    switch (f)
    {
        case 10: case 26: case 34: case 41: case 45: case 46: return 8;
        case 11: case 12: case 27: case 43: case 47: return 16;
        default: return 0;
    }
}

enum class Output { RGBA32, RGB565, RGBA4444, R8, RG8 };

// ---- PVRTC 4 bits per pixel ----

// Block index of (x, y) in Morton order, interleaving only as many bits as
// the smaller grid dimension has; the larger one's high bits follow as is.
uint32_t PvrtcBlockIndex(uint32_t blocksX, uint32_t blocksY, uint32_t x, uint32_t y)
{
    uint32_t minimum = blocksX, rest = y;
    if (blocksY < blocksX)
    {
        minimum = blocksY;
        rest = x;
    }
    uint32_t index = 0, bit = 1, out = 1, shift = 0;
    while (bit < minimum)
    {
        if (y & bit)
            index |= out;
        if (x & bit)
            index |= out << 1;
        bit <<= 1;
        out <<= 2;
        ++shift;
    }
    return index | ((rest >> shift) << (2 * shift));
}

struct PvrtcColour { int c[4]; }; // 5-bit red, green, blue; 4-bit alpha

inline int Replicate(uint32_t v, int from, int to) { return int((v << (to - from)) | (v >> (2 * from - to))); }

PvrtcColour PvrtcColourA(uint32_t word)
{
    const uint32_t c = word & 0xffff;
    if (c & 0x8000)
        return {{int((c >> 10) & 31), int((c >> 5) & 31), Replicate((c >> 1) & 15, 4, 5), 15}};
    return {{Replicate((c >> 8) & 15, 4, 5), Replicate((c >> 4) & 15, 4, 5), Replicate((c >> 1) & 7, 3, 5),
             Replicate((c >> 12) & 7, 3, 4)}};
}

PvrtcColour PvrtcColourB(uint32_t word)
{
    const uint32_t c = word >> 16;
    if (c & 0x8000)
        return {{int((c >> 10) & 31), int((c >> 5) & 31), int(c & 31), 15}};
    return {{Replicate((c >> 8) & 15, 4, 5), Replicate((c >> 4) & 15, 4, 5), Replicate(c & 15, 4, 5),
             Replicate((c >> 12) & 7, 3, 4)}};
}

bool DecodePvrtc4(int32_t width, int32_t height, const uint8_t* src, size_t srcSize, int32_t dstWidth,
                  int32_t dstHeight, uint8_t* dst)
{
    const int32_t blocksX = width / 4 > 2 ? width / 4 : 2, blocksY = height / 4 > 2 ? height / 4 : 2;
    // Morton order only addresses power-of-two grids; any other size would
    // index past the blocks.
    if ((blocksX & (blocksX - 1)) != 0 || (blocksY & (blocksY - 1)) != 0)
        return false;
    if (uint64_t(blocksX) * uint64_t(blocksY) > srcSize / 8)
        return false;
    const auto word = [&](int32_t bx, int32_t by, int which) {
        bx = ((bx % blocksX) + blocksX) % blocksX; // the image wraps around
        by = ((by % blocksY) + blocksY) % blocksY;
        const uint8_t* p = src + 8 * size_t(PvrtcBlockIndex(uint32_t(blocksX), uint32_t(blocksY), uint32_t(bx), uint32_t(by))) + 4 * which;
        return uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24);
    };
    static const int kWeights[2][4] = {{0, 3, 5, 8}, {0, 4, 4, 8}};
    const int32_t rows = height < dstHeight ? height : dstHeight, cols = width < dstWidth ? width : dstWidth;
    for (int32_t y = 0; y < rows; ++y)
        for (int32_t x = 0; x < cols; ++x)
        {
            // Colours A and B from the four nearest block centres, in sixteenths.
            const int32_t px = x - 2, py = y - 2;
            const int32_t bx = px >= 0 ? px / 4 : -1, by = py >= 0 ? py / 4 : -1;
            const int fx = px - 4 * bx, fy = py - 4 * by;
            const int w[4] = {(4 - fx) * (4 - fy), fx * (4 - fy), (4 - fx) * fy, fx * fy};
            const uint32_t colourWords[4] = {word(bx, by, 1), word(bx + 1, by, 1), word(bx, by + 1, 1),
                                             word(bx + 1, by + 1, 1)};
            int a[4] = {}, b[4] = {};
            for (int k = 0; k < 4; ++k)
            {
                const PvrtcColour ca = PvrtcColourA(colourWords[k]), cb = PvrtcColourB(colourWords[k]);
                for (int c = 0; c < 4; ++c)
                {
                    a[c] += ca.c[c] * w[k];
                    b[c] += cb.c[c] * w[k];
                }
            }
            for (int c = 0; c < 3; ++c)
            {
                a[c] = (a[c] >> 1) + (a[c] >> 6);
                b[c] = (b[c] >> 1) + (b[c] >> 6);
            }
            a[3] += a[3] >> 4;
            b[3] += b[3] >> 4;

            const int32_t ownX = x / 4, ownY = y / 4;
            const uint32_t modulation = word(ownX, ownY, 0);
            const int mode = int(word(ownX, ownY, 1) & 1);
            const int index = int((modulation >> (2 * ((y & 3) * 4 + (x & 3)))) & 3);
            const int weight = kWeights[mode][index];
            uint8_t* out = dst + (size_t(y) * size_t(dstWidth) + size_t(x)) * 4;
            for (int c = 0; c < 4; ++c)
                out[c] = uint8_t((a[c] * (8 - weight) + b[c] * weight) / 8);
            if (mode == 1 && index == 2)
                out[3] = 0;
        }
    return true;
}

// ---- ASTC, through the decoding kit ----

// One decompress-only kit context per profile and block size, made on first
// use. A context decodes one image at a time, so each carries its own lock.
struct AstcDecoder
{
    astcenc_context* context = nullptr;
    std::mutex lock;
    ~AstcDecoder()
    {
        if (context)
            astcenc_context_free(context);
    }
};

AstcDecoder* GetAstcDecoder(bool hdr, unsigned blockEdge)
{
    static std::mutex tableLock;
    static std::map<unsigned, std::unique_ptr<AstcDecoder>> decoders;
    const unsigned key = blockEdge * 2 + (hdr ? 1 : 0);
    std::lock_guard<std::mutex> guard(tableLock);
    std::unique_ptr<AstcDecoder>& slot = decoders[key];
    if (!slot)
    {
        astcenc_config config;
        if (astcenc_config_init(hdr ? ASTCENC_PRF_HDR : ASTCENC_PRF_LDR, blockEdge, blockEdge, 1, ASTCENC_PRE_FASTEST,
                                ASTCENC_FLG_DECOMPRESS_ONLY, &config) != ASTCENC_SUCCESS)
            return nullptr;
        auto decoder = std::make_unique<AstcDecoder>();
        if (astcenc_context_alloc(&config, 1, &decoder->context) != ASTCENC_SUCCESS)
            return nullptr;
        slot = std::move(decoder);
    }
    return slot.get();
}

unsigned AstcBlockEdge(TextureFormat f)
{
    static const unsigned kEdges[6] = {4, 5, 6, 8, 10, 12};
    if (f >= 48 && f <= 53)
        return kEdges[f - 48];
    if (f >= 66 && f <= 71)
        return kEdges[f - 66];
    return 0;
}

bool DecodeAstc(TextureFormat srcFormat, TextureFormat dstFormat, int32_t width, int32_t height, const uint8_t* src,
                int32_t dstWidth, int32_t dstHeight, uint8_t* dst, size_t srcSize)
{
    const unsigned edge = AstcBlockEdge(srcFormat);
    // Floating-point destinations and the HDR formats decode with the HDR profile.
    const bool floatOut = dstFormat == 20;
    if (!floatOut && dstFormat != 4)
        return false;
    const bool hdr = (srcFormat >= 66 && srcFormat <= 71) || floatOut;
    const uint64_t blocks = uint64_t((width + edge - 1) / edge) * ((height + edge - 1) / edge);
    if (blocks > srcSize / 16)
        return false;
    AstcDecoder* decoder = GetAstcDecoder(hdr, edge);
    if (decoder == nullptr)
        return false;
    const size_t texelBytes = floatOut ? 16 : 4;
    std::vector<uint8_t> image(size_t(width) * height * texelBytes);
    void* slices[1] = {image.data()};
    astcenc_image out{unsigned(width), unsigned(height), 1, floatOut ? ASTCENC_TYPE_F32 : ASTCENC_TYPE_U8, slices};
    const astcenc_swizzle swizzle{ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
    {
        std::lock_guard<std::mutex> guard(decoder->lock);
        const astcenc_error error = astcenc_decompress_image(decoder->context, src, size_t(blocks) * 16, &out, &swizzle, 0);
        astcenc_decompress_reset(decoder->context);
        if (error != ASTCENC_SUCCESS)
            return false;
    }
    const int32_t rows = height < dstHeight ? height : dstHeight;
    const int32_t cols = width < dstWidth ? width : dstWidth;
    for (int32_t y = 0; y < rows; ++y)
        std::memcpy(dst + size_t(y) * dstWidth * texelBytes, image.data() + size_t(y) * width * texelBytes,
                    size_t(cols) * texelBytes);
    return true;
}
} // namespace

void DecodeDXT1Block(const uint8_t* block, uint8_t* rgba) { DecodeColourBlock(block, rgba, true); }

void DecodeDXT3Block(const uint8_t* block, uint8_t* rgba)
{
    DecodeColourBlock(block + 8, rgba, false);
    for (int i = 0; i < 16; ++i)
    {
        const uint32_t a = (block[i / 2] >> (4 * (i & 1))) & 0xf;
        rgba[4 * i + 3] = Extend4(a);
    }
}

void DecodeDXT5Block(const uint8_t* block, uint8_t* rgba)
{
    DecodeColourBlock(block + 8, rgba, false);
    DecodeChannelBlock(block, rgba + 3, 4);
}

void DecodeBC4Block(const uint8_t* block, uint8_t* rgba)
{
    for (int i = 0; i < 16; ++i)
        Put(rgba, i & 3, i >> 2, 0, 0, 0, 255);
    DecodeChannelBlock(block, rgba, 4);
}

void DecodeBC5Block(const uint8_t* block, uint8_t* rgba)
{
    DecodeBC4Block(block, rgba);
    DecodeChannelBlock(block + 8, rgba + 1, 4);
}

void DecodeETC2RGBBlock(const uint8_t* block, uint8_t* rgba) { DecodeEtcColour(block, rgba, false); }
void DecodeETC2RGBA1Block(const uint8_t* block, uint8_t* rgba) { DecodeEtcColour(block, rgba, true); }

void DecodeEACBlock(const uint8_t* block, uint8_t* values)
{
    const uint64_t bits = ReadBigEndian64(block);
    const int base = int(Bits(bits, 63, 56)), multiplier = int(Bits(bits, 55, 52));
    const int* table = kEacModifiers[Bits(bits, 51, 48)];
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            values[4 * y + x] = Clamp255(base + multiplier * table[Bits(bits, 47 - 3 * (4 * x + y), 45 - 3 * (4 * x + y))]);
}

bool DecodeCompressedBlocks(TextureFormat srcFormat, TextureFormat dstFormat, int32_t width, int32_t height,
                            const uint8_t* src, int32_t dstWidth, int32_t dstHeight, uint8_t* dst, size_t srcSize)
{
    if (srcFormat == 32 || srcFormat == 33)
    {
        if (width <= 0 || height <= 0 || dstWidth < 0 || dstHeight < 0 || src == nullptr || dst == nullptr ||
            dstFormat != 4)
            return false;
        return DecodePvrtc4(width, height, src, srcSize, dstWidth, dstHeight, dst);
    }
    if (AstcBlockEdge(srcFormat) != 0)
    {
        if (width <= 0 || height <= 0 || dstWidth < 0 || dstHeight < 0 || src == nullptr || dst == nullptr)
            return false;
        return DecodeAstc(srcFormat, dstFormat, width, height, src, dstWidth, dstHeight, dst, srcSize);
    }
    const uint32_t blockBytes = BlockBytes(srcFormat);
    if (blockBytes == 0 || width <= 0 || height <= 0 || dstWidth < 0 || dstHeight < 0 || src == nullptr ||
        dst == nullptr)
        return false;

    Output output;
    bool etcFormat = srcFormat == 34 || srcFormat == 45 || srcFormat == 46 || srcFormat == 47;
    if (etcFormat)
    {
        const bool colourOnly = srcFormat == 34 || srcFormat == 45;
        if (dstFormat == 4)
            output = Output::RGBA32;
        else if (colourOnly && dstFormat == 7)
            output = Output::RGB565;
        else if (!colourOnly && dstFormat == 13)
            output = Output::RGBA4444;
        else
            return false;
    }
    else if (srcFormat == 41 && dstFormat == 63)
        output = Output::R8;
    else if (srcFormat == 43 && dstFormat == 62)
        output = Output::RG8;
    else if (dstFormat == 4)
        output = Output::RGBA32;
    else
        return false; // 4-byte texels do not fit a destination of another format

    const int64_t blocksX = (int64_t(width) + 3) / 4, blocksY = (int64_t(height) + 3) / 4;
    if (uint64_t(blocksX * blocksY) > srcSize / blockBytes)
        return false;
    const size_t texelBytes = TexelBlockBytes(dstFormat);
    const size_t rowBytes = size_t(dstWidth) * texelBytes;

    uint8_t rgba[64];
    uint8_t values[2][16];
    for (int64_t by = 0; by < blocksY; ++by)
        for (int64_t bx = 0; bx < blocksX; ++bx)
        {
            const uint8_t* block = src + size_t(by * blocksX + bx) * blockBytes;
            switch (srcFormat)
            {
                case 10: DecodeDXT1Block(block, rgba); break;
                case 11: DecodeDXT3Block(block, rgba); break;
                case 12: DecodeDXT5Block(block, rgba); break;
                case 26: DecodeBC4Block(block, rgba); break;
                case 27: DecodeBC5Block(block, rgba); break;
                case 34: case 45: DecodeETC2RGBBlock(block, rgba); break;
                case 46: DecodeETC2RGBA1Block(block, rgba); break;
                case 47:
                    DecodeETC2RGBBlock(block + 8, rgba);
                    DecodeEACBlock(block, values[0]);
                    for (int i = 0; i < 16; ++i)
                        rgba[4 * i + 3] = values[0][i];
                    break;
                case 41: case 43:
                    DecodeEACBlock(block, values[0]);
                    if (srcFormat == 43)
                        DecodeEACBlock(block + 8, values[1]);
                    for (int i = 0; i < 16; ++i)
                        Put(rgba, i & 3, i >> 2, values[0][i], srcFormat == 43 ? values[1][i] : 0, 0, 255);
                    break;
                default: return false;
            }
            if (output == Output::RGBA32 && bx * 4 + 4 <= dstWidth && by * 4 + 4 <= dstHeight)
            {
                // Whole block inside the destination: four 16-byte rows.
                for (int y = 0; y < 4; ++y)
                    std::memcpy(dst + size_t(by * 4 + y) * rowBytes + size_t(bx) * 16, rgba + 16 * y, 16);
                continue;
            }
            for (int y = 0; y < 4; ++y)
            {
                const int64_t py = by * 4 + y;
                if (py >= dstHeight)
                    break;
                for (int x = 0; x < 4; ++x)
                {
                    const int64_t px = bx * 4 + x;
                    if (px >= dstWidth)
                        break;
                    const uint8_t* c = rgba + 4 * (4 * y + x);
                    uint8_t* p = dst + size_t(py) * rowBytes + size_t(px) * texelBytes;
                    switch (output)
                    {
                        case Output::RGBA32: std::memcpy(p, c, 4); break;
                        case Output::RGB565:
                        {
                            const uint16_t v = uint16_t((c[0] & 0xF8) << 8 | (c[1] >> 2) << 5 | c[2] >> 3);
                            std::memcpy(p, &v, 2);
                            break;
                        }
                        case Output::RGBA4444:
                        {
                            const uint16_t v = uint16_t((c[0] >> 4) << 12 | (c[1] >> 4) << 8 | (c[2] >> 4) << 4 | c[3] >> 4);
                            std::memcpy(p, &v, 2);
                            break;
                        }
                        case Output::R8: p[0] = c[0]; break;
                        case Output::RG8: p[0] = c[0]; p[1] = c[1]; break;
                    }
                }
            }
        }
    return true;
}

uint32_t PvrtcIndexForTest(uint32_t blocksX, uint32_t blocksY, uint32_t x, uint32_t y)
{
    return PvrtcBlockIndex(blocksX, blocksY, x, y);
}
