#pragma once
// The translation object of the call layer: engine formats and kinds to GL
// enumerants, built once when the capabilities are known, then read only.
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"

#include <cstdint>
#include <map>
#include <vector>

struct FormatDescGLES
{
    uint32_t internalFormat = 0;
    uint32_t externalFormat = 0; // pixel format of uploads
    uint32_t type = 0;           // pixel type of uploads
    uint32_t immutableStorage = 0; // 1: glTexStorage*, 0: glTexImage*
};

enum VertexAttribKindGLES : uint32_t
{
    kVertexAttribFloat = 0,
    kVertexAttribInteger = 1,
    kVertexAttribNormalized = 2,
};

struct VertexAttribDescGLES
{
    uint32_t type = 0;
    uint32_t kind = 0;
};

enum TextureDimensionGLES
{
    kTexDimUnknown = 0,
    kTexDimNone = 1,
    kTexDim2D = 2,
    kTexDim3D = 3,
    kTexDimCube = 4,
    kTexDim2DArray = 5,
    kTexDimCubeArray = 6,
    kTexDimBuffer = 7,
    kTexDimCount = 8,
};

class TranslateGLES
{
public:
    void BuildTranslationTables(const GraphicsCapsGLES& caps, const GraphicsCaps& engineCaps, int level);

    const FormatDescGLES& GetFormatDesc(int graphicsFormat) const;
    const VertexAttribDescGLES& GetVertexAttribDesc(int vertexFormat) const;
    uint32_t GetObjectLabelNamespace(int kind) const;
    uint32_t GetFramebufferTarget(int readOrDraw) const; // 0 draw, 1 read
    int GetTextureDimensionFromGL(uint32_t targetOrSamplerType) const;
    int GetTargetCount(int dimension) const;
    uint32_t GetTarget(int dimension, int index) const;
    // The call layer adds candidate targets (external textures and the like).
    void AddTarget(int dimension, uint32_t target);

private:
    FormatDescGLES m_Formats[kGraphicsFormatCount];
    std::map<uint32_t, int> m_SamplerTypes;
    std::vector<uint32_t> m_Targets[kTexDimCount];
    VertexAttribDescGLES m_VertexAttribs[12];
    uint32_t m_LabelNamespaces[10] = {};
    uint32_t m_FramebufferTargets[2] = {};
};

// The fixed enumerant tables of the call layer.
uint32_t GetTopologyGLES(int topology);          // 0 triangles .. 5 points
uint32_t GetCompareFunctionGLES(int function);   // 0 disabled .. 8 always
uint32_t GetStencilOperationGLES(int operation); // 0 keep .. 7 decrement-wrap
uint32_t GetBufferTargetGLES(int target);        // 0 element array .. 9 atomic counter
uint32_t GetShaderStageGLES(int stage);          // 0 vertex .. 5 compute
uint32_t GetDefaultTextureTargetGLES(int dimension);
