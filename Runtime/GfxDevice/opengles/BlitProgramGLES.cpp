#include "Runtime/GfxDevice/opengles/BlitProgramGLES.h"

#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/ContextLevelGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/GfxDevice/opengles/TextureIdMapGLES.h"
#include "Runtime/Logging/LogAssert.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <GLES3/gl32.h>

#include <cstdio>

#define GL_CALL(api, name) reinterpret_cast<decltype(&::name)>((api).gl.fn[kGLEP_##name])

namespace
{
const char kLinearToSRGB[] =
    "vec3 LinearToSRGB(vec3 c)\n{\n    return mix(c * 12.92, pow(c, vec3(0.41666)) * 1.055 - vec3(0.055), step(vec3(0.003130), c));\n}\n";
} // namespace

void GetBlitProgramSources(int level, int alphaMode, bool convertInShader, std::string& vertex, std::string& fragment)
{
    const char* version = IsGfxLevelES2(level) ? "" : IsGfxLevelES(level) ? "#version 300 es" : "#version 150";
    const char* defines = IsGfxLevelES2(level)
        ? "#define ATTRIBUTE_IN attribute\n#define VARYING_IN varying\n#define VARYING_OUT varying\n#define FRAG_COLOR gl_FragColor\n#define SAMPLE_TEXTURE_2D texture2D\n"
        : "#define ATTRIBUTE_IN in\n#define VARYING_IN in\n#define VARYING_OUT out\n#define DECLARE_FRAG_COLOR out vec4 fragColor\n#define FRAG_COLOR fragColor\n#define SAMPLE_TEXTURE_2D texture\n";
    const char* expression = convertInShader ? (alphaMode == 0 ? "vec4(LinearToSRGB(c.rgb), 1.0)" : "vec4(LinearToSRGB(c.rgb), c.a)")
                                             : (alphaMode == 0 ? "vec4(c.rgb, 1.0)" : "c");
    char buffer[2048];
    std::snprintf(buffer, sizeof(buffer),
                  "%s\n%s\nprecision highp float;\nATTRIBUTE_IN vec4 vertex;\nuniform vec4 uvOffsetAndScale;\nVARYING_OUT vec2 texCoord;\nvoid main()\n{\n    gl_Position = vec4(vertex.xy, 0.0, 1.0);\n    texCoord = vertex.zw * uvOffsetAndScale.zw + uvOffsetAndScale.xy;\n}\n",
                  version, defines);
    vertex = buffer;
    std::snprintf(buffer, sizeof(buffer),
                  "%s\n%s\nprecision mediump float;\nVARYING_IN vec2 texCoord;\n#ifdef DECLARE_FRAG_COLOR\n    DECLARE_FRAG_COLOR;\n#endif\nuniform sampler2D tex;\n%svoid main()\n{\n    vec4 c = SAMPLE_TEXTURE_2D(tex, texCoord);\n    FRAG_COLOR = %s;\n}\n",
                  version, defines, convertInShader ? kLinearToSRGB : "", expression);
    fragment = buffer;
}

bool BlitProgramGLES::Create(GfxDeviceGLES& device, int alphaMode, bool linearToSRGB)
{
    if (program != 0)
        return true;
    ApiGLES& api = device.GetApi();
    const GraphicsCapsGLES& caps = GetGraphicsCapsGLES();
    const bool decodeControl = linearToSRGB && caps.hasSRGBDecode;
    std::string vs, fs;
    GetBlitProgramSources(caps.glLevel, alphaMode, linearToSRGB && !decodeControl, vs, fs);

    // A program that did not compile or link would draw nothing useful, so
    // each step is checked and a failure reported instead of kept.
    uint32_t v = api.CreateShader(0, vs.c_str());
    uint32_t f = api.CreateShader(4, fs.c_str());
    const bool vOk = api.CheckShader(v);
    const bool fOk = api.CheckShader(f);
    if (!vOk || !fOk)
    {
        api.DeleteShader(v);
        api.DeleteShader(f);
        ErrorString("Blit program: shader compilation failed");
        return false;
    }
    uint32_t p = api.CreateProgram(v, 0, 0, 0, f);
    if (p == 0)
    {
        api.DeleteShader(v);
        api.DeleteShader(f);
        return false;
    }
    GL_CALL(api, glBindAttribLocation)(p, 0, "vertex");
    api.LinkProgram(p);
    api.DetachShaders(p, v, 0, 0, 0, f);
    api.DeleteShader(v);
    api.DeleteShader(f);
    if (!api.CheckProgram(p))
    {
        ErrorString("Blit program: link failed");
        return false;
    }
    program = p;
    texLocation = GL_CALL(api, glGetUniformLocation)(program, "tex");
    uvOffsetAndScaleLocation = GL_CALL(api, glGetUniformLocation)(program, "uvOffsetAndScale");
    const float vertices[12] = {-1, 3, 0, 2, -1, -1, 0, 0, 3, -1, 2, 0};
    const uint16_t indices[3] = {0, 1, 2};
    vertexBuffer = api.CreateBuffer(1, sizeof(vertices), vertices, GL_STATIC_DRAW);
    indexBuffer = api.CreateBuffer(0, sizeof(indices), indices, GL_STATIC_DRAW);
    if (decodeControl)
    {
        sampler = api.CreateSampler(1, 1);
        GL_CALL(api, glSamplerParameteri)(sampler, GL_TEXTURE_SRGB_DECODE_EXT, GL_SKIP_DECODE_EXT);
    }

    GfxDepthState depth;
    depth.depthWrite = 0;
    depth.depthFunc = 0;
    GfxStencilState stencil;
    stencil.stencilFuncFront = 0;
    stencil.stencilFuncBack = 8;
    GfxBlendState blend;
    GfxRasterState raster;
    raster.cullMode = 0;
    raster.depthBias = 0;
    raster.slopeScaledDepthBias = 0;
    raster.depthClip = 1;
    depthState = device.CreateDepthState(depth);
    stencilState = device.CreateStencilState(stencil);
    blendState = device.CreateBlendState(blend);
    rasterState = device.CreateRasterState(raster);
    return true;
}

void BlitProgramGLES::Release(GfxDeviceGLES& device)
{
    ApiGLES& api = device.GetApi();
    if (program)
        api.DeleteProgram(program);
    if (vertexBuffer)
        api.DeleteBuffer(vertexBuffer);
    if (indexBuffer)
        api.DeleteBuffer(indexBuffer);
    if (sampler)
        api.DeleteSampler(sampler);
    *this = BlitProgramGLES();
}

void BlitProgramGLES::Draw(GfxDeviceGLES& device, TextureID texture, const float uvOffsetAndScale[4])
{
    if (program == 0)
        return;
    const TextureGLES* record = TextureIdMapGLES::Query(texture);
    if (!record || record->texture == 0)
        return;
    ApiGLES& api = device.GetApi();
    api.UseProgram(program);
    api.SetVertexAttrib(0, vertexBuffer, 0, 4, 16, 0);
    api.BindElementArrayBuffer(indexBuffer);
    api.BindTexture(0, record->texture, record->target);
    if (sampler)
        api.BindSampler(0, sampler);
    GL_CALL(api, glUniform1i)(texLocation, 0);
    GL_CALL(api, glUniform4fv)(uvOffsetAndScaleLocation, 1, uvOffsetAndScale);
    device.SetBlendState(blendState);
    device.SetDepthState(depthState);
    device.SetStencilState(stencilState, 0);
    device.SetRasterState(rasterState);
    api.DrawElements(0, 0, 3, 0, 1, 2);
    api.BindElementArrayBuffer(0);
    if (sampler)
        api.BindSampler(0, 0);
}

void BlitProgramGLES::DrawFull(GfxDeviceGLES& device, TextureID texture)
{
    const float full[4] = {0, 0, 1, 1};
    Draw(device, texture, full);
}

void BlitProgramGLES::DrawRect(GfxDeviceGLES& device, int textureWidth, int textureHeight, TextureID texture, int x,
                               int y, int width, int height, const RectInt& destination)
{
    if (textureWidth <= 0 || textureHeight <= 0)
        return;
    const float uv[4] = {float(x) / float(textureWidth), float(y) / float(textureHeight),
                         float(width) / float(textureWidth), float(height) / float(textureHeight)};
    const RectInt viewport = device.GetViewport();
    const RectInt scissor = device.GetScissorRect();
    const bool scissorOn = device.IsScissorEnabled();
    device.SetViewport(destination);
    device.DisableScissor();
    Draw(device, texture, uv);
    device.SetViewport(viewport);
    if (scissorOn)
        device.SetScissorRect(scissor);
}
