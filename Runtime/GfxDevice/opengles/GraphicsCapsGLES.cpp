#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"

#include "Runtime/GfxDevice/opengles/ExtensionRegistryGLES.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <GLES3/gl32.h>

#include <algorithm>
#include <cctype>
#include <sstream>

#include <unistd.h>

namespace
{
GraphicsCapsGLES s_CapsGLES;

bool Contains(const std::string& s, const char* what) { return s.find(what) != std::string::npos; }

int ParseLeadingInt(const std::string& s)
{
    int value = 0;
    for (char c : s)
    {
        if (c < '0' || c > '9')
            break;
        if (value > 100000)
            break; // a version number, not a long text of digits
        value = value * 10 + (c - '0');
    }
    return value;
}
} // namespace

GraphicsCapsGLES& GetGraphicsCapsGLES() { return s_CapsGLES; }

float GetVideoMemoryMB()
{
    static const float s_MB = [] {
        const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGE_SIZE);
        const uint64_t mb = pages > 0 && pageSize > 0 ? uint64_t(pages) * uint64_t(pageSize) / (1024 * 1024) : 0;
        uint64_t power = 1;
        while (power < mb)
            power <<= 1;
        return float(power) / 4.0f;
    }();
    return s_MB;
}

int ContextLevelLimitFromVersion(int requestedLevel, int major, int minor)
{
    if (IsGfxLevelES(requestedLevel))
    {
        if (major == 2)
            return kGfxLevelES2;
        if (major == 3 && minor == 0)
            return kGfxLevelES3;
        if (major == 3 && minor == 1)
            return kGfxLevelES31;
        return kGfxLevelLast;
    }
    if (major == 4)
        return std::clamp(kGfxLevelCore40 + minor, int(kGfxLevelCore40), int(kGfxLevelLast));
    if (major == 3)
        return minor > 2 ? kGfxLevelCore33 : kGfxLevelCore32;
    return kGfxLevelLast;
}

void ParseGLVersionString(const std::string& version, int* esVersion, std::string* driverVersion,
                          std::string* deviceVersion)
{
    // Up to four pieces split at runs of blanks; the fourth is the rest.
    std::vector<std::string> pieces;
    std::size_t pos = 0;
    while (pieces.size() < 4)
    {
        pos = version.find_first_not_of(' ', pos);
        if (pos == std::string::npos)
            break;
        if (pieces.size() == 3)
        {
            pieces.push_back(version.substr(pos));
            break;
        }
        std::size_t end = version.find(' ', pos);
        pieces.push_back(version.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
        pos = end;
        if (pos == std::string::npos)
            break;
    }
    *esVersion = 0;
    *driverVersion = "n/a";
    if (pieces.size() >= 3 && pieces[0] == "OpenGL" && pieces[1] == "ES")
    {
        *esVersion = ParseLeadingInt(pieces[2]);
        if (pieces.size() == 4)
            *driverVersion = pieces[3];
    }
    *deviceVersion = !pieces.empty() && pieces[0] == "OpenGL" ? version : "OpenGL " + version;
}

uint32_t MultisampleBitsForCount(int samples)
{
    if (samples >= 16)
        return 0x7800;
    if (samples >= 8)
        return 0x3800;
    if (samples >= 4)
        return 0x1800;
    if (samples >= 2)
        return 0x800;
    return 0;
}

int DeriveGraphicsCapsGLES(const GLDriverInfo& info, int requestedLevel, const GLCapsSwitches& sw,
                           GraphicsCapsGLES& c, GraphicsCaps& g)
{
    c = GraphicsCapsGLES();
    auto ext = [&](int e) { return HasGLExtension(e); };
    const bool clamped = sw.forceClamped;
    auto extU = [&](int e) { return !clamped && HasGLExtension(e); }; // unless clamped
    auto getInt = [&](uint32_t name) { return info.getInteger ? info.getInteger(name) : 0; };

    // Effective level.
    int major = 2, minor = 0;
    if (requestedLevel != kGfxLevelES2)
    {
        major = info.major;
        minor = info.minor;
    }
    const int level = std::min(requestedLevel, ContextLevelLimitFromVersion(requestedLevel, major, minor));
    c.glLevel = level;
    c.majorVersion = major;
    c.minorVersion = minor;
    const bool es2 = IsGfxLevelES2(level), es = IsGfxLevelES(level), es3 = IsGfxLevelES3(level);
    const bool es31 = IsGfxLevelES31(level), desktop = IsGfxLevelCore(level);
    const bool pack = level == kGfxLevelES31AEP || level == kGfxLevelES32;
    g.isGLES = es;
    g.isDesktopLevel = desktop;
    uint32_t shaderCaps = GetContextLevelDesc(level).featureMask;

    // Strings.
    g.vendorString = info.vendor;
    g.rendererString = info.renderer;
    g.versionString = info.version;
    c.isClamped = clamped;
    ParseGLVersionString(info.version, &c.esVersionFromString, &g.driverString, &g.deviceVersionString);

    // GPU family.
    const std::string& r = info.renderer;
    c.isVideoCoreGPU = Contains(r, "VideoCore");
    c.isPvrGPU = Contains(r, "PowerVR");
    c.isMaliGPU = Contains(r, "Mali");
    c.isAdrenoGPU = Contains(r, "Adreno");
    c.isTegraGPU = Contains(r, "Tegra");
    c.isIntelGPU = Contains(r, "Intel");
    c.isNvidiaGPU = Contains(r, "NVIDIA");
    c.isAMDGPU = Contains(r, "AMD") || Contains(r, "ATI");
    std::string lower = r;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
    c.isAMDVegaGPU = Contains(lower, "vega");
    c.isVivanteGPU = Contains(info.vendor, "Vivante");
    if (es2)
        for (const char* legacy : {"Mali-200", "Mali-300", "Mali-400", "Mali-450", "Mali-470", "PowerVR SGX",
                                   "Adreno (TM) 2", "Tegra 3", "Tegra 4", "Vivante GC1000", "GC1000 core",
                                   "VideoCore IV", "Bluestacks"})
            c.isLegacyES2GPU = c.isLegacyES2GPU || Contains(r, legacy);
    const bool dynamicIndexing = !es2 || (!c.isVivanteGPU && !c.isTegraGPU);
    g.hasDynamicUniformArrayIndexingInFragmentShaders = dynamicIndexing;
    // Every GPU is treated as a tile-based PowerVR with hidden-surface removal.
    c.isPvrGPU = true;
    g.hasTiledGPU = true;
    g.hasHiddenSurfaceRemovalGPU = true;
    c.clearInsteadOfDiscard = true;
    c.useFramebufferInvalidate = false;

    // Feature flags.
    c.hasRenderToMipmap = !es2 || ext(kGL_OES_fbo_render_mipmap);
    g.videoMemoryMB = sw.videoMemoryMB;
    c.hasDebugLabel = ext(kGL_EXT_debug_label);
    c.hasDepthNonlinear = extU(kGL_NV_depth_nonlinear);
    c.hasCoverageSample = extU(kGL_NV_coverage_sample);
    const bool compute = level >= kGfxLevelCore43 || es31 ||
        (extU(kGL_ARB_compute_shader) && extU(kGL_ARB_shader_image_load_store) &&
         extU(kGL_ARB_shader_storage_buffer_object));
    c.hasComputeShaders = compute;
    if (compute)
    {
        shaderCaps |= 0x4000 | 0x8000;
        c.maxShaderStorageBufferBindings = std::min(getInt(GL_MAX_SHADER_STORAGE_BUFFER_BINDINGS), 24);
        c.maxAtomicCounterBufferBindings = std::min(getInt(GL_MAX_ATOMIC_COUNTER_BUFFER_BINDINGS), 8);
        g.maxRandomWriteTargets = std::min(c.maxShaderStorageBufferBindings, getInt(GL_MAX_IMAGE_UNITS));
    }
    g.hasComputeShaders = compute;
    c.hasIndirectDraw = level >= kGfxLevelCore40 || es31 || extU(kGL_ARB_draw_indirect);
    c.hasDrawBaseVertex = desktop || level == kGfxLevelES32 || extU(kGL_EXT_draw_elements_base_vertex) ||
        extU(kGL_OES_draw_elements_base_vertex) || extU(kGL_ARB_draw_elements_base_vertex);

    // Multisampling.
    c.hasCopyBuffer = desktop || es3 || extU(kGL_ARB_copy_buffer);
    c.bufferCopyMethod = c.hasCopyBuffer ? 2 : 1;
    g.hasMultiSampleAutoResolve = !clamped && (ext(kGL_EXT_multisampled_render_to_texture) ||
                                               ext(kGL_IMG_multisampled_render_to_texture));
    if (desktop || es3)
        g.hasMultiSample = true;
    else if (clamped)
        g.hasMultiSample = false;
    else
        g.hasMultiSample = ext(kGL_EXT_multisampled_render_to_texture) || ext(kGL_IMG_multisampled_render_to_texture) ||
            ext(kGL_ARB_framebuffer_object) || ext(kGL_APPLE_framebuffer_multisample) ||
            (ext(kGL_NV_framebuffer_multisample) && ext(kGL_NV_framebuffer_blit));
    c.maxSamples = 1;
    if (g.hasMultiSample || g.hasMultiSampleAutoResolve)
    {
        c.maxSamples = getInt(ext(kGL_IMG_multisampled_render_to_texture) ? GL_MAX_SAMPLES_IMG : GL_MAX_SAMPLES);
        if (c.maxSamples <= 0)
        {
            g.hasMultiSample = g.hasMultiSampleAutoResolve = false;
            c.maxSamples = 1;
        }
    }

    // The rest of the table.
    g.hasSRGBReadWrite = !es2 || (ext(kGL_EXT_sRGB) && ext(kGL_EXT_pvrtc_sRGB));
    c.hasSRGBDecode = pack || extU(kGL_EXT_texture_sRGB_decode);
    c.hasTextureView = level >= kGfxLevelCore43 || extU(kGL_ARB_texture_view) || extU(kGL_OES_texture_view) ||
        extU(kGL_EXT_texture_view);
    c.hasES3Compatibility = desktop && ext(kGL_ARB_ES3_compatibility);
    c.hasES31Compatibility = desktop && ext(kGL_ARB_ES3_1_compatibility);
    c.hasES32Compatibility = desktop && ext(kGL_ARB_ES3_2_compatibility);
    c.hasUniformBuffer = desktop || es3 || extU(kGL_ARB_uniform_buffer_object);
    c.hasBlitFramebuffer = desktop || es3 || (extU(kGL_NV_framebuffer_blit) && extU(kGL_NV_read_buffer)) ||
        extU(kGL_ARB_framebuffer_blit);
    c.hasMultisampleResolve = c.hasBlitFramebuffer || ext(kGL_APPLE_framebuffer_multisample);
    c.drawFramebufferTarget = c.hasMultisampleResolve && c.isVivanteGPU ? GL_DRAW_FRAMEBUFFER : GL_FRAMEBUFFER;
    c.hasBlitScaled = extU(kGL_EXT_framebuffer_multisample_blit_scaled);
    c.hasInvalidateFramebuffer = es3 || (es2 && !clamped && (ext(kGL_ARB_invalidate_subdata) ||
                                                              ext(kGL_EXT_discard_framebuffer)));
    const bool webDrawBuffers = HasWebGLExtension(kWEBGL_draw_buffers);
    c.hasDrawBuffers = level >= kGfxLevelES3 ||
        (es2 && (webDrawBuffers || (ext(kGL_NV_draw_buffers) && ext(kGL_NV_fbo_color_attachments))));
    c.desktopDriverWorkaround = desktop && (!ext(kGL_ARB_ES2_compatibility) || c.isIntelGPU || c.isAMDGPU);
    c.hasDepth24 = !es2 || ext(kGL_OES_depth24);
    if (Contains(r, "Radeon HD 2") || Contains(r, "Radeon HD 3") || Contains(r, "Radeon HD 4"))
        c.hasTextureSwizzle = false;
    else
        c.hasTextureSwizzle = level >= kGfxLevelCore33 || es3 || extU(kGL_ARB_texture_swizzle) ||
            extU(kGL_EXT_texture_swizzle);
    if (level >= kGfxLevelCore42 || es3)
        c.hasTextureStorage = true;
    else if (clamped)
        c.hasTextureStorage = false;
    else
        c.hasTextureStorage = ext(kGL_ARB_texture_storage) ||
            (ext(kGL_EXT_texture_storage) && (!es2 || ext(kGL_APPLE_texture_max_level) || c.esVersionFromString > 2));
    c.hasTextureBuffer = level >= kGfxLevelCore43 || pack || (level == kGfxLevelES31 && extU(kGL_EXT_texture_buffer));
    c.isGLESContext = es;
    c.hasRGTextures = es3 || desktop || (es2 && extU(kGL_EXT_texture_rg));
    c.hasTextureBaseLevel = level != kGfxLevelES2;
    c.hasDirectStateAccess = level == kGfxLevelCore45 || extU(kGL_EXT_direct_state_access) ||
        extU(kGL_ARB_direct_state_access);
    c.isDesktopContext = desktop || sw.forceDesktopContext;
    c.hasTextureStorageES2 = es2 && c.hasTextureStorage;
    c.hasSamplerObjects = level >= kGfxLevelCore33 || es3 || extU(kGL_ARB_sampler_objects);
    c.hasMapBuffer = desktop || extU(kGL_OES_mapbuffer) || extU(kGL_ARB_vertex_buffer_object);
    c.hasMapBufferRange = desktop || es3 || extU(kGL_EXT_map_buffer_range) || extU(kGL_ARB_map_buffer_range);
    c.useVertexArrayObjects = level >= kGfxLevelES31;
    c.hasPackedDepthStencil = level >= kGfxLevelES3 ||
        (es2 && (ext(kGL_OES_packed_depth_stencil) || ext(kGL_EXT_packed_depth_stencil)));
    c.hasFenceSync = level >= kGfxLevelES3;
    c.usesDesktopGLSL = desktop;
    c.hasMultiview = es3 && !clamped && ext(kGL_OVR_multiview);
    c.hasClipDistance = desktop || extU(kGL_EXT_clip_cull_distance);
    c.hasDepthClamp = desktop || extU(kGL_ARB_depth_clamp);
    c.hasMultisampledTextures = level >= kGfxLevelES31;
    c.hasMultisampleTextureStorage = (level >= kGfxLevelES31 && level <= kGfxLevelES32) || level >= kGfxLevelCore43;
    c.hasHighpFragmentFloat = !es2 || info.highpFragmentFloat;
    c.hasShaderTextureLod = !es2 || ext(kGL_EXT_shader_texture_lod);
    c.isVivanteTextureWorkaround = c.isVivanteGPU;
    c.hasPartialMipChain = !es2 || extU(kGL_APPLE_texture_max_level);
    c.isES2AdrenoLegacy = es2 && c.isAdrenoGPU && c.isLegacyES2GPU;
    c.hasMaliQuirk = c.isMaliGPU;
    c.isDesktopGL = desktop;
    if (es || level >= kGfxLevelCore41)
        c.hasES2Compatibility = true;
    else
        c.hasES2Compatibility = extU(kGL_ARB_ES2_compatibility);
    const bool timerExcluded = c.isNvidiaGPU || c.isTegraGPU || c.isAdrenoGPU;
    c.hasDisjointTimerQuery = !timerExcluded && extU(kGL_EXT_disjoint_timer_query);
    if (es)
        c.hasES2CompatibilityNotIntel = true;
    else if (level >= kGfxLevelCore41)
        c.hasES2CompatibilityNotIntel = !c.isIntelGPU;
    else
        c.hasES2CompatibilityNotIntel = !c.isIntelGPU && extU(kGL_ARB_ES2_compatibility);
    c.hasInternalFormatQuery2 = level >= kGfxLevelCore43 || extU(kGL_ARB_internalformat_query2);
    c.hasPolygonMode = desktop;
    c.hasClearDepthf = es || c.hasES2Compatibility;

    // Limits.
    c.maxVertexAttributes = std::min(getInt(GL_MAX_VERTEX_ATTRIBS), 15);
    c.hasVertexTextureFetch = getInt(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS) > 0 ? 1 : 0;
    if (c.hasUniformBuffer)
    {
        c.maxUniformBufferBindings = std::min(getInt(GL_MAX_UNIFORM_BUFFER_BINDINGS), 64);
        c.maxUniformBlockSize = getInt(GL_MAX_UNIFORM_BLOCK_SIZE);
        c.uniformBufferOffsetAlignment = getInt(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT);
    }
    c.maxTransformFeedbackBuffers = es2 ? 0 : 1;
    if (level >= kGfxLevelCore40)
        c.maxTransformFeedbackBuffers = std::min(getInt(0x8E70 /* GL_MAX_TRANSFORM_FEEDBACK_BUFFERS */), 4);
    c.maxVertexUniformComponents = es2 ? getInt(GL_MAX_VERTEX_UNIFORM_VECTORS) * 4 : getInt(GL_MAX_VERTEX_UNIFORM_COMPONENTS);
    c.minBufferAllocationSize = 64;
    c.maxInstancesPerConstantBuffer = c.isAdrenoGPU ? 128 : -1;
    c.instancingArraySize = c.isAdrenoGPU ? 128 : 2;
    g.maxConstantBufferSize = c.maxUniformBlockSize;

    // Program types.
    auto addType = [&](int t) { c.gpuProgramTypes[c.gpuProgramTypeCount++] = t; };
    if (es2)
        addType(5);
    else if (es3)
    {
        addType(4);
        if (level >= kGfxLevelES31)
            addType(3);
        if (level >= kGfxLevelES31AEP)
            addType(2);
    }
    else if (desktop)
    {
        addType(6);
        if (level >= kGfxLevelCore41)
            addType(7);
        if (level >= kGfxLevelCore43)
            addType(8);
    }
    g.supportedProgramTypes = 0;
    for (int i = 0; i < c.gpuProgramTypeCount; ++i)
        g.supportedProgramTypes |= 1u << c.gpuProgramTypes[i];

    // Draw buffers, arrays, shader stages.
    g.maxMRTs = c.hasDrawBuffers ? std::clamp(getInt(GL_MAX_COLOR_ATTACHMENTS), 1, 8) : 1;
    if (g.maxMRTs >= 8)
        shaderCaps |= 0x18;
    else if (g.maxMRTs >= 4)
        shaderCaps |= 0x8;
    const bool arrays = level != kGfxLevelES2 && !c.isVivanteGPU;
    // 2D arrays: the level's word has them from ES 3.0 on, but not on Vivante.
    if (arrays)
        shaderCaps |= 0x400;
    else
        shaderCaps &= ~0x400u;
    if (level == kGfxLevelES31AEP || level == kGfxLevelES32 || level >= kGfxLevelCore40 ||
        (!clamped && !es2 && (ext(kGL_ARB_texture_cube_map_array) || ext(kGL_OES_texture_cube_map_array) ||
                              ext(kGL_EXT_texture_cube_map_array))))
        shaderCaps |= 0x2000;
    const bool stageExtOk = level == kGfxLevelES31 || !clamped;
    if (level >= kGfxLevelES31AEP ||
        (stageExtOk && (ext(kGL_ARB_geometry_shader4) || ext(kGL_OES_geometry_shader) || ext(kGL_EXT_geometry_shader))))
        shaderCaps |= 0x1000;
    if (level == kGfxLevelES31AEP || level == kGfxLevelES32 || level >= kGfxLevelCore40 ||
        (stageExtOk && (ext(kGL_ARB_tessellation_shader) || ext(kGL_OES_tessellation_shader) ||
                        ext(kGL_EXT_tessellation_shader))))
        shaderCaps |= 0x30000;
    if (level >= kGfxLevelES31)
        shaderCaps |= 0x100000;
    g.maxTexUnits = std::min(getInt(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS), 32);
    g.maxTextureSize = getInt(GL_MAX_TEXTURE_SIZE);
    g.maxCubeMapSize = getInt(GL_MAX_CUBE_MAP_TEXTURE_SIZE);
    g.maxRenderTextureSize = getInt(GL_MAX_RENDERBUFFER_SIZE);
    g.maxTextureArraySlices = arrays ? getInt(GL_MAX_ARRAY_TEXTURE_LAYERS) : 1;
    shaderCaps &= ~0x800u;
    if ((c.hasUniformBuffer && (desktop || es3)) ||
        (es2 && !clamped && (ext(kGL_NV_draw_instanced) || ext(kGL_EXT_draw_instanced) || ext(kGL_ARB_draw_instanced) ||
                             HasWebGLExtension(kANGLE_instanced_arrays))))
        shaderCaps |= 0x800;
    c.hasInstancing = g.hasInstancing = (shaderCaps & 0x800) != 0;
    g.shaderCapabilityFlags = int32_t(shaderCaps);

    // GraphicsCaps fields.
    g.activeTier = sw.deviceGeneration > 17 ? 1 : 0;
    g.usesOpenGLDepthRange = true;
    const bool aniso = !clamped && (ext(kGL_EXT_texture_filter_anisotropic) ||
                                     HasWebGLExtension(kEXT_texture_filter_anisotropic));
    g.maxAnisoLevel = aniso ? getInt(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT) : 1;
    g.hasAnisoFilter = g.maxAnisoLevel > 1;
    g.hasMipMaxLevel = g.hasMipLevelLimit = c.hasPartialMipChain;
    if (level == kGfxLevelES32 || level >= kGfxLevelCore40)
        g.hasSeparateMRTBlend = true;
    else if (level == kGfxLevelCore32 || level == kGfxLevelCore33)
        g.hasSeparateMRTBlend = ext(kGL_ARB_draw_buffers_blend);
    g.hasBlendMinMax = !es2 || ext(kGL_EXT_blend_minmax);
    g.hasBlendAdvanced = pack || extU(kGL_KHR_blend_equation_advanced) || extU(kGL_NV_blend_equation_advanced);
    g.hasBlendAdvancedCoherent = extU(kGL_KHR_blend_equation_advanced_coherent) ||
        extU(kGL_NV_blend_equation_advanced_coherent);
    g.has32BitIndexBuffer = desktop || es3 || extU(kGL_OES_element_index_uint);
    g.hasTimerQuery = c.hasTimerQuery = level >= kGfxLevelCore33 ||
        (!clamped && (ext(kGL_ARB_timer_query) || ext(kGL_NV_timer_query) ||
                      (!timerExcluded && ext(kGL_EXT_disjoint_timer_query))));
    g.has3DTexture = !es2 || ext(kGL_OES_texture_3D);
    if (es2)
        g.npotSupport = clamped ? 1 : (c.isVideoCoreGPU ? 1 : (ext(kGL_OES_texture_npot) ? 2 : 1));
    else
        g.npotSupport = 2;
    g.hasNativeShadowMap = ext(kGL_EXT_shadow_samplers);
    g.hasNativeDepthTexture = !es2 || ext(kGL_OES_depth_texture) || ext(kGL_GOOGLE_depth_texture) ||
        HasWebGLExtension(kWEBGL_depth_texture) || ext(kGL_WEBGL_depth_texture) || ext(kGL_ARB_depth_texture);
    g.hasShadowDepthTexture = g.hasNativeDepthTexture && !c.isES2AdrenoLegacy && c.hasPackedDepthStencil;
    g.hasGPUFences = true;
    g.hasMipStreaming = true;
    g.vendorID = g.rendererID = 0;
    g.usesOpenGLTextureCoords = true;
    g.hasMultisampledTextures = c.hasMultisampledTextures;
    g.hasMirrorOnce = level >= kGfxLevelCore44 || extU(kGL_EXT_texture_mirror_clamp_to_edge) ||
        extU(kGL_ARB_texture_mirror_clamp_to_edge) || extU(kGL_EXT_texture_mirror_clamp) ||
        extU(kGL_ATI_texture_mirror_once);
    g.has3DRenderTexture = g.has3DTexture && arrays;
    g.sparseTextures = extU(kGL_ARB_sparse_texture) || extU(kGL_EXT_sparse_texture);
    if (level >= kGfxLevelCore43 || pack || extU(kGL_ARB_copy_image) || extU(kGL_OES_copy_image) || extU(kGL_EXT_copy_image))
        g.copyTextureSupport = 31;
    g.hasFramebufferSRGB = g.hasSRGBReadWrite;

    // Format words, default formats, stereo.
    BuildFormatSupportWords(c, g, info, g.formatCaps);
    for (auto& w : g.supportedGraphicsFormats)
        w = 0;
    for (int f = 0; f < kGraphicsFormatCount; ++f)
        if (g.formatCaps[f] & kFormatSample)
            g.supportedGraphicsFormats[f / 64] |= 1ull << (f % 64);
    auto renders = [&](int f) { return (g.formatCaps[f] & kFormatRender) != 0; };
    auto samples = [&](int f) { return (g.formatCaps[f] & kFormatSample) != 0; };
    int ldr = 8, srgb = 8;
    if (renders(4))
        srgb = 4;
    if (es && info.defaultFramebufferRGB[0] == 5 && info.defaultFramebufferRGB[1] == 6 && info.defaultFramebufferRGB[2] == 5)
        ldr = 69;
    const int forSpace = sw.colorSpace == 1 ? srgb : ldr;
    g.defaultGraphicsFormat[0] = forSpace;
    g.defaultGraphicsFormat[1] = renders(48) ? 48 : renders(52) ? 52 : forSpace;
    g.defaultFormatLDR = ldr;
    g.defaultFormatSRGB = srgb;
    g.defaultFormatForColorSpace = forSpace;
    g.defaultFormatHDR = g.defaultGraphicsFormat[1];
    g.defaultFormatSingleChannel = samples(21) ? 21 : samples(45) ? 45 : 5;
    g.isES2 = es2;
    g.hasStereo = desktop && getInt(0x0C33 /* GL_STEREO */) == 1;
    g.hasMultiviewMultisample = es3 && !clamped && ext(kGL_OVR_multiview_multisampled_render_to_texture);
    g.hasRenderTargetArrayIndexMultisample = level >= kGfxLevelES31AEP || g.hasMultiviewMultisample;
    g.hasNonES2Formats = level != kGfxLevelES2;
    g.hasShadowCompare = g.hasNativeShadowMap;
    g.hasRenderTargetArrayIndexFromAnyShader = ext(kGL_NV_viewport_array2) || ext(kGL_AMD_vertex_shader_layer) ||
        ext(kGL_ARB_shader_viewport_layer_array);
    g.featureWord = 5;
    g.hasGPUFence = true;
    g.hasProgramInterfaceQuery = (level >= kGfxLevelES31 && level <= kGfxLevelES32) || level >= kGfxLevelCore43;
    const uint32_t half = (desktop || es3 || extU(kGL_OES_vertex_half_float)) ? 10 : 0;
    const uint32_t dims[12] = {15, half, 8, 8, 10, 10, 8, 8, 10, 10, 15, 15};
    std::copy(dims, dims + 12, g.vertexFormatDimensions);
    g.driverVersionString = g.driverString;
    g.singlePassStereo = desktop ? 1 : c.hasMultiview ? 3 : g.hasRenderTargetArrayIndexFromAnyShader ? 2 : 0;

    // Multisample bits of renderable formats.
    for (int f = 1; f < kGraphicsFormatCount; ++f)
    {
        if (!renders(f) || c.maxSamples <= 1)
            continue;
        int count = c.maxSamples;
        if (!es2 && info.getFormatSamples)
            count = std::min(count, info.getFormatSamples(uint32_t(f)));
        g.formatCaps[f] |= MultisampleBitsForCount(count);
    }
    return level;
}
