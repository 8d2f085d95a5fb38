#include "Runtime/GfxDevice/opengles/BlitCopyProgramGLES.h"

#include <GLES3/gl3.h>

#include <cstring>
#include <string>

#include "Runtime/Logging/LogAssert.h"

namespace
{
BlitCopyProgramGLES g_Programs[kBlitCopyProgramCount];

const char* const kVertexBody =
    "in vec2 in_POSITION0;\n"
    "out vec2 v_uv;\n"
    "void main()\n"
    "{\n"
    "    v_uv = in_POSITION0 * 0.5 + 0.5;\n"
    "    gl_Position = vec4(in_POSITION0, 0.0, 1.0);\n"
    "}\n";

const char* const kFragmentBody =
    "uniform sampler2D _MainTex;\n"
    "in vec2 v_uv;\n"
    "out vec4 fragColor;\n"
    "vec3 LinearToSRGB(vec3 c)\n"
    "{\n"
    "    vec3 low = c * 12.92;\n"
    "    vec3 high = 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055;\n"
    "    return mix(low, high, step(vec3(0.0031308), c));\n"
    "}\n"
    "void main()\n"
    "{\n"
    "    vec4 c = texture(_MainTex, v_uv);\n"
    "#ifdef LINEAR_TO_SRGB\n"
    "    c.rgb = LinearToSRGB(c.rgb);\n"
    "#endif\n"
    "    fragColor = c;\n"
    "}\n";

bool ContextIsES()
{
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return version == nullptr || std::strstr(version, "OpenGL ES") != nullptr;
}

GLuint Compile(GLenum type, const std::string& source)
{
    GLuint shader = glCreateShader(type);
    if (shader == 0)
        return 0;
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE)
    {
        char info[512] = {};
        glGetShaderInfoLog(shader, sizeof(info) - 1, nullptr, info);
        ErrorStringMsg("Blit-copy shader failed to compile: %s", info);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

void Delete(BlitCopyProgramGLES& p)
{
    if (p.program)
        glDeleteProgram(p.program);
    if (p.vertexBuffer)
        glDeleteBuffers(1, &p.vertexBuffer);
    p = BlitCopyProgramGLES();
}

bool Build(BlitCopyProgramGLES& p, bool linearToSRGB)
{
    const bool es = ContextIsES();
    std::string preamble = GetBlitCopyShaderPreamble(es);
    if (linearToSRGB)
        preamble += "#define LINEAR_TO_SRGB 1\n";
    GLuint vs = Compile(GL_VERTEX_SHADER, preamble + kVertexBody);
    GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, preamble + kFragmentBody) : 0;
    if (!vs || !fs)
    {
        if (vs)
            glDeleteShader(vs);
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE)
    {
        char info[512] = {};
        glGetProgramInfoLog(program, sizeof(info) - 1, nullptr, info);
        ErrorStringMsg("Blit-copy program failed to link: %s", info);
        glDeleteProgram(program);
        return false;
    }
    p.program = program;
    p.linearToSRGB = linearToSRGB;
    p.glsl300es = es;
    p.textureLocation = glGetUniformLocation(program, "_MainTex");
    p.positionLocation = glGetAttribLocation(program, "in_POSITION0");
    // Two triangles covering the target.
    const float quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    GLint previous = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previous);
    glGenBuffers(1, &p.vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, p.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, GLuint(previous));
    return true;
}
} // namespace

const char* GetBlitCopyShaderPreamble(bool glsl300es)
{
    return glsl300es ? "#version 300 es\nprecision mediump float;\n" : "#version 150\n";
}

BlitCopyProgramGLES* PrepareBlitCopyProgram(int index, bool linearToSRGB)
{
    if (index < 0 || index >= kBlitCopyProgramCount)
        return nullptr;
    BlitCopyProgramGLES& p = g_Programs[index];
    if (p.program && p.linearToSRGB == linearToSRGB)
        return &p;
    Delete(p);
    return Build(p, linearToSRGB) ? &p : nullptr;
}

void DestroyBlitCopyProgram()
{
    for (BlitCopyProgramGLES& p : g_Programs)
        if (p.program || p.vertexBuffer)
            Delete(p);
}

void ForgetBlitCopyProgram()
{
    for (BlitCopyProgramGLES& p : g_Programs)
        p = BlitCopyProgramGLES();
}
