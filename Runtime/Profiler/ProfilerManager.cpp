#include "Runtime/Profiler/ProfilerManager.h"

#include <algorithm>
#include <new>
#include <xxhash.h>

#include "PlatformDependent/iPhonePlayer/Base/PlatformBase.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/RuntimeInitializeAndCleanup.h"
#include "Runtime/Threads/Thread.h"

namespace
{
struct CategoryEntry
{
    const char* name;
    uint32_t rgb;
    uint8_t alpha;
};

// Id = position.
constexpr CategoryEntry kCategories[kProfilerCategoryCount] = {
    { "Render", 0x7B9E05, 0xFF },        { "Scripts", 0x3488A7, 0xFF },         { "Managed Jobs", 0x3488A7, 0xFF },
    { "Vorir Jobs", 0x3488A7, 0xFF },    { "GUI", 0x7A7B1E, 0xFF },             { "Physics", 0xCC7000, 0xFF },
    { "Animation", 0x5AB2BC, 0xFF },     { "AI", 0x7A7B1E, 0xFF },              { "Audio", 0x50A05D, 0xFF },
    { "Audio Job", 0x7142B7, 0xFF },     { "Audio Update Job", 0xA242B7, 0xFF }, { "Video", 0x7A7B1E, 0xFF },
    { "Particles", 0x7A7B1E, 0xFF },     { "Gi", 0x882807, 0xFF },              { "Network", 0x7A7B1E, 0xFF },
    { "Loading", 0x7A7B1E, 0xFF },       { "Other", 0x7A7B1E, 0xFF },           { "GC", 0x72680C, 0xFF },
    { "VSync", 0xC5A206, 0xFF },         { "Overhead", 0x7A7B1E, 0xFF },        { "PlayerLoop", 0x7A7B1E, 0xFF },
    { "Director", 0x7A7B1E, 0xFF },      { "VR", 0x7A7B1E, 0xFF },              { "NativeMem", 0xB2194C, 0xFF },
    { "Internal", 0x646464, 0xBF },      { "FileIO", 0x7A7B1E, 0xFF },          { "UI Layout", 0x614985, 0xFF },
    { "UI Render", 0x614985, 0xFF },     { "VFX", 0x7A7B1E, 0xFF },             { "Build Interface", 0x4EC9B0, 0xFF },
    { "Input", 0x4EC9F0, 0xFF },
};

constinit std::atomic<const ProfilerMarker*> s_StaticMarkers{ nullptr };
constinit std::atomic<ProfilerManager*> s_Manager{ nullptr };

uint64_t (*s_TickSource)() = nullptr;

int64_t NowTicks()
{
    return int64_t(s_TickSource != nullptr ? s_TickSource() : GetMachAbsoluteTime());
}

void CreateProfilerManager(void*)
{
    if (s_Manager.load(std::memory_order_acquire) != nullptr)
        return;
    void* memory = MallocWithLabel(sizeof(ProfilerManager), 64, kMemProfiler, kAllocateOptionNone, __FILE__, __LINE__);
    ProfilerManager* manager = new (memory) ProfilerManager();
    s_Manager.store(manager, std::memory_order_release);
    for (const ProfilerMarker* m = s_StaticMarkers.load(std::memory_order_acquire); m != nullptr; m = m->next)
        manager->RegisterMarker(m);
}

void DestroyProfilerManager(void*)
{
    ProfilerManager* manager = s_Manager.exchange(nullptr, std::memory_order_acq_rel);
    if (manager == nullptr)
        return;
    manager->~ProfilerManager();
    FreeWithLabel(manager, kMemProfiler);
}

RuntimeInitializeAndCleanupHandle s_ProfilerManagerRecord(&CreateProfilerManager, &DestroyProfilerManager, -200);
} // namespace

void SetProfilerTickSource(uint64_t (*source)())
{
    s_TickSource = source;
}

ProfilerMarker::ProfilerMarker(uint16_t category_, const char* name_, uint32_t flags_)
    : flags(uint16_t(flags_)), category(category_), name(name_)
{
    const ProfilerMarker* head = s_StaticMarkers.load(std::memory_order_relaxed);
    do
        next = head;
    while (!s_StaticMarkers.compare_exchange_weak(head, this, std::memory_order_release, std::memory_order_relaxed));
    if (ProfilerManager* manager = s_Manager.load(std::memory_order_acquire))
        manager->RegisterMarker(this);
}

const ProfilerMarker* GetStaticProfilerMarkerList()
{
    return s_StaticMarkers.load(std::memory_order_acquire);
}

ProfilerManager* GetProfilerManagerPtr()
{
    return s_Manager.load(std::memory_order_acquire);
}

// ---------------------------------------------------------------- recorders

void ProfilerRecorder::Sample(const ProfilerMarker*, uint16_t eventType, uint16_t, const void*, void* userData)
{
    ProfilerRecorder* self = static_cast<ProfilerRecorder*>(userData);
    if (self->m_Enabled.load(std::memory_order_acquire) == 0)
        return;
    const uint64_t filter = self->m_ThreadFilter.load(std::memory_order_acquire);
    if (filter != 0 && !Thread::EqualsCurrentThreadID(ThreadId(filter)))
        return;
    std::lock_guard<ProfilerSpinLock> lock(self->m_RunningLock);
    const int64_t now = NowTicks();
    if (eventType == kProfilerMarkerEventBegin)
    {
        self->m_ElapsedTicks -= now;
        self->m_SampleCount += 1;
        self->m_Depth += 1;
    }
    else if (eventType == kProfilerMarkerEventEnd && self->m_Depth > 0)
    {
        self->m_ElapsedTicks += now;
        self->m_Depth -= 1;
    }
}

void ProfilerRecorder::Publish(int64_t t)
{
    int64_t elapsed, count;
    {
        std::lock_guard<ProfilerSpinLock> lock(m_RunningLock);
        elapsed = m_ElapsedTicks + t * m_Depth;
        count = m_SampleCount;
        m_SampleCount = m_Depth;
        m_ElapsedTicks = -(t * m_Depth);
    }
    std::lock_guard<ProfilerSpinLock> lock(m_PublishedLock);
    m_LastElapsedTicks = elapsed;
    m_LastSampleCount = count;
}

void ProfilerRecorder::SetEnabled(bool on)
{
    const int32_t value = on ? 1 : 0;
    if (m_Enabled.load(std::memory_order_acquire) == value)
        return;
    if (!on)
    {
        Publish(NowTicks());
        m_Enabled.store(0, std::memory_order_release);
        std::lock_guard<ProfilerSpinLock> lock(m_RunningLock);
        m_Depth = 0;
        m_ElapsedTicks = 0;
        m_SampleCount = 0;
        return;
    }
    m_Enabled.store(1, std::memory_order_release);
}

int64_t ProfilerRecorder::GetLastElapsedTicks() const
{
    std::lock_guard<ProfilerSpinLock> lock(m_PublishedLock);
    return m_LastElapsedTicks;
}

int64_t ProfilerRecorder::GetLastSampleCount() const
{
    std::lock_guard<ProfilerSpinLock> lock(m_PublishedLock);
    return m_LastSampleCount;
}

// ---------------------------------------------------------------- manager

size_t ProfilerManager::NameHash::operator()(std::string_view name) const
{
    return XXH32(name.data(), name.size(), 0x8F37154B);
}

template<typename F>
void ProfilerManager::CallbackList<F>::Remove(F function, void* userData)
{
    std::lock_guard<std::mutex> lock(mutex);
    auto it = std::find(entries.begin(), entries.end(), std::make_pair(function, userData));
    if (it != entries.end())
        entries.erase(it);
}

ProfilerManager::ProfilerManager() = default;

ProfilerManager::~ProfilerManager()
{
    for (ProfilerRecorder* r : m_Recorders)
    {
        r->~ProfilerRecorder();
        FreeWithLabel(r, kMemProfiler);
    }
    for (auto& list : m_Deferred)
        for (ProfilerRecorder* r : list)
        {
            r->~ProfilerRecorder();
            FreeWithLabel(r, kMemProfiler);
        }
    // Static markers outlive the manager: they forget their id and listeners so
    // a later manager registers them afresh.
    for (uintptr_t entry : m_AllMarkers)
    {
        const ProfilerMarker* m = reinterpret_cast<const ProfilerMarker*>(entry & ~uintptr_t(1));
        m->id.store(-1, std::memory_order_release);
        m->callbacks.store(nullptr, std::memory_order_release);
    }
    for (const ProfilerMarker* m : m_SharingMarkers)
        m->id.store(-1, std::memory_order_release);
}

const char* ProfilerManager::GetCategoryName(uint16_t id)
{
    return id < kProfilerCategoryCount ? kCategories[id].name : nullptr;
}

ProfilerCategoryColor ProfilerManager::GetCategoryColor(uint16_t id)
{
    if (id >= kProfilerCategoryCount)
        return { 0, 0, 0, 0 };
    const CategoryEntry& e = kCategories[id];
    return { uint8_t(e.rgb >> 16), uint8_t(e.rgb >> 8), uint8_t(e.rgb), e.alpha };
}

// Under the name write lock: gives the marker its id. Returns the marker
// that is new to the list, or null when it shares an existing entry's id.
const ProfilerMarker* ProfilerManager::RegisterLocked(const ProfilerMarker* marker)
{
    if (marker->GetId() >= 0)
        return nullptr;
    // One entry per (name, category): a name reused under another category is
    // another marker, whichever of the two registers first.
    auto range = m_Names.equal_range(std::string_view(marker->name));
    for (auto it = range.first; it != range.second; ++it)
        if (it->second->category == marker->category)
        {
            marker->id.store(it->second->GetId(), std::memory_order_release);
            m_SharingMarkers.push_back(marker);
            return nullptr;
        }
    m_Names.emplace(std::string_view(marker->name), marker);
    marker->id.store(++m_LastMarkerId, std::memory_order_release);
    m_AllMarkers.push_back(reinterpret_cast<uintptr_t>(marker) | 1u);
    return marker;
}

void ProfilerManager::RegisterMarker(const ProfilerMarker* marker)
{
    std::lock_guard<std::mutex> callbacksLock(m_MarkerCallbacks.mutex);
    const ProfilerMarker* added;
    {
        std::unique_lock<std::shared_mutex> lock(m_NameLock);
        added = RegisterLocked(marker);
    }
    if (added == nullptr)
        return;
    for (auto& [function, userData] : m_MarkerCallbacks.entries)
        function(added, userData);
}

const ProfilerMarker* ProfilerManager::FindMarker(std::string_view name)
{
    std::shared_lock<std::shared_mutex> lock(m_NameLock);
    auto it = m_Names.find(name);
    return it != m_Names.end() ? it->second : nullptr;
}

std::vector<const ProfilerMarker*> ProfilerManager::GetAllMarkers()
{
    std::shared_lock<std::shared_mutex> lock(m_NameLock);
    std::vector<const ProfilerMarker*> result;
    result.reserve(m_AllMarkers.size());
    for (uintptr_t entry : m_AllMarkers)
        result.push_back(reinterpret_cast<const ProfilerMarker*>(entry & ~uintptr_t(1)));
    return result;
}

void ProfilerManager::RegisterCategoryCallback(ProfilerCategoryCreatedCallback function, void* userData)
{
    std::lock_guard<std::mutex> lock(m_CategoryCallbacks.mutex);
    m_CategoryCallbacks.entries.emplace_back(function, userData);
    for (uint16_t id = 0; id < kProfilerCategoryCount; ++id)
        function(id, userData);
}

void ProfilerManager::UnregisterCategoryCallback(ProfilerCategoryCreatedCallback function, void* userData)
{
    m_CategoryCallbacks.Remove(function, userData);
}

void ProfilerManager::RegisterMarkerCallback(ProfilerMarkerCreatedCallback function, void* userData)
{
    std::lock_guard<std::mutex> lock(m_MarkerCallbacks.mutex);
    m_MarkerCallbacks.entries.emplace_back(function, userData);
    for (const ProfilerMarker* m : GetAllMarkers())
        function(m, userData);
}

void ProfilerManager::UnregisterMarkerCallback(ProfilerMarkerCreatedCallback function, void* userData)
{
    m_MarkerCallbacks.Remove(function, userData);
}

void ProfilerManager::RegisterThirdCallback(ProfilerThirdCallback function, void* userData)
{
    std::lock_guard<std::mutex> lock(m_ThirdCallbacks.mutex);
    m_ThirdCallbacks.entries.emplace_back(function, userData);
}

void ProfilerManager::UnregisterThirdCallback(ProfilerThirdCallback function, void* userData)
{
    m_ThirdCallbacks.Remove(function, userData);
}

size_t ProfilerManager::GetThirdCallbackCount()
{
    std::lock_guard<std::mutex> lock(m_ThirdCallbacks.mutex);
    return m_ThirdCallbacks.entries.size();
}

void ProfilerManager::AddMarkerEventCallback(ProfilerMarkerCallbackNode* node, const ProfilerMarker* marker)
{
    std::lock_guard<ProfilerSpinLock> lock(m_ChainLock);
    node->next = marker->callbacks.load(std::memory_order_relaxed);
    marker->callbacks.store(node, std::memory_order_release);
}

void ProfilerManager::RemoveMarkerEventCallback(ProfilerMarkerCallbackNode* node, const ProfilerMarker* marker)
{
    std::lock_guard<ProfilerSpinLock> lock(m_ChainLock);
    ProfilerMarkerCallbackNode* head = marker->callbacks.load(std::memory_order_relaxed);
    if (head == node)
    {
        marker->callbacks.store(node->next, std::memory_order_release);
        return;
    }
    for (ProfilerMarkerCallbackNode* n = head; n != nullptr; n = n->next)
        if (n->next == node)
        {
            n->next = node->next;
            return;
        }
}

ProfilerRecorder* ProfilerManager::CreateRecorder(const ProfilerMarker* marker)
{
    void* memory = MallocWithLabel(sizeof(ProfilerRecorder), 64, kMemProfiler, kAllocateOptionNone, __FILE__, __LINE__);
    ProfilerRecorder* recorder = new (memory) ProfilerRecorder();
    recorder->m_Node.function = &ProfilerRecorder::Sample;
    recorder->m_Node.userData = recorder;
    recorder->m_Marker = marker;
    {
        std::lock_guard<std::mutex> lock(m_RecorderMutex);
        m_Recorders.push_back(recorder);
    }
    AddMarkerEventCallback(&recorder->m_Node, marker);
    return recorder;
}

void ProfilerManager::ReleaseRecorder(ProfilerRecorder* recorder)
{
    if (recorder == nullptr || --recorder->m_RefCount > 0)
        return;
    recorder->SetEnabled(false);
    RemoveMarkerEventCallback(&recorder->m_Node, recorder->m_Marker);
    {
        std::lock_guard<std::mutex> lock(m_RecorderMutex);
        auto it = std::find(m_Recorders.begin(), m_Recorders.end(), recorder);
        if (it != m_Recorders.end())
        {
            *it = m_Recorders.back();
            m_Recorders.pop_back();
        }
    }
    // A marker's Begin on another thread may still walk the node this frame.
    std::lock_guard<std::mutex> lock(m_DeferredMutex);
    m_Deferred[m_FrameParity & 1].push_back(recorder);
}

void ProfilerManager::FrameEnd()
{
    std::lock_guard<std::mutex> lock(m_DeferredMutex);
    m_FrameParity ^= 1;
    for (ProfilerRecorder* r : m_Deferred[m_FrameParity])
    {
        r->~ProfilerRecorder();
        FreeWithLabel(r, kMemProfiler);
    }
    m_Deferred[m_FrameParity].clear();
}

size_t ProfilerManager::GetRecorderCount()
{
    std::lock_guard<std::mutex> lock(m_RecorderMutex);
    return m_Recorders.size();
}

void CreateProfilerManagerForTests()
{
    CreateProfilerManager(nullptr);
}

void DestroyProfilerManagerForTests()
{
    DestroyProfilerManager(nullptr);
}
