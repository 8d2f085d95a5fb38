#pragma once
// The OpenGL ES form of a compiled shader pass. One GLSL text holds every
// stage inside "#ifdef VERTEX" / "#ifdef FRAGMENT" / ... blocks plus code
// shared by all stages; the program cuts it into stages, patches each for the
// device, compiles, binds the engine's vertex attributes and links.
#include "Runtime/GfxDevice/GpuProgram.h"

#include <cstdint>
#include <string>
#include <vector>

class ApiGLES;

// Stage order of sources and presence flags.
enum GlslStage { kGlslVertex, kGlslFragment, kGlslGeometry, kGlslHull, kGlslDomain, kGlslStageCount };

// What the patches depend on, taken from the capabilities (separate so that
// the text work runs and is tested without GL).
struct GlslPatchOptions
{
    bool uniformBuffers = true;
    bool explicitUniformLocations = false;
    int majorVersion = 3, minorVersion = 0;
    int instancingArraySize = 2;
    bool clipDistances = false;
    bool dynamicIndexES2 = true;
    bool stripExternalImageExtension = false; // no vertex textures on NVIDIA
    bool precisionPatch = false;              // second attempt after a link failure
    bool vertexTextures = true;
    bool geometryShaders = false;
    bool tessellation = false;
    int maxVertexAttributes = 16;
};
GlslPatchOptions GlslPatchOptionsFromCaps();

struct GlslStages
{
    std::string source[kGlslStageCount]; // working copies, instancing size patched in
    std::string kept[kGlslStageCount];   // unpatched, only when a stage holds the token
    std::vector<uint64_t> instancingPositions[kGlslStageCount];
    bool hasInstancingToken = false;
    uint32_t clipDistanceMask = 0;
};

// Collects the bodies of every "#ifdef <name>" block (ending at its matching
// "#endif") in text order; everything outside them goes to `leftOver`.
std::string ExtractDefineBlock(const std::string& text, const char* name, std::string& leftOver);
// Stage split, shared text, trimming, instancing-token positions (patched in
// place with the array size) and the clip-distance mask.
GlslStages SplitGlslStages(const std::string& text, const GlslPatchOptions& options);
// Writes the instancing array size over the recorded positions.
void PatchInstancingArraySize(std::string& source, const std::vector<uint64_t>& positions, int size);
// The device patches of one stage, in their order.
std::string PatchGlslStage(const std::string& source, GlslStage stage, const GlslPatchOptions& options);

enum GlslLinkResult { kGlslLinked, kGlslStageNotSupported, kGlslCompileFailed, kGlslLinkFailed };

// Binds each engine attribute name the vertex text uses at its channel's
// location and returns the channel mask.
uint32_t BindGlslVertexAttributes(ApiGLES& api, uint32_t program, const std::string& vertexSource, int maxAttributes);

// Compiles and links one set of (patched) stage sources, retrying a failed
// link with the precision patch when fragments have no high precision.
GlslLinkResult CompileAndLinkGlslProgram(ApiGLES& api, const std::string stages[kGlslStageCount],
                                         const GlslPatchOptions& options, uint32_t& program, uint32_t& vertexInputMask);

class GlslGpuProgramGLES : public GpuProgram
{
public:
    // Unsupported (with its note) when the text is empty, a stage fails or
    // the geometry input cannot be drawn.
    GlslGpuProgramGLES(ApiGLES& api, const std::string& source, const char* name = nullptr);
    ~GlslGpuProgramGLES() override;

    uint32_t GetGLProgram() const { return m_Program; }
    uint32_t GetVertexInputMask() const { return m_VertexInputMask; }
    bool HasStage(GlslStage s) const { return m_StagePresent[s]; }
    int GetGeometryInputTopology() const { return m_GeometryInput; }
    int GetTessellationOutputVertices() const { return m_TessOutputVertices; }
    uint32_t GetClipDistanceMask() const { return m_ClipMask; }
    // The unpatched sources (`kept`) and token positions, only when a stage holds the instancing token.
    const GlslStages& GetKeptStages() const { return m_Kept; }

private:
    bool Build(const std::string& source);

    ApiGLES& m_Api;
    std::string m_Name;
    uint32_t m_Program = 0;
    uint32_t m_VertexInputMask = 0;
    bool m_StagePresent[kGlslStageCount] = {};
    int m_GeometryInput = -1;
    int m_TessOutputVertices = 0;
    uint32_t m_ClipMask = 0;
    GlslStages m_Kept;
};
