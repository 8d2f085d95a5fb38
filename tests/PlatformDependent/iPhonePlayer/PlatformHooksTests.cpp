// The OpenGL ES device's context hooks on real surfaceless EGL, the blit-copy
// program, the player-setting overrides and the script exception handler.
#include "HostTestFixture.h"

#include "PlatformDependent/iPhonePlayer/DisplayManager.h"
#include "PlatformDependent/iPhonePlayer/GlesHelper.h"
#include "PlatformDependent/iPhonePlayer/IosGlesContext.h"
#include "PlatformDependent/iPhonePlayer/LibEntryPoint.h"
#include "PlatformDependent/iPhonePlayer/QueltAppController.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "PlatformDependent/iPhonePlayer/iPhonePlayerHooks.h"

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Platform/UIKit/UIApplicationMain.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Player/PlayerHostHooks.h"
#include "Runtime/Player/PlayerState.h"
#include "Runtime/Profiler/TimeSinceStartup.h"
#include "Runtime/Scripting/EngineRegistration.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Argv.h"

#include <GLES3/gl3.h>

#include <thread>

namespace
{
bool LaunchGles3(platform::RunLoop& loop)
{
    GetBuildSettings().m_GraphicsAPIs = {11};
    if (!platform::UIApplicationDriver::CreateDelegate("QueltAppController"))
        return false;
    platform::UIApplicationDriver::Launch();
    platform::UIApplicationDriver::BecomeActive();
    loop.RunUntilIdle();
    return HostRenderingAPI() == apiOpenGLES3;
}

EAGLContext* SurfaceContext()
{
    return DisplayManager::Instance().mainDisplay()->surfaceGLES()->context.get();
}

// Copies a 1x1 texture holding `texel` through the program into a 1x1 target
// and reads the result back.
void BlitOneTexel(const BlitCopyProgramGLES& p, const uint8_t texel[4], uint8_t out[4])
{
    GLuint texture = 0, target = 0, framebuffer = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    glGenRenderbuffers(1, &target);
    glBindRenderbuffer(GL_RENDERBUFFER, target);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 1, 1);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, target);
    glViewport(0, 0, 1, 1);
    glUseProgram(p.program);
    glActiveTexture(GL_TEXTURE0);
    glUniform1i(p.textureLocation, 0);
    glBindBuffer(GL_ARRAY_BUFFER, p.vertexBuffer);
    glEnableVertexAttribArray(GLuint(p.positionLocation));
    glVertexAttribPointer(GLuint(p.positionLocation), 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, out);
    glDisableVertexAttribArray(GLuint(p.positionLocation));
    glUseProgram(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &target);
    glDeleteTextures(1, &texture);
}
} // namespace

TEST_F(HostTest, GlesContextHooksUseTheHostsContexts)
{
    if (!HostEGLAvailable())
        FAIL() << "no EGL display with an OpenGL ES context on this machine (surfaceless or pbuffer): scripts/setup installs Mesa";
    ASSERT_TRUE(LaunchGles3(*m_Loop));
    IosGlesContext::ResetForTests();
    EAGLContext::setCurrentContext(nullptr);

    ASSERT_TRUE(IosGlesContext::Create());
    EXPECT_EQ(IosGlesContext::GetMainContext(), HostGLESContext());
    ASSERT_NE(SurfaceContext(), nullptr);
    EXPECT_EQ(IosGlesContext::GetCurrentContext(), SurfaceContext());
    EXPECT_TRUE(IosGlesContext::IsValid());
    uint32_t framebuffer = 99;
    EXPECT_TRUE(IosGlesContext::GetDefaultFramebuffer(&framebuffer));
    EXPECT_EQ(framebuffer, 0u);

    IosGlesContext::Release();
    EXPECT_EQ(IosGlesContext::GetCurrentContext(), nullptr);
    EXPECT_TRUE(IosGlesContext::Acquire());
    EXPECT_EQ(IosGlesContext::GetCurrentContext(), SurfaceContext());

    // Present reaches the main display connection's surface.
    CAEAGLLayer& layer = *DisplayManager::Instance().mainDisplay()->surfaceGLES()->layer;
    const int presents = layer.presentCount;
    IosGlesContext::Present();
    EXPECT_EQ(layer.presentCount, presents + 1);
    EXPECT_TRUE(HostTakeDevicePresented());
    EXPECT_FALSE(HostTakeDevicePresented()) << "told once";
    IosGlesContext::Release();
    IosGlesContext::ResetForTests();
}

TEST_F(HostTest, BlitCopyProgramCopiesWithAndWithoutSRGBConversion)
{
    if (!HostEGLAvailable())
        FAIL() << "no EGL display with an OpenGL ES context on this machine (surfaceless or pbuffer): scripts/setup installs Mesa";
    ASSERT_TRUE(LaunchGles3(*m_Loop));
    ASSERT_TRUE(IosGlesContext::Create());
    EXPECT_EQ(GetBlitCopyProgram(-1), nullptr);
    EXPECT_EQ(GetBlitCopyProgram(kBlitCopyProgramCount), nullptr);

    const uint8_t texel[4] = {64, 128, 255, 255};
    uint8_t out[4] = {};
    BlitCopyProgramGLES* plain = GetBlitCopyProgram(0);
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(plain->glsl300es);
    EXPECT_FALSE(plain->linearToSRGB);
    EXPECT_EQ(GetBlitCopyProgram(0), plain) << "built once";
    BlitOneTexel(*plain, texel, out);
    EXPECT_EQ(out[0], 64);
    EXPECT_EQ(out[1], 128);
    EXPECT_EQ(out[2], 255);

    // Linear colour space: the copy converts to sRGB (0.5 linear is about 0.735).
    GetPlayerSettings().m_ActiveColorSpace = 1;
    BlitCopyProgramGLES* srgb = GetBlitCopyProgram(0);
    ASSERT_NE(srgb, nullptr);
    EXPECT_TRUE(srgb->linearToSRGB);
    BlitOneTexel(*srgb, texel, out);
    EXPECT_NEAR(out[1], 188, 2);
    EXPECT_NEAR(out[0], 137, 2);
    EXPECT_EQ(out[2], 255);

    const uint32_t program = srgb->program;
    IosGlesContext::Destroy();
    EXPECT_FALSE(glIsProgram(program));
    EXPECT_EQ(GetBlitCopyProgram(0)->linearToSRGB, true) << "rebuilt after destroy";
    IosGlesContext::Destroy();
    IosGlesContext::Release();
}

TEST_F(HostTest, PlayerRendersAndPresentsThroughTheGlesDevice)
{
    if (!HostEGLAvailable())
        FAIL() << "no EGL display with an OpenGL ES context on this machine (surfaceless or pbuffer): scripts/setup installs Mesa";
    ASSERT_TRUE(LaunchGles3(*m_Loop));
    InstallPlayerHostStartHooks();
    ASSERT_TRUE(CreateGfxDevice());
    ASSERT_TRUE(IsGfxDevice());
    EXPECT_NE(dynamic_cast<GfxDeviceGLES*>(&GetGfxDevice()), nullptr);

    CAEAGLLayer& layer = *DisplayManager::Instance().mainDisplay()->surfaceGLES()->layer;
    const int presents = layer.presentCount;
    RenderLoadingFrame(true);
    EXPECT_EQ(GetGfxDevice().GetFrameStats().displaysRendered, 1u);
    EXPECT_EQ(GetGfxDevice().GetDisplaySurface().width, GetScreenManager().GetWidth());
    EXPECT_EQ(layer.presentCount, presents + 1);

    // A frame of the host's own: the device presented, the host does not again.
    const int beforeFrame = layer.presentCount;
    GetHostEngineHooks().playerLoop = [] { PlayerRenderFrame(true); };
    m_Loop->RunFor(0.05);
    const int frames = layer.presentCount - beforeFrame;
    EXPECT_GT(frames, 0);
    EXPECT_EQ(GetGfxDevice().GetFrameStats().presents - 1, unsigned(frames)) << "one present per frame";
    ReleaseGfxDevice();
    EXPECT_FALSE(IsGfxDevice());
    ResetHostEngineHooks();
    IosGlesContext::ResetForTests();
}

TEST_F(HostTest, WithoutARenderingAPIOnlyRunsWithoutGraphicsGetTheNullDevice)
{
    ASSERT_EQ(HostRenderingAPI(), 0) << "no API chosen";
    InstallPlayerHostStartHooks();
    struct Case
    {
        std::vector<const char*> argv;
        bool created;
    } cases[] = {{{"player"}, false}, {{"player", "-batchmode"}, true}, {{"player", "-nographics"}, true}};
    for (const Case& c : cases)
    {
        SetupArgv(int(c.argv.size()), c.argv.data());
        EXPECT_EQ(CreateGfxDevice(), c.created) << c.argv.back();
        EXPECT_EQ(IsGfxDevice(), c.created);
        if (IsGfxDevice())
        {
            EXPECT_EQ(GetGfxDevice().GetRenderer(), kGfxRendererNull);
        }
        ReleaseGfxDevice();
    }
    SetupArgv(0, nullptr);
    ResetHostEngineHooks();
}

TEST_F(HostTest, LoadingTheFirstSceneRestartsTheDevicesFrameStatistics)
{
    SetGfxDevice(new GfxDeviceNull());
    EXPECT_FALSE(GetGfxDevice().AreFrameStatsValid());
    const double before = GetTimeSinceStartup();
    HostLoadFirstScene();
    EXPECT_TRUE(GetGfxDevice().AreFrameStatsValid());
    EXPECT_GE(GetGfxDevice().GetFrameStatsStartTime(), before);
    EXPECT_LE(GetGfxDevice().GetFrameStatsStartTime(), GetTimeSinceStartup());
    DestroyGfxDevice();
}

TEST_F(HostTest, PlayerSettingOverridesWinOverThePlayerSettings)
{
    ClearPlayerSettingOverrides();
    PlayerSettings& settings = GetPlayerSettings();
    settings.hideHomeButton = true;
    settings.deferSystemGesturesMode = 0x5;
    EXPECT_EQ(GetPlayerByteSettingWithOverride(), 1);
    EXPECT_EQ(GetPlayerMaskSettingWithOverride(), 0x5u);
    const bool expectedEdges[] = {true, false, true, false};
    for (int bit = 0; bit < 4; ++bit)
        EXPECT_EQ(GetDeferSystemGesturesEdge(bit), expectedEdges[bit]) << bit;

    SetPlayerByteSettingOverride(0);    // an override of 0 is still an override
    SetPlayerMaskSettingOverride(0xA);
    EXPECT_EQ(GetPlayerByteSettingWithOverride(), 0);
    EXPECT_EQ(GetPlayerMaskSettingWithOverride(), 0xAu);
    EXPECT_TRUE(GetDeferSystemGesturesEdge(3));
    EXPECT_FALSE(GetDeferSystemGesturesEdge(4));
    ClearPlayerSettingOverrides();
    EXPECT_EQ(GetPlayerMaskSettingWithOverride(), 0x5u);
}

using ExceptionHandler = int (*)(void*, void*, void*);

TEST(UnhandledExceptionHandler, OffTheMainThreadDoesNothing)
{
    RegisterInternalCalls();
    auto handler = reinterpret_cast<ExceptionHandler>(scriptruntime::LookupInternalCall(
        "QueltEngine.UnhandledExceptionHandler::iOSNativeUnhandledExceptionHandler"));
    ASSERT_NE(handler, nullptr);
    ClearNativeCrashReportForTests();
    int result = -1;
    std::thread worker([&] { result = handler(nullptr, nullptr, nullptr); });
    worker.join();
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(GetNativeCrashReport().pending);

    SetNativeCrashReportTexts("NullReferenceException", "boom", "at Game.Update()");
    EXPECT_TRUE(GetNativeCrashReport().pending);
    EXPECT_EQ(GetNativeCrashReport().stackTrace, "at Game.Update()");
    ClearNativeCrashReportForTests();
}

TEST(UnhandledExceptionHandlerDeathTest, OnTheMainThreadTrapsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    RegisterInternalCalls();
    auto handler = reinterpret_cast<ExceptionHandler>(scriptruntime::LookupInternalCall(
        "QueltEngine.UnhandledExceptionHandler::iOSNativeUnhandledExceptionHandler"));
    ASSERT_NE(handler, nullptr);
    EXPECT_DEATH(
        {
            Thread::SetCurrentThreadAsMainThread();
            handler(nullptr, nullptr, nullptr);
        },
        "");
}
