#include "Runtime/Shaders/ShaderUtilities.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "Runtime/Allocator/RuntimeInitializeAndCleanup.h"
#include "Runtime/Shaders/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace
{
const float kZeroValue[16 * 4] = {};
const ShaderTextureProperty kZeroTexture = {0, 0, 1, 0, 0, -1};
thread_local ShaderTextureProperty s_DefaultTextureRecords[7];

std::atomic<ShaderFrameTimeProvider> s_TimeProvider{nullptr};
std::atomic<int32_t> s_GlobalMaximumLOD{2147483647};
std::atomic<bool> s_LODResetDone{false};
// A static id: resolved again whenever the name registry restarts.
FastPropertyName s_GrabTextureName("_GrabTexture");

ShaderPropertyValueRef Default(const void* value)
{
    ShaderPropertyValueRef ref;
    ref.value = value;
    return ref;
}

ShaderPropertyValueRef Builtin(int nameID)
{
    ShaderBuiltinValues& b = GetShaderBuiltinValues();
    const uint32_t kind = uint32_t(nameID) >> 30;
    const int index = int(uint32_t(nameID) & FastPropertyName::kBuiltinIndexMask);
    ShaderPropertyValueRef ref;
    ref.source = kShaderPropertyFromBuiltin;
    if (kind == 1 && index < kShaderVecBuiltinCount)
    {
        ref.value = b.vectors[index];
        ref.arraySize = GetBuiltinVectorParamArraySize(index);
    }
    else if (kind == 2 && index < kShaderMatBuiltinCount)
    {
        ref.value = b.matrices[index];
        ref.arraySize = GetBuiltinMatrixParamArraySize(index);
    }
    else if (kind == 3 && index < kShaderTexBuiltinCount)
        ref.value = &b.textures[index];
    else
        return Default(kZeroValue);
    return ref;
}

bool FindInSheet(const ShaderPropertySheet* sheet, int kind, int nameID, int source, ShaderPropertyValueRef& ref)
{
    if (sheet == nullptr || sheet->GetPropertyCount() == 0)
        return false;
    const int index = sheet->FindIndex(nameID, kind);
    if (index < 0)
        return false;
    const uint32_t desc = sheet->GetDescAt(index);
    ref.value = sheet->GetValueBlock() + ShaderPropertySheet::GetOffset(desc);
    ref.offset = int32_t(ShaderPropertySheet::GetOffset(desc));
    ref.arraySize = ShaderPropertySheet::GetArraySize(desc);
    ref.source = source;
    return true;
}

ShaderPropertyValueRef LookupValue(int kind, const ShaderPropertySheet* first, const ShaderPropertySheet* second, int nameID)
{
    if (nameID == -1)
        return Default(kZeroValue);
    if ((uint32_t(nameID) & FastPropertyName::kBuiltinMarkerMask) != 0)
        return Builtin(nameID);
    ShaderPropertyValueRef ref;
    if (FindInSheet(first, kind, nameID, kShaderPropertyFromFirstSheet, ref) || FindInSheet(second, kind, nameID, kShaderPropertyFromSecondSheet, ref))
        return ref;
    return Default(kZeroValue);
}

ShaderPropertyValueRef LookupHandle(int kind, const ShaderPropertySheet* first, const ShaderPropertySheet* second, int nameID)
{
    if (nameID == -1)
        return Default(kZeroValue);
    const ShaderPropertySheet* sheets[2] = {first, second};
    for (int s = 0; s < 2; ++s)
    {
        ShaderPropertyValueRef ref;
        if (FindInSheet(sheets[s], kind, nameID, s, ref) && *static_cast<const int32_t*>(ref.value) != 0)
            return ref;
    }
    return Default(kZeroValue);
}

bool DimensionMatches(const ShaderTextureProperty& t, int32_t dimension)
{
    return t.textureID != 0 && (dimension == 1 || t.dimension == dimension);
}

void StaticInitializeThunk(void*) { ShaderSystem::StaticInitialize(); }
void StaticCleanupThunk(void*) { ShaderSystem::StaticCleanup(); }
RuntimeInitializeAndCleanupHandle s_ShaderSystemInit(StaticInitializeThunk, StaticCleanupThunk, -1);
}  // namespace

ShaderBuiltinValues& GetShaderBuiltinValues()
{
    static ShaderBuiltinValues* values = new ShaderBuiltinValues();
    return *values;
}

ShaderPropertyValueRef ShaderPropertyLookup::Float(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int nameID)
{
    return LookupValue(kShaderPropFloat, first, second, nameID);
}

ShaderPropertyValueRef ShaderPropertyLookup::Vector(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int nameID)
{
    return LookupValue(kShaderPropVector, first, second, nameID);
}

ShaderPropertyValueRef ShaderPropertyLookup::Matrix(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int nameID)
{
    return LookupValue(kShaderPropMatrix, first, second, nameID);
}

ShaderPropertyValueRef ShaderPropertyLookup::ConstantBuffer(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int nameID)
{
    return LookupHandle(kShaderPropConstantBuffer, first, second, nameID);
}

ShaderPropertyValueRef ShaderPropertyLookup::Buffer(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int nameID)
{
    return LookupHandle(kShaderPropBuffer, first, second, nameID);
}

ShaderPropertyValueRef ShaderPropertyLookup::Texture(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int nameID, int32_t dimension)
{
    ShaderPropertyValueRef ref;
    const bool builtinID = nameID != -1 && (uint32_t(nameID) & FastPropertyName::kBuiltinMarkerMask) == FastPropertyName::kBuiltinTextureMarker;
    if (builtinID)
    {
        ref = Builtin(nameID);
        if (ref.source == kShaderPropertyFromBuiltin && DimensionMatches(*static_cast<const ShaderTextureProperty*>(ref.value), dimension))
            return ref;
    }
    else if (nameID != -1)
    {
        const ShaderPropertySheet* sheets[2] = {first, second};
        for (int s = 0; s < 2; ++s)
        {
            if (!FindInSheet(sheets[s], kShaderPropTexture, nameID, s, ref))
                continue;
            const ShaderTextureProperty& t = *static_cast<const ShaderTextureProperty*>(ref.value);
            if (DimensionMatches(t, dimension))
                return ref;
            const int def = t.defaultName;
            if (def != -1 && (uint32_t(def) & FastPropertyName::kBuiltinMarkerMask) == FastPropertyName::kBuiltinTextureMarker)
            {
                ShaderPropertyValueRef b = Builtin(def);
                if (b.source == kShaderPropertyFromBuiltin && DimensionMatches(*static_cast<const ShaderTextureProperty*>(b.value), dimension))
                    return b;
            }
        }
    }
    const int32_t d = dimension >= 0 && dimension < 7 ? dimension : 0;
    ShaderTextureProperty& record = s_DefaultTextureRecords[d];
    record = kZeroTexture;
    record.dimension = d;
    record.textureID = GetDefaultTextureForDimension(d);
    return Default(&record);
}

void SetShaderFrameTimeProvider(ShaderFrameTimeProvider provider)
{
    s_TimeProvider.store(provider, std::memory_order_release);
}

void SetShaderTimeValues(float t)
{
    ShaderFrameTimeProvider provider = s_TimeProvider.load(std::memory_order_acquire);
    SetShaderTimeValues(t, provider != nullptr ? provider() : ShaderFrameTime());
}

void SetShaderTimeValues(float t, const ShaderFrameTime& frame)
{
    if (t < 0.0f)
        t = float(frame.time + frame.timeOffset);
    const float dt = frame.deltaTime;
    ShaderBuiltinValues& b = GetShaderBuiltinValues();
    auto set = [&b](int index, float x, float y, float z, float w) {
        b.vectors[index][0] = x, b.vectors[index][1] = y, b.vectors[index][2] = z, b.vectors[index][3] = w;
    };
    const float l = t - dt;
    set(kShaderVecTime, t * 0.05f, t, 2.0f * t, 3.0f * t);
    set(kShaderVecLastTime, l * 0.05f, l, 2.0f * l, 3.0f * l);
    set(kShaderVecSinTime, std::sin(t / 8.0f), std::sin(t / 4.0f), std::sin(t / 2.0f), std::sin(t));
    set(kShaderVecCosTime, std::cos(t / 8.0f), std::cos(t / 4.0f), std::cos(t / 2.0f), std::cos(t));
    const float pi = 3.1415927f;
    set(kShaderVecPiTime, std::fmod(t, pi), std::fmod(2.0f * t, pi), std::fmod(3.0f * t, pi), std::fmod(4.0f * t, pi));
    const float d = std::clamp(dt, 0.005f, 0.2f);
    const float s = std::clamp(frame.smoothDeltaTime, 0.005f, 0.2f);
    set(kShaderVecDeltaTime, d, 1.0f / d, s, 1.0f / s);
    b.dirty = true;
}

void ShaderSystem::StaticInitialize()
{
    InitializeShaderKeywords();
    ShaderTags::StaticInitialize();
    ShaderPassContext::CreateGlobal();
    s_LODResetDone.store(false);
}

void ShaderSystem::StaticCleanup()
{
    ShaderPassContext::DestroyGlobal();
    CleanupShaderKeywords();
    ShaderTags::StaticCleanup();
}

int32_t GetGlobalMaximumShaderLOD()
{
    return s_GlobalMaximumLOD.load(std::memory_order_relaxed);
}

void SetGlobalMaximumShaderLOD(int32_t lod)
{
    s_GlobalMaximumLOD.store(lod, std::memory_order_relaxed);
}

void ResetGlobalMaximumLODOnce()
{
    if (!s_LODResetDone.exchange(true))
        SetGlobalMaximumShaderLOD(2147483647);
}

void AllowGlobalMaximumLODReset()
{
    s_LODResetDone.store(false);
}

int GetDefaultGrabTextureName()
{
    if (!FastPropertyName::IsRegistryLive())
        FastPropertyName::StaticInitialize();
    return s_GrabTextureName.index;
}

bool ShaderError::operator<(const ShaderError& o) const
{
    if (flag != o.flag)
        return flag < o.flag;
    if (int c = std::strcmp(extra.c_str(), o.extra.c_str()))
        return c < 0;
    if (code != o.code)
        return code < o.code;
    if (line != o.line)
        return line < o.line;
    return std::strcmp(message.c_str(), o.message.c_str()) < 0;
}

void ShaderErrors::Add(const char* message, int32_t code, uint8_t flag)
{
    ShaderError e;
    e.message = core::string(message ? message : "");
    e.code = code;
    e.flag = flag;
    errors.insert(e);
}
