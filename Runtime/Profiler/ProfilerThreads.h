#pragma once
// The profiler's registry of engine threads. Native plug-ins register a
// listener that learns about every thread, including those known before the
// listener was registered.

#include <cstdint>

struct ProfilerThreadDesc
{
    uint64_t threadId;
    const char* groupName;
    const char* name;
};

typedef void (*ProfilerThreadListener)(const ProfilerThreadDesc* desc, void* userData);

// The registry exists between these two calls (the profiler creates it).
void CreateProfilerThreadRegistry();
void DestroyProfilerThreadRegistry();
bool ProfilerThreadRegistryExists();

// 0, or -1 when the registry does not exist. Registration replays every known
// thread to the listener before it returns.
int RegisterProfilerThreadListener(ProfilerThreadListener listener, void* userData);
// Removes the first pair equal to both values (nothing when absent); 0, or -1
// without a registry.
int UnregisterProfilerThreadListener(ProfilerThreadListener listener, void* userData);

// Threads enter the registry as they start (listeners hear of each) and leave
// it when they end.
void ProfilerRegisterThread(uint64_t threadId, const char* groupName, const char* name);
void ProfilerUnregisterThread(uint64_t threadId);

// The per-thread slot of the profiler (replaced by a fresh key at engine cleanup).
void* GetProfilerThreadLocalValue();
void SetProfilerThreadLocalValue(void* value);
