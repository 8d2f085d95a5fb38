#include "Runtime/Shaders/BuiltinShaderParamNames.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace
{
const char* const kInstanceMatrixNames[] = {
    "quelt_ObjectToWorld", "quelt_WorldToObject", "quelt_MatrixV", "quelt_MatrixInvV",
    "glstate_matrix_projection", "quelt_MatrixVP",
};
const char* const kVectorNames[] = {
    "quelt_LightColor0", "quelt_LightColor1", "quelt_LightColor2", "quelt_LightColor3", "quelt_LightColor4",
    "quelt_LightColor5", "quelt_LightColor6", "quelt_LightColor7", "quelt_LightPosition0",
    "quelt_LightPosition1", "quelt_LightPosition2", "quelt_LightPosition3", "quelt_LightPosition4",
    "quelt_LightPosition5", "quelt_LightPosition6", "quelt_LightPosition7", "quelt_SpotDirection0",
    "quelt_SpotDirection1", "quelt_SpotDirection2", "quelt_SpotDirection3", "quelt_SpotDirection4",
    "quelt_SpotDirection5", "quelt_SpotDirection6", "quelt_SpotDirection7", "quelt_LightAtten0",
    "quelt_LightAtten1", "quelt_LightAtten2", "quelt_LightAtten3", "quelt_LightAtten4", "quelt_LightAtten5",
    "quelt_LightAtten6", "quelt_LightAtten7", "quelt_VertexLightParams", "glstate_lightmodel_ambient",
    "_WorldSpaceLightPos0", "_LightColor0", "_WorldSpaceCameraPos", "quelt_WorldTransformParams",
    "_ProjectionParams", "_ScreenParams", "_ZBufferParams", "quelt_OrthoParams", "_LightPositionRange",
    "_LightProjectionParams", "quelt_Ambient", "quelt_LightmapFade", "quelt_OcclusionMaskSelector",
    "quelt_ProbesOcclusion", "_ShadowOffsets0", "_ShadowOffsets1", "_ShadowOffsets2", "_ShadowOffsets3",
    "_LightShadowData", "quelt_LightShadowBias", "_LightSplitsNear", "_LightSplitsFar",
    "quelt_ShadowSplitSpheres0", "quelt_ShadowSplitSpheres1", "quelt_ShadowSplitSpheres2",
    "quelt_ShadowSplitSpheres3", "quelt_ShadowSplitSqRadii", "quelt_ShadowCascadeScales",
    "quelt_ShadowFadeCenterAndType", "quelt_ShadowColor", "quelt_LODFade", "quelt_RenderingLayer",
    "quelt_LightmapST", "quelt_DynamicLightmapST", "quelt_SHAr", "quelt_SHAg", "quelt_SHAb", "quelt_SHBr",
    "quelt_SHBg", "quelt_SHBb", "quelt_SHC", "_Time", "_LastTime", "_SinTime", "_CosTime", "_PiTime",
    "quelt_DeltaTime", "quelt_4LightPosX0", "quelt_4LightPosY0", "quelt_4LightPosZ0", "quelt_4LightAtten0",
    "quelt_FogStart", "quelt_FogEnd", "quelt_FogDensity", "quelt_FogColor", "quelt_FogParams",
    "quelt_CameraWorldClipPlanes0", "quelt_CameraWorldClipPlanes1", "quelt_CameraWorldClipPlanes2",
    "quelt_CameraWorldClipPlanes3", "quelt_CameraWorldClipPlanes4", "quelt_CameraWorldClipPlanes5",
    "quelt_AmbientSky", "quelt_AmbientEquator", "quelt_AmbientGround", "quelt_IndirectSpecColor",
    "quelt_SpecCube0_HDR", "quelt_SpecCube0_BoxMax", "quelt_SpecCube0_BoxMin",
    "quelt_SpecCube0_ProbePosition", "quelt_SpecCube1_HDR", "quelt_SpecCube1_BoxMax",
    "quelt_SpecCube1_BoxMin", "quelt_SpecCube1_ProbePosition", "quelt_BillboardNormal",
    "quelt_BillboardTangent", "quelt_BillboardCameraParams", "quelt_ProbeVolumeMin",
    "quelt_ProbeVolumeSizeInv", "quelt_ProbeVolumeParams", "quelt_StereoEyeIndex", "quelt_LightData",
    "quelt_LightIndices0", "quelt_LightIndices1", "quelt_ReflectionProbeData", "quelt_MotionVectorsParams",
    "quelt_HalfStereoSeparation",
};
const char* const kMatrixNames[] = {
    "glstate_matrix_projection", "quelt_MatrixV", "quelt_MatrixInvV", "quelt_MatrixVP", "quelt_WorldToCamera",
    "quelt_CameraToWorld", "quelt_WorldToShadow0", "quelt_WorldToShadow1", "quelt_WorldToShadow2",
    "quelt_WorldToShadow3", "quelt_LightmapMatrix", "quelt_Projector", "quelt_ProjectorDistance",
    "quelt_ProjectorClip", "quelt_GUIClipTextureMatrix", "quelt_WorldToLight", "quelt_CameraProjection",
    "quelt_CameraInvProjection", "quelt_ProbeVolumeWorldToObject", "quelt_MatrixPreviousM",
    "quelt_MatrixPreviousMI",
};
const char* const kTexNames[] = {
    "white", "black", "red", "gray", "grey", "linearGray", "linearGrey", "grayscaleRamp", "greyscaleRamp",
    "bump", "blackCube", "lightmap", "quelt_Lightmap", "quelt_LightmapInd", "quelt_ShadowMask",
    "quelt_DynamicLightmap", "quelt_DynamicDirectionality", "quelt_DynamicNormal", "quelt_DitherMask",
    "_DitherMaskLOD", "_DitherMaskLOD2D", "quelt_RandomRotation16", "quelt_NHxRoughness", "quelt_SpecCube0",
    "quelt_SpecCube1", "quelt_ProbeVolumeSH",
};

static_assert(sizeof(kInstanceMatrixNames) / sizeof(kInstanceMatrixNames[0]) == kBuiltinInstanceMatrixParamCount, "table size");
static_assert(sizeof(kVectorNames) / sizeof(kVectorNames[0]) == kBuiltinVectorParamCount, "table size");
static_assert(sizeof(kMatrixNames) / sizeof(kMatrixNames[0]) == kBuiltinMatrixParamCount, "table size");
static_assert(sizeof(kTexNames) / sizeof(kTexNames[0]) == kBuiltinTexParamCount, "table size");

struct Alias
{
    const char* name;
    int index;
    int arraySize; // 0: a plain alias
};

const Alias kInstanceMatrixAliases[] = {{"_Object2World", 0, 0}, {"_World2Object", 1, 0}};
const Alias kVectorAliases[] = {
    {"glstate_light0_diffuse", 0, 0}, {"glstate_light1_diffuse", 1, 0}, {"glstate_light2_diffuse", 2, 0}, {"glstate_light3_diffuse", 3, 0},
    {"glstate_light0_position", 8, 0}, {"glstate_light1_position", 9, 0}, {"glstate_light2_position", 10, 0}, {"glstate_light3_position", 11, 0},
    {"glstate_light0_attenuation", 24, 0}, {"glstate_light1_attenuation", 25, 0}, {"glstate_light2_attenuation", 26, 0}, {"glstate_light3_attenuation", 27, 0},
    {"glstate_light0_spotDirection", 16, 0}, {"glstate_light1_spotDirection", 17, 0}, {"glstate_light2_spotDirection", 18, 0}, {"glstate_light3_spotDirection", 19, 0},
    {"quelt_LightColor", 0, 8}, {"quelt_LightPosition", 8, 8}, {"quelt_SpotDirection", 16, 8}, {"quelt_LightAtten", 24, 8},
    {"_ShadowOffsets", 48, 4}, {"quelt_ShadowSplitSpheres", 56, 4}, {"quelt_CameraWorldClipPlanes", 90, 6}, {"quelt_LightIndices", 116, 2},
};
const Alias kMatrixAliases[] = {
    {"_World2Shadow", 6, 0}, {"_World2Shadow0", 6, 0}, {"_World2Shadow1", 7, 0}, {"_World2Shadow2", 8, 0}, {"_World2Shadow3", 9, 0},
    {"quelt_World2Shadow", 6, 0}, {"quelt_World2Shadow0", 6, 0}, {"quelt_World2Shadow1", 7, 0}, {"quelt_World2Shadow2", 8, 0}, {"quelt_World2Shadow3", 9, 0},
    {"_WorldToCamera", 4, 0}, {"_CameraToWorld", 5, 0}, {"_GUIClipTextureMatrix", 14, 0}, {"_LightMatrix0", 15, 0},
    {"_Projector", 11, 0}, {"_ProjectorDistance", 12, 0}, {"_ProjectorClip", 13, 0},
    {"quelt_WorldToShadow", 6, 4},
};

struct Entry
{
    const char* name;
    int index;
};

struct Table
{
    std::vector<Entry> lookup;
    std::vector<uint16_t> arraySizes;
};

struct Tables
{
    Table instanceMatrices, vectors, matrices, textures;
};

std::mutex s_Mutex;
Tables* s_Tables = nullptr;

template<size_t N, size_t M>
void Build(Table& table, const char* const (&names)[N], const Alias (&aliases)[M], bool sizes)
{
    for (size_t i = 0; i < N; ++i)
        table.lookup.push_back({names[i], int(i)});
    if (sizes)
        table.arraySizes.assign(N, 1);
    for (const Alias& a : aliases)
    {
        table.lookup.push_back({a.name, a.index});
        if (a.arraySize > 0 && sizes)
            table.arraySizes[size_t(a.index)] = uint16_t(a.arraySize);
    }
    std::sort(table.lookup.begin(), table.lookup.end(), [](const Entry& a, const Entry& b) { return std::strcmp(a.name, b.name) < 0; });
}

template<size_t N>
void Build(Table& table, const char* const (&names)[N])
{
    for (size_t i = 0; i < N; ++i)
        table.lookup.push_back({names[i], int(i)});
    std::sort(table.lookup.begin(), table.lookup.end(), [](const Entry& a, const Entry& b) { return std::strcmp(a.name, b.name) < 0; });
}

Tables& Get()
{
    BuiltinShaderParamNames::Initialize();
    return *s_Tables;
}

bool Find(const Table& table, const char* name, int* index)
{
    if (name == nullptr)
        return false;
    auto it = std::lower_bound(table.lookup.begin(), table.lookup.end(), name, [](const Entry& e, const char* n) { return std::strcmp(e.name, n) < 0; });
    if (it == table.lookup.end() || std::strcmp(it->name, name) != 0)
        return false;
    if (index)
        *index = it->index;
    return true;
}

template<size_t N>
const char* Name(const char* const (&names)[N], int index)
{
    return index >= 0 && size_t(index) < N ? names[index] : "<noninit>";
}
} // namespace

namespace BuiltinShaderParamNames
{
void Initialize()
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    if (s_Tables != nullptr)
        return;
    Tables* t = new Tables();
    Build(t->instanceMatrices, kInstanceMatrixNames, kInstanceMatrixAliases, false);
    Build(t->vectors, kVectorNames, kVectorAliases, true);
    Build(t->matrices, kMatrixNames, kMatrixAliases, true);
    Build(t->textures, kTexNames);
    s_Tables = t;
}

void Cleanup()
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    delete s_Tables;
    s_Tables = nullptr;
}
} // namespace BuiltinShaderParamNames

const char* GetBuiltinInstanceMatrixParamName(int index) { return Name(kInstanceMatrixNames, index); }
const char* GetBuiltinVectorParamName(int index) { return Name(kVectorNames, index); }
const char* GetBuiltinMatrixParamName(int index) { return Name(kMatrixNames, index); }
const char* GetBuiltinTexParamName(int index) { return Name(kTexNames, index); }

bool IsBuiltinInstanceMatrixParam(const char* name, int* index) { return Find(Get().instanceMatrices, name, index); }
bool IsBuiltinVectorParam(const char* name, int* index) { return Find(Get().vectors, name, index); }
bool IsBuiltinMatrixParam(const char* name, int* index) { return Find(Get().matrices, name, index); }
bool IsBuiltinTexParam(const char* name, int* index) { return Find(Get().textures, name, index); }

uint16_t GetBuiltinVectorParamArraySize(int index) { return Get().vectors.arraySizes[size_t(index)]; }
uint16_t GetBuiltinMatrixParamArraySize(int index) { return Get().matrices.arraySizes[size_t(index)]; }
