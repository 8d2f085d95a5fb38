#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Profiler/ProfilerThreads.h"

namespace
{
std::vector<std::string> g_Heard;
void Listener(const ProfilerThreadDesc* d, void* userData)
{
    g_Heard.push_back(std::string(static_cast<const char*>(userData)) + ":" + d->groupName + "/" + d->name);
}
} // namespace

TEST(ProfilerThreads, ListenersHearKnownAndNewThreads)
{
    EXPECT_EQ(RegisterProfilerThreadListener(Listener, (void*)"a"), -1);
    EXPECT_EQ(UnregisterProfilerThreadListener(Listener, (void*)"a"), -1);
    CreateProfilerThreadRegistry();
    ProfilerRegisterThread(1, "Main", "Main Thread");
    ProfilerRegisterThread(2, "Loading", "Loading.AsyncRead");
    ProfilerRegisterThread(3, "Job", "Worker 0");
    g_Heard.clear();
    EXPECT_EQ(RegisterProfilerThreadListener(Listener, (void*)"a"), 0);
    EXPECT_EQ(g_Heard.size(), 3u);
    EXPECT_EQ(g_Heard[1], "a:Loading/Loading.AsyncRead");

    ProfilerRegisterThread(4, "Job", "Worker 1");
    EXPECT_EQ(g_Heard.size(), 4u);
    EXPECT_EQ(UnregisterProfilerThreadListener(Listener, (void*)"other"), 0);
    ProfilerUnregisterThread(4);
    EXPECT_EQ(UnregisterProfilerThreadListener(Listener, (void*)"a"), 0);
    ProfilerRegisterThread(5, "Job", "Worker 2");
    EXPECT_EQ(g_Heard.size(), 4u);
    DestroyProfilerThreadRegistry();
    EXPECT_FALSE(ProfilerThreadRegistryExists());
}

TEST(ProfilerThreads, StatisticsMarkersAndThreadSlot)
{
    EXPECT_STREQ(gFrameTimeMarker.name, "FrameTime");
    EXPECT_EQ(gFrameTimeMarker.category, 24);
    EXPECT_EQ(gCollectAudioStatsMarker.flags, 8u);
    int value = 0;
    SetProfilerThreadLocalValue(&value);
    EXPECT_EQ(GetProfilerThreadLocalValue(), &value);
}
