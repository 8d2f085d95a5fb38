#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Modules/InputLegacy/InputLegacyModule.h"
#include "Modules/InputLegacy/InputLegacyScriptingClasses.h"
#include "Platform/ScriptRuntime/ClassDecl.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/EngineStartup.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/EngineRegistration.h"

// The script side of the module, as the module's assembly declares it.
namespace TestInputLegacy
{
struct SendMouseEvents : scriptruntime::Object
{
    static std::vector<int32_t>& Calls()
    {
        static std::vector<int32_t> calls;
        return calls;
    }
    static int& MouseMovedCalls()
    {
        static int calls = 0;
        return calls;
    }
    static bool& Throw()
    {
        static bool value = false;
        return value;
    }
    static void DoSendMouseEvents(int32_t skipRTCameras)
    {
        Calls().push_back(skipRTCameras);
        if (Throw())
            scriptruntime::Throw("System", "InvalidOperationException", "mouse events failed");
    }
    static void SetMouseMoved() { ++MouseMovedCalls(); }
};
} // namespace TestInputLegacy

QUELT_SCRIPT_CLASS(TestInputLegacy::SendMouseEvents, "QueltEngine.InputLegacyModule.dll", "QueltEngine", "SendMouseEvents")
{
    using S = TestInputLegacy::SendMouseEvents;
    decl.Method<&S::DoSendMouseEvents>("DoSendMouseEvents", {"skipRTCameras"}).Method<&S::SetMouseMoved>("SetMouseMoved");
}

namespace
{
using TestInputLegacy::SendMouseEvents;

std::vector<std::string> g_Log;
void Capture(const LogEntry& e, LogType, bool)
{
    g_Log.push_back(e.message ? e.message : "");
}
int CountLog(const std::string& part)
{
    int n = 0;
    for (const std::string& m : g_Log)
        n += m.find(part) != std::string::npos;
    return n;
}

class InputLegacyModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetConsoleHook([](int, const char*, va_list) { return false; });
        RegisterLogCallback(&Capture);
        InitializeObjectModel();
        ASSERT_TRUE(StartScriptRuntime("", "", 0, nullptr));
        mono = new MonoManager(kMemDefault, kCreateObjectDefault);
        settings = Object::Produce<BuildSettings>();
        SetManagerInContext(kBuildSettings, settings);
        SendMouseEvents::Calls().clear();
        SendMouseEvents::MouseMovedCalls() = 0;
        SendMouseEvents::Throw() = false;
        g_Log.clear();
    }
    void TearDown() override
    {
        LeavePlayingWorld();
        SetManagerInContext(kBuildSettings, nullptr);
        Object::Delete(settings);
        delete mono;
        CleanupInputLegacyScriptingClasses();
        StopScriptRuntime();
        ReleaseLoopDescriptions();
        CleanupObjectModel();
        UnregisterLogCallback(&Capture);
        SetConsoleHook(nullptr);
    }
    void LoadAssemblies(std::vector<std::string> names)
    {
        mono->SetAssemblies(names, std::vector<uint32_t>(names.size(), 2));
        mono->AwakeFromLoad(kDefaultAwakeFromLoad);
    }

    MonoManager* mono = nullptr;
    BuildSettings* settings = nullptr;
};

TEST_F(InputLegacyModuleTest, MouseEventsRunOnlyWhilePlayingWithTheSwitchOn)
{
    LoadAssemblies({"QueltEngine.InputLegacyModule.dll"});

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

    struct Case { bool playing; bool usesOnMouseEvents; size_t calls; };
    const Case cases[] = { { true, true, 1 }, { true, false, 0 }, { false, true, 0 } };
    for (const Case& c : cases)
    {
        SendMouseEvents::Calls().clear();
        settings->usesOnMouseEvents = c.usesOnMouseEvents;
        if (c.playing)
            EnterPlayingWorld();
        else
            LeavePlayingWorld();
        PlayerLoop();    // latches the playing state and runs the PreUpdate slot
        ASSERT_EQ(SendMouseEvents::Calls().size(), c.calls) << c.playing << c.usesOnMouseEvents;
        if (c.calls)
            EXPECT_EQ(SendMouseEvents::Calls()[0], 1) << "the script method gets the integer 1";
    }

    // Stop clears the flag; the slot keeps the system.
    InputLegacy::ModuleStop();
    EXPECT_FALSE(InputLegacy::IsInstalled());
    EXPECT_EQ(GetPlayerLoopSlotTable().callbacks[kPlayerLoop_PreUpdate_SendMouseEvents], &InputLegacy::SendMouseEventsSystem);
}

TEST_F(InputLegacyModuleTest, MethodsAreLookedUpOnceAndExceptionsReachTheSlotOrTheLog)
{
    LoadAssemblies({"QueltEngine.InputLegacyModule.dll"});
    InputLegacyScriptingClasses* first = GetInputLegacyScriptingClasses();
    ASSERT_NE(first->sendMouseEventsDoSendMouseEvents, nullptr);
    ASSERT_NE(first->sendMouseEventsSetMouseMoved, nullptr);
    EXPECT_EQ(GetInputLegacyScriptingClasses(), first);

    Scripting::QueltEngine::SendMouseEventsProxy::SetMouseMoved();
    EXPECT_EQ(SendMouseEvents::MouseMovedCalls(), 1);

    SendMouseEvents::Throw() = true;
    ScriptingExceptionPtr exception = nullptr;
    Scripting::QueltEngine::SendMouseEventsProxy::DoSendMouseEvents(1, &exception);
    EXPECT_NE(exception, nullptr) << "the caller's slot takes the exception";
    EXPECT_EQ(CountLog("mouse events failed"), 0) << "and it is not logged";
    Scripting::QueltEngine::SendMouseEventsProxy::DoSendMouseEvents(1);
    EXPECT_EQ(CountLog("mouse events failed"), 1) << "without a slot the invocation logs it";
    EXPECT_EQ(SendMouseEvents::Calls().size(), 2u);
}

TEST_F(InputLegacyModuleTest, MissingScriptClassIsReportedOnceAndNothingIsCalled)
{
    // The module's assembly is not among the loaded ones: loading the scripts
    // builds the record, which reports each missing method once.
    g_Log.clear();
    LoadAssemblies({"QueltEngine.CoreModule.dll"});
    GetPlayerLoopSlotTable().callbacks[kPlayerLoop_PreUpdate_SendMouseEvents] = &InputLegacy::SendMouseEventsSystem;
    settings->usesOnMouseEvents = true;
    EnterPlayingWorld();
    for (int frame = 0; frame < 3; ++frame)
        PlayerLoop();
    Scripting::QueltEngine::SendMouseEventsProxy::SetMouseMoved();
    EXPECT_TRUE(SendMouseEvents::Calls().empty());
    EXPECT_EQ(SendMouseEvents::MouseMovedCalls(), 0);
    EXPECT_EQ(CountLog("Unable to find method DoSendMouseEvents in [QueltEngine.InputLegacyModule.dll]QueltEngine.SendMouseEvents"), 1);
    EXPECT_EQ(CountLog("Unable to find method SetMouseMoved in [QueltEngine.InputLegacyModule.dll]QueltEngine.SendMouseEvents"), 1);

    // Loading the scripts again with the assembly rebuilds the record.
    LoadAssemblies({"QueltEngine.InputLegacyModule.dll"});
    PlayerLoop();
    EXPECT_EQ(SendMouseEvents::Calls().size(), 1u);
}
} // namespace
