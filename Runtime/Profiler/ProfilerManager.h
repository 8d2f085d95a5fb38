#pragma once
// The registry of profiler categories and markers. No capture or UI exists in
// the player: native plug-ins and the script runtime learn of every category
// and marker through callbacks, hang event callbacks on single markers, and
// use recorders that accumulate the time spent inside one marker.
//
// Created at engine start by the runtime initialize list (order -200), which
// registers every static marker constructed so far; markers constructed later
// register themselves. Destroyed at engine shutdown.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Runtime/Profiler/ProfilerMarker.h"

enum { kProfilerCategoryCount = 31 };

struct ProfilerCategoryColor
{
    uint8_t r, g, b, a;
};

typedef void (*ProfilerCategoryCreatedCallback)(uint16_t categoryId, void* userData);
typedef void (*ProfilerMarkerCreatedCallback)(const ProfilerMarker* marker, void* userData);
typedef void (*ProfilerThirdCallback)(void* userData);

// A tiny test-and-set lock for the short critical sections of the marker chains
// and recorder counters.
class ProfilerSpinLock
{
public:
    void lock()
    {
        while (m_Flag.test_and_set(std::memory_order_acquire))
        {
        }
    }
    void unlock() { m_Flag.clear(std::memory_order_release); }

private:
    std::atomic_flag m_Flag = ATOMIC_FLAG_INIT;
};

class ProfilerManager;

// Accumulates the ticks spent inside one marker. Counts samples begun while
// enabled; a sample still open when values are published is split there.
class alignas(64) ProfilerRecorder
{
public:
    void SetEnabled(bool on);
    bool IsEnabled() const { return m_Enabled.load(std::memory_order_acquire) != 0; }
    // Only samples made on this thread count (0: every thread).
    void SetThreadFilter(uint64_t threadId) { m_ThreadFilter.store(threadId, std::memory_order_release); }
    // Publishes the running values at tick t (see GetLastElapsedTicks).
    void Publish(int64_t nowTicks);
    int64_t GetLastElapsedTicks() const;
    int64_t GetLastSampleCount() const;

private:
    friend class ProfilerManager;
    static void Sample(const ProfilerMarker* marker, uint16_t eventType, uint16_t, const void*, void* userData);

    ProfilerMarkerCallbackNode m_Node;
    std::atomic<int32_t> m_Enabled{ 0 };
    std::atomic<uint64_t> m_ThreadFilter{ 0 };
    int32_t m_Depth = 0;
    ProfilerSpinLock m_RunningLock;
    int64_t m_ElapsedTicks = 0;
    int64_t m_SampleCount = 0;
    mutable ProfilerSpinLock m_PublishedLock;
    int64_t m_LastElapsedTicks = 0;
    int64_t m_LastSampleCount = 0;
    const ProfilerMarker* m_Marker = nullptr;
    int32_t m_RefCount = 1;
};

class ProfilerManager
{
public:
    ProfilerManager();
    ~ProfilerManager();
    ProfilerManager(const ProfilerManager&) = delete;
    ProfilerManager& operator=(const ProfilerManager&) = delete;

    static const char* GetCategoryName(uint16_t id);
    static ProfilerCategoryColor GetCategoryColor(uint16_t id);

    void RegisterMarker(const ProfilerMarker* marker);
    const ProfilerMarker* FindMarker(std::string_view name);
    // Every registered marker in registration order.
    std::vector<const ProfilerMarker*> GetAllMarkers();

    void RegisterCategoryCallback(ProfilerCategoryCreatedCallback function, void* userData);
    void UnregisterCategoryCallback(ProfilerCategoryCreatedCallback function, void* userData);
    void RegisterMarkerCallback(ProfilerMarkerCreatedCallback function, void* userData);
    void UnregisterMarkerCallback(ProfilerMarkerCreatedCallback function, void* userData);
    void RegisterThirdCallback(ProfilerThirdCallback function, void* userData);
    void UnregisterThirdCallback(ProfilerThirdCallback function, void* userData);
    size_t GetThirdCallbackCount();

    void AddMarkerEventCallback(ProfilerMarkerCallbackNode* node, const ProfilerMarker* marker);
    void RemoveMarkerEventCallback(ProfilerMarkerCallbackNode* node, const ProfilerMarker* marker);

    ProfilerRecorder* CreateRecorder(const ProfilerMarker* marker);
    void ReleaseRecorder(ProfilerRecorder* recorder);
    // Frees the recorders released during the frame before last.
    void FrameEnd();
    size_t GetRecorderCount();

private:
    template<typename F>
    struct CallbackList
    {
        std::mutex mutex;
        std::vector<std::pair<F, void*>> entries;
        void Remove(F function, void* userData);
    };

    const ProfilerMarker* RegisterLocked(const ProfilerMarker* marker);

    int32_t m_LastMarkerId = -1;
    struct NameHash
    {
        size_t operator()(std::string_view name) const;
    };
    std::shared_mutex m_NameLock;
    std::unordered_multimap<std::string_view, const ProfilerMarker*, NameHash> m_Names;
    std::vector<uintptr_t> m_AllMarkers;    // low bit: static marker
    std::vector<const ProfilerMarker*> m_SharingMarkers; // took the id of an earlier (name, category) entry
    CallbackList<ProfilerCategoryCreatedCallback> m_CategoryCallbacks;
    CallbackList<ProfilerMarkerCreatedCallback> m_MarkerCallbacks;
    CallbackList<ProfilerThirdCallback> m_ThirdCallbacks;
    ProfilerSpinLock m_ChainLock;
    std::mutex m_RecorderMutex;
    std::vector<ProfilerRecorder*> m_Recorders;
    std::mutex m_DeferredMutex;
    std::vector<ProfilerRecorder*> m_Deferred[2];
    uint32_t m_FrameParity = 0;
};

// The manager between engine start and shutdown; null outside.
ProfilerManager* GetProfilerManagerPtr();

// Replaces the raw tick source recorders sample (null: the monotonic clock).
// Tests drive recorders with a manual tick count.
void SetProfilerTickSource(uint64_t (*source)());
// Runs the manager's start-up and shutdown steps outside the engine start list
// (tests); the same steps the runtime initialize list runs at order -200.
void CreateProfilerManagerForTests();
void DestroyProfilerManagerForTests();
