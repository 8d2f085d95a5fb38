#pragma once

#include <cstdint>

// A shader property name interned into a 32-bit id. The top two bits give the
// kind: 0 a name interned at run time (bits 0-29 are its serial number), 1 a
// built-in vector, 2 a built-in matrix, 3 a built-in texture (bits 0-29 index
// the built-in table). -1 is "not initialised".
struct FastPropertyName
{
    enum : uint32_t
    {
        kBuiltinMarkerMask = 0xC0000000u,
        kBuiltinVectorMarker = 0x40000000u,
        kBuiltinMatrixMarker = 0x80000000u,
        kBuiltinTextureMarker = 0xC0000000u,
        kBuiltinIndexMask = 0x3FFFFFFFu,
    };

    int index = -1;

    FastPropertyName() = default;
    explicit FastPropertyName(const char* name) { Init(name); }

    // Resolves or interns name (null counts as the empty name). Before the
    // registry exists, an id in static storage is remembered and resolved at
    // start-up (the name text must then be static too).
    void Init(const char* name);
    // The interned name, "<noninit>" for an id never given out; valid until
    // the registry is cleaned up.
    const char* GetName() const;
    static const char* GetName(int id);

    // Id of a name (construction plus Init on a temporary).
    static int FromName(const char* name);
    // Id of an interned name whose ComputePropertyNameHash is hash; -1 when
    // none (the last match in name order wins).
    static int FindByNameHash(uint32_t hash);

    // Engine start-up and shutdown (runtime initialiser order 0).
    static void StaticInitialize();
    static void StaticCleanup();
    static bool IsRegistryLive();

    bool IsValid() const { return index != -1; }
    bool IsBuiltin() const { return index != -1 && (uint32_t(index) & kBuiltinMarkerMask) != 0; }
    uint32_t GetBuiltinKind() const { return uint32_t(index) >> 30; }
    uint32_t GetBuiltinIndex() const { return uint32_t(index) & kBuiltinIndexMask; }
    bool operator==(const FastPropertyName& o) const { return index == o.index; }
    bool operator!=(const FastPropertyName& o) const { return index != o.index; }
    bool operator<(const FastPropertyName& o) const { return index < o.index; }
};

// Low 28 bits of the CRC-32 of the name's bytes; material property animation
// stores properties by this hash.
uint32_t ComputePropertyNameHash(const char* name);

// Indices of the built-in vector table that the engine fills itself.
enum BuiltinShaderVectorParam
{
    kShaderVecLightColor0 = 0,
    kShaderVecSHAr = 68,
    kShaderVecSHAg,
    kShaderVecSHAb,
    kShaderVecSHBr,
    kShaderVecSHBg,
    kShaderVecSHBb,
    kShaderVecSHC,
    kShaderVecTime,
    kShaderVecLastTime,
    kShaderVecSinTime,
    kShaderVecCosTime,
    kShaderVecPiTime,
    kShaderVecDeltaTime,
    kShaderVecBuiltinCount = 121
};
enum
{
    kShaderMatBuiltinCount = 21,
    kShaderTexBuiltinCount = 26
};

// The lookups of the built-in parameter tables by their exact name (aliases
// included) and back; "<noninit>" beyond a table.
namespace BuiltinShaderParamNames
{
int FindVectorParam(const char* name);
int FindMatrixParam(const char* name);
int FindTextureParam(const char* name);
const char* GetVectorParamName(int index);
const char* GetMatrixParamName(int index);
const char* GetTextureParamName(int index);
}  // namespace BuiltinShaderParamNames
