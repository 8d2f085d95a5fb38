// The call layer's resource operations: buffers, vertex arrays, textures,
// samplers, renderbuffers and framebuffers, each with its binding cache kept
// true across deletes.
#include "Runtime/GfxDevice/opengles/ApiGLES.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <GLES3/gl32.h>

#include <algorithm>

#define GL_CALL(name) reinterpret_cast<decltype(&::name)>(gl.fn[kGLEP_##name])

namespace
{
bool IsNothing(uint32_t name) { return name == 0 || name == kInvalidGLName; }

int FullMipChain(int width, int height, int depth)
{
    int size = std::max(std::max(width, height), std::max(depth, 1));
    int levels = 1;
    while (size > 1)
    {
        size >>= 1;
        ++levels;
    }
    return levels;
}

int GenericSlot(GLenum target)
{
    switch (target)
    {
        case GL_ELEMENT_ARRAY_BUFFER: return 0;
        case GL_ARRAY_BUFFER: return 1;
        case GL_COPY_WRITE_BUFFER: return 2;
        case GL_COPY_READ_BUFFER: return 3;
        case GL_DISPATCH_INDIRECT_BUFFER: return 4;
        case GL_DRAW_INDIRECT_BUFFER: return 5;
        default: return -1;
    }
}
} // namespace

uint32_t ApiGLES::NameForContext(const GLHandleGLES& handle) const
{
    // A name made in another context must never reach GL by accident.
    if (handle.name != 0 && handle.context != m_CurrentContext)
        return kInvalidGLName;
    return handle.name;
}

// Buffers ---------------------------------------------------------------------

uint32_t ApiGLES::BindBuffer(uint32_t name, int target)
{
    const GraphicsCapsGLES& caps = GetGraphicsCapsGLES();
    // Uploads go through one target so that they never disturb the element
    // array binding of the current vertex array.
    const GLenum glTarget = caps.isMaliGPU ? GetBufferTargetGLES(target)
                                           : (caps.hasCopyBuffer ? GL_COPY_WRITE_BUFFER : GL_ARRAY_BUFFER);
    const int slot = GenericSlot(glTarget);
    if (m_Caching && slot >= 0 && m_GenericBuffers[slot] == name)
        return glTarget;
    if (slot >= 0)
        m_GenericBuffers[slot] = name;
    GL_CALL(glBindBuffer)(glTarget, name);
    return glTarget;
}

uint32_t ApiGLES::CreateBuffer(int target, intptr_t size, const void* data, uint32_t usage)
{
    GLuint name = 0;
    GL_CALL(glGenBuffers)(1, &name);
    const GLenum glTarget = BindBuffer(name, target);
    GL_CALL(glBufferData)(glTarget, size, data, usage);
    return name;
}

void ApiGLES::BufferData(uint32_t name, int target, intptr_t size, const void* data, uint32_t usage)
{
    GL_CALL(glBufferData)(BindBuffer(name, target), size, data, usage);
}

void ApiGLES::BufferSubData(uint32_t name, int target, intptr_t offset, intptr_t size, const void* data)
{
    GL_CALL(glBufferSubData)(BindBuffer(name, target), offset, size, data);
}

void ApiGLES::BindElementArrayBuffer(uint32_t name)
{
    if (m_Caching && m_GenericBuffers[0] == name)
        return;
    m_GenericBuffers[0] = name;
    GL_CALL(glBindBuffer)(GL_ELEMENT_ARRAY_BUFFER, name);
}

void ApiGLES::BindArrayBuffer(uint32_t name)
{
    if (m_Caching && m_GenericBuffers[1] == name)
        return;
    m_GenericBuffers[1] = name;
    GL_CALL(glBindBuffer)(GL_ARRAY_BUFFER, name);
}

void ApiGLES::BindUniformBuffer(int slot, uint32_t name)
{
    if (slot < 0 || slot >= 64)
        return;
    UniformSlot& s = m_UniformBuffers[slot];
    if (m_Caching && s.name == name && s.offset == 0 && s.size == 0)
        return;
    s = {name, 0, 0};
    GL_CALL(glBindBufferBase)(GL_UNIFORM_BUFFER, GLuint(slot), name);
}

void ApiGLES::DeleteBuffer(uint32_t& name)
{
    if (IsNothing(name))
        return;
    const GraphicsCapsGLES& caps = GetGraphicsCapsGLES();
    auto unbind = [&](int slot, GLenum target) {
        if (m_GenericBuffers[slot] == name)
        {
            m_GenericBuffers[slot] = 0;
            GL_CALL(glBindBuffer)(target, 0);
        }
    };
    unbind(1, GL_ARRAY_BUFFER);
    unbind(0, GL_ELEMENT_ARRAY_BUFFER);
    if (caps.hasCopyBuffer)
    {
        unbind(3, GL_COPY_READ_BUFFER);
        unbind(2, GL_COPY_WRITE_BUFFER);
    }
    if (caps.hasComputeShaders)
        unbind(4, GL_DISPATCH_INDIRECT_BUFFER);
    if (caps.hasIndirectDraw)
        unbind(5, GL_DRAW_INDIRECT_BUFFER);
    for (int slot = 0; slot < 64; ++slot)
        if (m_UniformBuffers[slot].name == name)
            BindUniformBuffer(slot, 0);
    auto unbindBase = [&](uint32_t* slots, int count, GLenum target) {
        for (int i = 0; i < count; ++i)
            if (slots[i] == name)
            {
                slots[i] = 0;
                GL_CALL(glBindBufferBase)(target, GLuint(i), 0);
            }
    };
    unbindBase(m_TransformFeedbackBuffers, 4, GL_TRANSFORM_FEEDBACK_BUFFER);
    unbindBase(m_StorageBuffers, 24, GL_SHADER_STORAGE_BUFFER);
    unbindBase(m_AtomicBuffers, 8, GL_ATOMIC_COUNTER_BUFFER);
    GLuint n = name;
    GL_CALL(glDeleteBuffers)(1, &n);
    name = kInvalidGLName;
}

// Vertex arrays -------------------------------------------------------------------

GLHandleGLES ApiGLES::GenVertexArray()
{
    GLuint name = 0;
    GL_CALL(glGenVertexArrays)(1, &name);
    return {name, m_CurrentContext};
}

bool ApiGLES::IsVertexArray(const GLHandleGLES& handle) const
{
    auto fn = GL_CALL(glIsVertexArray);
    return fn && fn(NameForContext(handle)) == GL_TRUE;
}

void ApiGLES::BindVertexArray(const GLHandleGLES& handle)
{
    if (m_Caching && ((handle.name == 0 && m_VertexArray.name == 0) || handle == m_VertexArray))
        return;
    m_VertexArray = handle;
    GL_CALL(glBindVertexArray)(NameForContext(handle));
}

void ApiGLES::DeleteVertexArray(GLHandleGLES& handle)
{
    if (IsNothing(handle.name))
        return;
    if (handle == m_VertexArray)
        BindVertexArray(m_DefaultVertexArray == handle ? GLHandleGLES{0, kNoGLContext} : m_DefaultVertexArray);
    GLuint name = NameForContext(handle);
    GL_CALL(glDeleteVertexArrays)(1, &name);
    handle = InvalidGLHandle();
}

void ApiGLES::EnableVertexAttrib(int index)
{
    const uint32_t bit = 1u << index;
    if (m_Caching && (m_EnabledAttribs & bit))
        return;
    m_EnabledAttribs |= bit;
    GL_CALL(glEnableVertexAttribArray)(GLuint(index));
}

void ApiGLES::DisableVertexAttrib(int index)
{
    const uint32_t bit = 1u << index;
    if (m_Caching && !(m_EnabledAttribs & bit))
        return;
    m_EnabledAttribs &= ~bit;
    if (index >= 0 && index < 15)
        m_Attribs[index] = AttribSlot();
    GL_CALL(glDisableVertexAttribArray)(GLuint(index));
}

// Textures ----------------------------------------------------------------------

uint32_t ApiGLES::GenTexture()
{
    GLuint name = 0;
    GL_CALL(glGenTextures)(1, &name);
    return name;
}

void ApiGLES::ActiveTexture(int unit)
{
    if (m_Caching && m_ActiveUnit == unit)
        return;
    m_ActiveUnit = unit;
    GL_CALL(glActiveTexture)(GL_TEXTURE0 + GLenum(unit));
}

void ApiGLES::BindTexture(int unit, uint32_t name, uint32_t target)
{
    if (unit < 0 || unit >= 32)
        return;
    ActiveTexture(unit);
    if (m_Caching && m_TextureNames[unit] == name)
        return;
    m_TextureNames[unit] = name;
    m_TextureTargets[unit] = target;
    GL_CALL(glBindTexture)(target, name);
}

void ApiGLES::BindTextureOnActiveUnit(uint32_t name, uint32_t target)
{
    BindTexture(m_ActiveUnit < 0 ? 0 : m_ActiveUnit, name, target);
}

void ApiGLES::UnbindTextureFromAllUnits(uint32_t name)
{
    const int previous = m_ActiveUnit;
    const int units = std::min(GetGraphicsCaps().maxTexUnits, 32);
    for (int u = 0; u < units; ++u)
        if (m_TextureNames[u] == name)
            BindTexture(u, 0, m_TextureTargets[u]);
    if (previous >= 0 && (previous != m_ActiveUnit || !m_Caching))
    {
        m_ActiveUnit = previous;
        GL_CALL(glActiveTexture)(GL_TEXTURE0 + GLenum(previous));
    }
}

void ApiGLES::DeleteTexture(uint32_t& name)
{
    if (IsNothing(name))
        return;
    UnbindTextureFromAllUnits(name);
    GLuint n = name;
    GL_CALL(glDeleteTextures)(1, &n);
    name = kInvalidGLName;
}

int ApiGLES::CreateTexture(uint32_t name, uint32_t target, int graphicsFormat, int mipCount, int width, int height,
                           int depth)
{
    const GraphicsCapsGLES& caps = GetGraphicsCapsGLES();
    const int dimension = m_Translate.GetTextureDimensionFromGL(target);
    const FormatDescGLES& desc = m_Translate.GetFormatDesc(graphicsFormat);
    int levels = mipCount;
    if (mipCount >= 2)
        levels = std::min(mipCount, FullMipChain(width, height, dimension == kTexDim3D ? depth : 1));
    levels = std::max(levels, 1);

    const int unit = m_ActiveUnit < 0 ? 0 : m_ActiveUnit;
    const uint32_t previousName = m_TextureNames[unit], previousTarget = m_TextureTargets[unit];
    BindTexture(unit, name, target);

    GL_CALL(glTexParameteri)(target, GL_TEXTURE_MIN_FILTER, mipCount > 1 ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
    GL_CALL(glTexParameteri)(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    if (m_Level != kGfxLevelES2)
    {
        GL_CALL(glTexParameteri)(target, GL_TEXTURE_BASE_LEVEL, 0);
        if (GetGraphicsCaps().hasMipMaxLevel)
            GL_CALL(glTexParameteri)(target, GL_TEXTURE_MAX_LEVEL, levels - 1);
    }
    const bool volume = dimension == kTexDim3D || dimension == kTexDim2DArray || dimension == kTexDimCubeArray;
    const bool compressed = desc.externalFormat == 0 && desc.type == 0;
    if (desc.immutableStorage && caps.hasTextureStorage)
    {
        if (volume)
            GL_CALL(glTexStorage3D)(target, levels, desc.internalFormat, width, height, depth);
        else
            GL_CALL(glTexStorage2D)(target, levels, desc.internalFormat, width, height);
    }
    else
    {
        const GLenum internal = m_Level == kGfxLevelES2 ? desc.externalFormat : desc.internalFormat;
        const int faces = dimension == kTexDimCube ? 6 : 1;
        for (int face = 0; face < faces; ++face)
        {
            const GLenum t = dimension == kTexDimCube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + GLenum(face) : target;
            if (compressed)
            {
                if (volume)
                    GL_CALL(glCompressedTexImage3D)(t, 0, desc.internalFormat, width, height, depth, 0, 0, nullptr);
                else
                    GL_CALL(glCompressedTexImage2D)(t, 0, desc.internalFormat, width, height, 0, 0, nullptr);
            }
            else if (volume)
                GL_CALL(glTexImage3D)(t, 0, GLint(internal), width, height, depth, 0, desc.externalFormat, desc.type, nullptr);
            else
                GL_CALL(glTexImage2D)(t, 0, GLint(internal), width, height, 0, desc.externalFormat, desc.type, nullptr);
        }
        if (mipCount > 1)
            GL_CALL(glGenerateMipmap)(target);
    }
    BindTexture(unit, previousName, previousTarget);
    return levels;
}

uint32_t ApiGLES::CreateSampler(int filter, int wrap)
{
    GLuint name = 0;
    GL_CALL(glGenSamplers)(1, &name);
    const GLint w = wrap == 0 ? GL_REPEAT : wrap == 2 ? GL_MIRRORED_REPEAT : GL_CLAMP_TO_EDGE;
    GL_CALL(glSamplerParameteri)(name, GL_TEXTURE_WRAP_S, w);
    GL_CALL(glSamplerParameteri)(name, GL_TEXTURE_WRAP_T, w);
    if (GetGraphicsCaps().has3DTexture)
        GL_CALL(glSamplerParameteri)(name, GL_TEXTURE_WRAP_R, w);
    GL_CALL(glSamplerParameteri)(name, GL_TEXTURE_MAG_FILTER, filter == 0 ? GL_NEAREST : GL_LINEAR);
    GL_CALL(glSamplerParameteri)(name, GL_TEXTURE_MIN_FILTER, filter == 0 ? GL_NEAREST : GL_LINEAR);
    return name;
}

void ApiGLES::DeleteSampler(uint32_t& name)
{
    if (IsNothing(name))
        return;
    // A deleted sampler is no longer bound anywhere.
    for (uint32_t& s : m_Samplers)
        if (s == name)
            s = 0;
    GLuint n = name;
    GL_CALL(glDeleteSamplers)(1, &n);
    name = kInvalidGLName;
}

void ApiGLES::BindSampler(int unit, uint32_t name)
{
    if (unit < 0 || unit >= 32)
        return;
    if (m_Caching && m_Samplers[unit] == name)
        return;
    m_Samplers[unit] = name;
    GL_CALL(glBindSampler)(GLuint(unit), name);
}

// Renderbuffers and framebuffers ----------------------------------------------------

uint32_t ApiGLES::CreateRenderbuffer(int samples, int graphicsFormat, int width, int height)
{
    GLuint name = 0;
    GL_CALL(glGenRenderbuffers)(1, &name);
    GL_CALL(glBindRenderbuffer)(GL_RENDERBUFFER, name);
    const GLenum internal = m_Translate.GetFormatDesc(graphicsFormat).internalFormat;
    if (samples > 1 && GetGraphicsCaps().hasMultiSample)
        GL_CALL(glRenderbufferStorageMultisample)(GL_RENDERBUFFER, samples, internal, width, height);
    else
        GL_CALL(glRenderbufferStorage)(GL_RENDERBUFFER, internal, width, height);
    GL_CALL(glBindRenderbuffer)(GL_RENDERBUFFER, 0);
    return name;
}

void ApiGLES::DeleteRenderbuffer(uint32_t& name)
{
    if (IsNothing(name))
        return;
    GL_CALL(glBindRenderbuffer)(GL_RENDERBUFFER, 0);
    GLuint n = name;
    GL_CALL(glDeleteRenderbuffers)(1, &n);
    name = kInvalidGLName;
}

GLHandleGLES ApiGLES::GenFramebuffer()
{
    GLuint name = 0;
    GL_CALL(glGenFramebuffers)(1, &name);
    return {name, m_CurrentContext};
}

void ApiGLES::BindFramebuffer(int index, const GLHandleGLES& handle)
{
    index &= 1;
    // Consulted whatever the caching switch says.
    if (m_Framebuffers[index] == handle || (handle.name == 0 && m_Framebuffers[index].name == 0))
        return;
    const GLenum target = m_Translate.GetFramebufferTarget(index);
    if (target == GL_FRAMEBUFFER)
        m_Framebuffers[0] = m_Framebuffers[1] = handle;
    else
        m_Framebuffers[index] = handle;
    GL_CALL(glBindFramebuffer)(target ? target : GL_FRAMEBUFFER, NameForContext(handle));
}

void ApiGLES::DeleteFramebuffer(GLHandleGLES& handle, const GLHandleGLES& fallback)
{
    if (handle.name == 0 || handle == InvalidGLHandle())
        return;
    const GLHandleGLES replacement = handle == fallback ? GLHandleGLES{0, kNoGLContext} : fallback;
    if (m_Framebuffers[0] == handle)
        BindFramebuffer(0, replacement);
    if (m_Framebuffers[1] == handle)
        BindFramebuffer(1, replacement);
    GLuint name = NameForContext(handle);
    GL_CALL(glDeleteFramebuffers)(1, &name);
    handle = InvalidGLHandle();
}

// More buffer bindings and transfers --------------------------------------------

void ApiGLES::BindUniformBufferRange(int slot, uint32_t name, intptr_t offset, intptr_t size)
{
    if (slot < 0 || slot >= 64)
        return;
    UniformSlot& s = m_UniformBuffers[slot];
    if (m_Caching && s.name == name && s.offset == offset && s.size == size)
        return;
    s = {name, offset, size};
    GL_CALL(glBindBufferRange)(GL_UNIFORM_BUFFER, GLuint(slot), name, offset, size);
}

void ApiGLES::BindShaderStorageBuffer(int slot, uint32_t name)
{
    if (slot < 0 || slot >= 24 || (m_Caching && m_StorageBuffers[slot] == name))
        return;
    m_StorageBuffers[slot] = name;
    GL_CALL(glBindBufferBase)(GL_SHADER_STORAGE_BUFFER, GLuint(slot), name);
}

void ApiGLES::BindAtomicCounterBuffer(int slot, uint32_t name)
{
    if (slot < 0 || slot >= 8 || (m_Caching && m_AtomicBuffers[slot] == name))
        return;
    m_AtomicBuffers[slot] = name;
    GL_CALL(glBindBufferBase)(GL_ATOMIC_COUNTER_BUFFER, GLuint(slot), name);
}

void* ApiGLES::MapBufferRange(uint32_t name, int target, intptr_t offset, intptr_t length, uint32_t access)
{
    return GL_CALL(glMapBufferRange)(BindBuffer(name, target), offset, length, access);
}

bool ApiGLES::UnmapBuffer(uint32_t name, int target)
{
    return GL_CALL(glUnmapBuffer)(BindBuffer(name, target)) == GL_TRUE;
}

void ApiGLES::FlushMappedBufferRange(uint32_t name, int target, intptr_t offset, intptr_t length)
{
    GL_CALL(glFlushMappedBufferRange)(BindBuffer(name, target), offset, length);
}

void ApiGLES::CopyBufferSubData(uint32_t source, uint32_t destination, intptr_t sourceOffset, intptr_t destinationOffset,
                                intptr_t size)
{
    if (!GetGraphicsCapsGLES().hasCopyBuffer)
        return;
    if (!m_Caching || m_GenericBuffers[3] != source)
    {
        m_GenericBuffers[3] = source;
        GL_CALL(glBindBuffer)(GL_COPY_READ_BUFFER, source);
    }
    if (!m_Caching || m_GenericBuffers[2] != destination)
    {
        m_GenericBuffers[2] = destination;
        GL_CALL(glBindBuffer)(GL_COPY_WRITE_BUFFER, destination);
    }
    GL_CALL(glCopyBufferSubData)(GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER, sourceOffset, destinationOffset, size);
}

// Vertex attributes ----------------------------------------------------------------

void ApiGLES::SetVertexAttrib(int index, uint32_t buffer, int vertexFormat, int dimension, uint32_t stride,
                              uintptr_t offset)
{
    if (index < 0 || index >= 15)
        return;
    if (stride == 0)
        DisableVertexAttrib(index);
    else
        EnableVertexAttrib(index);
    AttribSlot& a = m_Attribs[index];
    const AttribSlot wanted{buffer, uint16_t(vertexFormat), uint16_t(dimension), stride, offset};
    if (m_Caching && a == wanted)
        return;
    a = wanted;
    if (stride == 0)
    {
        // No per-vertex data: a constant chosen by format and offset.
        GLfloat v[4] = {0, 0, 0, 0};
        if (vertexFormat != 0)
        {
            static const GLfloat k[5][4] = {{1, 1, 1, 1}, {0, 0, 1, 0}, {1, 0, 0, 1}, {1, 0, 0, 0}, {0, 0, 0, 0}};
            const int row = offset == 4 ? 0 : offset == 8 ? 1 : offset == 12 ? 2 : offset == 16 ? 3 : 4;
            std::copy(k[row], k[row] + 4, v);
        }
        else if (offset != 0)
        {
            v[0] = 1; v[3] = -1;
        }
        else
            v[2] = -1;
        GL_CALL(glVertexAttrib4fv)(GLuint(index), v);
        return;
    }
    const VertexAttribDescGLES& desc = m_Translate.GetVertexAttribDesc(vertexFormat);
    BindArrayBuffer(buffer);
    const void* pointer = reinterpret_cast<const void*>(offset);
    if (desc.kind == kVertexAttribInteger)
        GL_CALL(glVertexAttribIPointer)(GLuint(index), dimension, desc.type, GLsizei(stride), pointer);
    else
        GL_CALL(glVertexAttribPointer)(GLuint(index), dimension, desc.type, desc.kind == kVertexAttribNormalized,
                                       GLsizei(stride), pointer);
}

// Texture data ---------------------------------------------------------------------

void ApiGLES::UploadTexture(uint32_t name, uint32_t target, int graphicsFormat, int level, int face, int width,
                            int height, int depth, int size, const void* data)
{
    const FormatDescGLES& desc = m_Translate.GetFormatDesc(graphicsFormat);
    const int dimension = m_Translate.GetTextureDimensionFromGL(target);
    const int unit = m_ActiveUnit < 0 ? 0 : m_ActiveUnit;
    const uint32_t previousName = m_TextureNames[unit], previousTarget = m_TextureTargets[unit];
    BindTexture(unit, name, target);
    const GLenum uploadTarget = dimension == kTexDimCube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + GLenum(face) : target;
    const bool storage = desc.immutableStorage && GetGraphicsCapsGLES().hasTextureStorage;
    const bool compressed = desc.externalFormat == 0 && desc.type == 0;
    const bool layered = dimension == kTexDim2DArray || dimension == kTexDimCubeArray;
    const GLenum internal = m_Level == kGfxLevelES2 ? desc.externalFormat : desc.internalFormat;
    if (compressed && layered)
        GL_CALL(glCompressedTexSubImage3D)(target, level, 0, 0, face, width, height, depth, desc.internalFormat, size, data);
    else if (compressed && storage)
        GL_CALL(glCompressedTexSubImage2D)(uploadTarget, level, 0, 0, width, height, desc.internalFormat, size, data);
    else if (compressed)
        GL_CALL(glCompressedTexImage2D)(uploadTarget, level, desc.internalFormat, width, height, 0, size, data);
    else if (dimension == kTexDim3D && storage)
        GL_CALL(glTexSubImage3D)(target, level, 0, 0, 0, width, height, depth, desc.externalFormat, desc.type, data);
    else if (dimension == kTexDim3D)
        GL_CALL(glTexImage3D)(target, level, GLint(internal), width, height, depth, 0, desc.externalFormat, desc.type, data);
    else if (layered)
        GL_CALL(glTexSubImage3D)(target, level, 0, 0, face, width, height, depth, desc.externalFormat, desc.type, data);
    else if (storage)
        GL_CALL(glTexSubImage2D)(uploadTarget, level, 0, 0, width, height, desc.externalFormat, desc.type, data);
    else
        GL_CALL(glTexImage2D)(uploadTarget, level, GLint(internal), width, height, 0, desc.externalFormat, desc.type, data);
    BindTexture(unit, previousName, previousTarget);
}

void ApiGLES::GenerateMipmap(uint32_t name, uint32_t target)
{
    const int unit = m_ActiveUnit < 0 ? 0 : m_ActiveUnit;
    const uint32_t previousName = m_TextureNames[unit], previousTarget = m_TextureTargets[unit];
    BindTexture(unit, name, target);
    GL_CALL(glGenerateMipmap)(target);
    BindTexture(unit, previousName, previousTarget);
}

void ApiGLES::SetTextureSwizzle(uint32_t name, uint32_t target, const int swizzle[4])
{
    if (!GetGraphicsCapsGLES().hasTextureSwizzle)
        return;
    static const GLint kChannels[] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA, GL_ZERO, GL_ONE};
    static const GLenum kNames[] = {GL_TEXTURE_SWIZZLE_R, GL_TEXTURE_SWIZZLE_G, GL_TEXTURE_SWIZZLE_B, GL_TEXTURE_SWIZZLE_A};
    const int unit = m_ActiveUnit < 0 ? 0 : m_ActiveUnit;
    const uint32_t previousName = m_TextureNames[unit], previousTarget = m_TextureTargets[unit];
    BindTexture(unit, name, target);
    for (int i = 0; i < 4; ++i)
        GL_CALL(glTexParameteri)(target, kNames[i], kChannels[swizzle[i] >= 0 && swizzle[i] < 6 ? swizzle[i] : i]);
    BindTexture(unit, previousName, previousTarget);
}

void ApiGLES::TexBuffer(uint32_t name, int graphicsFormat, uint32_t buffer)
{
    if (!GetGraphicsCapsGLES().hasTextureBuffer)
        return;
    const int unit = m_ActiveUnit < 0 ? 0 : m_ActiveUnit;
    const uint32_t previousName = m_TextureNames[unit], previousTarget = m_TextureTargets[unit];
    BindTexture(unit, name, GL_TEXTURE_BUFFER);
    GL_CALL(glTexBuffer)(GL_TEXTURE_BUFFER, m_Translate.GetFormatDesc(graphicsFormat).internalFormat, buffer);
    BindTexture(unit, previousName, previousTarget);
}

// Blits --------------------------------------------------------------------------

void ApiGLES::BlitFramebuffer(const GLHandleGLES& source, int readBuffer, const GLHandleGLES& destination,
                              const GLHandleGLES& intermediate, const int src[4], const int dst[4], int kind)
{
    if (!GetGraphicsCapsGLES().hasBlitFramebuffer)
        return;
    static const GLbitfield kMasks[] = {GL_COLOR_BUFFER_BIT, GL_DEPTH_BUFFER_BIT, GL_STENCIL_BUFFER_BIT,
                                        GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT};
    const GLbitfield mask = kMasks[kind >= 0 && kind < 4 ? kind : 0];
    const GLHandleGLES savedDraw = m_Framebuffers[0], savedRead = m_Framebuffers[1];
    BindFramebuffer(0, source);
    const int samples = GetInteger(GL_SAMPLES);
    const bool sameSize = src[2] == dst[2] && src[3] == dst[3];
    GLenum filter = sameSize ? GL_NEAREST : GL_LINEAR;
    if (!sameSize && samples > 1)
        filter = 0x90BA; // GL_SCALED_RESOLVE_NICEST_EXT
    const int previousReadBuffer = GetInteger(GL_READ_BUFFER);
    BindFramebuffer(1, source);
    if (readBuffer != 1)
    {
        GLenum rb = GL_NONE;
        if (source.name == 0)
            rb = GL_BACK;
        else if (readBuffer >= 3 && readBuffer <= 10)
            rb = GL_COLOR_ATTACHMENT0 + GLenum(readBuffer - 3);
        else if (readBuffer == 2)
            rb = GL_BACK;
        GL_CALL(glReadBuffer)(rb);
    }
    if (samples > 1 && !sameSize && !GetGraphicsCapsGLES().hasBlitScaled)
    {
        // Resolve, then scale.
        filter = GL_LINEAR;
        BindFramebuffer(0, intermediate);
        GL_CALL(glBlitFramebuffer)(src[0], src[1], src[0] + src[2], src[1] + src[3], src[0], src[1], src[0] + src[2],
                                   src[1] + src[3], mask, GL_NEAREST);
        BindFramebuffer(1, intermediate);
    }
    BindFramebuffer(0, destination);
    GL_CALL(glBlitFramebuffer)(src[0], src[1], src[0] + src[2], src[1] + src[3], dst[0], dst[1], dst[0] + dst[2],
                               dst[1] + dst[3], mask, filter);
    BindFramebuffer(1, savedRead);
    if (readBuffer != 1)
        GL_CALL(glReadBuffer)(GLenum(previousReadBuffer));
    BindFramebuffer(0, savedDraw);
}

void ApiGLES::Blit(const GLHandleGLES& source, int readBuffer, const GLHandleGLES& destination, int width, int height,
                   int kind)
{
    if (!GetGraphicsCapsGLES().hasBlitFramebuffer)
        return;
    const int rect[4] = {0, 0, width, height};
    BlitFramebuffer(source, readBuffer, destination, GLHandleGLES{0, kNoGLContext}, rect, rect, kind);
}

void ApiGLES::QueryFramebufferBits(int bits[10]) const
{
    static const GLenum kNames[] = {GL_RED_BITS, GL_GREEN_BITS, GL_BLUE_BITS, GL_ALPHA_BITS, GL_DEPTH_BITS, GL_STENCIL_BITS};
    for (int i = 0; i < 10; ++i)
        bits[i] = 0;
    for (int i = 0; i < 6; ++i)
        bits[i] = GetInteger(kNames[i]);
    if (GetGraphicsCaps().hasMultiSample)
    {
        bits[6] = GetInteger(GL_SAMPLES);
        bits[7] = GetInteger(GL_SAMPLE_BUFFERS);
    }
    if (GetGraphicsCapsGLES().hasCoverageSample)
    {
        bits[8] = GetInteger(0x8ED4); // GL_COVERAGE_SAMPLES_NV
        bits[9] = GetInteger(0x8ED3); // GL_COVERAGE_BUFFERS_NV
    }
}

uint32_t ApiGLES::FindTextureTarget(uint32_t name, int dimension)
{
    const int count = m_Translate.GetTargetCount(dimension);
    if (count == 0)
        return 0;
    if (count == 1)
        return m_Translate.GetTarget(dimension, 0);
    // Binding probe: the first candidate GL accepts the name for.
    auto getError = GL_CALL(glGetError);
    while (getError() != GL_NO_ERROR)
    {
    }
    const int unit = m_ActiveUnit < 0 ? 0 : m_ActiveUnit;
    const uint32_t previousName = m_TextureNames[unit], previousTarget = m_TextureTargets[unit];
    ActiveTexture(unit);
    uint32_t found = 0;
    for (int i = 0; i < count && !found; ++i)
    {
        const uint32_t target = m_Translate.GetTarget(dimension, i);
        GL_CALL(glBindTexture)(target, name);
        if (getError() == GL_NO_ERROR)
            found = target;
        GL_CALL(glBindTexture)(target, 0);
    }
    GL_CALL(glBindTexture)(previousTarget, previousName);
    return found;
}
