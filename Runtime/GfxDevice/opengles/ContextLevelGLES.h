#pragma once
// Context levels of the OpenGL ES device: what a GL context offers, from
// OpenGL ES 2.0 up to desktop OpenGL 4.5 core.
#include <cstdint>

enum ContextLevel : int32_t
{
    kGfxLevelUninitialized = 0,
    kGfxLevelES2 = 1,
    kGfxLevelES3 = 2,
    kGfxLevelES31 = 3,
    kGfxLevelES31AEP = 4,
    kGfxLevelES32 = 5,
    kGfxLevelCore32 = 6,
    kGfxLevelCore33 = 7,
    kGfxLevelCore40 = 8,
    kGfxLevelCore41 = 9,
    kGfxLevelCore42 = 10,
    kGfxLevelCore43 = 11,
    kGfxLevelCore44 = 12,
    kGfxLevelCore45 = 13,
    kGfxLevelFirst = kGfxLevelES2,
    kGfxLevelLast = kGfxLevelCore45,
};

inline bool IsGfxLevelES2(int level) { return level == kGfxLevelES2; }
inline bool IsGfxLevelES(int level) { return level >= kGfxLevelES2 && level <= kGfxLevelES32; }
inline bool IsGfxLevelES3(int level) { return level >= kGfxLevelES3 && level <= kGfxLevelES32; }
inline bool IsGfxLevelES31(int level) { return level >= kGfxLevelES31 && level <= kGfxLevelES32; }
inline bool IsGfxLevelCore(int level) { return level >= kGfxLevelCore32 && level <= kGfxLevelCore45; }

struct ContextLevelDesc
{
    int major;
    int minor;
    uint32_t featureMask;
};

// The GL version and shader-feature mask of a level (1 to 13); other levels
// give {0, 0, 0}.
const ContextLevelDesc& GetContextLevelDesc(int level);
// The level's name as the creation line prints it (" <OpenGL ES 3.0>"); with
// `clamped` the ES and desktop names gain " (no extensions)". Levels outside
// 0 to 13 give " <OpenGL>".
const char* GetContextLevelName(int level, bool clamped);
