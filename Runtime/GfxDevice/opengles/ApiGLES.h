#pragma once
// The GL call layer: the one object the OpenGL ES device makes its GL calls
// through. It holds the entry points resolved by name, the translation
// tables, and a cache of the GL state it has set, so that a request for the
// state GL already has costs no GL call. The caches are trusted and never
// read back: after anything outside the engine changed GL state (another
// context, a native plug-in) ResetDefaultState must run.
#include "Runtime/GfxDevice/opengles/ContextLevelGLES.h"
#include "Runtime/GfxDevice/opengles/GLEntryPointsGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/GfxDevice/opengles/TranslateGLES.h"

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

class ContextRegistryGLES;
class ApiGLES;

// Reads the driver's version, strings and extensions through the call layer,
// loads its entry points and fills both capability records and its
// translation tables; `level` comes back as the effective level.
void InitGraphicsCapsGLES(ApiGLES& api, int& level);

// The no-context marker and the invalid handle of context-owned objects.
inline void* const kNoGLContext = reinterpret_cast<void*>(uintptr_t(0xDEADDEADDEADDEADull));
constexpr uint32_t kInvalidGLName = 0xFFFFFFFFu;

// Framebuffers and vertex arrays belong to the context that made them.
struct GLHandleGLES
{
    uint32_t name = kInvalidGLName;
    void* context = kNoGLContext;
    bool operator==(const GLHandleGLES& o) const { return name == o.name && context == o.context; }
    bool operator!=(const GLHandleGLES& o) const { return !(*this == o); }
};
inline GLHandleGLES InvalidGLHandle() { return GLHandleGLES(); }

// Switchable GL capabilities: one bit each in the enabled-capability word.
enum GLCapabilityGLES
{
    kGLBlend, kGLCullFace, kGLDebugOutput, kGLDebugOutputSynchronous, kGLDepthTest, kGLDither, kGLFramebufferSRGB,
    kGLLineSmooth, kGLMultisample, kGLPolygonOffsetFill, kGLPolygonOffsetLine, kGLRasterizerDiscard,
    kGLSampleAlphaToCoverage, kGLScissorTest, kGLStencilTest, kGLTextureCubeMapSeamless, kGLProgramPointSize,
    kGLDepthClamp, kGLCapabilityCount
};
uint32_t GetGLCapabilityEnum(int capability);

// The stencil record the device state builds (engine values of functions and
// operations).
struct StencilStateGLES
{
    uint8_t enabled = 0, readMask = 0xFF, writeMask = 0xFF, unused = 0;
    uint8_t frontFunc = 8, frontPass = 0, frontFail = 0, frontDepthFail = 0;
    uint8_t backFunc = 8, backPass = 0, backFail = 0, backDepthFail = 0;
};

enum GLObjectKindGLES
{
    kGLObjectBuffer, kGLObjectShader, kGLObjectProgram, kGLObjectVertexArray, kGLObjectQuery,
    kGLObjectTransformFeedback, kGLObjectSampler, kGLObjectTexture, kGLObjectRenderbuffer, kGLObjectFramebuffer
};

// What the caller of a context switch learns when a context's objects are
// reached (the registry supplies the current context's defaults).
class ApiGLES
{
public:
    ApiGLES();

    // Once, with the context current: reads the version and extensions,
    // loads the entry points, fills the capabilities and the translation
    // tables. `level` comes back as the effective level.
    void Init(ContextRegistryGLES* registry, int& level);
    bool IsInitialized() const { return m_Initialized; }
    int GetLevel() const { return m_Level; }

    // False, changing nothing, for the no-context marker.
    bool SetCurrentContext(void* context);
    void* GetCurrentContext() const { return m_CurrentContext; }
    void ResetDefaultState(ContextRegistryGLES* registry);
    void SetCaching(bool on) { m_Caching = on; }
    bool IsCaching() const { return m_Caching; }

    // Extensions as the driver lists them; false for every name with
    // "-no-extensions".
    bool HasExtension(const char* name) const;
    // GL errors since the last check become log entries (prefix ": " text);
    // true when there were none.
    bool CheckError(const char* prefix, const char* file, int line) const;

    // Render state.
    void Enable(int capability);
    void Disable(int capability);
    bool IsEnabled(int capability) const { return (m_EnabledCaps >> capability) & 1; }
    void SetCullMode(int mode); // 0 off, 1 front, 2 back
    int GetCullMode() const { return int(m_CullMode); }
    void SetStencilState(const StencilStateGLES* state, uint32_t reference);
    void SetPolygonMode(bool wireframe);
    void SetClipDistances(uint32_t mask);
    void SetPatchVertices(int count);
    void Submit(int kind); // 0 flush, 1 finish
    int GetInteger(uint32_t name) const;
    void SetObjectLabel(int kind, uint32_t name, const char* text);
    void GetObjectLabel(int kind, uint32_t name, int bufferSize, int* length, char* text);
    void SetColorMask(bool r, bool g, bool b, bool a);

    // Shaders and programs.
    uint32_t CreateShader(int stage, const char* source);
    bool CheckShader(uint32_t& shader);
    void DeleteShader(uint32_t& shader);
    uint32_t CreateProgram(uint32_t vertex, uint32_t hull, uint32_t domain, uint32_t geometry, uint32_t fragment);
    uint32_t CreateComputeProgram(uint32_t shader);
    void LinkProgram(uint32_t program);
    bool CheckProgram(uint32_t& program);
    void DetachShaders(uint32_t program, uint32_t vertex, uint32_t hull, uint32_t domain, uint32_t geometry, uint32_t fragment);
    void UseProgram(uint32_t program, bool tessellation = false);
    void DeleteProgram(uint32_t& program);
    uint32_t GetCurrentProgram() const { return m_Program; }

    // Draws.
    void DrawElements(int topology, uintptr_t indexOffset, int indexCount, int baseVertex, int instanceCount, int indexSize);
    void DrawArrays(int topology, int first, int count, int instanceCount);
    void DrawArraysIndirect(int topology, uint32_t buffer, uintptr_t offset);
    void DrawElementsIndirect(int topology, uint32_t buffer, uintptr_t offset, int indexSize);
    void DispatchCompute(uint32_t x, uint32_t y, uint32_t z);
    void DispatchComputeIndirect(uint32_t buffer, uintptr_t offset);
    void Clear(uint32_t mask, const float color[4], bool alphaOnly, float depth, int stencil);

    // Buffers.
    uint32_t BindBuffer(uint32_t name, int target);
    uint32_t CreateBuffer(int target, intptr_t size, const void* data, uint32_t usage);
    void BufferData(uint32_t name, int target, intptr_t size, const void* data, uint32_t usage);
    void BufferSubData(uint32_t name, int target, intptr_t offset, intptr_t size, const void* data);
    void BindElementArrayBuffer(uint32_t name);
    void BindArrayBuffer(uint32_t name);
    void BindUniformBuffer(int slot, uint32_t name);
    void BindUniformBufferRange(int slot, uint32_t name, intptr_t offset, intptr_t size);
    void BindShaderStorageBuffer(int slot, uint32_t name);
    void BindAtomicCounterBuffer(int slot, uint32_t name);
    void* MapBufferRange(uint32_t name, int target, intptr_t offset, intptr_t length, uint32_t access);
    bool UnmapBuffer(uint32_t name, int target);
    void FlushMappedBufferRange(uint32_t name, int target, intptr_t offset, intptr_t length);
    void CopyBufferSubData(uint32_t source, uint32_t destination, intptr_t sourceOffset, intptr_t destinationOffset,
                           intptr_t size);
    void DeleteBuffer(uint32_t& name);

    // Vertex arrays and attributes.
    GLHandleGLES GenVertexArray();
    bool IsVertexArray(const GLHandleGLES& handle) const;
    void BindVertexArray(const GLHandleGLES& handle);
    void DeleteVertexArray(GLHandleGLES& handle);
    // stride 0: a constant attribute chosen by format and offset.
    void SetVertexAttrib(int index, uint32_t buffer, int vertexFormat, int dimension, uint32_t stride, uintptr_t offset);
    void EnableVertexAttrib(int index);
    void DisableVertexAttrib(int index);
    uint32_t GetEnabledAttribMask() const { return m_EnabledAttribs; }

    // Textures and samplers.
    uint32_t GenTexture();
    void ActiveTexture(int unit);
    void BindTexture(int unit, uint32_t name, uint32_t target);
    void BindTextureOnActiveUnit(uint32_t name, uint32_t target);
    void UnbindTextureFromAllUnits(uint32_t name);
    void DeleteTexture(uint32_t& name);
    // Storage for a texture (immutable where the format allows); returns the
    // mip count used (a request is limited to the full chain).
    int CreateTexture(uint32_t name, uint32_t target, int graphicsFormat, int mipCount, int width, int height, int depth);
    // One level (or cube face) of pixels into a texture made by CreateTexture.
    void UploadTexture(uint32_t name, uint32_t target, int graphicsFormat, int level, int face, int width, int height,
                       int depth, int size, const void* data);
    void GenerateMipmap(uint32_t name, uint32_t target);
    void SetTextureSwizzle(uint32_t name, uint32_t target, const int swizzle[4]);
    void TexBuffer(uint32_t name, int graphicsFormat, uint32_t buffer);
    // The GL target of a texture made outside the engine, among the
    // dimension's candidate targets (0 when none fits).
    uint32_t FindTextureTarget(uint32_t name, int dimension);
    uint32_t GetBoundTexture(int unit) const { return unit >= 0 && unit < 32 ? m_TextureNames[unit] : 0; }
    uint32_t CreateSampler(int filter, int wrap);
    void DeleteSampler(uint32_t& name);
    void BindSampler(int unit, uint32_t name);

    // Renderbuffers and framebuffers.
    uint32_t CreateRenderbuffer(int samples, int graphicsFormat, int width, int height);
    void DeleteRenderbuffer(uint32_t& name);
    GLHandleGLES GenFramebuffer();
    void BindFramebuffer(int index, const GLHandleGLES& handle); // 0 draw, 1 read
    GLHandleGLES GetBoundFramebuffer(int index) const { return m_Framebuffers[index & 1]; }
    void DeleteFramebuffer(GLHandleGLES& handle, const GLHandleGLES& fallback);
    // kind: 0 colour, 1 depth, 2 stencil, 3 colour and depth. readBuffer: 0
    // none, 1 leave, 2 back, 3-10 colour attachments. Rectangles: x, y, w, h.
    void BlitFramebuffer(const GLHandleGLES& source, int readBuffer, const GLHandleGLES& destination,
                         const GLHandleGLES& intermediate, const int sourceRect[4], const int destinationRect[4], int kind);
    void Blit(const GLHandleGLES& source, int readBuffer, const GLHandleGLES& destination, int width, int height, int kind);
    // Red, green, blue, alpha, depth, stencil bits, samples, sample buffers,
    // coverage samples and buffers of the bound framebuffer.
    void QueryFramebufferBits(int bits[10]) const;

    const TranslateGLES& GetTranslate() const { return m_Translate; }

    // The entry points (tests wrap them to count what reaches the driver).
    GLEntryPoints gl;

private:
    friend void InitGraphicsCapsGLES(ApiGLES& api, int& level);
    uint32_t NameForContext(const GLHandleGLES& handle) const;
    void ResetCaches();

    TranslateGLES m_Translate;
    bool m_Initialized = false;
    int m_Level = 0;
    uint32_t m_Program = 0, m_ProgramTessellation = 0;
    GLHandleGLES m_Framebuffers[2];
    uint32_t m_GenericBuffers[6] = {}; // element array, array, copy write, copy read, dispatch indirect, draw indirect
    struct UniformSlot { uint32_t name; int64_t offset, size; };
    UniformSlot m_UniformBuffers[64] = {};
    uint32_t m_TransformFeedbackBuffers[4] = {}, m_StorageBuffers[24] = {}, m_AtomicBuffers[8] = {};
    struct AttribSlot
    {
        uint32_t buffer = 0;
        uint16_t format = 0, dimension = 0;
        uint32_t stride = 0xFFFFFFFFu;
        uintptr_t offset = 0;
        bool operator==(const AttribSlot& o) const
        {
            return buffer == o.buffer && format == o.format && dimension == o.dimension && stride == o.stride && offset == o.offset;
        }
    };
    AttribSlot m_Attribs[15];
    GLHandleGLES m_VertexArray, m_DefaultVertexArray;
    uint32_t m_EnabledAttribs = 0;
    uint32_t m_CullMode = 0;
    int32_t m_PatchVertices = -1;
    const StencilStateGLES* m_StencilState = nullptr;
    uint32_t m_StencilRef = 0;
    uint32_t m_EnabledCaps = 0;
    uint32_t m_Wireframe = 0;
    uint32_t m_ClipDistances = 0;
    int32_t m_ActiveUnit = -1;
    uint32_t m_TextureNames[32] = {}, m_TextureTargets[32] = {}, m_Samplers[32] = {};
    void* m_CurrentContext = kNoGLContext;
    std::thread::id m_Thread;
    bool m_Caching = false;
};

// Feature predicates the capability set-up shares.
bool SupportsFramebufferInvalidate(int level, bool noExtensions);
bool SupportsTextureStorage(const GraphicsCapsGLES& caps, int level, bool noExtensions);
bool SupportsMultipleRenderTargets(int level);
bool SupportsTimerQuery(const GraphicsCapsGLES& caps, bool noExtensions);
// Zeroes the OpenGL ES part of a capability record.
void ResetGLESCaps(GraphicsCapsGLES& caps);

// The call layer of the current device (null before one is initialised).
ApiGLES* GetCurrentApiGLES();
void SetCurrentApiGLES(ApiGLES* api);

// The native GL context current on the calling thread, or kNoGLContext.
void* GetCurrentGraphicsContext();
// Whether a command-line switch is given ("-name" among the arguments).
bool CommandLineHasSwitch(const char* name);
