#pragma once

#include <cstdint>

// A shader property name interned into an integer id. Built-in names are
// marked in the id's top two bits and numbered in its low 30 bits; other names
// get consecutive ids from 0.
struct FastPropertyName
{
    enum : uint32_t
    {
        kBuiltinMarkerMask = 0xC0000000u,
        kBuiltinVectorMarker = 0x40000000u,
        kBuiltinIndexMask = 0x3FFFFFFFu,
    };

    int index = -1;

    FastPropertyName() = default;
    explicit FastPropertyName(const char* name) { Init(name); }

    // Interns name (null counts as the empty name).
    void Init(const char* name);
    // The interned name; "" for an id never given out.
    const char* GetName() const;
    static const char* GetName(int id);

    bool IsValid() const { return index != -1; }
    bool IsBuiltin() const { return index != -1 && (uint32_t(index) & kBuiltinMarkerMask) != 0; }
    uint32_t GetBuiltinIndex() const { return uint32_t(index) & kBuiltinIndexMask; }
    bool operator==(const FastPropertyName& o) const { return index == o.index; }
    bool operator!=(const FastPropertyName& o) const { return index != o.index; }
};

// Built-in vector properties, numbered consecutively. The seven ambient
// spherical-harmonics vectors come first.
enum BuiltinShaderVectorParam
{
    kShaderVecSHAr = 0,
    kShaderVecSHAg,
    kShaderVecSHAb,
    kShaderVecSHBr,
    kShaderVecSHBg,
    kShaderVecSHBb,
    kShaderVecSHC,
    kShaderVecBuiltinCount
};
