#include "Runtime/GfxDevice/opengles/GLEntryPointsGLES.h"

#include "Runtime/GfxDevice/opengles/ContextLevelGLES.h"
#include "Runtime/GfxDevice/opengles/ExtensionRegistryGLES.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <dlfcn.h>

#include <mutex>
#include <string>

namespace
{
const char* const kEntryPointNames[] = {
#define X(name) #name,
#include "Runtime/GfxDevice/opengles/GLEntryPointNames.def"
#undef X
};

// Keeps the GL library among the process's libraries: the table is filled by
// name from the global namespace, which only holds libraries something links.
[[maybe_unused]] void* volatile s_GLLibraryAnchor = reinterpret_cast<void*>(&glGetError);

void* ProcessHandle()
{
    static void* handle = nullptr;
    static std::once_flag once;
    std::call_once(once, [] { handle = dlopen(nullptr, RTLD_LOCAL | RTLD_LAZY); });
    return handle;
}

void* DefaultResolver(const char* name, bool extension)
{
    void* handle = ProcessHandle();
    void* fn = handle ? dlsym(handle, name) : nullptr;
    // The GL dispatch library exports only core names; the driver's extension
    // functions are reached through EGL, which answers any name with a stub.
    // The capability record, never this pointer, decides what is called.
    if (!fn && extension)
        fn = reinterpret_cast<void*>(eglGetProcAddress(name));
    return fn;
}

GLFunctionResolver s_Resolver = &DefaultResolver;
int s_LoadedNames = 0;

struct Loader
{
    GLEntryPoints& t;

    void Core(GLEntryPoint ep)
    {
        ++s_LoadedNames;
        t.fn[ep] = LookupGLFunction(kEntryPointNames[ep]);
    }
    void Own(GLEntryPoint ep)
    {
        ++s_LoadedNames;
        t.fn[ep] = LookupGLExtensionFunction(kEntryPointNames[ep]);
    }
    // A variant fills the pointer only while it is still null.
    void Variant(GLEntryPoint ep, const char* name)
    {
        if (t.fn[ep])
            return;
        ++s_LoadedNames;
        t.fn[ep] = LookupGLExtensionFunction(name);
    }
    // A variant that replaces the pointer whenever it is found.
    void Replace(GLEntryPoint ep, const char* name)
    {
        ++s_LoadedNames;
        if (void* fn = LookupGLExtensionFunction(name))
            t.fn[ep] = fn;
    }
};
} // namespace

const char* GetGLEntryPointName(int ep) { return ep >= 0 && ep < kGLEntryPointCount ? kEntryPointNames[ep] : ""; }

void SetGLFunctionResolver(GLFunctionResolver resolver) { s_Resolver = resolver ? resolver : &DefaultResolver; }
GLFunctionResolver GetDefaultGLFunctionResolver() { return &DefaultResolver; }

void* LookupGLFunction(const char* name) { return name ? s_Resolver(name, false) : nullptr; }
void* LookupGLExtensionFunction(const char* name) { return name ? s_Resolver(name, true) : nullptr; }

void LoadGLCoreQueries(GLEntryPoints& table)
{
    table.fn[kGLEP_glGetString] = LookupGLFunction("glGetString");
    table.fn[kGLEP_glGetIntegerv] = LookupGLFunction("glGetIntegerv");
    table.fn[kGLEP_glGetStringi] = LookupGLFunction("glGetStringi");
}

int GetLastLoadedNameCount() { return s_LoadedNames; }

void LoadGLEntryPoints(GLEntryPoints& table, int level)
{
    s_LoadedNames = 0;
    for (void*& fn : table.fn)
        fn = nullptr;
    Loader l{table};

    // 1. Every core name, whatever the level: a name may be found although
    // the context cannot run it.
    for (int ep = kGLEP_glActiveTexture; ep <= kGLEP_glColorMaski; ++ep)
        l.Core(GLEntryPoint(ep));
    l.Core(kGLEP_glIsEnabled); // asked for twice in the list the driver sees

    // 2. Blend barriers are core only in OpenGL ES 3.2.
    if (level == kGfxLevelES32)
        l.Core(kGLEP_glBlendBarrier);

    // 3. Desktop names, unconditionally.
    l.Core(kGLEP_glGetQueryObjectui64v);
    l.Core(kGLEP_glDrawBuffer);
    l.Core(kGLEP_glPolygonMode);
    l.Core(kGLEP_glClearDepth);
    // Storage of compressed 3D and array textures without immutable storage.
    l.Core(kGLEP_glCompressedTexImage3D);

    // 4. Variants.
    if (HasGLExtension(kGL_ARB_draw_buffers_blend))
    {
        l.Variant(kGLEP_glBlendFuncSeparatei, "glBlendFuncSeparateiARB");
        l.Variant(kGLEP_glBlendEquationi, "glBlendEquationiARB");
        l.Variant(kGLEP_glBlendEquationSeparatei, "glBlendEquationSeparateiARB");
    }
    l.Core(kGLEP_glGetTextureParameteriv);
    l.Core(kGLEP_glGetTextureLevelParameteriv);
    l.Replace(kGLEP_glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleEXT");
    l.Variant(kGLEP_glFramebufferTexture2DMultisample, "glFramebufferTexture2DMultisampleEXT");
    l.Variant(kGLEP_glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleIMG");
    l.Variant(kGLEP_glFramebufferTexture2DMultisample, "glFramebufferTexture2DMultisampleIMG");
    l.Variant(kGLEP_glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleAPPLE");
    l.Own(kGLEP_glResolveMultisampleFramebufferAPPLE);
    l.Variant(kGLEP_glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleNV");

    static const GLEntryPoint kDebug[] = {kGLEP_glDebugMessageControl, kGLEP_glDebugMessageCallback,
        kGLEP_glDebugMessageInsert, kGLEP_glObjectLabel, kGLEP_glGetObjectLabel, kGLEP_glPushDebugGroup,
        kGLEP_glPopDebugGroup};
    if (level < kGfxLevelES32 || level > kGfxLevelLast)
    {
        for (GLEntryPoint ep : kDebug)
            l.Variant(ep, (std::string(kEntryPointNames[ep]) + "KHR").c_str());
    }
    else
    {
        for (GLEntryPoint ep : kDebug)
            l.Core(ep);
    }
    l.Own(kGLEP_glPushGroupMarkerEXT);
    l.Own(kGLEP_glPopGroupMarkerEXT);
    l.Own(kGLEP_glLabelObjectEXT);
    l.Own(kGLEP_glGetObjectLabelEXT);

    l.Variant(kGLEP_glGenQueries, "glGenQueriesEXT");
    l.Variant(kGLEP_glDeleteQueries, "glDeleteQueriesEXT");
    l.Variant(kGLEP_glBeginQuery, "glBeginQueryEXT");
    l.Variant(kGLEP_glEndQuery, "glEndQueryEXT");
    l.Variant(kGLEP_glGetQueryObjectui64v, "glGetQueryObjectui64vEXT");
    l.Variant(kGLEP_glGenQueries, "glGenQueriesEXT");
    l.Variant(kGLEP_glDeleteQueries, "glDeleteQueriesEXT");
    l.Variant(kGLEP_glBeginQuery, "glBeginQueryEXT");
    l.Variant(kGLEP_glEndQuery, "glEndQueryEXT");
    l.Variant(kGLEP_glGetQueryObjectui64v, "glGetQueryObjectui64vNV");

    if (level == kGfxLevelES32 || level >= kGfxLevelCore43)
        l.Core(kGLEP_glTexBuffer);
    if (level >= kGfxLevelCore43)
        l.Core(kGLEP_glTextureView);
    if (level == kGfxLevelES31 || level == kGfxLevelES31AEP)
        l.Variant(kGLEP_glTexBuffer, "glTexBufferEXT");
    if (level < kGfxLevelCore43)
    {
        if (HasGLExtension(kGL_ARB_texture_view))
            l.Variant(kGLEP_glTextureView, "glTextureView");
        else if (HasGLExtension(kGL_OES_texture_view))
            l.Variant(kGLEP_glTextureView, "glTextureViewOES");
        else if (HasGLExtension(kGL_EXT_texture_view))
            l.Variant(kGLEP_glTextureView, "glTextureViewEXT");
    }
    if (HasGLExtension(kGL_OES_texture_3D))
    {
        l.Variant(kGLEP_glTexImage3D, "glTexImage3DOES");
        l.Variant(kGLEP_glTexSubImage3D, "glTexSubImage3DOES");
    }
    if (HasGLExtension(kGL_OES_vertex_array_object))
    {
        l.Variant(kGLEP_glBindVertexArray, "glBindVertexArrayOES");
        l.Variant(kGLEP_glDeleteVertexArrays, "glDeleteVertexArraysOES");
        l.Variant(kGLEP_glGenVertexArrays, "glGenVertexArraysOES");
    }
    if (HasGLExtension(kGL_EXT_draw_buffers))
        l.Variant(kGLEP_glDrawBuffers, "glDrawBuffersEXT");
    else if (HasGLExtension(kGL_NV_draw_buffers))
        l.Variant(kGLEP_glDrawBuffers, "glDrawBuffersNV");
    if (HasGLExtension(kGL_NV_read_buffer))
        l.Variant(kGLEP_glReadBuffer, "glReadBufferNV");
    if (HasGLExtension(kGL_NV_framebuffer_blit))
        l.Variant(kGLEP_glBlitFramebuffer, "glBlitFramebufferNV");
    if (HasGLExtension(kGL_EXT_discard_framebuffer))
        l.Variant(kGLEP_glInvalidateFramebuffer, "glDiscardFramebufferEXT");
    if (HasGLExtension(kGL_EXT_map_buffer_range))
    {
        l.Variant(kGLEP_glMapBufferRange, "glMapBufferRangeEXT");
        l.Variant(kGLEP_glFlushMappedBufferRange, "glFlushMappedBufferRangeEXT");
        l.Variant(kGLEP_glUnmapBuffer, "glUnmapBufferOES");
        l.Variant(kGLEP_glUnmapBuffer, "glUnmapBufferEXT");
    }
    if (HasGLExtension(kGL_OES_mapbuffer))
    {
        l.Variant(kGLEP_glMapBufferOES, "glMapBufferOES");
        l.Variant(kGLEP_glUnmapBuffer, "glUnmapBufferOES");
    }
    if (HasGLExtension(kGL_OES_get_program_binary))
    {
        l.Variant(kGLEP_glGetProgramBinary, "glGetProgramBinaryOES");
        l.Variant(kGLEP_glProgramBinary, "glProgramBinaryOES");
    }
    if (HasGLExtension(kGL_OES_EGL_image))
        l.Own(kGLEP_glEGLImageTargetTexture2DOES);
    if (HasGLExtension(kGL_OES_copy_image))
        l.Variant(kGLEP_glCopyImageSubData, "glCopyImageSubDataOES");
    else if (HasGLExtension(kGL_EXT_copy_image))
        l.Variant(kGLEP_glCopyImageSubData, "glCopyImageSubDataEXT");
    if (HasGLExtension(kGL_OES_tessellation_shader))
        l.Variant(kGLEP_glPatchParameteri, "glPatchParameteriOES");
    else if (HasGLExtension(kGL_EXT_tessellation_shader))
        l.Variant(kGLEP_glPatchParameteri, "glPatchParameteriEXT");
    if (HasGLExtension(kGL_OES_draw_elements_base_vertex))
    {
        l.Variant(kGLEP_glDrawElementsBaseVertex, "glDrawElementsBaseVertexOES");
        l.Variant(kGLEP_glDrawElementsInstancedBaseVertex, "glDrawElementsInstancedBaseVertexOES");
    }
    else if (HasGLExtension(kGL_EXT_draw_elements_base_vertex))
    {
        l.Variant(kGLEP_glDrawElementsBaseVertex, "glDrawElementsBaseVertexEXT");
        l.Variant(kGLEP_glDrawElementsInstancedBaseVertex, "glDrawElementsInstancedBaseVertexEXT");
    }
    if (HasGLExtension(kGL_ARB_sparse_texture))
        l.Variant(kGLEP_glTexPageCommitment, "glTexPageCommitmentARB");
    else if (HasGLExtension(kGL_EXT_sparse_texture))
        l.Variant(kGLEP_glTexPageCommitment, "glTexPageCommitmentEXT");
    if (HasGLExtension(kGL_EXT_texture_storage))
    {
        l.Variant(kGLEP_glTexStorage2D, "glTexStorage2DEXT");
        l.Variant(kGLEP_glTexStorage3D, "glTexStorage3DEXT");
    }
    if (HasGLExtension(kGL_KHR_blend_equation_advanced))
        l.Variant(kGLEP_glBlendBarrier, "glBlendBarrierKHR");
    else if (HasGLExtension(kGL_NV_blend_equation_advanced))
        l.Variant(kGLEP_glBlendBarrier, "glBlendBarrierNV");
    if (level >= kGfxLevelES3 && level <= kGfxLevelES32 && HasGLExtension(kGL_OVR_multiview))
    {
        l.Own(kGLEP_glFramebufferTextureMultiviewOVR);
        if (HasGLExtension(kGL_OVR_multiview_multisampled_render_to_texture))
            l.Own(kGLEP_glFramebufferTextureMultisampleMultiviewOVR);
    }
    l.Variant(kGLEP_glTexImage2DMultisample, "glTexImage2DMultisample");
    l.Core(kGLEP_glTexStorage2DMultisample);
    if (HasGLExtension(kGL_ARB_direct_state_access))
        l.Core(kGLEP_glGetTextureParameteriv);
}
