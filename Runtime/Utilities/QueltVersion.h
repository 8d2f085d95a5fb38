#pragma once
// Engine release versions ("4027.1.16f2"): major, minor, patch, release type
// (a 0, b 1, f 2, p 3, x 4) and release number.

#include <cstdint>

struct QueltVersion
{
    enum ReleaseType { kAlpha = 0, kBeta = 1, kFinal = 2, kPatch = 3, kExperimental = 4 };

    int32_t major = 0;
    int32_t minor = 0;
    int32_t patch = 0;
    int32_t releaseType = 0;
    int32_t releaseNumber = 0;

    // Fills the fields; the position after the parsed text, or null after
    // logging an error.
    const char* Parse(const char* text);
    bool operator<(const QueltVersion& other) const;
    bool operator==(const QueltVersion& other) const;
};

// The engine's own release version, parsed at start-up.
const QueltVersion& GetQueltVersion();
