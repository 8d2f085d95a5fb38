#include "Runtime/Profiler/ProfilerThreads.h"

#include <atomic>
#include <mutex>
#include <shared_mutex>

#include "PlatformDependent/iPhonePlayer/Base/PlatformBase.h"
#include "Runtime/Allocator/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/dynamic_array.h"

const ProfilerMarker gFrameTimeMarker(24, "FrameTime", 8);
const ProfilerMarker gCollectGlobalStatsMarker(19, "Profiler.CollectGlobalStats", 8);
const ProfilerMarker gCollectAudioStatsMarker(19, "Profiler.CollectAudioStats", 8);

namespace
{
struct ListenerPair
{
    ProfilerThreadListener function;
    void* userData;
};

struct ThreadEntry
{
    uint64_t threadId;
    core::string groupName;
    core::string name;
};

struct ThreadRegistry
{
    Mutex listenerMutex;
    dynamic_array<ListenerPair> listeners{ kMemProfiler };
    std::shared_mutex threadsLock;
    dynamic_array<ThreadEntry> threads{ kMemProfiler };
};

std::atomic<ThreadRegistry*> g_Registry{ nullptr };

// The per-thread slot: created at static initialisation, replaced by a fresh
// key at engine cleanup so that no stale per-thread value survives a restart.
PlatformThreadLocalKeyHandle g_ThreadKey = PlatformThreadLocalKey::Create();

void RenewThreadKey(void*)
{
    PlatformThreadLocalKey::Destroy(g_ThreadKey);
    g_ThreadKey = PlatformThreadLocalKey::Create();
}
RuntimeInitializeAndCleanupHandle s_ThreadKeyRecord(nullptr, RenewThreadKey, -1000000);

struct ThreadKeyDeleter
{
    ~ThreadKeyDeleter() { PlatformThreadLocalKey::Destroy(g_ThreadKey); }
} s_ThreadKeyDeleter;
} // namespace

void* GetProfilerThreadLocalValue() { return PlatformThreadLocalKey::GetValue(g_ThreadKey); }
void SetProfilerThreadLocalValue(void* value) { PlatformThreadLocalKey::SetValue(g_ThreadKey, value); }

void CreateProfilerThreadRegistry()
{
    if (g_Registry.load() == nullptr)
        g_Registry.store(QUELT_NEW(ThreadRegistry, kMemProfiler)());
}

void DestroyProfilerThreadRegistry()
{
    ThreadRegistry* registry = g_Registry.exchange(nullptr);
    QUELT_DELETE(registry, kMemProfiler);
}

bool ProfilerThreadRegistryExists()
{
    return g_Registry.load() != nullptr;
}

int RegisterProfilerThreadListener(ProfilerThreadListener listener, void* userData)
{
    ThreadRegistry* registry = g_Registry.load();
    if (!registry)
        return -1;
    {
        Mutex::AutoLock lock(registry->listenerMutex);
        registry->listeners.push_back(ListenerPair{ listener, userData });
    }
    std::shared_lock<std::shared_mutex> read(registry->threadsLock);
    for (const ThreadEntry& t : registry->threads)
    {
        ProfilerThreadDesc desc{ t.threadId, t.groupName.c_str(), t.name.c_str() };
        listener(&desc, userData);
    }
    return 0;
}

int UnregisterProfilerThreadListener(ProfilerThreadListener listener, void* userData)
{
    ThreadRegistry* registry = g_Registry.load();
    if (!registry)
        return -1;
    Mutex::AutoLock lock(registry->listenerMutex);
    for (ListenerPair* p = registry->listeners.begin(); p != registry->listeners.end(); ++p)
    {
        if (p->function == listener && p->userData == userData)
        {
            registry->listeners.erase(p);
            break;
        }
    }
    return 0;
}

void ProfilerRegisterThread(uint64_t threadId, const char* groupName, const char* name)
{
    ThreadRegistry* registry = g_Registry.load();
    if (!registry)
        return;
    ThreadEntry entry{ threadId, core::string(groupName ? groupName : "", kMemProfiler),
        core::string(name ? name : "", kMemProfiler) };
    {
        std::unique_lock<std::shared_mutex> write(registry->threadsLock);
        registry->threads.push_back(entry);
    }
    ProfilerThreadDesc desc{ threadId, entry.groupName.c_str(), entry.name.c_str() };
    Mutex::AutoLock lock(registry->listenerMutex);
    for (const ListenerPair& p : registry->listeners)
        p.function(&desc, p.userData);
}

void ProfilerUnregisterThread(uint64_t threadId)
{
    ThreadRegistry* registry = g_Registry.load();
    if (!registry)
        return;
    std::unique_lock<std::shared_mutex> write(registry->threadsLock);
    for (ThreadEntry* t = registry->threads.begin(); t != registry->threads.end(); ++t)
    {
        if (t->threadId == threadId)
        {
            registry->threads.erase(t);
            return;
        }
    }
}
