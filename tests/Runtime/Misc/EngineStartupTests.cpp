#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/EngineStartup.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Threads/Thread.h"

namespace
{
std::vector<std::string> g_Steps;

template<int N>
void Record()
{
    g_Steps.push_back("step" + std::to_string(N));
}

class EngineStartupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetConsoleHook([](int, const char*, va_list) { return false; });
        InitializeObjectModel();
        g_Steps.clear();
        ResetEngineStepHooks();
        ResetEngineStartupStateForTests();
    }
    void TearDown() override
    {
        ResetEngineStepHooks();
        ResetEngineStartupStateForTests();
        SetHasTerminalQuery(nullptr);
        SetRuntimeInitializeMethodInvoker(nullptr);
        for (int slot = 0; slot < kManagerCount; ++slot)
            if (Object* m = GetManagerPtrFromContext(slot))
            {
                SetManagerInContext(slot, nullptr);
                Object::Delete(m);
            }
        CleanupObjectModel();
        SetConsoleHook(nullptr);
    }
};
} // namespace

TEST_F(EngineStartupTest, CoreStepsRunInOrder)
{
    EngineStepHooks& h = GetEngineStepHooks();
    for (int i = 0; i < kEngineCoreStepCount; ++i)
        h.core[i] = nullptr;
    static const EngineStepFunction recorders[kEngineCoreStepCount] = {
        &Record<0>, &Record<1>, &Record<2>, &Record<3>, &Record<4>, &Record<5>,
        &Record<6>, &Record<7>, &Record<8>, &Record<9>, &Record<10>, &Record<11>};
    for (int i = 0; i < kEngineCoreStepCount; ++i)
        h.core[i] = recorders[i];
    h.core[kEngineStepAsyncReadManager] = nullptr; // a subsystem not built: skipped
    EXPECT_TRUE(InitializeEngine());
    const std::vector<std::string> expected = {"step0", "step1", "step2", "step3", "step4", "step5",
                                               "step7", "step8", "step9", "step10", "step11"};
    EXPECT_EQ(g_Steps, expected);

    // Build settings of an engine too old: a clean shutdown is requested, the process lives on.
    EXPECT_FALSE(IsEngineQuitRequested());
    BuildSettings* old = Object::Produce<BuildSettings>();
    old->m_Version = "4.6.9f1";
    dynamic_array<uint8_t> bytes;
    WriteObjectToVector(*old, bytes);
    ReadObjectFromVector(*old, bytes);
    int exitCode = 0;
    EXPECT_TRUE(IsEngineQuitRequested(&exitCode));
    EXPECT_EQ(exitCode, 1);
    Object::Delete(old);
}

TEST_F(EngineStartupTest, GraphicsCoreOnceWithItsCallbacksAndColourSpace)
{
    static int initialized = 0;
    static std::vector<bool> linear;
    initialized = 0;
    linear.clear();
    EngineStepHooks& h = GetEngineStepHooks();
    h.graphics[kGraphicsStepInitializeGraphicsParts] = &Record<0>;
    h.graphics[kGraphicsStepApplyGraphicsSettings] = &Record<1>;
    h.graphics[kGraphicsStepRegisterLightingRefresh] = &Record<2>;
    h.hasGraphicsSettings = [] { return true; };
    h.setGfxDeviceLinearColorSpace = [](bool l) { linear.push_back(l); };
    GetGlobalCallbacks().initializedGraphics.Register([] { ++initialized; });

    PlayerSettings* settings = Object::Produce<PlayerSettings>();
    settings->Reset();
    settings->m_ActiveColorSpace = 1;
    SetManagerInContext(kPlayerSettings, settings);

    EXPECT_TRUE(InitializeEngineGraphics());
    EXPECT_TRUE(InitializeEngineGraphics());
    EXPECT_EQ(g_Steps, (std::vector<std::string>{"step0", "step1", "step2"}));
    EXPECT_EQ(initialized, 1);
    EXPECT_EQ(linear, std::vector<bool>{true});
    // The graphics settings apply again at the first scene load.
    GetGlobalCallbacks().initialSceneLoaded.Invoke();
    EXPECT_EQ(g_Steps.back(), "step1");

    // Teardown releases the graphics resources once, and a restart works again.
    h.releaseBuiltinGraphicsResources = &Record<9>;
    CleanupEngineGraphics();
    CleanupEngineGraphics();
    EXPECT_EQ(g_Steps.back(), "step9");
    EXPECT_EQ(std::count(g_Steps.begin(), g_Steps.end(), "step9"), 1);
    GetGlobalCallbacks().initializedGraphics.Clear();
}

TEST_F(EngineStartupTest, CleanupOrderDestroysObjectsAndManagers)
{
    EngineStepHooks& h = GetEngineStepHooks();
    h.hasGfxDevice = [] { return true; };
    h.cleanup[kCleanupStepCompleteGfxFences] = &Record<0>;
    h.objects[kObjectsStepDestroyRootGameObjects] = &Record<1>;
    h.objects[kObjectsStepReleaseScriptComponents] = &Record<2>;
    h.objects[kObjectsStepTextRenderingCleanup] = &Record<3>;
    h.objects[kObjectsStepReleaseRemainingClass] = &Record<4>;
    h.cleanup[kCleanupStepShutdownCoreState] = &Record<5>;
    h.cleanup[kCleanupStepShutdownModuleManager] = &Record<6>;
    h.cleanup[kCleanupStepReleaseGraphicsManagers] = &Record<7>;
    h.cleanup[kCleanupStepStopBatchDelete] = &Record<8>;
    h.cleanup[kCleanupStepShutdownCoreServices] = &Record<9>;
    GetGlobalCallbacks().beforeCleanup.Register([] { g_Steps.push_back("beforeCleanup"); });
    GetGlobalCallbacks().afterObjectsCleanup.Register([] { g_Steps.push_back("afterObjects"); });
    GetGlobalCallbacks().afterCleanup.Register([] { g_Steps.push_back("afterCleanup"); });

    InputManager* input = Object::Produce<InputManager>();
    SetManagerInContext(kInputManager, input);
    PlayerSettings* settings = Object::Produce<PlayerSettings>();
    SetManagerInContext(kPlayerSettings, settings);
    const int32_t inputID = input->GetInstanceID(), settingsID = settings->GetInstanceID();

    CleanupEngine();
    const std::vector<std::string> expected = {"step0", "beforeCleanup", "step1", "step2", "step3", "afterObjects",
                                               "step4", "afterCleanup", "step5", "step6", "step7", "step8", "step9"};
    EXPECT_EQ(g_Steps, expected);
    EXPECT_EQ(Object::FindLoadedObject(inputID), nullptr);
    EXPECT_EQ(Object::FindLoadedObject(settingsID), nullptr);
    EXPECT_EQ(GetManagerPtrFromContext(kInputManager), nullptr);
    EXPECT_EQ(GetManagerPtrFromContext(kPlayerSettings), nullptr);
    GetGlobalCallbacks().beforeCleanup.Clear();
    GetGlobalCallbacks().afterObjectsCleanup.Clear();
    GetGlobalCallbacks().afterCleanup.Clear();
}

TEST_F(EngineStartupTest, DebuggerPromptOncePerProcessAndNeverWithoutTerminal)
{
    static int prompts = 0;
    prompts = 0;
    GetEngineStepHooks().showDebuggerWaitPrompt = [](const char*) { ++prompts; };
    setenv("QUELT_GIVE_CHANCE_TO_ATTACH_DEBUGGER", "1", 1);

    SetHasTerminalQuery([] { return false; });
    WaitForManagedDebugger();
    EXPECT_EQ(prompts, 0); // no terminal: nothing blocks

    ResetEngineStartupStateForTests();
    SetHasTerminalQuery([] { return true; });
    WaitForManagedDebugger();
    WaitForManagedDebugger();
    EXPECT_EQ(prompts, 1);
    unsetenv("QUELT_GIVE_CHANCE_TO_ATTACH_DEBUGGER");

    // Without the boot key the native wait shows nothing.
    WaitForNativeDebugger();
    EXPECT_EQ(prompts, 1);
}

namespace
{
std::vector<std::string> g_Invoked;
bool RecordInvoke(const char* assembly, const char* nameSpace, const char* className, const char* method)
{
    if (std::string(className) == "Missing")
        return false;
    g_Invoked.push_back(std::string(assembly) + ":" + nameSpace + "." + className + "::" + method);
    return true;
}

RuntimeInitializeOnLoadManager* MakeInitializeManager()
{
    RuntimeInitializeOnLoadManager* m = Object::Produce<RuntimeInitializeOnLoadManager>();
    m->m_AssemblyNames = {core::string("Game.dll"), core::string("QueltEngine.dll")};
    m->m_NamespaceNames = {core::string(""), core::string("QueltEngine")};
    ClassInfo game;
    game.m_ClassName = "Boot";
    ClassInfo engine;
    engine.m_AssemblyNameIndex = 1;
    engine.m_NamespaceIndex = 1;
    engine.m_ClassName = "Subsystems";
    ClassInfo missing;
    missing.m_ClassName = "Missing";
    m->m_ClassInfos = {game, engine, missing};
    const char* names[] = {"K0", "K1", "K2", "K3", "K4", "E0", "E1", "E2", "E3", "E4", "Gone"};
    for (int i = 0; i < 11; ++i)
    {
        ClassMethodInfo info;
        info.m_ClassIndex = i < 5 ? 0 : (i < 10 ? 1 : 2);
        info.m_MethodName = names[i];
        m->m_ClassMethodInfos.push_back(info);
    }
    m->m_AfterMethodExecutionOrders = {0};
    m->m_BeforeMethodExecutionOrders = {10, 1}; // a missing class is skipped, the next still runs
    m->m_AfterAssembliesLoadedMethodExecutionOrders = {2};
    m->m_BeforeSplashScreenMethodExecutionOrders = {3};
    m->m_SubsystemRegistrationMethodExecutionOrders = {4};
    m->m_AfterQueltMethodExecutionOrders = {5};
    m->m_BeforeQueltMethodExecutionOrders = {6};
    m->m_AfterAssembliesLoadedQueltMethodExecutionOrders = {7};
    m->m_BeforeSplashScreenQueltMethodExecutionOrders = {8};
    m->m_SubsystemRegistrationQueltMethodExecutionOrders = {9};
    return m;
}

std::string Methods()
{
    std::string out;
    for (const auto& s : g_Invoked)
        out += s.substr(s.rfind(':') + 1) + " ";
    return out;
}
} // namespace

TEST_F(EngineStartupTest, RuntimeInitializeMethodsRunAtTheirPoints)
{
    SetRuntimeInitializeMethodInvoker(&RecordInvoke);
    RuntimeInitializeOnLoadManager* m = MakeInitializeManager();
    SetManagerInContext(kRuntimeInitializeOnLoadManager, m);

    g_Invoked.clear();
    RunInitializeOnLoadMethods(m, 1);
    ASSERT_EQ(g_Invoked.size(), 2u);
    EXPECT_EQ(g_Invoked[0], "QueltEngine.dll:QueltEngine.Subsystems::E1");
    EXPECT_EQ(g_Invoked[1], "Game.dll:.Boot::K1");
    g_Invoked.clear();
    RunInitializeOnLoadMethods(m, 5);
    RunInitializeOnLoadMethods(m, -1);
    EXPECT_TRUE(g_Invoked.empty());

    const struct { int loadKind; const char* methods; } cases[] = {
        {4, "E4 K4 E2 K2 E3 K3 E1 K1 "}, {2, "E1 K1 "}, {0, ""}, {1, ""}, {3, ""},
    };
    for (const auto& c : cases)
    {
        g_Invoked.clear();
        GetGlobalCallbacks().sceneIntegration.Invoke(c.loadKind);
        EXPECT_EQ(Methods(), c.methods) << c.loadKind;
    }
    g_Invoked.clear();
    GetGlobalCallbacks().initializedGraphics.Invoke();
    EXPECT_EQ(Methods(), "E4 K4 E2 K2 ");
    g_Invoked.clear();
    GetGlobalCallbacks().initialSceneLoaded.Invoke();
    EXPECT_EQ(Methods(), "E3 K3 ");

    // Stored and read back with every list.
    dynamic_array<uint8_t> bytes;
    WriteObjectToVector(*m, bytes);
    RuntimeInitializeOnLoadManager* copy = Object::Produce<RuntimeInitializeOnLoadManager>();
    ReadObjectFromVector(*copy, bytes);
    EXPECT_EQ(copy->m_ClassMethodInfos.size(), 11u);
    EXPECT_EQ(copy->m_ClassInfos[1].m_ClassName, "Subsystems");
    EXPECT_EQ(copy->m_BeforeMethodExecutionOrders, m->m_BeforeMethodExecutionOrders);
    EXPECT_EQ(copy->m_SubsystemRegistrationQueltMethodExecutionOrders, std::vector<int32_t>{9});
    Object::Delete(copy);
}

TEST_F(EngineStartupTest, InputPlayerLoopSystems)
{
    RegisterInputPlayerLoopSystems();
    PlayerLoopSlotTable& table = GetPlayerLoopSlotTable();
    InputManager* input = Object::Produce<InputManager>();
    SetManagerInContext(kInputManager, input);

    // A text field taking the keyboard during the frame stops the axes.
    input->SetKeyState(32, true);
    input->GetAxes()[0].value = 0.5f;
    table.callbacks[kPlayerLoop_PreUpdate_CheckTexFieldInput]();
    input->textFieldInput = true;
    table.callbacks[kPlayerLoop_PostLateUpdate_ResetInputAxis]();
    EXPECT_EQ(input->GetAxes()[0].value, 0.0f);
    EXPECT_FALSE(input->GetAnyKey());

    // Already set at the frame's start: nothing is reset.
    input->GetAxes()[0].value = 0.5f;
    table.callbacks[kPlayerLoop_PreUpdate_CheckTexFieldInput]();
    table.callbacks[kPlayerLoop_PostLateUpdate_ResetInputAxis]();
    EXPECT_EQ(input->GetAxes()[0].value, 0.5f);

    input->SetKeyState(32, true);
    table.callbacks[kPlayerLoop_PostLateUpdate_InputEndFrame]();
    EXPECT_FALSE(input->GetKeyDown(32));
    EXPECT_TRUE(input->GetKey(32));
    for (int slot : {kPlayerLoop_EarlyUpdate_UpdateInputManager, kPlayerLoop_PreUpdate_CheckTexFieldInput,
                     kPlayerLoop_PostLateUpdate_ResetInputAxis, kPlayerLoop_PostLateUpdate_InputEndFrame,
                     kPlayerLoop_PostLateUpdate_GUIClearEvents})
        table.callbacks[slot] = nullptr;
}

TEST_F(EngineStartupTest, FinishLevelLoadOrder)
{
    EngineStepHooks& h = GetEngineStepHooks();
    h.levelLoad[kLevelLoadStepResetRenderBuffers] = &Record<1>;
    h.levelLoad[kLevelLoadStepRunDelayedCalls] = &Record<2>;
    h.levelLoad[kLevelLoadStepApplyQualityLevel] = &Record<3>;
    GetGlobalCallbacks().afterSceneLoaded.Register([] { g_Steps.push_back("levelLoaded"); });
    FinishLevelLoad(0);
    EXPECT_EQ(g_Steps, (std::vector<std::string>{"levelLoaded", "step1", "step2", "step3"}));
    GetGlobalCallbacks().afterSceneLoaded.Clear();
}

// The default steps of this build bring the core up and down again.
TEST(EngineStartupDefaults, CoreStartsAndStops)
{
    SetConsoleHook([](int, const char*, va_list) { return false; });
    ResetEngineStepHooks();
    ResetEngineStartupStateForTests();
    ASSERT_TRUE(InitializeEngine());
    EXPECT_TRUE(CurrentThreadIsMainThread());
    EXPECT_NE(GetPlayerLoopSlotTable().callbacks[kPlayerLoop_PostLateUpdate_InputEndFrame], nullptr);
    InputManager* input = Object::Produce<InputManager>();
    SetManagerInContext(kInputManager, input);
    PlayerSettings* settings = Object::Produce<PlayerSettings>();
    SetManagerInContext(kPlayerSettings, settings);
    EXPECT_EQ(StringToKey("joystick 16 button 19"), 669);

    CleanupEngine();
    EXPECT_EQ(GetManagerPtrFromContext(kInputManager), nullptr);
    EXPECT_EQ(GetManagerPtrFromContext(kPlayerSettings), nullptr);
    for (int slot : {kPlayerLoop_EarlyUpdate_UpdateInputManager, kPlayerLoop_PreUpdate_CheckTexFieldInput,
                     kPlayerLoop_PostLateUpdate_ResetInputAxis, kPlayerLoop_PostLateUpdate_InputEndFrame,
                     kPlayerLoop_PostLateUpdate_GUIClearEvents})
        GetPlayerLoopSlotTable().callbacks[slot] = nullptr;
    ResetEngineStartupStateForTests();
    SetConsoleHook(nullptr);
}
