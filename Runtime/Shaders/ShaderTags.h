#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "Runtime/Core/Containers/String.h"

// Shader tag names and values interned without regard to ASCII case into
// small serial ids. 0 is "no tag" (the empty text).
namespace ShaderTags
{
int32_t TagToID(const core::string& tag);
int32_t TagToID(const char* tag);
// The text under which the tag was first interned; "" for 0, "<unknown tag>"
// for an id never given out.
core::string IDToTag(int32_t id);
// Creates the registry and interns the named tags below; called by the shader
// system's start-up.
void StaticInitialize();
void StaticCleanup();
}  // namespace ShaderTags

extern int32_t kShaderTagLightMode;
extern int32_t kShaderTagShadowCaster;
extern int32_t kShaderTagShadowCollector;
extern int32_t kShaderTagVertex;
extern int32_t kShaderTagVertexLM;
extern int32_t kShaderTagVertexLMRGBM;
extern int32_t kShaderTagTrue;
extern int32_t kShaderTagQueue;
extern int32_t kShaderTagRequireOptions;
extern int32_t kShaderTagForceNoShadowCasting;
extern int32_t kShaderTagIgnoreProjector;
extern int32_t kShaderTagShadowSupport;
extern int32_t kShaderTagPassFlags;
extern int32_t kShaderTagRenderType;
extern int32_t kShaderTagDisableBatching;
extern int32_t kShaderTagLodFading;
extern int32_t kShaderTagRenderPipeline;

enum ShaderPassType
{
    kPassAlways = 0,
    kPassVertex,
    kPassVertexLM,
    kPassVertexLMRGBM,
    kPassForwardBase,
    kPassForwardAdd,
    kPassLightPrePassBase,
    kPassLightPrePassFinal,
    kPassShadowCaster,
    kPassShadowCollector,
    kPassDeferred,
    kPassMeta,
    kPassMotionVectors,
    kPassNeverExecuted,
    kPassSRPDefaultUnlit,
    kShaderPassTypeCount
};

// Tag ids of the "LIGHTMODE" values, by pass type.
extern int32_t kShaderPassTypeTags[kShaderPassTypeCount];

// A pass's (tag id, value id) pairs.
using ShaderTagMap = std::vector<std::pair<int32_t, int32_t>>;

// The pass type named by the pass's "LIGHTMODE" tag: defaultType when the
// pass has none, kPassNeverExecuted for a value that names no pass type.
ShaderPassType GetPassTypeFromTags(ShaderPassType defaultType, const ShaderTagMap& tags);
