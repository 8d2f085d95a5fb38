#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

// State global to a draw rather than owned by a material: the globally
// enabled keywords, the global shader properties, and whether a pass sets
// its own stencil state.
class ShaderPassContext
{
public:
    ShaderKeywordSet keywords;
    ShaderPropertySheet properties;
    uint8_t applyStencil = 1;

    void CopyFrom(const ShaderPassContext& other);
    // Instancing mode 1 sets INSTANCING_ON, 2 PROCEDURAL_INSTANCING_ON, 0
    // clears both.
    void SetInstancingMode(int mode);

    static void CreateGlobal();
    static void DestroyGlobal();
};
// The global context (created on first use when start-up did not).
ShaderPassContext& GetDefaultPassContext();

// Engine-wide keyword switches (scripting): an unknown name becomes a new
// global keyword.
void EnableGlobalShaderKeyword(const char* name);
void DisableGlobalShaderKeyword(const char* name);
bool IsGlobalShaderKeywordEnabled(const char* name);

// Where the built-in per-renderer groups lie in a shader's "QueltPerDraw"
// constant buffer.
enum { kPerRendererGroupCount = 10 };

struct PerRendererLayout
{
    uint32_t groupMask = 0;
    int32_t bufferSize = -1;
    int32_t groupOffsets[kPerRendererGroupCount];
    int32_t groupSizes[kPerRendererGroupCount];
    bool half = false;
    PerRendererLayout() { Reset(); }
    void Reset();
};

// One member of a program variant's constant buffer.
struct ConstantBufferMember
{
    int32_t nameID;
    int32_t offset;
    int32_t componentType;  // 0 float, 3 half
    int32_t rows;
    int32_t columns;
};

// Error codes of the check.
enum PerRendererLayoutError
{
    kPerRendererOK = 0,
    kPerRendererNotVectorOrMatrix = 3,
    kPerRendererFullNotAligned = 4,
    kPerRendererHalfNotAligned = 5,
    kPerRendererBeyondBuffer = 6,
    kPerRendererOverlap = 7,
    kPerRendererSizeMismatch = 8,
    kPerRendererNotFloatOrHalf = 13,
    kPerRendererHalfNotAllowed = 17,
    kPerRendererMixedPrecision = 18,
};

// Checks that a shader's "QueltPerDraw" buffer places the per-renderer values
// in the groups and alignments the engine fills, and records the groups.
class PerRendererLayoutCheck
{
public:
    PerRendererLayoutCheck() { Reset(); }
    void Reset();
    void Begin(int32_t bufferSize);
    void AddMember(const ConstantBufferMember& member);
    void Finish();
    void StoreResult(PerRendererLayout& layout) const;

    int32_t errorCode = 0;
    core::string errorName;
    uint32_t groupMask = 0;
    int32_t bufferSize = -1;
    int32_t halfCount = 0;
    int32_t fullAllowingHalfCount = 0;
    std::vector<uint8_t> byteMap;  // (group, member) per byte; 255 unclaimed
    int32_t groupOffsets[kPerRendererGroupCount];
    int32_t groupSizes[kPerRendererGroupCount];

private:
    void SetError(int32_t code, const char* name);
};

bool IsPerRendererMemberName(const char* name);
// The group and member index of a per-renderer name id; false when none.
bool FindPerRendererMember(int nameID, int& group, int& member);
