#pragma once
// The engine as script-component tests need it: the object model with the
// behaviour managers, the script runtime over the engine and game assemblies,
// the delayed-call and time managers (fixed step 0.1 s) in a playing world, and
// the time update in its player-loop slot. Stop undoes it in reverse, deleting
// the scripts the tests made at run time first.
#include <cstdarg>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/EngineStartup.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptComponents.h"
#include "Runtime/Mono/ScriptObjectOperations.h"
#include "Runtime/Profiler/TimeSinceStartup.h"

struct ScriptComponentWorld
{
    LogEntryCallback capture = nullptr;
    MonoManager* scripts = nullptr;
    DelayedCallManager* calls = nullptr;
    TimeManager* time = nullptr;

    // consoleHandled: whether the console hook swallows console lines.
    void Start(LogEntryCallback logCapture, double (*clock)(), bool consoleHandled)
    {
        capture = logCapture;
        if (consoleHandled)
            SetConsoleHook([](int, const char*, va_list) { return true; });
        else
            SetConsoleHook([](int, const char*, va_list) { return false; });
        RegisterLogCallback(capture);
        SetTimeSinceStartupClock(clock);
        InitializeObjectModel();
        InitializeObjectModelPostGraphics();
        CreateBehaviourManagers();
        ASSERT_TRUE(StartScriptRuntime("", "", 0, nullptr));
        scripts = new MonoManager(kMemDefault, kCreateObjectDefault);
        scripts->SetAssemblies({"QueltEngine.dll", "QueltEngine.CoreModule.dll", "Assembly-CSharp.dll"}, {0, 2, 1});
        scripts->AwakeFromLoad(kDefaultAwakeFromLoad);
        calls = Object::Produce<DelayedCallManager>();
        SetManagerInContext(kDelayedCallManager, calls);
        time = Object::Produce<TimeManager>();
        SetManagerInContext(kTimeManager, time);
        time->SetFixedDeltaTime(0.1f);
        EnterPlayingWorld();
        InitializeScriptComponents();
        GetPlayerLoopSlotTable().callbacks[kPlayerLoop_Initialization_PlayerUpdateTime] = [] { GetTimeManager().Update(); };
    }

    void Stop()
    {
        GetPlayerLoopSlotTable().callbacks[kPlayerLoop_Initialization_PlayerUpdateTime] = nullptr;
        for (int32_t id : GetRuntimeScriptList())
            if (Object* script = Object::FindLoadedObject(id))
            {
                script->MainThreadCleanup();
                Object::Delete(script);
            }
        GetRuntimeScriptList().clear();
        CleanupScriptComponents();
        SetManagerInContext(kDelayedCallManager, nullptr);
        SetManagerInContext(kTimeManager, nullptr);
        Object::Delete(calls);
        Object::Delete(time);
        delete scripts;
        StopScriptRuntime();
        DestroyBehaviourManagers();
        ReleaseLoopDescriptions();
        LeavePlayingWorld();
        CleanupObjectModel();
        SetTimeSinceStartupClock(nullptr);
        UnregisterLogCallback(capture);
    }
};
