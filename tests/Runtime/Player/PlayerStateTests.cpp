#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Player/PlayerState.h"
#include "Runtime/PlayerFrame/PlayerFrameState.h"

namespace
{
std::vector<std::string> g_Events;
void OnPause(bool paused) { g_Events.push_back(paused ? "pause 1" : "pause 0"); }
void OnFocus(bool focused) { g_Events.push_back(focused ? "focus 1" : "focus 0"); }
void OnLowMemory() { g_Events.push_back("low memory"); }
void OnQuitting() { g_Events.push_back("quitting"); }

class PlayerStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeObjectModel();
        build = Object::Produce<BuildSettings>();
        SetManagerInContext(kBuildSettings, build);
        player = Object::Produce<PlayerSettings>();
        SetManagerInContext(kPlayerSettings, player);
        SetPlayerPauseValue(0);
        g_Events.clear();
        PlayerStateCallbacks& c = GetPlayerStateCallbacks();
        GetGlobalCallbacks().PlayerPauseChanged.Register(&OnPause);
        c.focusChanged.Register(&OnFocus);
        GetGlobalCallbacks().LowMemory.Register(&OnLowMemory);
        c.quitting.Register(&OnQuitting);
    }
    void TearDown() override
    {
        PlayerStateCallbacks& c = GetPlayerStateCallbacks();
        GetGlobalCallbacks().PlayerPauseChanged.Unregister(&OnPause);
        c.focusChanged.Unregister(&OnFocus);
        GetGlobalCallbacks().LowMemory.Unregister(&OnLowMemory);
        c.quitting.Unregister(&OnQuitting);
        SetWantsToQuitHandler(nullptr);
        SetPlayerPauseValue(0);
        SetManagerInContext(kBuildSettings, nullptr);
        SetManagerInContext(kPlayerSettings, nullptr);
        Object::Delete(build);
        Object::Delete(player);
        CleanupObjectModel();
    }
    BuildSettings* build = nullptr;
    PlayerSettings* player = nullptr;
};
} // namespace

TEST_F(PlayerStateTest, PauseFocusAndLowMemoryAreSentExactlyOnce)
{
    SetPlayerPause(2, true);
    SetPlayerPause(2, true);    // unchanged
    SetPlayerPause(1, true);    // 1 while paused is ignored
    EXPECT_EQ(GetPlayerPause(), 2);
    SetPlayerPause(0, true);
    SetPlayerPause(2, false);   // no notification asked
    SetPlayerFocus(false, false);
    SetPlayerFocus(false, false);
    SetPlayerFocus(false, true);    // forced
    SetPlayerFocus(true, false);
    PlayerLowMemory();
    EXPECT_EQ(g_Events, (std::vector<std::string>{ "pause 1", "pause 0", "focus 0", "focus 0", "focus 1", "low memory" }));
    EXPECT_TRUE(GetPlayerFocus());
}

TEST_F(PlayerStateTest, QuitRefusedUnlessForced)
{
    // The host reads the input manager's two bytes after the frame: a refused
    // quit clears them, a forced one leaves them set.
    InputManager* input = Object::Produce<InputManager>();
    SetManagerInContext(kInputManager, input);
    SetWantsToQuitHandler([] { return false; });
    EXPECT_FALSE(PlayerRequestQuit(false));
    EXPECT_TRUE(g_Events.empty());
    EXPECT_FALSE(input->m_QuitRequested);
    EXPECT_FALSE(input->m_ShouldQuit);
    EXPECT_TRUE(PlayerRequestQuit(true));
    EXPECT_EQ(g_Events, std::vector<std::string>{ "quitting" });
    EXPECT_TRUE(input->m_QuitRequested);
    EXPECT_TRUE(input->m_ShouldQuit);

    SetWantsToQuitHandler(nullptr);
    input->m_QuitRequested = input->m_ShouldQuit = false;
    EXPECT_TRUE(PlayerRequestQuit(false));
    EXPECT_TRUE(input->m_ShouldQuit);
    SetManagerInContext(kInputManager, nullptr);
    Object::Delete(input);
}

TEST(PlayerLoopRows, InstalledFromTheTableItself)
{
    int count = 0;
    const PlayerLoopSystemRow* rows = GetPlayerLoopSystemRows(&count);
    EXPECT_EQ(count, 44);
    std::set<int> slots;
    int withSystem = 0;
    for (int i = 0; i < count; ++i)
    {
        slots.insert(rows[i].slot);
        withSystem += rows[i].system != nullptr;
        if (i > 0)
        {
            EXPECT_LT(rows[i - 1].slot, rows[i].slot) << "rows in loop order";
        }
    }
    EXPECT_EQ(int(slots.size()), count);
    EXPECT_EQ(InstallPlayerLoopSystems(), withSystem);
    for (int i = 0; i < count; ++i)
        if (rows[i].system != nullptr)
            EXPECT_EQ(GetPlayerLoopSlotTable().callbacks[rows[i].slot], rows[i].system);
}

#include "PlatformDependent/iPhonePlayer/HostEngineServices.h"
#include "Runtime/Player/PlayerHostHooks.h"

TEST_F(PlayerStateTest, HostHooksReachThePlayerEntries)
{
    ResetHostEngineHooks();
    InstallPlayerHostMessageHooks();
    SetPlayerFocus(true, true);
    g_Events.clear();
    ChangePlayerFocus(false);
    ChangePlayerFocus(false);
    EngineLowMemory();
    ChangePlayerPauseState(2);
    ChangePlayerPauseState(2);
    ChangePlayerPauseState(0);
    EXPECT_EQ(g_Events, (std::vector<std::string>{ "focus 0", "low memory", "pause 1", "pause 0" }));
    SetPlayerFocus(true, true);
    ResetHostEngineHooks();
}

#include "Runtime/Profiler/ProfilerManager.h"

TEST(PlayerMarkers, RegisteredWithTheProfilerByName)
{
    CreateProfilerManagerForTests();
    ProfilerManager* profiler = GetProfilerManagerPtr();
    ASSERT_NE(profiler, nullptr);
    struct Case { const char* name; uint16_t category; };
    const Case cases[] = { { "Initialize Player", 15 }, { "Loading.UpdatePreloading", 20 }, { "PlayerEndOfFrame", 1 },
                           { "XR.WaitForTargetFPS", 18 }, { "Initialize All BuiltinResources", 15 } };
    for (const Case& c : cases)
    {
        const ProfilerMarker* m = profiler->FindMarker(c.name);
        ASSERT_NE(m, nullptr) << c.name;
        EXPECT_EQ(m->category, c.category);
        EXPECT_EQ(m->flags, 8);
    }
    DestroyProfilerManagerForTests();
}

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Scripting/EngineRegistration.h"

TEST_F(PlayerStateTest, ScriptApiReadsFocusAndRunInBackground)
{
    RegisterInternalCalls();
    auto isFocused = reinterpret_cast<bool (*)()>(scriptruntime::LookupInternalCall("QueltEngine.Application::get_isFocused"));
    auto getRun = reinterpret_cast<bool (*)()>(scriptruntime::LookupInternalCall("QueltEngine.Application::get_runInBackground"));
    auto setRun = reinterpret_cast<void (*)(bool)>(scriptruntime::LookupInternalCall("QueltEngine.Application::set_runInBackground"));
    ASSERT_TRUE(isFocused && getRun && setRun);
    SetPlayerFocus(false, true);
    EXPECT_FALSE(isFocused());
    SetPlayerFocus(true, true);
    EXPECT_TRUE(isFocused());

    EXPECT_FALSE(getRun());
    player->runInBackground = true;
    EXPECT_TRUE(getRun());
    setRun(false);    // no effect on this platform
    EXPECT_TRUE(getRun());
    SetManagerInContext(kPlayerSettings, nullptr);
    EXPECT_FALSE(getRun());    // without player settings
    SetManagerInContext(kPlayerSettings, player);
}
