#include "HostTestFixture.h"

#include "PlatformDependent/iPhonePlayer/BackBufferCopy.h"
#include "PlatformDependent/iPhonePlayer/DisplayManager.h"
#include "PlatformDependent/iPhonePlayer/HostEngineServices.h"
#include "PlatformDependent/iPhonePlayer/LibEntryPoint.h"
#include "PlatformDependent/iPhonePlayer/QueltAppController.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "PlatformDependent/iPhonePlayer/iPhoneDeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"

#include "Platform/Foundation/MainQueue.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSUserDefaults.h"
#include "Platform/Metal/Metal.h"
#include "Platform/UIKit/UIApplicationMain.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Input/InputHost.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/EngineStartup.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/PlayerFrame/PlayerFrameState.h"
#include "Runtime/Threads/Thread.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace
{
[[noreturn]] void ThrowingExit(int status) { throw HostExitCalled{status}; }

// The global managers the host reads, with their default values, as loading
// them would leave them.
template<class T>
void CreateManager(int slot)
{
    T* manager = Object::Produce<T>();
    manager->Reset();
    SetManagerInContext(slot, manager);
}

void DestroyManager(int slot)
{
    if (Object* manager = GetManagerPtrFromContext(slot))
    {
        SetManagerInContext(slot, nullptr);
        Object::Delete(manager);
    }
}
} // namespace

void HostTest::SetUp()
{
    Thread::SetCurrentThreadAsMainThread();
    InitializeObjectModel();
    CreateManager<PlayerSettings>(kPlayerSettings);
    CreateManager<BuildSettings>(kBuildSettings);
    CreateManager<InputManager>(kInputManager);
    // Rendering APIs in priority order: Metal, OpenGL ES 3, OpenGL ES 2.
    GetBuildSettings().m_GraphicsAPIs = {16, 11, 8};
    ResetEngineStartupStateForTests();
    m_Bundle = std::filesystem::temp_directory_path() / ("quelt_host_" + std::to_string(getpid()) + "_" +
                                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(m_Bundle);
    std::filesystem::create_directories(m_Bundle + "/Data");
    platform::NSBundle::SetMainBundlePath(m_Bundle);
    platform::NSUserDefaults::SetStandardPath(m_Bundle + "/standard.plist");
    m_Clock = std::make_unique<platform::ManualClock>(0.0);
    m_Loop = std::make_unique<platform::RunLoop>(*m_Clock);
    platform::SetMainQueue(m_Loop.get());

    HostSetExitFunction(&ThrowingExit);
    ResetHostEngineHooks();
    // Frames record themselves and deliver the latched platform events, as
    // the player loop's step does.
    GetHostEngineHooks().playerLoop = [] {
        HostEngineLogAppend("PlayerLoop");
        DeliverPlatformEvents();
    };
    HostEngineLog().clear();
    HostResetStartupStateForTesting();
    HostResetRenderingStateForTesting();
    HostResetDeviceInfoCachesForTesting();
    HostResetDisplayListForTesting();
    ResetScreenStateForTesting();
    ResetTextureIdMapGLESForTesting();
    HostInputReset();
    GetGUIEventManager().Clear();
    ResetTouchMouseSimulationState();
    GetQualitySettings() = QualitySettings();
    GetGraphicsCaps() = GraphicsCaps();
    SetPlayerPauseValue(0);
    SetTargetFrameRate(-1);
    platform::MetalStandInSetDeviceAvailable(false);
    platform::MetalCallLogClear();
    platform::UIScreen::mainScreen().configure({375, 667}, 2.0);
    platform::ScreenProperties(platform::UIScreen::mainScreen()) = platform::UIScreenProperties();
    HostSetOSVersionFlags("16.0");
}

void HostTest::TearDown()
{
    platform::UIApplicationDriver::DestroyDelegate();
    DisplayManager::DestroyForTesting();
    HostResetRenderingStateForTesting();
    HostResetStartupStateForTesting();
    platform::SetMainQueue(nullptr);
    m_Loop.reset();
    m_Clock.reset();
    platform::NSBundle::SetMainBundlePath("");
    platform::NSUserDefaults::SetStandardPath("");
    HostSetExitFunction(nullptr);
    std::filesystem::remove_all(m_Bundle);
    SetInputHostFunctions(nullptr);
    GetGUIEventManager().Clear();
    ResetEngineStartupStateForTests();
    DestroyManager(kInputManager);
    DestroyManager(kBuildSettings);
    DestroyManager(kPlayerSettings);
    CleanupObjectModel();
}

int HostTest::CountLog(const std::string& line)
{
    const auto& log = HostEngineLog();
    return static_cast<int>(std::count(log.begin(), log.end(), line));
}

void HostTest::WriteFile(const std::string& relative, const std::string& bytes)
{
    const std::filesystem::path path = std::filesystem::path(m_Bundle) / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}
