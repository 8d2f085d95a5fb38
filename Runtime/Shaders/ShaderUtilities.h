#pragma once

#include <cstdint>
#include <set>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderTextureProperty.h"

class ShaderPropertySheet;

// Values of the built-in shader parameters that the engine sets itself
// (lights, time, fog...), by built-in table index.
struct ShaderBuiltinValues
{
    float vectors[kShaderVecBuiltinCount][4] = {};
    float matrices[kShaderMatBuiltinCount][16] = {};
    ShaderTextureProperty textures[kShaderTexBuiltinCount] = {};
    bool dirty = false;
};
ShaderBuiltinValues& GetShaderBuiltinValues();

// Where a looked-up value came from.
enum ShaderPropertySource
{
    kShaderPropertyFromFirstSheet = 0,
    kShaderPropertyFromSecondSheet = 1,
    kShaderPropertyFromBuiltin = 2,
    kShaderPropertyFromDefault = 4,
};

struct ShaderPropertyValueRef
{
    const void* value = nullptr;
    int32_t offset = -1;  // in its sheet; -1 when not in a sheet
    int32_t arraySize = 1;
    int32_t source = kShaderPropertyFromDefault;
};

// A property's value through a material's (first) sheet, then the global
// (second) sheet, with built-in ids answered from the built-in values. Never
// fails: a missing value gives a zero default.
struct ShaderPropertyLookup
{
    static ShaderPropertyValueRef Float(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int nameID);
    static ShaderPropertyValueRef Vector(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int nameID);
    static ShaderPropertyValueRef Matrix(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int nameID);
    // Texture records (ShaderTextureProperty); dimension 1 accepts any.
    static ShaderPropertyValueRef Texture(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int nameID, int32_t dimension);
    static ShaderPropertyValueRef ConstantBuffer(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int nameID);
    static ShaderPropertyValueRef Buffer(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int nameID);
};

// The frame time the shader time values are built from.
struct ShaderFrameTime
{
    double time = 0.0;        // current frame time
    double timeOffset = 0.0;  // its offset
    float deltaTime = 0.0f;
    float smoothDeltaTime = 0.0f;
};
typedef ShaderFrameTime (*ShaderFrameTimeProvider)();
// Installed by the time system; without one the time is zero.
void SetShaderFrameTimeProvider(ShaderFrameTimeProvider provider);

// Sets "_Time", "_LastTime", "_SinTime", "_CosTime", "_PiTime" and
// "quelt_DeltaTime"; a negative t uses the current frame time.
void SetShaderTimeValues(float t);
void SetShaderTimeValues(float t, const ShaderFrameTime& frame);

namespace ShaderSystem
{
// Keywords, then tags (runtime initialiser order -1).
void StaticInitialize();
void StaticCleanup();
}  // namespace ShaderSystem

// The global maximum shader LOD; the first reset after start-up (or after
// AllowGlobalMaximumLODReset) raises it to the largest value.
int32_t GetGlobalMaximumShaderLOD();
void SetGlobalMaximumShaderLOD(int32_t lod);
void ResetGlobalMaximumLODOnce();
void AllowGlobalMaximumLODReset();
// Name id of the default grab texture ("_GrabTexture").
int GetDefaultGrabTextureName();

struct ShaderError
{
    core::string message, file, extra;
    int32_t line = -1;
    int32_t code = 0;
    uint8_t flag = 0;
    uint8_t reserved = 0;
    bool operator<(const ShaderError& o) const;
};

struct ShaderErrors
{
    std::set<ShaderError> errors;
    // Inserts a record (empty file and extra texts, line -1); an equal record
    // is kept once.
    void Add(const char* message, int32_t code, uint8_t flag);
    size_t size() const { return errors.size(); }
};
