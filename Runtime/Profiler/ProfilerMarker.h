#pragma once
// Static native profiler markers: named, categorised sample points that code
// brackets with Begin and End. Each marker links itself into one process-wide
// list when it is constructed (static initialisation) and registers with the
// profiler manager once that exists. Begin and End cost one load when nobody
// listens; listeners hang callback nodes on the marker's chain.

#include <atomic>
#include <cstdint>

class ProfilerMarker;

enum ProfilerMarkerEventType : uint16_t
{
    kProfilerMarkerEventBegin = 0,
    kProfilerMarkerEventEnd = 1,
};

typedef void (*ProfilerMarkerEventCallback)(const ProfilerMarker* marker, uint16_t eventType, uint16_t eventDataCount,
                                            const void* eventData, void* userData);

struct ProfilerMarkerCallbackNode
{
    ProfilerMarkerEventCallback function = nullptr;
    void* userData = nullptr;
    ProfilerMarkerCallbackNode* next = nullptr;
};

class ProfilerMarker
{
public:
    ProfilerMarker(uint16_t category, const char* name, uint32_t flags);
    ProfilerMarker(const ProfilerMarker&) = delete;
    ProfilerMarker& operator=(const ProfilerMarker&) = delete;

    void Begin() const { Emit(kProfilerMarkerEventBegin); }
    void End() const { Emit(kProfilerMarkerEventEnd); }

    int32_t GetId() const { return id.load(std::memory_order_acquire); }

    // Listeners; changed only under the manager's chain lock, pushed at the head.
    mutable std::atomic<ProfilerMarkerCallbackNode*> callbacks{ nullptr };
    mutable std::atomic<int32_t> id{ -1 };
    uint16_t flags;
    uint16_t category;
    const char* name;
    void* descriptors = nullptr;
    // Next marker of the global static list (newest first).
    const ProfilerMarker* next = nullptr;

private:
    void Emit(uint16_t eventType) const
    {
        for (ProfilerMarkerCallbackNode* node = callbacks.load(std::memory_order_acquire); node != nullptr; node = node->next)
            node->function(this, eventType, 0, nullptr, node->userData);
    }
};

// Head of the list of every static marker constructed so far, newest first.
const ProfilerMarker* GetStaticProfilerMarkerList();

// The markers of the frame statistics.
extern const ProfilerMarker gFrameTimeMarker;             // "FrameTime", category 24
extern const ProfilerMarker gCollectGlobalStatsMarker;    // "Profiler.CollectGlobalStats", category 19
extern const ProfilerMarker gCollectAudioStatsMarker;     // "Profiler.CollectAudioStats", category 19
