// The script side's Screen, Cursor, Display, TouchScreenKeyboard and
// SystemInfo over the host: as game code calls them, through the registered
// internal calls.
#include "HostTestFixture.h"

#include <sys/utsname.h>
#include <unistd.h>

#include "Platform/ScriptRuntime/Corlib.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "PlatformDependent/iPhonePlayer/KeyboardDelegate.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "PlatformDependent/iPhonePlayer/iPhoneDeviceInfo.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsUtilities.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/EngineRegistration.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "ScriptAPI/Core/QueltEngineScreen.h"
#include "tests/Runtime/Scripting/TestScriptingManager.h"

namespace QE = QueltEngine;
namespace sr = scriptruntime;

namespace
{
using FixtureScriptingManager = TestScriptingManager;

class ScreenScriptTest : public HostTest
{
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        sr::CreateRootDomain("screen-script-test");
        auto* manager = new FixtureScriptingManager();
        manager->AddSlot("QueltEngine.dll", sr::LoadAssembly("QueltEngine.dll"), 0);
        manager->AddSlot("QueltEngine.CoreModule.dll", sr::LoadAssembly("QueltEngine.CoreModule.dll"), 2);
        m_Scripts = manager;
        RegisterInternalCalls();
        GetCoreScriptingClasses();
    }
    void TearDown() override
    {
        KeyboardDelegate::Destroy();
        sr::GCCollectAndFinalize();
        CleanupCoreScriptingClasses();
        delete m_Scripts;
        sr::Shutdown();
        HostTest::TearDown();
    }
    ScriptingManager* m_Scripts = nullptr;
};

template<class F>
F Call(const char* name)
{
    return reinterpret_cast<F>(const_cast<void*>(sr::ResolveInternalCall(name)));
}

struct Raise
{
    std::string type, parameter;
};
template<class F>
Raise Raised(F&& call)
{
    try
    {
        call();
    }
    catch (const sr::ManagedException& e)
    {
        Raise out{sr::TypeGetName(&e.Get()->klass->byvalType), ""};
        if (out.type == "System.ArgumentNullException")
            if (sr::String* p = static_cast<System::ArgumentException*>(e.Get())->_paramName)
                out.parameter = sr::StringToUtf8(p);
        return out;
    }
    return {};
}

std::string Utf8(sr::String* s) { return s ? sr::StringToUtf8(s) : std::string("<null>"); }
sr::String* S(const char* text) { return sr::NewStringUtf8(text, std::char_traits<char>::length(text)); }
} // namespace

TEST_F(ScreenScriptTest, SleepBrightnessAndOrientationSwitches)
{
    QE::Screen::set_sleepTimeout(-1);
    EXPECT_EQ(QE::Screen::get_sleepTimeout(), -1);
    QE::Screen::set_sleepTimeout(30);
    EXPECT_EQ(QE::Screen::get_sleepTimeout(), 15);

    QE::Screen::set_brightness(1.7f);
    EXPECT_EQ(QE::Screen::get_brightness(), 1.0f);
    QE::Screen::set_brightness(-0.5f);
    EXPECT_EQ(QE::Screen::get_brightness(), 0.0f);
    QE::Screen::set_brightness(0.25f);
    EXPECT_EQ(QE::Screen::get_brightness(), 0.25f);

    QE::Screen::SetOrientationEnabled(4, true);
    EXPECT_TRUE(QE::Screen::IsOrientationEnabled(4));
    EXPECT_TRUE(QE::Screen::IsOrientationEnabled(4 | 8));
    EXPECT_FALSE(QE::Screen::IsOrientationEnabled(8));
    QE::Screen::SetOrientationEnabled(4, false);
    EXPECT_FALSE(QE::Screen::IsOrientationEnabled(4));

    SetSystemSizeAndOrientation(1125, 2436, 1);
    EXPECT_EQ(QE::Screen::get_width(), GetScreenManager().GetWidth());
    const QE::Resolution current = QE::Screen::get_currentResolution();
    EXPECT_EQ(current.m_Width, GetScreenManager().GetWidth());
    EXPECT_GT(current.m_RefreshRate, 0);
    EXPECT_EQ(QE::Screen::get_resolutions()->maxLength, 0u);
    const float xs[] = {100}, ys[] = {0}, ws[] = {50}, hs[] = {20};
    SetCutoutRects(xs, ys, ws, hs, 1);
    EXPECT_EQ(QE::Screen::get_cutouts()->maxLength, 1u);
}

TEST_F(ScreenScriptTest, FullScreenRequestsWaitForTheFrame)
{
    ASSERT_EQ(QE::Screen::get_fullScreenMode(), QE::FullScreenMode::FullScreenWindow);
    QE::Screen::set_fullScreenMode(QE::FullScreenMode::ExclusiveFullScreen);
    EXPECT_EQ(GetScreenManager().GetPendingFullScreenMode(), 0);
    DeliverPlatformEvents();
    EXPECT_EQ(QE::Screen::get_fullScreenMode(), QE::FullScreenMode::ExclusiveFullScreen);

    // Off while full screen: pending windowed; the mode in force stays until the frame.
    QE::Screen::set_fullScreen(false);
    EXPECT_EQ(GetScreenManager().GetPendingFullScreenMode(), 3);
    EXPECT_TRUE(QE::Screen::get_fullScreen());
    DeliverPlatformEvents();
    EXPECT_FALSE(QE::Screen::get_fullScreen());
    // On while windowed with a windowed default: mode 1.
    GetPlayerSettings().fullscreenMode = 3;
    QE::Screen::set_fullScreen(true);
    EXPECT_EQ(GetScreenManager().GetPendingFullScreenMode(), 1);
    // Asking for what is already pending changes nothing.
    QE::Screen::set_fullScreen(true);
    QE::Screen::set_fullScreenMode(QE::FullScreenMode::FullScreenWindow);
    EXPECT_EQ(GetScreenManager().GetPendingFullScreenMode(), 1);
    DeliverPlatformEvents();
    EXPECT_EQ(GetScreenManager().GetPendingFullScreenMode(), -1);
    EXPECT_TRUE(QE::Screen::get_fullScreen());
}

TEST_F(ScreenScriptTest, CursorLockHoldsOnlyWithFocusAndDisplaysAnswerByHandle)
{
    QE::Cursor::set_visible(false);
    QE::Cursor::set_lockState(QE::CursorLockMode::Locked);
    EXPECT_EQ(QE::Cursor::get_lockState(), QE::CursorLockMode::Locked);
    EXPECT_EQ(GetScreenManager().GetAppliedCursorLockState(), 1);
    GetScreenManager().SetApplicationHasFocus(false);
    EXPECT_EQ(GetScreenManager().GetAppliedCursorLockState(), 0);
    EXPECT_EQ(QE::Cursor::get_lockState(), QE::CursorLockMode::Locked);
    GetScreenManager().SetApplicationHasFocus(true);
    EXPECT_EQ(GetScreenManager().GetAppliedCursorLockState(), 1);
    QE::Cursor::set_lockState(QE::CursorLockMode::None);
    EXPECT_EQ(GetScreenManager().GetAppliedCursorLockState(), 0);

    // The display with a null handle (before the engine's list arrives) reads zeros.
    QE::Display* main = QE::Display::get_main();
    EXPECT_EQ(main->get_systemWidth(), 0);
    EXPECT_EQ(main->get_renderingHeight(), 0);
    const QE::Vector3 mouse = QE::Display::RelativeMouseAt({10, 20, 0});
    EXPECT_EQ(mouse.x + mouse.y + mouse.z, 0.0f);
    EXPECT_EQ(Raised([] { QE::Display::RecreateDisplayList(nullptr); }).type, "System.NullReferenceException");
    QE::Display::RecreateDisplayList(sr::NewArray(sr::PrimitiveClass(sr::ElementType::I), 0));
    EXPECT_EQ(QE::Display::get_main(), main); // an empty list changes nothing
}

TEST_F(ScreenScriptTest, KeyboardWithoutAHostControllerIsCanceledAndInactive)
{
    QE::TouchScreenKeyboard* keyboard = QE::TouchScreenKeyboard::Open(S("hello"));
    ASSERT_NE(keyboard->m_Ptr, nullptr);
    EXPECT_EQ(keyboard->get_status(), QE::TouchScreenKeyboardStatus::Canceled);
    EXPECT_FALSE(keyboard->get_active());
    keyboard->set_active(true);
    EXPECT_EQ(Utf8(keyboard->get_text()), "");
    Call<void (*)(void*)>("QueltEngine.TouchScreenKeyboard::Internal_Destroy")(nullptr);

    // Once finalised, every instance call names the receiver.
    QE::TouchScreenKeyboard::Finalize(keyboard);
    for (const auto& call : std::initializer_list<std::function<void()>>{
             [&] { keyboard->get_text(); }, [&] { keyboard->set_text(S("x")); }, [&] { keyboard->get_active(); },
             [&] { keyboard->set_active(false); }, [&] { keyboard->get_status(); }, [&] { keyboard->set_characterLimit(3); }})
    {
        const Raise r = Raised(call);
        EXPECT_EQ(r.type, "System.ArgumentNullException");
        EXPECT_EQ(r.parameter, "_quelt_self");
    }
}

TEST_F(ScreenScriptTest, KeyboardStatusFollowsTheUsersActions)
{
    KeyboardDelegate& host = KeyboardDelegate::Create();
    std::vector<int> reported;
    host.onStatusChanged = [&](KeyboardDelegate::Status s) { reported.push_back(s); };

    QE::TouchScreenKeyboard* keyboard = QE::TouchScreenKeyboard::Open(S("name"), 0, true, false, false, false, S("your name"), 0);
    EXPECT_EQ(keyboard->get_status(), QE::TouchScreenKeyboardStatus::Visible);
    EXPECT_TRUE(keyboard->get_active());
    keyboard->set_text(S("Ana"));
    EXPECT_EQ(Utf8(keyboard->get_text()), "Ana");
    QE::TouchScreenKeyboard::SetSelection(1, 10);
    int32_t start = -1, length = -1;
    QE::TouchScreenKeyboard::GetSelection(&start, &length);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(length, 2);
    QE::TouchScreenKeyboard::set_hideInput(true);
    EXPECT_FALSE(host.InputFieldVisible());

    host.Done();
    EXPECT_EQ(keyboard->get_status(), QE::TouchScreenKeyboardStatus::Done);
    EXPECT_FALSE(keyboard->get_active());
    host.LoseFocus(); // only from editing
    EXPECT_EQ(keyboard->get_status(), QE::TouchScreenKeyboardStatus::Done);
    host.Cancel(); // from any state, back to the opening text
    EXPECT_EQ(keyboard->get_status(), QE::TouchScreenKeyboardStatus::Canceled);
    EXPECT_EQ(Utf8(keyboard->get_text()), "name");

    QE::TouchScreenKeyboard* second = QE::TouchScreenKeyboard::Open(S("abcdef"), 0, false, false, false, false, nullptr, 4);
    EXPECT_EQ(Utf8(second->get_text()), "abcd");
    second->set_characterLimit(2);
    EXPECT_EQ(Utf8(second->get_text()), "ab");
    second->set_active(false);
    EXPECT_EQ(second->get_status(), QE::TouchScreenKeyboardStatus::LostFocus);
    host.Done(); // only from editing
    EXPECT_EQ(second->get_status(), QE::TouchScreenKeyboardStatus::LostFocus);
    EXPECT_EQ(reported, (std::vector<int>{0, 1, 2, 0, 3}));
}

TEST_F(ScreenScriptTest, SystemInformationComesFromTheHost)
{
    auto text = [](const char* name) { return Utf8(Call<sr::String* (*)()>(name)()); };
    struct utsname u;
    ASSERT_EQ(uname(&u), 0);
    EXPECT_EQ(text("QueltEngine.SystemInfo::GetDeviceModel"), u.machine);
    EXPECT_EQ(text("QueltEngine.SystemInfo::GetProcessorType"), u.machine);
    EXPECT_EQ(text("QueltEngine.SystemInfo::GetOperatingSystem"), GetOperatingSystem());
    EXPECT_EQ(Call<int32_t (*)()>("QueltEngine.SystemInfo::GetProcessorCount")(), int32_t(sysconf(_SC_NPROCESSORS_ONLN)));
    EXPECT_EQ(Call<int32_t (*)()>("QueltEngine.SystemInfo::GetOperatingSystemFamily")(), 0);
    EXPECT_EQ(Call<int32_t (*)()>("QueltEngine.SystemInfo::GetDeviceType")(), 1);
    EXPECT_TRUE(Call<bool (*)()>("QueltEngine.SystemInfo::SupportsAccelerometer")());
    EXPECT_TRUE(Call<bool (*)()>("QueltEngine.SystemInfo::SupportsLocationService")());
    EXPECT_FALSE(Call<bool (*)()>("QueltEngine.SystemInfo::IsGyroAvailable")()); // no motion service made
    EXPECT_EQ(Call<int32_t (*)()>("QueltEngine.SystemInfo::GetGraphicsMemorySize")(), GraphicsMemoryMBFromPhysical(GetPhysicalMemoryMB()));
    EXPECT_EQ(GraphicsMemoryMBFromPhysical(3000), 1024);
    auto formatSupported = Call<bool (*)(int32_t, int32_t)>("QueltEngine.SystemInfo::IsFormatSupported");
    for (int usage = 0; usage < 16; ++usage)
        EXPECT_FALSE(formatSupported(0, usage)) << usage;
    EXPECT_TRUE(formatSupported(8, 0));
    EXPECT_EQ(Call<int32_t (*)(int32_t)>("QueltEngine.SystemInfo::GetGraphicsFormat")(0), 8);
    EXPECT_FALSE(Call<bool (*)()>("QueltEngine.SystemInfo::SupportsInstancing")()); // the null device's feature word
    for (auto [kind, format] : {std::pair{2, 92}, {3, 90}, {4, 141}, {5, 0}, {-1, 0}})
        EXPECT_EQ(Call<int32_t (*)(int32_t)>("QueltEngine.SystemInfo::GetGraphicsFormat")(kind), format) << kind;

    // Capability answers are the record's fields; a recorded video memory wins over the estimate.
    GraphicsCaps& caps = GetGraphicsCaps();
    const GraphicsCaps saved = caps;
    caps.videoMemoryMB = 1536.9f;
    caps.maxMRTs = 8;
    caps.npotSupport = 1;
    caps.maxCubeMapSize = 2048;
    caps.featureWord = 5; // instancing is bit 0
    caps.sparseTextures = true;
    EXPECT_EQ(Call<int32_t (*)()>("QueltEngine.SystemInfo::GetGraphicsMemorySize")(), 1536);
    EXPECT_EQ(Call<int32_t (*)()>("QueltEngine.SystemInfo::SupportedRenderTargetCount")(), 8);
    EXPECT_EQ(Call<int32_t (*)()>("QueltEngine.SystemInfo::GetNPOTSupport")(), 1);
    EXPECT_EQ(Call<int32_t (*)()>("QueltEngine.SystemInfo::GetMaxCubemapSize")(), 2048);
    EXPECT_TRUE(Call<bool (*)()>("QueltEngine.SystemInfo::SupportsInstancing")());
    EXPECT_TRUE(Call<bool (*)()>("QueltEngine.SystemInfo::SupportsSparseTextures")());
    EXPECT_EQ(Call<int32_t (*)()>("QueltEngine.SystemInfo::GetGraphicsShaderLevel")(), ScriptingGraphicsCaps::GetGraphicsShaderLevel());
    caps = saved;
}

// The capability answers as a device fills the record: flag fields, bits of
// the shader capability word, the alignment read as a byte, the shadow
// answers gated by the build, and usage bits of the per-format words.
TEST_F(ScreenScriptTest, GraphicsCapabilityAnswersReadTheDeviceRecord)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    const GraphicsCaps saved = caps;
    auto flag = [](const char* name) { return Call<bool (*)()>(name)(); };
    auto number = [](const char* name) { return Call<int32_t (*)()>(name)(); };

    // The record's defaults (the null device fills nothing).
    EXPECT_EQ(number("QueltEngine.SystemInfo::GetGraphicsDeviceID"), 0);
    EXPECT_EQ(number("QueltEngine.SystemInfo::GetGraphicsDeviceVendorID"), 0);
    EXPECT_EQ(number("QueltEngine.SystemInfo::GetGraphicsDeviceType"), int32_t(kGfxRendererNull));
    EXPECT_TRUE(flag("QueltEngine.SystemInfo::GetGraphicsUVStartsAtTop"));
    EXPECT_TRUE(flag("QueltEngine.SystemInfo::SupportsMultisampledTextures"));
    EXPECT_TRUE(flag("QueltEngine.SystemInfo::SupportsTextureWrapMirrorOnce"));
    EXPECT_TRUE(flag("QueltEngine.SystemInfo::HasDynamicUniformArrayIndexingInFragmentShaders"));
    for (const char* name : {"SupportsHardwareQuadTopology", "Supports3DRenderTextures", "SupportsAsyncCompute",
                             "SupportsAsyncGPUReadback", "SupportsSetConstantBuffer", "SupportsMipStreaming",
                             "MinConstantBufferOffsetAlignment", "Supports2DArrayTextures",
                             "SupportsCubemapArrayTextures", "SupportsComputeShaders"})
        EXPECT_FALSE(flag(("QueltEngine.SystemInfo::" + std::string(name)).c_str())) << name;

    caps.vendorID = 0x10de;
    caps.rendererID = 0x1b80;
    caps.usesOpenGLTextureCoords = true;
    caps.hasMultisampledTextures = caps.hasMirrorOnce = caps.hasDynamicUniformArrayIndexingInFragmentShaders = false;
    caps.hasHardwareQuadTopology = caps.has3DRenderTexture = caps.hasAsyncCompute = true;
    caps.hasAsyncGPUReadback = caps.hasSetConstantBuffer = caps.hasMipStreaming = true;
    EXPECT_EQ(number("QueltEngine.SystemInfo::GetGraphicsDeviceID"), 0x1b80);
    EXPECT_EQ(number("QueltEngine.SystemInfo::GetGraphicsDeviceVendorID"), 0x10de);
    EXPECT_FALSE(flag("QueltEngine.SystemInfo::GetGraphicsUVStartsAtTop"));
    EXPECT_FALSE(flag("QueltEngine.SystemInfo::SupportsMultisampledTextures"));
    EXPECT_FALSE(flag("QueltEngine.SystemInfo::SupportsTextureWrapMirrorOnce"));
    EXPECT_FALSE(flag("QueltEngine.SystemInfo::HasDynamicUniformArrayIndexingInFragmentShaders"));
    for (const char* name : {"SupportsHardwareQuadTopology", "Supports3DRenderTextures", "SupportsAsyncCompute",
                             "SupportsAsyncGPUReadback", "SupportsSetConstantBuffer", "SupportsMipStreaming"})
        EXPECT_TRUE(flag(("QueltEngine.SystemInfo::" + std::string(name)).c_str())) << name;

    const struct
    {
        int32_t shaderCaps;
        bool arrays, cubeArrays, compute;
    } kShaderCaps[] = {{0x400, true, false, false}, {0x2000, false, true, false}, {0x4000, false, false, true},
                       {0x6400, true, true, true}, {0x8b00, false, false, false}};
    for (const auto& c : kShaderCaps)
    {
        caps.shaderCapabilityFlags = c.shaderCaps;
        EXPECT_EQ(flag("QueltEngine.SystemInfo::Supports2DArrayTextures"), c.arrays) << c.shaderCaps;
        EXPECT_EQ(flag("QueltEngine.SystemInfo::SupportsCubemapArrayTextures"), c.cubeArrays) << c.shaderCaps;
        EXPECT_EQ(flag("QueltEngine.SystemInfo::SupportsComputeShaders"), c.compute) << c.shaderCaps;
    }

    for (auto [alignment, answer] : {std::pair{256u, false}, {16u, true}, {0u, false}, {0x101u, true}, {64u, true}})
    {
        caps.minConstantBufferOffsetAlignment = alignment;
        EXPECT_EQ(flag("QueltEngine.SystemInfo::MinConstantBufferOffsetAlignment"), answer) << alignment;
    }

    // Shadows need the build's shadow flag; without build settings there are none.
    BuildSettings* const hostBuild = GetBuildSettingsPtr();
    SetManagerInContext(kBuildSettings, nullptr);
    EXPECT_FALSE(flag("QueltEngine.SystemInfo::SupportsShadows"));
    BuildSettings* build = ::Object::Produce<BuildSettings>();
    SetManagerInContext(kBuildSettings, build);
    const struct
    {
        bool inBuild, device, raw;
        bool shadows, rawShadows;
    } kShadows[] = {{true, true, true, true, true},   {true, true, false, true, false},
                    {true, false, true, false, false}, {false, true, true, false, false}};
    for (const auto& c : kShadows)
    {
        build->hasShadows = c.inBuild;
        caps.hasShadows = c.device;
        caps.hasRawShadowDepthSampling = c.raw;
        EXPECT_EQ(flag("QueltEngine.SystemInfo::SupportsShadows"), c.shadows) << c.inBuild << c.device << c.raw;
        EXPECT_EQ(flag("QueltEngine.SystemInfo::SupportsRawShadowDepthSampling"), c.rawShadows) << c.inBuild << c.device << c.raw;
    }
    SetManagerInContext(kBuildSettings, hostBuild);
    ::Object::Delete(build);

    // Threading: only the render-thread mode counts as multithreaded.
    const GfxThreadingMode savedMode = GetGfxThreadingMode();
    for (auto [mode, threaded] : {std::pair{kGfxThreadingModeDirect, false}, {kGfxThreadingModeThreaded, true},
                                  {kGfxThreadingModeNativeJobs, false}})
    {
        SetGfxThreadingMode(mode);
        EXPECT_EQ(flag("QueltEngine.SystemInfo::GetGraphicsMultiThreaded"), threaded) << mode;
    }
    SetGfxThreadingMode(savedMode);

    // Per-usage format words: bit n is usage n; drawing usages also need the
    // render bit, sampling reads the sample table.
    constexpr uint32_t kSample = 1u << 0, kRender = 1u << 4, kBlend = 1u << 5, kReadPixels = 1u << 9, kMsaa2 = 1u << 11;
    for (auto& w : caps.supportedGraphicsFormats)
        w = 0;
    caps.supportedGraphicsFormats[0] |= (1ull << 8) | (1ull << 4);
    for (auto& word : caps.formatCaps)
        word = 0;
    caps.formatCaps[8] = kSample | kRender | kBlend | kReadPixels;
    caps.formatCaps[4] = kSample | kRender;
    caps.formatCaps[48] = kBlend | kMsaa2 | kReadPixels; // no render bit
    caps.formatCaps[52] = kRender;
    auto supported = Call<bool (*)(int32_t, int32_t)>("QueltEngine.SystemInfo::IsFormatSupported");
    const struct
    {
        int32_t format, usage;
        bool answer;
    } kUsages[] = {{8, 0, true},    {8, 4, true},   {8, 5, true},   {8, 9, true},  {8, 11, false}, {4, 5, false},
                   {48, 5, false},  {48, 11, false}, {48, 9, false}, {52, 4, true}, {52, 0, false}, {0, 4, false},
                   {151, 0, false}, {-1, 4, false},  {8, 32, false}, {8, -1, false}};
    for (const auto& c : kUsages)
        EXPECT_EQ(supported(c.format, c.usage), c.answer) << c.format << " usage " << c.usage;

    // Render-texture formats: kind 0 maps to format 8 (and 4 in linear
    // colour space), kind 2 to 48, kind 11 to 52.
    auto renders = Call<bool (*)(int32_t)>("QueltEngine.SystemInfo::HasRenderTextureNative");
    auto blends = Call<bool (*)(int32_t)>("QueltEngine.SystemInfo::SupportsBlendingOnRenderTextureFormatNative");
    EXPECT_TRUE(renders(0));
    EXPECT_EQ(blends(0), GetGraphicsFormatForRenderTextureFormatAndMode(0, 0) == 8); // 4 does not blend
    EXPECT_FALSE(renders(2));
    EXPECT_FALSE(blends(2));
    EXPECT_TRUE(renders(11));
    EXPECT_FALSE(blends(11));
    EXPECT_FALSE(renders(99));
    caps = saved;
}
