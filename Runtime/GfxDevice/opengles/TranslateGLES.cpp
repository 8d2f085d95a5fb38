#include "Runtime/GfxDevice/opengles/TranslateGLES.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <GLES3/gl32.h>

#include <iterator>

namespace
{
// Enumerants of extensions the ES headers leave out or name differently.
constexpr uint32_t kGL_SR8 = 0x8FBD, kGL_SRG8 = 0x8FBE, kGL_SRGB_EXT = 0x8C40, kGL_SRGB_ALPHA_EXT = 0x8C42;
constexpr uint32_t kGL_BGRA = 0x80E1, kGL_BGRA8 = 0x93A1, kGL_HALF_FLOAT_OES = 0x8D61;
constexpr uint32_t kGL_R16 = 0x822A, kGL_RG16 = 0x822C, kGL_RGB16 = 0x8054, kGL_RGBA16 = 0x805B;
constexpr uint32_t kGL_R16_SNORM = 0x8F98, kGL_RG16_SNORM = 0x8F99, kGL_RGB16_SNORM = 0x8F9A, kGL_RGBA16_SNORM = 0x8F9B;
constexpr uint32_t kGL_DEPTH16_NONLINEAR = 0x8E2C, kGL_STENCIL_INDEX = 0x1901;
constexpr uint32_t kGL_ETC1 = 0x8D64;
constexpr uint32_t kGL_BUFFER_OBJECT_EXT = 0x9151, kGL_SHADER_OBJECT_EXT = 0x8B48, kGL_PROGRAM_OBJECT_EXT = 0x8B40;
constexpr uint32_t kGL_VERTEX_ARRAY_OBJECT_EXT = 0x9154, kGL_QUERY_OBJECT_EXT = 0x9153;

const uint32_t kS3TC[6] = {0x8C4D, 0x83F1, 0x8C4E, 0x83F2, 0x8C4F, 0x83F3};
const uint32_t kRGTC[4] = {0x8DBB, 0x8DBC, 0x8DBD, 0x8DBE};
const uint32_t kBPTC[4] = {0x8E8F, 0x8E8E, 0x8E8D, 0x8E8C};
const uint32_t kPVRTC[8] = {0x8A54, 0x8C01, 0x8A55, 0x8C00, 0x8A56, 0x8C03, 0x8A57, 0x8C02};
const uint32_t kETC2[10] = {GL_COMPRESSED_SRGB8_ETC2, GL_COMPRESSED_RGB8_ETC2,
    GL_COMPRESSED_SRGB8_PUNCHTHROUGH_ALPHA1_ETC2, GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2,
    GL_COMPRESSED_SRGB8_ALPHA8_ETC2_EAC, GL_COMPRESSED_RGBA8_ETC2_EAC, GL_COMPRESSED_R11_EAC,
    GL_COMPRESSED_SIGNED_R11_EAC, GL_COMPRESSED_RG11_EAC, GL_COMPRESSED_SIGNED_RG11_EAC};
const uint32_t kASTCsRGB[6] = {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_4x4, GL_COMPRESSED_SRGB8_ALPHA8_ASTC_5x5,
    GL_COMPRESSED_SRGB8_ALPHA8_ASTC_6x6, GL_COMPRESSED_SRGB8_ALPHA8_ASTC_8x8, GL_COMPRESSED_SRGB8_ALPHA8_ASTC_10x10,
    GL_COMPRESSED_SRGB8_ALPHA8_ASTC_12x12};
const uint32_t kASTC[6] = {GL_COMPRESSED_RGBA_ASTC_4x4, GL_COMPRESSED_RGBA_ASTC_5x5, GL_COMPRESSED_RGBA_ASTC_6x6,
    GL_COMPRESSED_RGBA_ASTC_8x8, GL_COMPRESSED_RGBA_ASTC_10x10, GL_COMPRESSED_RGBA_ASTC_12x12};

const uint32_t kChannels[4] = {GL_RED, GL_RG, GL_RGB, GL_RGBA};
const uint32_t kIntChannels[4] = {GL_RED_INTEGER, GL_RG_INTEGER, GL_RGB_INTEGER, GL_RGBA_INTEGER};
const uint32_t kDefaultTargets[kTexDimCount] = {0, 0, GL_TEXTURE_2D, GL_TEXTURE_3D, GL_TEXTURE_CUBE_MAP,
    GL_TEXTURE_2D_ARRAY, GL_TEXTURE_CUBE_MAP_ARRAY, GL_TEXTURE_BUFFER};
} // namespace

void TranslateGLES::BuildTranslationTables(const GraphicsCapsGLES& caps, const GraphicsCaps& engineCaps, int level)
{
    const uint32_t sized = caps.hasTextureStorage ? 1 : 0;
    const bool swz = caps.hasTextureSwizzle, rg = caps.hasRGTextures, es2 = level == kGfxLevelES2;
    const bool srgb = engineCaps.hasSRGBReadWrite;
    auto row = [&](int f, uint32_t internal, uint32_t external, uint32_t type, uint32_t storage) {
        m_Formats[f] = {internal, external, type, storage};
    };
    auto rowS = [&](int f, uint32_t internal, uint32_t external, uint32_t type) { row(f, internal, external, type, sized); };

    // Format table. Unlisted rows: zeros with the sized-formats flag.
    for (int f = 0; f < kGraphicsFormatCount; ++f)
        m_Formats[f] = {0, 0, 0, sized};
    // sRGB at the ES 2.0 level without sized formats uses the unsized
    // EXT_sRGB enumerants (and as pixel format too when sRGB is supported).
    const bool unsizedSRGB = es2 && !sized;
    const uint32_t srgbInternal = unsizedSRGB ? kGL_SRGB_EXT : GL_SRGB8;
    const uint32_t srgbExternal = unsizedSRGB && srgb ? kGL_SRGB_EXT : GL_RGB;
    const uint32_t srgbaInternal = unsizedSRGB ? kGL_SRGB_ALPHA_EXT : GL_SRGB8_ALPHA8;
    const uint32_t srgbaExternal = unsizedSRGB && srgb ? kGL_SRGB_ALPHA_EXT : GL_RGBA;
    const uint32_t half = es2 ? kGL_HALF_FLOAT_OES : GL_HALF_FLOAT;

    rowS(1, kGL_SR8, GL_RED, GL_UNSIGNED_BYTE);
    rowS(2, kGL_SRG8, GL_RG, GL_UNSIGNED_BYTE);
    rowS(3, srgbInternal, srgbExternal, GL_UNSIGNED_BYTE);
    rowS(4, srgbaInternal, srgbaExternal, GL_UNSIGNED_BYTE);
    rowS(5, rg ? GL_R8 : GL_LUMINANCE, rg ? GL_RED : GL_LUMINANCE, GL_UNSIGNED_BYTE);
    rowS(6, GL_RG8, GL_RG, GL_UNSIGNED_BYTE);
    rowS(7, GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE);
    rowS(8, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
    const uint32_t snorm8[4] = {GL_R8_SNORM, GL_RG8_SNORM, GL_RGB8_SNORM, GL_RGBA8_SNORM};
    const uint32_t ui8[4] = {GL_R8UI, GL_RG8UI, GL_RGB8UI, GL_RGBA8UI};
    const uint32_t i8[4] = {GL_R8I, GL_RG8I, GL_RGB8I, GL_RGBA8I};
    const uint32_t un16[4] = {kGL_R16, kGL_RG16, kGL_RGB16, kGL_RGBA16};
    const uint32_t sn16[4] = {kGL_R16_SNORM, kGL_RG16_SNORM, kGL_RGB16_SNORM, kGL_RGBA16_SNORM};
    const uint32_t ui16[4] = {GL_R16UI, GL_RG16UI, GL_RGB16UI, GL_RGBA16UI};
    const uint32_t i16[4] = {GL_R16I, GL_RG16I, GL_RGB16I, GL_RGBA16I};
    const uint32_t ui32[4] = {GL_R32UI, GL_RG32UI, GL_RGB32UI, GL_RGBA32UI};
    const uint32_t i32[4] = {GL_R32I, GL_RG32I, GL_RGB32I, GL_RGBA32I};
    const uint32_t f16[4] = {GL_R16F, GL_RG16F, GL_RGB16F, GL_RGBA16F};
    const uint32_t f32[4] = {GL_R32F, GL_RG32F, GL_RGB32F, GL_RGBA32F};
    for (int c = 0; c < 4; ++c)
    {
        rowS(9 + c, snorm8[c], kChannels[c], GL_BYTE);
        rowS(13 + c, ui8[c], kIntChannels[c], GL_UNSIGNED_BYTE);
        rowS(17 + c, i8[c], kIntChannels[c], GL_BYTE);
        rowS(21 + c, un16[c], kChannels[c], GL_UNSIGNED_SHORT);
        rowS(25 + c, sn16[c], kChannels[c], GL_SHORT);
        rowS(29 + c, ui16[c], kIntChannels[c], GL_UNSIGNED_SHORT);
        rowS(33 + c, i16[c], kIntChannels[c], GL_SHORT);
        rowS(37 + c, ui32[c], kIntChannels[c], GL_UNSIGNED_INT);
        rowS(41 + c, i32[c], kIntChannels[c], GL_INT);
        rowS(45 + c, f16[c], kChannels[c], half);
        rowS(49 + c, f32[c], kChannels[c], GL_FLOAT);
    }
    rowS(53, GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE);
    row(54, swz ? GL_R8 : GL_ALPHA, swz ? GL_RED : GL_ALPHA, GL_UNSIGNED_BYTE, swz ? sized : 0);
    rowS(55, kGL_R16, GL_RED, GL_UNSIGNED_SHORT);
    rowS(56, srgbInternal, srgbExternal, GL_UNSIGNED_BYTE);
    rowS(57, srgbaInternal, swz ? GL_RGBA : kGL_BGRA, GL_UNSIGNED_BYTE);
    rowS(58, GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE);
    {
        uint32_t internal;
        if (swz)
            internal = (es2 && !sized) ? GL_RGBA : GL_RGBA8;
        else
            internal = IsGfxLevelCore(level) ? GL_RGBA8 : (sized ? kGL_BGRA8 : kGL_BGRA);
        rowS(59, internal, swz ? GL_RGBA : kGL_BGRA, GL_UNSIGNED_BYTE);
    }
    rowS(60, GL_RGB8_SNORM, GL_RGB, GL_BYTE);
    rowS(61, GL_RGBA8_SNORM, GL_RGBA, GL_BYTE);
    rowS(62, GL_RGB8UI, GL_RGB_INTEGER, GL_UNSIGNED_BYTE);
    rowS(63, GL_RGBA8UI, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE);
    rowS(64, GL_RGB8I, GL_RGB_INTEGER, GL_BYTE);
    rowS(65, GL_RGBA8I, GL_RGBA_INTEGER, GL_BYTE);
    for (int f : {66, 67, 143})
        rowS(f, GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4);
    for (int f : {68, 69})
        rowS(f, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
    for (int f : {70, 71})
        rowS(f, GL_RGB5_A1, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1);
    rowS(72, GL_RGB5_A1, kGL_BGRA, GL_UNSIGNED_SHORT_5_5_5_1);
    rowS(73, GL_RGB9_E5, GL_RGB, GL_UNSIGNED_INT_5_9_9_9_REV);
    rowS(74, GL_R11F_G11F_B10F, GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV);
    for (int f : {75, 78})
        rowS(f, GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV);
    for (int f : {76, 79})
        rowS(f, GL_RGB10_A2UI, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV);
    // Four channels uploaded as RGBA: the sRGB format with alpha, which GL
    // can also render to (the three-channel one it cannot).
    rowS(87, srgbaInternal, GL_RGBA, GL_UNSIGNED_BYTE);
    rowS(88, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
    rowS(89, GL_RGBA32F, GL_RGBA, GL_FLOAT);
    const uint32_t depth16 = caps.hasDepthNonlinear ? kGL_DEPTH16_NONLINEAR : GL_DEPTH_COMPONENT16;
    rowS(90, depth16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT);
    if (caps.hasDepth24)
        rowS(91, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT);
    else
        rowS(91, depth16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT);
    for (int f : {92, 142})
    {
        if (caps.hasPackedDepthStencil)
            rowS(f, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8);
        else
            rowS(f, m_Formats[91].internalFormat, GL_DEPTH_COMPONENT, m_Formats[91].type);
    }
    rowS(93, GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT);
    rowS(94, GL_DEPTH32F_STENCIL8, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV);
    rowS(95, GL_STENCIL_INDEX8, kGL_STENCIL_INDEX, GL_UNSIGNED_BYTE);
    // Some drivers cannot give S3TC textures immutable storage.
    for (int i = 0; i < 6; ++i)
        row(96 + i, kS3TC[i], 0, 0, caps.isVivanteTextureWorkaround ? 0 : sized);
    for (int i = 0; i < 4; ++i)
    {
        rowS(102 + i, kRGTC[i], 0, 0);
        rowS(106 + i, kBPTC[i], 0, 0);
    }
    for (int i = 0; i < 8; ++i)
        rowS(110 + i, kPVRTC[i], 0, 0);
    rowS(118, es2 ? kGL_ETC1 : GL_COMPRESSED_RGB8_ETC2, 0, 0);
    for (int i = 0; i < 10; ++i)
        rowS(119 + i, kETC2[i], 0, 0);
    for (int i = 0; i < 6; ++i)
    {
        rowS(129 + 2 * i, kASTCsRGB[i], 0, 0);
        rowS(130 + 2 * i, kASTC[i], 0, 0);
        rowS(145 + i, kASTC[i], 0, 0);
    }

    // Sampler types; a type is never inserted twice.
    m_SamplerTypes.clear();
    auto sampler = [&](int dim, std::initializer_list<uint32_t> types) {
        for (uint32_t t : types)
            m_SamplerTypes.emplace(t, dim);
    };
    sampler(kTexDim2D, {GL_SAMPLER_2D, GL_SAMPLER_2D_SHADOW, GL_SAMPLER_2D_MULTISAMPLE, GL_INT_SAMPLER_2D,
                        GL_INT_SAMPLER_2D_MULTISAMPLE, GL_UNSIGNED_INT_SAMPLER_2D, GL_UNSIGNED_INT_SAMPLER_2D_MULTISAMPLE});
    sampler(kTexDim3D, {GL_SAMPLER_3D, GL_INT_SAMPLER_3D, GL_UNSIGNED_INT_SAMPLER_3D});
    sampler(kTexDimCube, {GL_SAMPLER_CUBE, GL_SAMPLER_CUBE_SHADOW, GL_INT_SAMPLER_CUBE, GL_UNSIGNED_INT_SAMPLER_CUBE});
    sampler(kTexDim2DArray, {GL_SAMPLER_2D_ARRAY});
    sampler(kTexDimCubeArray, {GL_SAMPLER_CUBE_MAP_ARRAY});
    sampler(kTexDimBuffer, {GL_SAMPLER_BUFFER, GL_INT_SAMPLER_BUFFER, GL_UNSIGNED_INT_SAMPLER_BUFFER});

    for (int d = 0; d < kTexDimCount; ++d)
    {
        m_Targets[d].clear();
        if (kDefaultTargets[d])
            m_Targets[d].push_back(kDefaultTargets[d]);
    }
    // Foreign 2D textures may also be multisampled or external images.
    if (level >= kGfxLevelES31)
        m_Targets[kTexDim2D].push_back(GL_TEXTURE_2D_MULTISAMPLE);
    m_Targets[kTexDim2D].push_back(0x8D65); // GL_TEXTURE_EXTERNAL_OES

    // Vertex attributes: integer formats are fed as unnormalised floats at
    // the ES 2.0 level, which has no integer attributes.
    const uint32_t intKind = es2 ? kVertexAttribFloat : kVertexAttribInteger;
    const VertexAttribDescGLES attribs[12] = {
        {GL_FLOAT, kVertexAttribFloat}, {half, kVertexAttribFloat},
        {GL_UNSIGNED_BYTE, kVertexAttribNormalized}, {GL_BYTE, kVertexAttribNormalized},
        {GL_UNSIGNED_SHORT, kVertexAttribNormalized}, {GL_SHORT, kVertexAttribNormalized},
        {GL_UNSIGNED_BYTE, intKind}, {GL_BYTE, intKind}, {GL_UNSIGNED_SHORT, intKind}, {GL_SHORT, intKind},
        {GL_UNSIGNED_INT, intKind}, {GL_INT, intKind}};
    std::copy(std::begin(attribs), std::end(attribs), m_VertexAttribs);

    const uint32_t labels[10] = {kGL_BUFFER_OBJECT_EXT, kGL_SHADER_OBJECT_EXT, kGL_PROGRAM_OBJECT_EXT,
        kGL_VERTEX_ARRAY_OBJECT_EXT, kGL_QUERY_OBJECT_EXT, GL_TRANSFORM_FEEDBACK, GL_SAMPLER, GL_TEXTURE,
        GL_RENDERBUFFER, GL_FRAMEBUFFER};
    std::copy(std::begin(labels), std::end(labels), m_LabelNamespaces);

    m_FramebufferTargets[0] = caps.hasBlitFramebuffer ? GL_DRAW_FRAMEBUFFER : GL_FRAMEBUFFER;
    m_FramebufferTargets[1] = caps.hasBlitFramebuffer ? GL_READ_FRAMEBUFFER : GL_FRAMEBUFFER;
}

const FormatDescGLES& TranslateGLES::GetFormatDesc(int f) const
{
    static const FormatDescGLES kNone;
    return f >= 0 && f < kGraphicsFormatCount ? m_Formats[f] : kNone;
}

const VertexAttribDescGLES& TranslateGLES::GetVertexAttribDesc(int v) const
{
    static const VertexAttribDescGLES kNone;
    return v >= 0 && v < 12 ? m_VertexAttribs[v] : kNone;
}

uint32_t TranslateGLES::GetObjectLabelNamespace(int kind) const { return kind >= 0 && kind < 10 ? m_LabelNamespaces[kind] : 0; }
uint32_t TranslateGLES::GetFramebufferTarget(int i) const { return i == 0 || i == 1 ? m_FramebufferTargets[i] : 0; }

int TranslateGLES::GetTextureDimensionFromGL(uint32_t target) const
{
    if (target == GL_TEXTURE_2D_MULTISAMPLE)
        return kTexDim2D;
    if (target == GL_TEXTURE_2D_MULTISAMPLE_ARRAY)
        return kTexDim2DArray;
    for (int d = kTexDim2D; d < kTexDimCount; ++d)
        for (uint32_t t : m_Targets[d])
            if (t == target)
                return d;
    auto it = m_SamplerTypes.find(target);
    return it != m_SamplerTypes.end() ? it->second : -1;
}

int TranslateGLES::GetTargetCount(int d) const { return d >= 0 && d < kTexDimCount ? int(m_Targets[d].size()) : 0; }
uint32_t TranslateGLES::GetTarget(int d, int i) const
{
    return i >= 0 && i < GetTargetCount(d) ? m_Targets[d][std::size_t(i)] : 0;
}
void TranslateGLES::AddTarget(int d, uint32_t target)
{
    if (d >= 0 && d < kTexDimCount)
        m_Targets[d].push_back(target);
}

uint32_t GetTopologyGLES(int t)
{
    static const uint32_t k[] = {GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_POINTS, GL_LINES, GL_LINE_STRIP, GL_POINTS};
    return t >= 0 && t < 6 ? k[t] : GL_TRIANGLES;
}
uint32_t GetCompareFunctionGLES(int f)
{
    static const uint32_t k[] = {GL_ALWAYS, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return f >= 0 && f < 9 ? k[f] : GL_ALWAYS;
}
uint32_t GetStencilOperationGLES(int o)
{
    static const uint32_t k[] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
    return o >= 0 && o < 8 ? k[o] : GL_KEEP;
}
uint32_t GetBufferTargetGLES(int t)
{
    static const uint32_t k[] = {GL_ELEMENT_ARRAY_BUFFER, GL_ARRAY_BUFFER, GL_COPY_WRITE_BUFFER, GL_COPY_READ_BUFFER,
        GL_DISPATCH_INDIRECT_BUFFER, GL_DRAW_INDIRECT_BUFFER, GL_UNIFORM_BUFFER, GL_TRANSFORM_FEEDBACK_BUFFER,
        GL_SHADER_STORAGE_BUFFER, GL_ATOMIC_COUNTER_BUFFER};
    return t >= 0 && t < 10 ? k[t] : GL_ARRAY_BUFFER;
}
uint32_t GetShaderStageGLES(int s)
{
    static const uint32_t k[] = {GL_VERTEX_SHADER, GL_TESS_CONTROL_SHADER, GL_TESS_EVALUATION_SHADER, GL_GEOMETRY_SHADER,
        GL_FRAGMENT_SHADER, GL_COMPUTE_SHADER};
    return s >= 0 && s < 6 ? k[s] : GL_VERTEX_SHADER;
}
uint32_t GetDefaultTextureTargetGLES(int d) { return d >= 0 && d < kTexDimCount ? kDefaultTargets[d] : 0; }
