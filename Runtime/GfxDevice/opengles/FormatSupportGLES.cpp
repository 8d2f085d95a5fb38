// The per-format support words: which graphics formats may be sampled,
// filtered, rendered to, blended, written at random, made sparse.
#include "Runtime/GfxDevice/opengles/ExtensionRegistryGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"

namespace
{
constexpr uint32_t S = kFormatSample, F = kFormatLinear, P = kFormatSparse, R = kFormatRender, B = kFormatBlend,
                   W = kFormatLoadStore;

uint32_t If(bool condition, uint32_t bits) { return condition ? bits : 0; }
} // namespace

void BuildFormatSupportWords(const GraphicsCapsGLES& c, const GraphicsCaps& g, const GLDriverInfo& info,
                             uint32_t words[kGraphicsFormatCount])
{
    const int level = c.glLevel;
    const bool es2 = IsGfxLevelES2(level), es = IsGfxLevelES(level), es3 = IsGfxLevelES3(level);
    const bool desktop = IsGfxLevelCore(level), pack = level == kGfxLevelES31AEP || level == kGfxLevelES32;
    const bool clamped = c.isClamped;
    auto ext = [](int e) { return HasGLExtension(e); };
    auto web = [](int e) { return HasWebGLExtension(e); };
    const bool es3OrDesktop = es3 || desktop;

    const bool RG = c.hasRGTextures;
    const bool N16S = desktop || (es3 && ext(kGL_EXT_texture_norm16));
    const bool N16R = desktop || ext(kGL_EXT_texture_norm16);
    const bool SNR = desktop || ext(kGL_EXT_render_snorm);
    const bool HT = es2 ? (!clamped && ext(kGL_OES_texture_half_float)) : true;
    const bool HF = !es2 || ext(kGL_OES_texture_half_float_linear);
    bool HR, HRA, FR;
    const bool desktopOr32 = desktop || level == kGfxLevelES32;
    if (desktopOr32)
        HR = HRA = FR = true;
    else if (clamped)
        HR = HRA = FR = false;
    else
    {
        if (ext(kGL_EXT_color_buffer_float))
            HR = !(es2 && c.isAdrenoGPU && info.renderer.find("Adreno (TM) 3") != std::string::npos);
        else if (ext(kGL_EXT_color_buffer_half_float))
            HR = es3 || (es2 && ext(kGL_EXT_texture_rg) && ext(kGL_OES_texture_half_float));
        else
            HR = false;
        HRA = ext(kGL_EXT_color_buffer_float) || ext(kGL_EXT_color_buffer_half_float);
        FR = ext(kGL_EXT_color_buffer_float);
    }
    const bool FT = es2 ? (!clamped && ext(kGL_OES_texture_float)) : true;
    const bool FF = desktop || (es && ext(kGL_OES_texture_float_linear));
    const bool FB = desktop || ext(kGL_EXT_float_blend);
    const bool PT = es2 ? (!clamped && (ext(kGL_APPLE_texture_packed_float) || ext(kGL_NV_packed_float))) : true;
    const bool P9 = !clamped && (es3 || ext(kGL_APPLE_texture_packed_float)) && ext(kGL_APPLE_color_buffer_packed_float);
    bool P11;
    if (desktop || pack)
        P11 = true;
    else if (clamped)
        P11 = false;
    else if (es2)
        P11 = (ext(kGL_APPLE_texture_packed_float) && ext(kGL_APPLE_color_buffer_packed_float)) || ext(kGL_NV_packed_float);
    else
        P11 = ext(kGL_EXT_color_buffer_float) || ext(kGL_APPLE_color_buffer_packed_float);
    const bool A2 = es2 ? ext(kGL_EXT_texture_type_2_10_10_10_REV) : true;
    const bool SWZ = c.hasTextureSwizzle;
    const bool BGRA = desktop || SWZ || ext(kGL_APPLE_texture_format_BGRA8888) || ext(kGL_EXT_texture_format_BGRA8888) ||
        ext(kGL_IMG_texture_format_BGRA8888);
    const bool D24 = c.hasDepth24, PDS = c.hasPackedDepthStencil, DT = g.hasNativeDepthTexture, SS = g.hasNativeShadowMap;
    const bool S3TC = desktop || (!clamped && (ext(kGL_EXT_texture_compression_s3tc) ||
                                               web(kWEBGL_compressed_texture_s3tc) || web(kWEBKIT_WEBGL_compressed_texture_s3tc)));
    const bool S3TCS = desktop || (!clamped && (ext(kGL_EXT_sRGB) || ext(kGL_NV_sRGB_formats) || c.isIntelGPU ||
                                                web(kWEBGL_compressed_texture_s3tc_srgb)));
    const bool RGTC = desktop || (!clamped && (ext(kGL_ARB_texture_compression_rgtc) || ext(kGL_EXT_texture_compression_rgtc)));
    const bool BPTC = level >= kGfxLevelCore42 || (!clamped && ext(kGL_ARB_texture_compression_bptc));
    const bool PVR = !clamped && (ext(kGL_IMG_texture_compression_pvrtc) || web(kWEBGL_compressed_texture_pvrtc));
    const bool PVRS = !clamped && ext(kGL_EXT_pvrtc_sRGB);
    bool ETC2;
    if (c.isAMDGPU)
        ETC2 = false;
    else if (level >= kGfxLevelCore43 || es3)
        ETC2 = true;
    else
        ETC2 = !clamped && (ext(kGL_ARB_ES3_compatibility) || web(kWEBGL_compressed_texture_es3));
    const bool ETC1 = ETC2 || (!clamped && (ext(kGL_OES_compressed_ETC1_RGB8_texture) || web(kWEBGL_compressed_texture_etc1)));
    const bool ASTC = pack || (!clamped && (ext(kGL_KHR_texture_compression_astc_ldr) || web(kWEBGL_compressed_texture_astc_ldr)));
    const bool ASTCH = !clamped && ext(kGL_KHR_texture_compression_astc_hdr);
    const bool CW = (g.shaderCapabilityFlags & 0x4000) != 0;
    const bool DW = CW && desktop;
    const bool SPARSE = g.sparseTextures;
    const bool FR52 = FR || web(kWEBGL_color_buffer_float);

    for (int f = 0; f < kGraphicsFormatCount; ++f)
        words[f] = 0;
    auto set = [&](int f, uint32_t bits) { words[f] = bits; };
    // P only where sparse residency exists at all.
    auto p = [&](bool condition) { return If(condition && SPARSE, P); };

    set(1, F | If(ext(kGL_EXT_texture_sRGB_R8), S));
    set(2, F | If(ext(kGL_EXT_texture_sRGB_RG8), S));
    set(3, F | If(es3OrDesktop, S) | If(desktop, R | B));
    set(4, F | If(es3OrDesktop, S | R | B));
    {
        const bool s5 = es || RG;
        set(5, F | If(s5, S) | If(RG, R | B) | p(s5) | If(DW, W));
    }
    set(6, F | If(RG, S | R | B) | p(RG) | If(DW, W));
    set(7, S | F | R | B);
    set(8, S | F | R | B | p(true) | If(CW, W));
    for (int f : {9, 10})
        set(f, F | If(!es2, S) | If(SNR, R | B) | p(!es2 || SNR) | If(DW, W));
    set(11, F | If(!es2, S) | If(desktop, R | B));
    set(12, F | If(!es2, S) | If(SNR, R | B) | p(!es2 || SNR) | If(CW, W));
    for (int f : {13, 14, 17, 18, 29, 30, 33, 34, 38, 42})
        set(f, If(!es2, S | R) | p(!es2) | If(DW, W));
    for (int f : {15, 19, 31, 35})
        set(f, If(!es2, S) | If(desktop, R));
    for (int f : {39, 43})
        set(f, If(!es2, S) | If(desktop, R) | p(!es2));
    for (int f : {16, 20, 32, 36, 37, 40, 41, 44})
        set(f, If(!es2, S | R) | p(!es2) | If(CW, W));
    for (int f : {21, 22, 24})
        set(f, F | If(N16S, S) | If(N16R, R | B) | p(N16S || N16R) | If(DW, W));
    for (int f : {23, 27})
        set(f, F | If(N16S, S) | If(desktop, R | B));
    for (int f : {25, 26, 28})
        set(f, F | If(N16S, S) | If(SNR, R | B) | p(N16S || SNR) | If(DW, W));
    for (int f : {45, 46})
        set(f, If(RG && HT, S) | If(HF, F) | If(HR, R | B) | p((RG && HT) || HR) | If(DW, W));
    set(47, If(HT, S) | If(HF, F) | If(desktop, R | B));
    set(48, If(HT, S) | If(HF, F) | If(HRA, R | B) | p(HT || HRA) | If(CW, W));
    set(49, If(RG && FT, S) | If(FF, F) | If(FR, R) | If(FR && FB, B) | p((RG && FT) || FR) | If(CW, W));
    set(50, If(RG && FT, S) | If(FF, F) | If(FR, R) | If(FR && FB, B) | p((RG && FT) || FR) | If(DW, W));
    set(51, If(FT, S) | If(FF, F) | If(desktop, R | B));
    set(52, If(FT, S) | If(FF, F) | If(FR52, R) | If(FR52 && FB, B) | p(FT || FR52) | If(CW, W));
    set(53, F | If(es2, S));
    set(54, F | If(es2 || (RG && SWZ), S));
    set(55, F | If(N16S && SWZ, S));
    for (int f : {56, 58})
        set(f, F | If(SWZ, S));
    for (int f : {57, 59})
        set(f, F | If(BGRA, S));
    for (int f : {60, 61})
        set(f, F | If(!es2, S));
    for (int f : {62, 63, 64, 65})
        set(f, If(!es2, S));
    set(66, S | F | R);
    set(67, F | R);
    set(68, F | R | If(desktop, S) | p(true));
    set(69, S | F | R);
    set(70, F | R | If(es, S));
    set(71, S | F | R);
    set(72, F | If(desktop, S | R));
    set(73, F | If(PT, S) | If(P9, R | B) | p(PT || P9));
    set(74, F | If(PT, S) | If(P11, R | B) | p(PT || P11) | If(DW, W));
    set(75, F | If(A2, S | R | B) | p(A2) | If(DW, W));
    set(76, F | If(desktop, S | R) | p(desktop) | If(desktop && DW, W));
    for (int f : {78, 79})
        set(f, F | If(!es2, S));
    set(87, F | If(BGRA && es3OrDesktop, R | B));
    set(88, F | If(BGRA, R | B));
    set(90, S | R | B | If(desktop, F));
    set(91, If(D24, S | R | B) | If(desktop, F));
    set(92, R | If(PDS, S | B) | If(desktop, F));
    for (int f : {93, 94})
        set(f, If(!es2, S | R | B) | If(desktop, F));
    set(95, F | If(!es2, S | R | B));
    for (int f : {96, 98, 100})
        set(f, F | If(S3TCS, S));
    for (int f : {97, 99, 101})
        set(f, F | If(S3TC, S));
    for (int f = 102; f <= 105; ++f)
        set(f, F | If(RGTC, S));
    for (int f = 106; f <= 109; ++f)
        set(f, F | If(BPTC, S));
    for (int f : {110, 112, 114, 116})
        set(f, F | If(PVRS, S));
    for (int f : {111, 113, 115, 117})
        set(f, F | If(PVR, S));
    set(118, F | If(ETC1, S));
    for (int f = 119; f <= 128; ++f)
        set(f, F | If(ETC2, S));
    for (int f = 129; f <= 140; ++f)
        set(f, F | If(ASTC, S));
    set(141, F);
    set(142, If(DT, R) | If(desktop, F));
    set(143, F | If(SS, R));
    for (int f = 145; f <= 150; ++f)
        set(f, F | If(ASTCH, S));

    // CPU access and read-back. Every sampled uncompressed colour format can
    // be read and written by the CPU; 8-bit four-channel formats take packed
    // 32-bit writes; rendered colour formats can be read back.
    for (int f = 1; f < kGraphicsFormatCount; ++f)
    {
        const bool compressed = f >= 96 && f <= 150 && f != 142 && f != 143;
        const bool depth = f >= 90 && f <= 95;
        if ((words[f] & S) && !compressed && !depth)
            words[f] |= kFormatGetPixels | kFormatSetPixels;
        if ((words[f] & S) && (f == 4 || f == 8 || f == 57 || f == 59))
            words[f] |= kFormatSetPixels32;
        if ((words[f] & R) && !depth && f != 142)
            words[f] |= kFormatReadPixels;
    }
    if (es)
        words[69] |= kFormatReadPixels;
}
