#include <gtest/gtest.h>

#include "Modules/InputLegacy/InputLegacyModule.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Scripting/EngineRegistration.h"

namespace
{
int g_Calls = 0;
int g_LastArgument = 0;
void Record(int argument)
{
    ++g_Calls;
    g_LastArgument = argument;
}
} // namespace

TEST(InputLegacyModule, MouseEventsRunOnlyWhilePlayingWithTheSwitchOn)
{
    InitializeObjectModel();
    BuildSettings* settings = Object::Produce<BuildSettings>();
    SetManagerInContext(kBuildSettings, settings);
    InputLegacy::SetDoSendMouseEventsForTests(&Record);

    // The module registry runs the start callback; a second start installs nothing new.
    EngineModuleRecord* record = FindEngineModuleRecord("InputLegacy");
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->setup, &InputLegacy::ModuleStart);
    GetPlayerLoopSlotTable().callbacks[kPlayerLoop_PreUpdate_SendMouseEvents] = nullptr;
    InputLegacy::ModuleStart();
    EXPECT_EQ(GetPlayerLoopSlotTable().callbacks[kPlayerLoop_PreUpdate_SendMouseEvents], &InputLegacy::SendMouseEventsSystem);
    GetPlayerLoopSlotTable().callbacks[kPlayerLoop_PreUpdate_SendMouseEvents] = nullptr;
    InputLegacy::ModuleStart();
    EXPECT_EQ(GetPlayerLoopSlotTable().callbacks[kPlayerLoop_PreUpdate_SendMouseEvents], nullptr);
    GetPlayerLoopSlotTable().callbacks[kPlayerLoop_PreUpdate_SendMouseEvents] = &InputLegacy::SendMouseEventsSystem;

    struct Case { bool playing; bool usesOnMouseEvents; int calls; };
    const Case cases[] = { { true, true, 1 }, { true, false, 0 }, { false, true, 0 } };
    for (const Case& c : cases)
    {
        g_Calls = 0;
        settings->usesOnMouseEvents = c.usesOnMouseEvents;
        SetIsWorldPlaying(c.playing);
        PlayerLoop();    // latches the playing state and runs the PreUpdate slot
        EXPECT_EQ(g_Calls, c.calls) << c.playing << c.usesOnMouseEvents;
        if (c.calls)
        {
            EXPECT_EQ(g_LastArgument, 1);
        }
    }

    // Stop clears the flag; the slot keeps the system.
    InputLegacy::ModuleStop();
    EXPECT_FALSE(InputLegacy::IsInstalled());
    EXPECT_EQ(GetPlayerLoopSlotTable().callbacks[kPlayerLoop_PreUpdate_SendMouseEvents], &InputLegacy::SendMouseEventsSystem);

    SetIsWorldPlaying(false);
    InputLegacy::SetDoSendMouseEventsForTests(nullptr);
    SetManagerInContext(kBuildSettings, nullptr);
    Object::Delete(settings);
    ReleaseLoopDescriptions();
    CleanupObjectModel();
}
