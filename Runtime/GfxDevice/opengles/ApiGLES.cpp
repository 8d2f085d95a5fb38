#include "Runtime/GfxDevice/opengles/ApiGLES.h"

#include "Runtime/Allocator/CoreRuntimeLog.h"
#include "Runtime/GfxDevice/GraphicsUtilities.h"
#include "Runtime/GfxDevice/opengles/ContextRegistryGLES.h"
#include "Runtime/GfxDevice/opengles/ExtensionRegistryGLES.h"
#include "Runtime/Logging/LogAssert.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <GLES3/gl32.h>

#include <algorithm>
#include <cstring>
#include <sstream>

// Entry points are called through the table only.
#define GL_CALL(name) reinterpret_cast<decltype(&::name)>(gl.fn[kGLEP_##name])

namespace
{
// Desktop-only entry points the ES headers do not declare.
typedef void (*PolygonModeFn)(GLenum face, GLenum mode);
typedef void (*ClearDepthFn)(double depth);
typedef void (*DrawBufferFn)(GLenum buffer);
typedef void (*LabelObjectFn)(GLenum type, GLuint object, GLsizei length, const GLchar* label);
typedef void (*GetObjectLabelFn)(GLenum type, GLuint object, GLsizei bufSize, GLsizei* length, GLchar* label);

constexpr GLenum kGL_POLYGON_OFFSET_LINE = 0x2A02, kGL_LINE_SMOOTH = 0x0B20, kGL_MULTISAMPLE = 0x809D;
constexpr GLenum kGL_FRAMEBUFFER_SRGB = 0x8DB9, kGL_TEXTURE_CUBE_MAP_SEAMLESS = 0x884F;
constexpr GLenum kGL_PROGRAM_POINT_SIZE = 0x8642, kGL_DEPTH_CLAMP = 0x864F, kGL_LINE = 0x1B01, kGL_FILL = 0x1B02;
constexpr GLenum kGL_CLIP_DISTANCE0 = 0x3000;

ApiGLES* s_CurrentApi = nullptr;

const GLenum kCapabilityEnums[kGLCapabilityCount] = {GL_BLEND, GL_CULL_FACE, GL_DEBUG_OUTPUT,
    GL_DEBUG_OUTPUT_SYNCHRONOUS, GL_DEPTH_TEST, GL_DITHER, kGL_FRAMEBUFFER_SRGB, kGL_LINE_SMOOTH, kGL_MULTISAMPLE,
    GL_POLYGON_OFFSET_FILL, kGL_POLYGON_OFFSET_LINE, GL_RASTERIZER_DISCARD, GL_SAMPLE_ALPHA_TO_COVERAGE,
    GL_SCISSOR_TEST, GL_STENCIL_TEST, kGL_TEXTURE_CUBE_MAP_SEAMLESS, kGL_PROGRAM_POINT_SIZE, kGL_DEPTH_CLAMP};

const char* ErrorText(GLenum error)
{
    switch (error)
    {
        case 0x500: return "GL_INVALID_ENUM: enum argument out of range";
        case 0x501: return "GL_INVALID_VALUE: Numeric argument out of range";
        case 0x502: return "GL_INVALID_OPERATION: Operation illegal in current state";
        case 0x503: return "GL_STACK_OVERFLOW_KHR: OpenGL stack overflow";
        case 0x504: return "GL_STACK_UNDERFLOW_KHR: OpenGL stack underflow";
        case 0x505: return "GL_OUT_OF_MEMORY: Not enough memory left to execute command";
        case 0x506: return "GL_INVALID_FRAMEBUFFER_OPERATION: Framebuffer is not complete or incompatible with command";
        default: return "Unknown error";
    }
}

bool IsNothing(uint32_t name) { return name == 0 || name == kInvalidGLName; }
} // namespace

void LogGLError(const char* prefix, const char* text, const char* file, int line)
{
    std::string message = prefix ? std::string(prefix) + ": " + text : std::string(text);
    LogEntry entry;
    entry.message = message.c_str();
    entry.file = file ? file : "";
    entry.line = line;
    entry.mode = kAssert;
    entry.forwardToCallbacks = true;
    DispatchLogEntry(entry);
}

uint32_t GetGLCapabilityEnum(int c) { return c >= 0 && c < kGLCapabilityCount ? kCapabilityEnums[c] : 0; }

ApiGLES* GetCurrentApiGLES() { return s_CurrentApi; }
void SetCurrentApiGLES(ApiGLES* api) { s_CurrentApi = api; }

void* GetCurrentGraphicsContext()
{
    EGLContext context = eglGetCurrentContext();
    return context == EGL_NO_CONTEXT ? kNoGLContext : static_cast<void*>(context);
}

bool CommandLineHasSwitch(const char* name) { return CoreRuntimeHasSwitch(name, nullptr); }

ApiGLES::ApiGLES() { ResetCaches(); }

void ApiGLES::ResetCaches()
{
    m_Program = m_ProgramTessellation = 0;
    m_Framebuffers[0] = m_Framebuffers[1] = InvalidGLHandle();
    std::fill(std::begin(m_GenericBuffers), std::end(m_GenericBuffers), kInvalidGLName);
    m_VertexArray = InvalidGLHandle();
    m_EnabledCaps = 0;
    m_ActiveUnit = -1;
    for (int i = 0; i < 32; ++i)
    {
        m_TextureNames[i] = 0;
        m_TextureTargets[i] = GL_TEXTURE_2D;
        m_Samplers[i] = kInvalidGLName;
    }
}

void ApiGLES::Init(ContextRegistryGLES* registry, int& level)
{
    (void)registry;
    m_CurrentContext = GetCurrentGraphicsContext();
    SetCurrentApiGLES(this);
    InitGraphicsCapsGLES(*this, level);
    for (int i = 0; i < 32; ++i)
        m_TextureTargets[i] = GL_TEXTURE_2D;
    m_Initialized = true;
}

void InitGraphicsCapsGLES(ApiGLES& api, int& level)
{
    GLEntryPoints& gl = api.gl;
    TranslateGLES& translate = api.m_Translate;
    GLCapsSwitches sw;
    sw.forceClamped = CommandLineHasSwitch("force-clamped");
    sw.noExtensions = CommandLineHasSwitch("no-extensions");
    sw.forceDesktopContext = CommandLineHasSwitch("force-desktop-glcontext");
    sw.videoMemoryMB = GetVideoMemoryMB();
    sw.colorSpace = GetActiveColorSpace();

    // The version and the extension list come first: the loader's variants
    // depend on the extensions.
    LoadGLCoreQueries(gl);
    auto getString = GL_CALL(glGetString);
    auto getIntegerv = GL_CALL(glGetIntegerv);
    auto getStringi = GL_CALL(glGetStringi);
    auto str = [&](GLenum name) {
        const GLubyte* s = getString ? getString(name) : nullptr;
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
    };
    GLDriverInfo info;
    info.vendor = str(GL_VENDOR);
    info.renderer = str(GL_RENDERER);
    info.version = str(GL_VERSION);
    if (!sw.noExtensions)
    {
        const bool fromString = level == kGfxLevelES2 ||
            (IsGfxLevelES(level) && info.renderer.compare(0, 13, "Adreno (TM) 3") == 0);
        if (fromString)
        {
            std::istringstream words(str(GL_EXTENSIONS));
            for (std::string w; words >> w;)
                info.extensions.push_back(w);
        }
        else if (getIntegerv && getStringi)
        {
            GLint count = 0;
            getIntegerv(GL_NUM_EXTENSIONS, &count);
            for (GLint i = 0; i < count; ++i)
                if (const GLubyte* s = getStringi(GL_EXTENSIONS, GLuint(i)))
                    info.extensions.emplace_back(reinterpret_cast<const char*>(s));
        }
    }
    BuildExtensionRegistry(info.extensions);
    LoadGLEntryPoints(gl, level);

    if (level != kGfxLevelES2 && getIntegerv)
    {
        getIntegerv(GL_MAJOR_VERSION, &info.major);
        getIntegerv(GL_MINOR_VERSION, &info.minor);
    }
    info.getInteger = [&api](uint32_t name) { return api.GetInteger(name); };
    const int requested = level;
    auto formatSamples = [&gl, &translate](uint32_t format) {
        GLint samples = 0;
        auto query = GL_CALL(glGetInternalformativ);
        auto getError = GL_CALL(glGetError);
        if (!query || !getError)
            return 0;
        query(GL_RENDERBUFFER, translate.GetFormatDesc(int(format)).internalFormat, GL_SAMPLES, 1, &samples);
        // A format the driver will not describe gets no multisampling, and
        // leaves no error behind for the next check to blame on someone else.
        bool failed = false;
        while (getError() != GL_NO_ERROR)
            failed = true;
        return failed ? 0 : int(samples);
    };
    if (level == kGfxLevelES2)
    {
        GLint range[2] = {0, 0}, precision = 0;
        if (auto fn = GL_CALL(glGetShaderPrecisionFormat))
            fn(GL_FRAGMENT_SHADER, GL_HIGH_FLOAT, range, &precision);
        info.highpFragmentFloat = range[0] != 0 || range[1] != 0 || precision != 0;
    }
    GLint bits[3] = {8, 8, 8};
    if (getIntegerv && IsGfxLevelES(level))
    {
        getIntegerv(GL_RED_BITS, &bits[0]);
        getIntegerv(GL_GREEN_BITS, &bits[1]);
        getIntegerv(GL_BLUE_BITS, &bits[2]);
    }
    std::copy(bits, bits + 3, info.defaultFramebufferRGB);

    GraphicsCapsGLES& caps = GetGraphicsCapsGLES();
    GraphicsCaps& engineCaps = GetGraphicsCaps();
    // The sample query names GL internal formats, so the capabilities are
    // derived once to build the tables and again with the query.
    level = DeriveGraphicsCapsGLES(info, requested, sw, caps, engineCaps);
    translate.BuildTranslationTables(caps, engineCaps, level);
    info.getFormatSamples = formatSamples;
    level = DeriveGraphicsCapsGLES(info, requested, sw, caps, engineCaps);
    translate.BuildTranslationTables(caps, engineCaps, level);
    api.m_Level = level;

    ConsolePrintf("Renderer: %s\n", info.renderer.c_str());
    ConsolePrintf("Vendor:   %s\n", info.vendor.c_str());
    ConsolePrintf("Version:  %s\n", info.version.c_str());
    ConsolePrintf("GLES:     %d\n", caps.esVersionFromString);
    if (info.extensions.empty())
        ConsolePrintf("%s\n", "glGetString(GL_EXTENSIONS) - failure");
    else
        ConsolePrintLongText(JoinExtensionNames(info.extensions).c_str() + 1, 1000);

}

bool ApiGLES::SetCurrentContext(void* context)
{
    if (context == kNoGLContext)
        return false;
    m_CurrentContext = context;
    return true;
}

bool SupportsFramebufferInvalidate(int level, bool noExtensions)
{
    if (IsGfxLevelCore(level))
        return false;
    if (IsGfxLevelES3(level))
        return true;
    if (level != kGfxLevelES2 || noExtensions)
        return false;
    return HasGLExtension(kGL_ARB_invalidate_subdata) || HasGLExtension(kGL_EXT_discard_framebuffer);
}

bool SupportsTextureStorage(const GraphicsCapsGLES& caps, int level, bool noExtensions)
{
    if (level >= kGfxLevelCore42 || IsGfxLevelES3(level))
        return true;
    if (noExtensions)
        return false;
    if (HasGLExtension(kGL_ARB_texture_storage))
        return true;
    if (HasGLExtension(kGL_EXT_texture_storage))
        return level != kGfxLevelES2 || HasGLExtension(kGL_APPLE_texture_max_level) || caps.majorVersion > 2;
    return false;
}

bool SupportsMultipleRenderTargets(int level)
{
    if (level >= kGfxLevelES3 && level <= kGfxLevelLast)
        return true;
    if (level == kGfxLevelES2)
        return HasWebGLExtension(kWEBGL_draw_buffers) ||
            (HasGLExtension(kGL_NV_draw_buffers) && HasGLExtension(kGL_NV_fbo_color_attachments));
    return false;
}

bool SupportsTimerQuery(const GraphicsCapsGLES& caps, bool noExtensions)
{
    if (caps.isNvidiaGPU || caps.isTegraGPU || caps.isAdrenoGPU || noExtensions)
        return false;
    return HasGLExtension(kGL_EXT_disjoint_timer_query);
}

void ResetGLESCaps(GraphicsCapsGLES& caps) { caps = GraphicsCapsGLES(); }

bool ApiGLES::HasExtension(const char* name) const
{
    if (!name || CommandLineHasSwitch("no-extensions"))
        return false;
    auto getString = GL_CALL(glGetString);
    if (m_Level == kGfxLevelES2 || !m_Initialized)
    {
        const GLubyte* list = getString ? getString(GL_EXTENSIONS) : nullptr;
        return list && ExtensionListHasName(reinterpret_cast<const char*>(list), name);
    }
    auto getStringi = GL_CALL(glGetStringi);
    if (!getStringi)
        return false;
    const int count = GetInteger(GL_NUM_EXTENSIONS);
    for (int i = 0; i < count; ++i)
    {
        const GLubyte* s = getStringi(GL_EXTENSIONS, GLuint(i));
        if (s && std::strcmp(reinterpret_cast<const char*>(s), name) == 0)
            return true;
    }
    return false;
}

bool ApiGLES::CheckError(const char* prefix, const char* file, int line) const
{
    auto getError = GL_CALL(glGetError);
    if (!getError)
        return true;
    constexpr int kLimit = 10;
    int reported = 0;
    for (;;)
    {
        const GLenum error = getError();
        if (error == GL_NO_ERROR)
            return reported == 0;
        LogGLError(prefix, ErrorText(error), file, line);
        if (++reported > kLimit)
        {
            ConsolePrintf("GLES: error count exceeds %i, stop reporting errors\n", kLimit);
            return false;
        }
    }
}

// Render state ---------------------------------------------------------------

void ApiGLES::Enable(int c)
{
    const uint32_t bit = 1u << c;
    if (m_Caching && (m_EnabledCaps & bit))
        return;
    m_EnabledCaps |= bit;
    GL_CALL(glEnable)(kCapabilityEnums[c]);
}

void ApiGLES::Disable(int c)
{
    const uint32_t bit = 1u << c;
    if (m_Caching && !(m_EnabledCaps & bit))
        return;
    m_EnabledCaps &= ~bit;
    GL_CALL(glDisable)(kCapabilityEnums[c]);
}

void ApiGLES::SetCullMode(int mode)
{
    if (m_Caching && uint32_t(mode) == m_CullMode)
        return;
    m_CullMode = uint32_t(mode);
    if (mode == 0)
        Disable(kGLCullFace);
    else if (mode == 1 || mode == 2)
    {
        GL_CALL(glCullFace)(mode == 1 ? GL_FRONT : GL_BACK);
        if (!IsEnabled(kGLCullFace))
            Enable(kGLCullFace);
    }
}

void ApiGLES::SetStencilState(const StencilStateGLES* s, uint32_t reference)
{
    // Compared by identity: state records are unique per description.
    if (s == m_StencilState && reference == m_StencilRef)
        return;
    m_StencilState = s;
    m_StencilRef = reference;
    if (!s)
        return;
    if (s->enabled)
        Enable(kGLStencilTest);
    else
        Disable(kGLStencilTest);
    GL_CALL(glStencilFuncSeparate)(GL_FRONT, GetCompareFunctionGLES(s->frontFunc), GLint(reference), s->readMask);
    GL_CALL(glStencilOpSeparate)(GL_FRONT, GetStencilOperationGLES(s->frontFail), GetStencilOperationGLES(s->frontDepthFail),
                                 GetStencilOperationGLES(s->frontPass));
    GL_CALL(glStencilFuncSeparate)(GL_BACK, GetCompareFunctionGLES(s->backFunc), GLint(reference), s->readMask);
    GL_CALL(glStencilOpSeparate)(GL_BACK, GetStencilOperationGLES(s->backFail), GetStencilOperationGLES(s->backDepthFail),
                                 GetStencilOperationGLES(s->backPass));
    GL_CALL(glStencilMask)(s->writeMask);
}

void ApiGLES::SetPolygonMode(bool wireframe)
{
    if (!GetGraphicsCapsGLES().hasPolygonMode)
        return;
    if (m_Caching && m_Wireframe == uint32_t(wireframe))
        return;
    m_Wireframe = wireframe;
    auto polygonMode = reinterpret_cast<PolygonModeFn>(gl.fn[kGLEP_glPolygonMode]);
    if (wireframe)
    {
        if (!IsEnabled(kGLPolygonOffsetLine))
            Enable(kGLPolygonOffsetLine);
        polygonMode(GL_FRONT_AND_BACK, kGL_LINE);
    }
    else
    {
        if (IsEnabled(kGLPolygonOffsetLine))
            Disable(kGLPolygonOffsetLine);
        polygonMode(GL_FRONT_AND_BACK, kGL_FILL);
    }
}

void ApiGLES::SetClipDistances(uint32_t mask)
{
    if (!GetGraphicsCapsGLES().hasClipDistance)
        return;
    if (m_Caching && mask == m_ClipDistances)
        return;
    const uint32_t both = mask | m_ClipDistances;
    for (int i = 0; i < 32 && (both >> i); ++i)
    {
        const uint32_t bit = 1u << i;
        // Without caching every distance below the highest is sent.
        if (!m_Caching || (mask & bit) != (m_ClipDistances & bit))
        {
            if (mask & bit)
                GL_CALL(glEnable)(kGL_CLIP_DISTANCE0 + GLenum(i));
            else
                GL_CALL(glDisable)(kGL_CLIP_DISTANCE0 + GLenum(i));
        }
    }
    m_ClipDistances = mask;
}

void ApiGLES::SetPatchVertices(int count)
{
    if (m_Caching && m_PatchVertices == count)
        return;
    m_PatchVertices = count;
    GL_CALL(glPatchParameteri)(GL_PATCH_VERTICES, count);
}

void ApiGLES::Submit(int kind)
{
    if (kind == 0)
        GL_CALL(glFlush)();
    else if (kind == 1)
        GL_CALL(glFinish)();
}

int ApiGLES::GetInteger(uint32_t name) const
{
    GLint value = 0;
    if (auto fn = GL_CALL(glGetIntegerv))
        fn(name, &value);
    return value;
}

void ApiGLES::SetObjectLabel(int kind, uint32_t name, const char* text)
{
    if (!GetGraphicsCapsGLES().hasDebugLabel || !text)
        return;
    if (auto fn = reinterpret_cast<LabelObjectFn>(gl.fn[kGLEP_glLabelObjectEXT]))
        fn(m_Translate.GetObjectLabelNamespace(kind), name, 0, text);
}

void ApiGLES::GetObjectLabel(int kind, uint32_t name, int bufferSize, int* length, char* text)
{
    if (!GetGraphicsCapsGLES().hasDebugLabel)
        return;
    if (auto fn = reinterpret_cast<GetObjectLabelFn>(gl.fn[kGLEP_glGetObjectLabelEXT]))
        fn(m_Translate.GetObjectLabelNamespace(kind), name, bufferSize, length, text);
}

void ApiGLES::SetColorMask(bool r, bool g, bool b, bool a) { GL_CALL(glColorMask)(r, g, b, a); }

// Shaders and programs ---------------------------------------------------------

uint32_t ApiGLES::CreateShader(int stage, const char* source)
{
    const GLuint shader = GL_CALL(glCreateShader)(GetShaderStageGLES(stage));
    GL_CALL(glShaderSource)(shader, 1, &source, nullptr);
    GL_CALL(glCompileShader)(shader);
    return shader;
}

bool ApiGLES::CheckShader(uint32_t& shader)
{
    GLint status = 0;
    GL_CALL(glGetShaderiv)(shader, GL_COMPILE_STATUS, &status);
    if (status == 1)
        return true;
    GLint length = 0;
    GL_CALL(glGetShaderiv)(shader, GL_INFO_LOG_LENGTH, &length);
    if (length > 1)
    {
        std::string log(std::size_t(length), '\0');
        GL_CALL(glGetShaderInfoLog)(shader, length, nullptr, log.data());
        ConsolePrintf("%s\n", log.c_str());
    }
    else
        ErrorString("GLSL compilation failed, no infolog provided");
    DeleteShader(shader);
    return false;
}

void ApiGLES::DeleteShader(uint32_t& shader)
{
    if (IsNothing(shader))
        return;
    GL_CALL(glDeleteShader)(shader);
    shader = kInvalidGLName;
}

uint32_t ApiGLES::CreateProgram(uint32_t vertex, uint32_t hull, uint32_t domain, uint32_t geometry, uint32_t fragment)
{
    const GLuint program = GL_CALL(glCreateProgram)();
    for (uint32_t s : {vertex, hull, domain, geometry, fragment})
        if (s != 0)
            GL_CALL(glAttachShader)(program, s);
    return program;
}

uint32_t ApiGLES::CreateComputeProgram(uint32_t shader)
{
    const GLuint program = GL_CALL(glCreateProgram)();
    GL_CALL(glAttachShader)(program, shader);
    GL_CALL(glLinkProgram)(program);
    return program;
}

void ApiGLES::LinkProgram(uint32_t program) { GL_CALL(glLinkProgram)(program); }

bool ApiGLES::CheckProgram(uint32_t& program)
{
    GLint status = 0;
    GL_CALL(glGetProgramiv)(program, GL_LINK_STATUS, &status);
    if (status == 1)
        return true;
    GLint length = 0;
    GL_CALL(glGetProgramiv)(program, GL_INFO_LOG_LENGTH, &length);
    if (length > 1)
    {
        std::string log(std::size_t(length), '\0');
        GL_CALL(glGetProgramInfoLog)(program, length, nullptr, log.data());
        QUELT_LOG_AT(kError, 0, "-------- GLSL link error: %s\n\n", log.c_str());
    }
    else
        ErrorString("-------- GLSL link failed, no info log provided.");
    DeleteProgram(program);
    return false;
}

void ApiGLES::DetachShaders(uint32_t program, uint32_t vertex, uint32_t hull, uint32_t domain, uint32_t geometry,
                            uint32_t fragment)
{
    for (uint32_t s : {vertex, hull, domain, geometry, fragment})
        if (s != 0)
            GL_CALL(glDetachShader)(program, s);
}

void ApiGLES::UseProgram(uint32_t program, bool tessellation)
{
    if (m_Caching && program == m_Program)
        return;
    m_Program = program;
    m_ProgramTessellation = tessellation ? 1 : 0;
    GL_CALL(glUseProgram)(program);
}

void ApiGLES::DeleteProgram(uint32_t& program)
{
    if (IsNothing(program))
        return;
    if (program == m_Program)
    {
        m_Program = 0;
        m_ProgramTessellation = 0;
        GL_CALL(glUseProgram)(0);
    }
    GL_CALL(glDeleteProgram)(program);
    program = kInvalidGLName;
}

// Draws ---------------------------------------------------------------------------

void ApiGLES::DrawElements(int topology, uintptr_t indexOffset, int indexCount, int baseVertex, int instanceCount,
                           int indexSize)
{
    if (indexSize == 4 && !GetGraphicsCaps().has32BitIndexBuffer)
    {
        WarningString("OpenGL: GPU does not support 32 bit mesh index buffers; skipped draw call");
        return;
    }
    const GLenum type = indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    const GLenum mode = m_ProgramTessellation ? GL_PATCHES : GetTopologyGLES(topology);
    const void* offset = reinterpret_cast<const void*>(indexOffset);
    const bool instanced = instanceCount >= 2 && GetGraphicsCaps().hasInstancing;
    if (baseVertex != 0 && GetGraphicsCapsGLES().hasDrawBaseVertex)
    {
        if (instanced)
            GL_CALL(glDrawElementsInstancedBaseVertex)(mode, indexCount, type, offset, instanceCount, baseVertex);
        else
            GL_CALL(glDrawElementsBaseVertex)(mode, indexCount, type, offset, baseVertex);
    }
    else if (instanced)
        GL_CALL(glDrawElementsInstanced)(mode, indexCount, type, offset, instanceCount);
    else
        GL_CALL(glDrawElements)(mode, indexCount, type, offset);
}

void ApiGLES::DrawArrays(int topology, int first, int count, int instanceCount)
{
    const GLenum mode = m_ProgramTessellation ? GL_PATCHES : GetTopologyGLES(topology);
    if (instanceCount >= 2 && GetGraphicsCaps().hasInstancing)
        GL_CALL(glDrawArraysInstanced)(mode, first, count, instanceCount);
    else
        GL_CALL(glDrawArrays)(mode, first, count);
}

void ApiGLES::DrawArraysIndirect(int topology, uint32_t buffer, uintptr_t offset)
{
    if (!m_Caching || m_GenericBuffers[5] != buffer)
    {
        m_GenericBuffers[5] = buffer;
        GL_CALL(glBindBuffer)(GL_DRAW_INDIRECT_BUFFER, buffer);
    }
    GL_CALL(glDrawArraysIndirect)(GetTopologyGLES(topology), reinterpret_cast<const void*>(offset));
}

void ApiGLES::DrawElementsIndirect(int topology, uint32_t buffer, uintptr_t offset, int indexSize)
{
    if (!m_Caching || m_GenericBuffers[5] != buffer)
    {
        m_GenericBuffers[5] = buffer;
        GL_CALL(glBindBuffer)(GL_DRAW_INDIRECT_BUFFER, buffer);
    }
    GL_CALL(glDrawElementsIndirect)(GetTopologyGLES(topology), indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                                    reinterpret_cast<const void*>(offset));
}

void ApiGLES::DispatchCompute(uint32_t x, uint32_t y, uint32_t z) { GL_CALL(glDispatchCompute)(x, y, z); }

void ApiGLES::DispatchComputeIndirect(uint32_t buffer, uintptr_t offset)
{
    if (!m_Caching || m_GenericBuffers[4] != buffer)
    {
        m_GenericBuffers[4] = buffer;
        GL_CALL(glBindBuffer)(GL_DISPATCH_INDIRECT_BUFFER, buffer);
    }
    GL_CALL(glDispatchComputeIndirect)(GLintptr(offset));
}

void ApiGLES::Clear(uint32_t mask, const float color[4], bool alphaOnly, float depth, int stencil)
{
    if (mask == 0)
        return;
    if (alphaOnly)
        GL_CALL(glColorMask)(false, false, false, true);
    if (mask & GL_COLOR_BUFFER_BIT)
        GL_CALL(glClearColor)(color[0], color[1], color[2], color[3]);
    if (mask & GL_DEPTH_BUFFER_BIT)
    {
        if (GetGraphicsCapsGLES().hasClearDepthf || !gl.fn[kGLEP_glClearDepth])
            GL_CALL(glClearDepthf)(depth);
        else
            reinterpret_cast<ClearDepthFn>(gl.fn[kGLEP_glClearDepth])(double(depth));
    }
    if (mask & GL_STENCIL_BUFFER_BIT)
        GL_CALL(glClearStencil)(stencil);
    GL_CALL(glClear)(mask);
    if (alphaOnly)
        GL_CALL(glColorMask)(true, true, true, true);
}

// Default state -------------------------------------------------------------------

void ApiGLES::ResetDefaultState(ContextRegistryGLES* registry)
{
    const GraphicsCapsGLES& caps = GetGraphicsCapsGLES();
    const GraphicsCaps& engineCaps = GetGraphicsCaps();
    // 1.
    m_CurrentContext = GetCurrentGraphicsContext();
    m_Thread = std::this_thread::get_id();
    m_Caching = false;
    m_EnabledCaps = 0;
    // 2.
    Disable(kGLDepthTest);
    Disable(kGLBlend);
    Disable(kGLSampleAlphaToCoverage);
    Disable(kGLStencilTest);
    Disable(kGLPolygonOffsetFill);
    Disable(kGLScissorTest);
    Enable(kGLDither);
    if (IsGfxLevelCore(m_Level) && engineCaps.hasMultiSample)
        Enable(kGLMultisample);
    if (caps.isDesktopContext)
        Enable(kGLTextureCubeMapSeamless);
    if (IsGfxLevelCore(m_Level))
        Enable(kGLProgramPointSize);
    // 3.
    GL_CALL(glDepthMask)(false);
    Enable(kGLDepthTest);
    GL_CALL(glDepthFunc)(GL_ALWAYS);
    GL_CALL(glColorMask)(true, true, true, true);
    GL_CALL(glBlendFuncSeparate)(GL_ONE, GL_ZERO, GL_ONE, GL_ZERO);
    GL_CALL(glBlendEquationSeparate)(GL_FUNC_ADD, GL_FUNC_ADD);
    // 4.
    for (GLenum face : {GLenum(GL_FRONT), GLenum(GL_BACK)})
    {
        GL_CALL(glStencilFuncSeparate)(face, GL_ALWAYS, 0, 0xFF);
        GL_CALL(glStencilOpSeparate)(face, GL_KEEP, GL_KEEP, GL_KEEP);
    }
    GL_CALL(glStencilMask)(0xFF);
    m_StencilState = nullptr;
    m_StencilRef = 0;
    // 5.
    m_CullMode = 0xFFFFFFFFu;
    SetCullMode(2);
    GL_CALL(glFrontFace)(GL_CW);
    // 6.
    if (caps.hasPolygonMode)
        SetPolygonMode(false);
    if (caps.hasClipDistance)
    {
        m_ClipDistances = 0;
        SetClipDistances(0);
    }
    // 7.
    const int units = std::min(engineCaps.maxTexUnits, 32);
    for (uint32_t& s : m_Samplers)
        s = kInvalidGLName;
    if (caps.hasSamplerObjects)
        for (int u = 0; u < units; ++u)
        {
            m_Samplers[u] = 0;
            GL_CALL(glBindSampler)(GLuint(u), 0);
        }
    // 8.
    std::fill(std::begin(m_GenericBuffers), std::end(m_GenericBuffers), kInvalidGLName);
    GL_CALL(glBindBuffer)(GL_ARRAY_BUFFER, 0);
    GL_CALL(glBindBuffer)(GL_ELEMENT_ARRAY_BUFFER, 0);
    m_GenericBuffers[0] = m_GenericBuffers[1] = 0;
    if (caps.hasIndirectDraw)
    {
        GL_CALL(glBindBuffer)(GL_DRAW_INDIRECT_BUFFER, 0);
        m_GenericBuffers[5] = 0;
    }
    if (caps.hasCopyBuffer)
    {
        GL_CALL(glBindBuffer)(GL_COPY_READ_BUFFER, 0);
        GL_CALL(glBindBuffer)(GL_COPY_WRITE_BUFFER, 0);
        m_GenericBuffers[2] = m_GenericBuffers[3] = 0;
    }
    // 9.
    if (caps.hasUniformBuffer)
        for (int slot = 0; slot < std::min(caps.maxUniformBufferBindings, 64); ++slot)
        {
            m_UniformBuffers[slot] = {kInvalidGLName, 0, 0};
            GL_CALL(glBindBufferBase)(GL_UNIFORM_BUFFER, GLuint(slot), 0);
        }
    // 10.
    m_PatchVertices = -1;
    // 11.
    for (int slot = 0; slot < std::min(caps.maxTransformFeedbackBuffers, 4); ++slot)
    {
        m_TransformFeedbackBuffers[slot] = kInvalidGLName;
        GL_CALL(glBindBufferBase)(GL_TRANSFORM_FEEDBACK_BUFFER, GLuint(slot), 0);
    }
    // 12.
    if (caps.hasComputeShaders)
    {
        for (int slot = 0; slot < std::min(caps.maxShaderStorageBufferBindings, 24); ++slot)
        {
            m_StorageBuffers[slot] = kInvalidGLName;
            GL_CALL(glBindBufferBase)(GL_SHADER_STORAGE_BUFFER, GLuint(slot), 0);
        }
        for (int slot = 0; slot < std::min(caps.maxAtomicCounterBufferBindings, 8); ++slot)
        {
            m_AtomicBuffers[slot] = kInvalidGLName;
            GL_CALL(glBindBufferBase)(GL_ATOMIC_COUNTER_BUFFER, GLuint(slot), 0);
        }
        GL_CALL(glBindBuffer)(GL_DISPATCH_INDIRECT_BUFFER, 0);
        m_GenericBuffers[4] = 0;
    }
    // 13.
    m_Program = 0;
    m_ProgramTessellation = 0;
    GL_CALL(glUseProgram)(0);
    // 14.
    m_ActiveUnit = -1;
    for (int u = units - 1; u >= 0; --u)
    {
        m_TextureNames[u] = 0;
        BindTexture(u, 0, GL_TEXTURE_2D);
    }
    // 15.
    if (m_Level != kGfxLevelES2)
        GL_CALL(glPixelStorei)(GL_UNPACK_ROW_LENGTH, 0);
    GL_CALL(glPixelStorei)(GL_PACK_ALIGNMENT, 1);
    GL_CALL(glPixelStorei)(GL_UNPACK_ALIGNMENT, 1);
    // 16.
    m_Framebuffers[0] = m_Framebuffers[1] = InvalidGLHandle();
    BindFramebuffer(0, registry ? registry->GetDefaultFramebuffer() : GLHandleGLES{0, kNoGLContext});
    BindFramebuffer(1, GLHandleGLES{0, kNoGLContext});
    // 17.
    m_DefaultVertexArray = registry ? registry->GetDefaultVertexArray() : GLHandleGLES{0, kNoGLContext};
    if (caps.useVertexArrayObjects)
    {
        m_VertexArray = InvalidGLHandle();
        BindVertexArray(m_DefaultVertexArray);
    }
    // 18.
    m_EnabledAttribs = ~0u;
    for (int i = 0; i < caps.maxVertexAttributes; ++i)
        DisableVertexAttrib(i);
    m_EnabledAttribs = 0;
    // 19.
    m_Caching = true;
}
