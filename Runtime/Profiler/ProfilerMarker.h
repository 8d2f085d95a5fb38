#pragma once
// Static native profiler markers (category, name, flags). Declared once at
// static initialisation; the profiler samples them when it runs.

#include <cstdint>

struct ProfilerMarker
{
    uint16_t category;
    const char* name;
    uint32_t flags;

    constexpr ProfilerMarker(uint16_t c, const char* n, uint32_t f) : category(c), name(n), flags(f) {}
};

// The markers of the frame statistics.
extern const ProfilerMarker gFrameTimeMarker;             // "FrameTime", category 24
extern const ProfilerMarker gCollectGlobalStatsMarker;    // "Profiler.CollectGlobalStats", category 19
extern const ProfilerMarker gCollectAudioStatsMarker;     // "Profiler.CollectAudioStats", category 19
