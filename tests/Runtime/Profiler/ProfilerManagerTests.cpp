#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Profiler/ProfilerManager.h"
#include "Runtime/Profiler/TimeSinceStartup.h"

namespace
{
// Static markers of this binary; two share name and category, one only the name.
const ProfilerMarker gTestA(5, "Test.Shared", 0);
const ProfilerMarker gTestB(5, "Test.Shared", 0);
const ProfilerMarker gTestOtherCategory(6, "Test.Shared", 0);
const ProfilerMarker gTestAlone(1, "Test.Alone", 0);

uint64_t g_Ticks = 0;
uint64_t ManualTicks() { return g_Ticks; }

struct ProfilerManagerTest : ::testing::Test
{
    void SetUp() override
    {
        SetProfilerTickSource(&ManualTicks);
        CreateProfilerManagerForTests();
        manager = GetProfilerManagerPtr();
        ASSERT_NE(manager, nullptr);
    }
    void TearDown() override
    {
        DestroyProfilerManagerForTests();
        SetProfilerTickSource(nullptr);
    }
    ProfilerManager* manager = nullptr;
};

std::vector<std::string> g_Seen;
void OnCategory(uint16_t id, void*) { g_Seen.push_back(ProfilerManager::GetCategoryName(id)); }
void OnMarker(const ProfilerMarker* m, void*) { g_Seen.push_back(m->name); }
void OnEvent(const ProfilerMarker* m, uint16_t event, uint16_t, const void*, void* user)
{
    g_Seen.push_back(std::string(static_cast<const char*>(user)) + (event == 0 ? ":begin:" : ":end:") + m->name);
}
void Third(void*) {}
} // namespace

TEST_F(ProfilerManagerTest, CategoryTableNamesAndColours)
{
    struct Case { uint16_t id; const char* name; ProfilerCategoryColor color; };
    const Case cases[] = {
        { 0, "Render", { 0x7B, 0x9E, 0x05, 0xFF } },
        { 3, "Vorir Jobs", { 0x34, 0x88, 0xA7, 0xFF } },
        { 24, "Internal", { 0x64, 0x64, 0x64, 0xBF } },
        { 30, "Input", { 0x4E, 0xC9, 0xF0, 0xFF } },
    };
    for (const Case& c : cases)
    {
        EXPECT_STREQ(ProfilerManager::GetCategoryName(c.id), c.name);
        ProfilerCategoryColor col = ProfilerManager::GetCategoryColor(c.id);
        EXPECT_EQ(col.r, c.color.r);
        EXPECT_EQ(col.g, c.color.g);
        EXPECT_EQ(col.b, c.color.b);
        EXPECT_EQ(col.a, c.color.a);
    }
    EXPECT_EQ(ProfilerManager::GetCategoryName(31), nullptr);
}

TEST_F(ProfilerManagerTest, StaticMarkersShareIdsByNameAndCategory)
{
    EXPECT_GE(gTestA.GetId(), 0);
    EXPECT_EQ(gTestA.GetId(), gTestB.GetId());
    EXPECT_NE(gTestA.GetId(), gTestOtherCategory.GetId());
    EXPECT_GE(gFrameTimeMarker.GetId(), 0);
    EXPECT_EQ(manager->FindMarker("Test.Alone"), &gTestAlone);
    EXPECT_EQ(manager->FindMarker("Nobody"), nullptr);

    // A later manager (engine restart) gives the sharing markers one id again,
    // whichever of them registers first.
    for (int restart = 0; restart < 2; ++restart)
    {
        DestroyProfilerManagerForTests();
        CreateProfilerManagerForTests();
        manager = GetProfilerManagerPtr();
        EXPECT_EQ(gTestA.GetId(), gTestB.GetId());
        EXPECT_NE(gTestA.GetId(), gTestOtherCategory.GetId());
    }

    // A marker made after start-up registers itself and is announced.
    g_Seen.clear();
    manager->RegisterMarkerCallback(&OnMarker, nullptr);
    const size_t existing = g_Seen.size();
    EXPECT_EQ(existing, manager->GetAllMarkers().size());
    // Markers are static objects: they outlive the manager.
    static const ProfilerMarker late(15, "Test.Late", 0);
    static const ProfilerMarker lateSame(15, "Test.Late", 0);
    ASSERT_EQ(g_Seen.size(), existing + 1);
    EXPECT_EQ(g_Seen.back(), "Test.Late");
    EXPECT_EQ(late.GetId(), lateSame.GetId());
    EXPECT_GT(late.GetId(), gTestAlone.GetId());
    manager->UnregisterMarkerCallback(&OnMarker, nullptr);
    static const ProfilerMarker unheard(15, "Test.Unheard", 0);
    EXPECT_EQ(g_Seen.size(), existing + 1);
}

TEST_F(ProfilerManagerTest, LateCategoryCallbackHearsAll31AndListsRemoveFirstMatch)
{
    g_Seen.clear();
    manager->RegisterCategoryCallback(&OnCategory, nullptr);
    ASSERT_EQ(g_Seen.size(), 31u);
    EXPECT_EQ(g_Seen.front(), "Render");
    EXPECT_EQ(g_Seen.back(), "Input");
    manager->UnregisterCategoryCallback(&OnCategory, nullptr);

    int a = 0, b = 0;
    manager->RegisterThirdCallback(&Third, &a);
    manager->RegisterThirdCallback(&Third, &b);
    manager->RegisterThirdCallback(&Third, &a);
    manager->UnregisterThirdCallback(&Third, &a);
    EXPECT_EQ(manager->GetThirdCallbackCount(), 2u);
    manager->UnregisterThirdCallback(&Third, &a);
    manager->UnregisterThirdCallback(&Third, &a);
    EXPECT_EQ(manager->GetThirdCallbackCount(), 1u);
}

TEST_F(ProfilerManagerTest, EventCallbacksRunNewestFirstAndOnlyWhenHooked)
{
    g_Seen.clear();
    gTestAlone.Begin();    // nobody listens
    EXPECT_TRUE(g_Seen.empty());
    ProfilerMarkerCallbackNode first{ &OnEvent, (void*)"1", nullptr };
    ProfilerMarkerCallbackNode second{ &OnEvent, (void*)"2", nullptr };
    manager->AddMarkerEventCallback(&first, &gTestAlone);
    manager->AddMarkerEventCallback(&second, &gTestAlone);
    gTestAlone.Begin();
    gTestAlone.End();
    EXPECT_EQ(g_Seen, (std::vector<std::string>{ "2:begin:Test.Alone", "1:begin:Test.Alone", "2:end:Test.Alone",
                                                 "1:end:Test.Alone" }));
    manager->RemoveMarkerEventCallback(&first, &gTestAlone);
    manager->RemoveMarkerEventCallback(&second, &gTestAlone);
    g_Seen.clear();
    gTestAlone.Begin();
    EXPECT_TRUE(g_Seen.empty());
}

TEST_F(ProfilerManagerTest, RecorderAccumulatesSplitsOpenSamplesAndResets)
{
    ProfilerRecorder* r = manager->CreateRecorder(&gTestAlone);
    EXPECT_EQ(manager->GetRecorderCount(), 1u);
    g_Ticks = 100;
    gTestAlone.Begin();    // disabled: ignored
    gTestAlone.End();
    r->SetEnabled(true);
    gTestAlone.End();    // end without begin: nothing
    g_Ticks = 200;
    gTestAlone.Begin();
    g_Ticks = 250;
    gTestAlone.End();
    g_Ticks = 300;
    gTestAlone.Begin();
    r->Publish(340);    // open sample split at 340
    EXPECT_EQ(r->GetLastElapsedTicks(), 50 + 40);
    EXPECT_EQ(r->GetLastSampleCount(), 2);
    g_Ticks = 360;
    gTestAlone.End();
    r->Publish(400);
    EXPECT_EQ(r->GetLastElapsedTicks(), 20);
    EXPECT_EQ(r->GetLastSampleCount(), 1);

    // Disabling with an open sample publishes up to now and discards it.
    g_Ticks = 500;
    gTestAlone.Begin();
    g_Ticks = 530;
    r->SetEnabled(false);
    EXPECT_EQ(r->GetLastElapsedTicks(), 30);
    r->SetEnabled(true);
    g_Ticks = 600;
    gTestAlone.End();
    r->Publish(700);
    EXPECT_EQ(r->GetLastElapsedTicks(), 0);
    EXPECT_EQ(r->GetLastSampleCount(), 0);

    manager->ReleaseRecorder(r);
    EXPECT_EQ(manager->GetRecorderCount(), 0u);
    EXPECT_EQ(gTestAlone.callbacks.load(), nullptr);
    manager->FrameEnd();
    manager->FrameEnd();
}

TEST(ProfilerTime, TimeSinceStartupStartsNearZero)
{
    const double first = GetTimeSinceStartup();
    EXPECT_LT(first, 1.0);
    EXPECT_GE(GetTimeSinceStartup(), first);
}
