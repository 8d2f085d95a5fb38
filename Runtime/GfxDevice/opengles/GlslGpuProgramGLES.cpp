#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/ContextLevelGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Logging/LogAssert.h"

#include <GLES3/gl32.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#define GL_CALL(api, name) reinterpret_cast<decltype(&::name)>((api).gl.fn[kGLEP_##name])

namespace
{
const char kInstancingToken[] = "QUELT_RUNTIME_INSTANCING_ARRAY_SIZE";
const size_t kInstancingTokenLength = sizeof(kInstancingToken) - 1; // 35

const struct { const char* name; int channel; } kAttributes[30] = {
    {"_glesVertex", 0}, {"in_POSITION0", 0}, {"_glesInternalTessPos", 0}, {"in_INTERNALTESSPOS0", 0},
    {"_glesNormal", 1}, {"in_NORMAL0", 1}, {"_glesTANGENT", 2}, {"in_TANGENT0", 2}, {"_glesColor", 3},
    {"in_COLOR0", 3}, {"_glesMultiTexCoord0", 4}, {"in_TEXCOORD0", 4}, {"_glesMultiTexCoord1", 5},
    {"in_TEXCOORD1", 5}, {"_glesMultiTexCoord2", 6}, {"in_TEXCOORD2", 6}, {"_glesMultiTexCoord3", 7},
    {"in_TEXCOORD3", 7}, {"_glesMultiTexCoord4", 8}, {"in_TEXCOORD4", 8}, {"_glesMultiTexCoord5", 9},
    {"in_TEXCOORD5", 9}, {"_glesMultiTexCoord6", 10}, {"in_TEXCOORD6", 10}, {"_glesMultiTexCoord7", 11},
    {"in_TEXCOORD7", 11}, {"_glesBLENDWEIGHTS", 12}, {"in_BLENDWEIGHTS0", 12}, {"_glesBLENDINDICES", 13},
    {"in_BLENDINDICES0", 13}};

size_t LineEnd(const std::string& s, size_t from)
{
    const size_t n = s.find('\n', from);
    return n == std::string::npos ? s.size() : n + 1;
}

bool LineStartsWith(const std::string& s, size_t lineStart, size_t lineEnd, const char* prefix)
{
    size_t p = lineStart;
    while (p < lineEnd && (s[p] == ' ' || s[p] == '\t'))
        ++p;
    const size_t n = std::strlen(prefix);
    return lineEnd - p >= n && s.compare(p, n, prefix) == 0;
}

std::string Trim(const std::string& s)
{
    auto blank = [](char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; };
    size_t b = 0, e = s.size();
    while (b < e && blank(s[b]))
        ++b;
    while (e > b && blank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

// Overwrites the last character of the first occurrence of `line`.
void SetDefine(std::string& s, const char* line, char value)
{
    const size_t p = s.find(line);
    if (p != std::string::npos)
        s[p + std::strlen(line) - 1] = value;
}

void RaiseVersion(std::string& s, const GlslPatchOptions& o)
{
    size_t p = 0;
    while (p < s.size())
    {
        const size_t e = LineEnd(s, p);
        if (s.compare(p, 9, "#version ") == 0)
        {
            const size_t n = p + 9;
            if (s.compare(n, 3, "100") == 0 || n + 2 > s.size())
                return;
            if (!std::isdigit(static_cast<unsigned char>(s[n])) || !std::isdigit(static_cast<unsigned char>(s[n + 1])))
                return;
            s[n] = char('0' + std::clamp(o.majorVersion, 0, 9));
            s[n + 1] = char('0' + std::clamp(o.minorVersion, 0, 9));
            return;
        }
        p = e;
    }
}

void StripExternalImageExtension(std::string& s)
{
    const size_t name = s.find("GL_OES_EGL_image_external");
    if (name == std::string::npos)
        return;
    const size_t ext = s.rfind("#extension", name);
    if (ext == std::string::npos)
        return;
    const size_t nl = s.find('\n', ext);
    s.erase(ext, nl == std::string::npos ? std::string::npos : nl - ext);
}
} // namespace

GlslPatchOptions GlslPatchOptionsFromCaps()
{
    const GraphicsCapsGLES& c = GetGraphicsCapsGLES();
    GlslPatchOptions o;
    o.uniformBuffers = c.hasUniformBuffer;
    o.explicitUniformLocations = IsGfxLevelES31(c.glLevel) || c.glLevel >= kGfxLevelCore43;
    o.majorVersion = c.majorVersion;
    o.minorVersion = c.minorVersion;
    o.instancingArraySize = c.isAdrenoGPU ? 128 : 2;
    o.clipDistances = c.hasClipDistance;
    o.dynamicIndexES2 = !IsGfxLevelES2(c.glLevel) || !c.isLegacyES2GPU;
    o.vertexTextures = c.hasVertexTextureFetch != 0;
    o.stripExternalImageExtension = !o.vertexTextures && c.isNvidiaGPU;
    o.geometryShaders = c.glLevel >= kGfxLevelES31AEP;
    o.tessellation = c.glLevel >= kGfxLevelES31AEP;
    o.maxVertexAttributes = std::min(c.maxVertexAttributes, 15);
    return o;
}

std::string ExtractDefineBlock(const std::string& text, const char* name, std::string& leftOver)
{
    const std::string open = std::string("#ifdef ") + name;
    std::string body;
    leftOver.clear();
    size_t pos = 0;
    for (;;)
    {
        size_t at = text.find(open, pos);
        while (at != std::string::npos)
        {
            const size_t after = at + open.size();
            if (after < text.size() && std::isspace(static_cast<unsigned char>(text[after])))
                break;
            at = text.find(open, at + 1);
        }
        if (at == std::string::npos)
        {
            leftOver.append(text, pos, std::string::npos);
            return body;
        }
        leftOver.append(text, pos, at - pos);
        size_t line = LineEnd(text, at);
        int depth = 0;
        size_t end = text.size(), resume = text.size();
        while (line < text.size())
        {
            const size_t e = LineEnd(text, line);
            if (LineStartsWith(text, line, e, "#if"))
                ++depth;
            else if (LineStartsWith(text, line, e, "#endif"))
            {
                if (depth == 0)
                {
                    end = line;
                    resume = e;
                    break;
                }
                --depth;
            }
            line = e;
        }
        const size_t bodyStart = std::min(LineEnd(text, at), text.size());
        if (end > bodyStart)
            body.append(text, bodyStart, end - bodyStart);
        pos = resume;
        if (pos >= text.size())
            return body;
    }
}

void PatchInstancingArraySize(std::string& source, const std::vector<uint64_t>& positions, int size)
{
    char number[kInstancingTokenLength + 1];
    std::snprintf(number, sizeof(number), "%-35d", size);
    for (uint64_t p : positions)
        if (p + kInstancingTokenLength <= source.size())
            source.replace(size_t(p), kInstancingTokenLength, number, kInstancingTokenLength);
}

GlslStages SplitGlslStages(const std::string& text, const GlslPatchOptions& options)
{
    static const char* kNames[kGlslStageCount] = {"VERTEX", "FRAGMENT", "GEOMETRY", "HULL", "DOMAIN"};
    GlslStages out;
    std::string rest = text, left;
    for (int s = 0; s < kGlslStageCount; ++s)
    {
        out.source[s] = ExtractDefineBlock(rest, kNames[s], left);
        rest.swap(left);
    }
    for (std::string& stage : out.source)
    {
        if (stage.size() >= 3)
            stage = rest + stage;
        stage = Trim(stage);
    }
    for (int s = 0; s < kGlslStageCount; ++s)
    {
        int seen = 0;
        for (size_t p = out.source[s].find(kInstancingToken); p != std::string::npos;
             p = out.source[s].find(kInstancingToken, p + kInstancingTokenLength))
            if (++seen > 2)
                out.instancingPositions[s].push_back(p);
        out.hasInstancingToken |= !out.instancingPositions[s].empty();
    }
    if (out.hasInstancingToken)
        for (int s = 0; s < kGlslStageCount; ++s)
            out.kept[s] = out.source[s];
    if (out.hasInstancingToken)
        for (int s = 0; s < kGlslStageCount; ++s)
            PatchInstancingArraySize(out.source[s], out.instancingPositions[s], options.instancingArraySize);
    if (options.clipDistances)
    {
        const std::string& v = out.source[kGlslVertex];
        static const char kMarker[] = "HLSLcc_ClipDistances_";
        for (size_t p = v.find(kMarker); p != std::string::npos; p = v.find(kMarker, p + 1))
        {
            size_t d = p + sizeof(kMarker) - 1;
            uint32_t value = 0;
            while (d < v.size() && std::isdigit(static_cast<unsigned char>(v[d])))
                value = value * 10 + uint32_t(v[d++] - '0');
            out.clipDistanceMask |= value;
        }
    }
    return out;
}

std::string PatchGlslStage(const std::string& source, GlslStage stage, const GlslPatchOptions& o)
{
    std::string s = source;
    if (!o.uniformBuffers)
        SetDefine(s, "#define HLSLCC_ENABLE_UNIFORM_BUFFERS 1", '0');
    if (!o.explicitUniformLocations)
        SetDefine(s, "#define QUELT_SUPPORTS_UNIFORM_LOCATION 1", '0');
    else
        RaiseVersion(s, o);
    if (stage == kGlslFragment)
    {
        if (o.precisionPatch)
        {
            const size_t p = s.find("#ifdef GL_FRAGMENT_PRECISION_HIGH");
            if (p != std::string::npos)
                s.replace(p, 33, "#if 1                            ");
        }
        if (o.dynamicIndexES2)
            SetDefine(s, "#define QUELT_DYNAMIC_INDEX_ES2 0", '1');
    }
    if (stage == kGlslVertex && o.stripExternalImageExtension)
        StripExternalImageExtension(s);
    return s;
}

uint32_t BindGlslVertexAttributes(ApiGLES& api, uint32_t program, const std::string& vertexSource, int maxAttributes)
{
    uint32_t mask = 0;
    for (const auto& a : kAttributes)
    {
        if (vertexSource.find(a.name) == std::string::npos)
            continue;
        // Each attribute lives at its channel's location, so that the draw's
        // attribute set-up (by channel) feeds what the shader reads.
        if (a.channel >= maxAttributes)
        {
            char text[96];
            std::snprintf(text, sizeof(text), "Shader uses too many vertex attributes for this platform (max is %i)", maxAttributes);
            ErrorString(text);
            break;
        }
        GL_CALL(api, glBindAttribLocation)(program, GLuint(a.channel), a.name);
        mask |= 1u << a.channel;
    }
    return mask;
}

namespace
{
GlslLinkResult Attempt(ApiGLES& api, const std::string st[kGlslStageCount], const GlslPatchOptions& o,
                       uint32_t& program, uint32_t& mask)
{
    if ((!st[kGlslGeometry].empty() && !o.geometryShaders) ||
        ((!st[kGlslHull].empty() || !st[kGlslDomain].empty()) && !o.tessellation))
        return kGlslStageNotSupported;
    uint32_t vs = 0, fs = 0, gs = 0, hs = 0, ds = 0;
    const std::string& v = st[kGlslVertex];
    if (!v.empty())
    {
        if (!o.vertexTextures && (v.find("texture2D") != std::string::npos || v.find("tex2D") != std::string::npos))
            ErrorString("GLES20: vprog textures are used, but not supported.\n");
        else
            vs = api.CreateShader(0, PatchGlslStage(v, kGlslVertex, o).c_str());
    }
    if (!st[kGlslFragment].empty())
        fs = api.CreateShader(4, PatchGlslStage(st[kGlslFragment], kGlslFragment, o).c_str());
    if (!st[kGlslHull].empty())
        hs = api.CreateShader(1, PatchGlslStage(st[kGlslHull], kGlslHull, o).c_str());
    if (!st[kGlslDomain].empty())
        ds = api.CreateShader(2, PatchGlslStage(st[kGlslDomain], kGlslDomain, o).c_str());
    if (!st[kGlslGeometry].empty())
        gs = api.CreateShader(3, PatchGlslStage(st[kGlslGeometry], kGlslGeometry, o).c_str());
    bool ok = true;
    for (uint32_t* sh : {&vs, &fs, &gs, &hs, &ds})
        if (*sh != 0 && !api.CheckShader(*sh))
            ok = false;
    GlslLinkResult result = kGlslCompileFailed;
    if (ok)
    {
        program = api.CreateProgram(vs, hs, ds, gs, fs);
        mask = BindGlslVertexAttributes(api, program, v, o.maxVertexAttributes);
        api.LinkProgram(program);
        api.DetachShaders(program, vs, hs, ds, gs, fs);
        result = api.CheckProgram(program) ? kGlslLinked : kGlslLinkFailed;
        if (result != kGlslLinked)
        {
            api.DeleteProgram(program);
            program = 0;
        }
    }
    for (uint32_t* sh : {&vs, &fs, &gs, &hs, &ds})
        if (*sh != 0)
            api.DeleteShader(*sh);
    return result;
}
} // namespace

GlslLinkResult CompileAndLinkGlslProgram(ApiGLES& api, const std::string stages[kGlslStageCount],
                                         const GlslPatchOptions& options, uint32_t& program, uint32_t& vertexInputMask)
{
    program = 0;
    vertexInputMask = 0;
    GlslLinkResult r = Attempt(api, stages, options, program, vertexInputMask);
    if (r == kGlslLinkFailed && !GetGraphicsCapsGLES().hasHighpFragmentFloat)
    {
        GlslPatchOptions retry = options;
        retry.precisionPatch = true;
        r = Attempt(api, stages, retry, program, vertexInputMask);
    }
    return r;
}

GlslGpuProgramGLES::GlslGpuProgramGLES(ApiGLES& api, const std::string& source, const char* name)
    : m_Api(api), m_Name(name && *name ? name : "<unknown>")
{
    m_Failed = true;
    if (source.empty())
        return;
    if (!Build(source))
    {
        if (m_Program)
            m_Api.DeleteProgram(m_Program);
        m_Program = 0;
        printf_console("Note: Creation of internal variant of shader '%s' failed.\n", m_Name.c_str());
        return;
    }
    m_Failed = false;
}

GlslGpuProgramGLES::~GlslGpuProgramGLES()
{
    if (m_Program)
    {
        if (m_Api.GetCurrentProgram() == m_Program)
            m_Api.UseProgram(0);
        m_Api.DeleteProgram(m_Program);
    }
}

bool GlslGpuProgramGLES::Build(const std::string& source)
{
    const GlslPatchOptions options = GlslPatchOptionsFromCaps();
    GlslStages stages = SplitGlslStages(source, options);
    m_ClipMask = stages.clipDistanceMask;
    // Later instancing sizes patch the same positions of the kept text.
    if (stages.hasInstancingToken)
        m_Kept = stages;
    if (CompileAndLinkGlslProgram(m_Api, stages.source, options, m_Program, m_VertexInputMask) != kGlslLinked)
        return false;
    for (int s = 0; s < kGlslStageCount; ++s)
        m_StagePresent[s] = !stages.source[s].empty();
    if (m_StagePresent[kGlslHull])
    {
        GLint n = 0;
        GL_CALL(m_Api, glGetProgramiv)(m_Program, GL_TESS_CONTROL_OUTPUT_VERTICES, &n);
        m_TessOutputVertices = n;
    }
    if (m_StagePresent[kGlslGeometry])
    {
        GLint t = 0;
        GL_CALL(m_Api, glGetProgramiv)(m_Program, GL_GEOMETRY_INPUT_TYPE, &t);
        switch (t)
        {
            case GL_POINTS: m_GeometryInput = 5; break;
            case GL_LINES: m_GeometryInput = 3; break;
            case GL_LINE_STRIP: m_GeometryInput = 4; break;
            case GL_TRIANGLES: m_GeometryInput = 0; break;
            case GL_TRIANGLE_STRIP: m_GeometryInput = 1; break;
            default:
                ErrorString("GLSL shader program has a geometry shader with unsupported primitive input type");
                return false;
        }
    }
    m_Api.UseProgram(m_Program, m_StagePresent[kGlslHull] || m_StagePresent[kGlslDomain]);
    return true;
}
