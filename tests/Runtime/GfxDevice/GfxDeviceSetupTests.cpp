// Device creation: the threading mode from switches and renderer, the start-up
// order over the recording device, the graphics-jobs sync point and shutdown.
#include <gtest/gtest.h>

#include "Runtime/Bootstrap/BootConfig.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDeviceRecording.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxResourceIDMap.h"
#include "Runtime/Utilities/Argv.h"
#include "tests/Runtime/GfxDevice/GfxDeviceTestSupport.h"

namespace
{
std::vector<std::string> g_Steps;
GfxDeviceRecording* g_Made = nullptr;
int32_t g_API = kGfxHostAPIOpenGLES3;
int32_t g_Processors = 1;

class SetupTest : public gfxtest::DeviceTest
{
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        BootConfig::Clear();
        SetArgs({});
        g_Steps.clear();
        g_Made = nullptr;
        g_API = kGfxHostAPIOpenGLES3;
        g_Processors = 1;
        GfxDeviceStartHooks& h = GetGfxDeviceStartHooks();
        h = GfxDeviceStartHooks();
        h.renderingAPI = [] { return g_API; };
        h.createGLESDevice = [](int32_t renderer) -> GfxDevice* {
            g_Steps.push_back("create " + std::to_string(renderer));
            return g_Made = new GfxDeviceRecording(GfxDeviceRenderer(renderer));
        };
        h.processorCount = [] { return g_Processors; };
        h.installLoopHooks = [](bool install) { g_Steps.push_back(install ? "loop hooks" : "loop hooks withdrawn"); };
        h.gfxInited = [] { g_Steps.push_back("gfx inited"); };
        GetGlobalCallbacks().beforeGraphicsDeviceCreated.Register(&Before);
    }
    void TearDown() override
    {
        DestroyGfxDevice();
        GetGlobalCallbacks().beforeGraphicsDeviceCreated.Unregister(&Before);
        GetGfxDeviceStartHooks() = GfxDeviceStartHooks();
        BootConfig::Clear();
        SetArgs({});
        SetGfxThreadingMode(kGfxThreadingModeDirect);
        DeviceTest::TearDown();
    }
    static void Before() { g_Steps.push_back("before creation"); }
    void SetArgs(std::vector<const char*> args)
    {
        m_Args = {"player"};
        m_Args.insert(m_Args.end(), args.begin(), args.end());
        SetupArgv(int(m_Args.size()), m_Args.data());
    }
    std::vector<const char*> m_Args;
};
} // namespace

TEST_F(SetupTest, ThreadingModeFromSwitchesFirstMatchWins)
{
    struct Case
    {
        std::vector<const char*> keys;
        std::vector<const char*> args;
        int processors;
        GfxThreadingMode mode;
    } cases[] = {
        {{}, {}, 1, kGfxThreadingModeDirect},
        {{}, {}, 4, kGfxThreadingModeThreaded},
        {{"force-gfx-mt", "force-gfx-direct"}, {}, 4, kGfxThreadingModeDirect},
        {{"force-gfx-st", "force-gfx-mt"}, {}, 4, kGfxThreadingModeNonThreaded},
        {{"force-gfx-mt"}, {"-batchmode"}, 1, kGfxThreadingModeThreaded},
        {{}, {"-batchmode"}, 4, kGfxThreadingModeNonThreaded},
        {{"gfx-disable-mt-rendering"}, {"-runTests"}, 4, kGfxThreadingModeNonThreaded},
        {{"gfx-disable-mt-rendering"}, {}, 4, kGfxThreadingModeDirect},
    };
    for (const Case& c : cases)
    {
        BootConfig::Clear();
        for (const char* key : c.keys)
            BootConfig::Set(key, nullptr);
        SetArgs(c.args);
        g_Processors = c.processors;
        EXPECT_EQ(GetGfxThreadingModeFromSwitches(), c.mode) << (c.keys.empty() ? "" : c.keys[0]) << " " << c.processors;
    }
}

TEST_F(SetupTest, RendererAdjustsTheThreadingMode)
{
    struct Case
    {
        GfxThreadingMode mode;
        int renderer;
        GfxThreadingMode expected;
    } cases[] = {
        {kGfxThreadingModeLegacyJobs, kGfxRendererSwitch, kGfxThreadingModeNativeJobs},
        {kGfxThreadingModeNativeJobs, kGfxRendererOpenGLES3x, kGfxThreadingModeThreaded},
        {kGfxThreadingModeDirectAlt, kGfxRendererOpenGLES20, kGfxThreadingModeThreaded},
        {kGfxThreadingModeNativeJobs, kGfxRendererPS4, kGfxThreadingModeNativeJobs},
        {kGfxThreadingModeNativeJobs, kGfxRendererXboxOne, kGfxThreadingModeLegacyJobs},
        {kGfxThreadingModeNativeJobs, kGfxRendererMetal, kGfxThreadingModeLegacyJobs},
        {kGfxThreadingModeThreaded, kGfxRendererPSVita, kGfxThreadingModeDirect}, // not a device type here
        {kGfxThreadingModeThreaded, 30, kGfxThreadingModeDirect},
        {kGfxThreadingModeNonThreaded, kGfxRendererNull, kGfxThreadingModeNonThreaded},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AdjustGfxThreadingModeForRenderer(c.mode, GfxDeviceRenderer(c.renderer)), c.expected) << c.mode << " " << c.renderer;
    EXPECT_STREQ(GetGfxDeviceTypeName(16), "Metal");
    EXPECT_STREQ(GetGfxDeviceTypeName(4), "Null");
    EXPECT_STREQ(GetGfxDeviceTypeName(5), "");
    EXPECT_STREQ(GetGfxDeviceTypeName(24), "Unknown device type");
}

TEST_F(SetupTest, InitializeRunsItsStepsInOrder)
{
    GfxDevice* device = InitializeGfxDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(g_Steps, (std::vector<std::string>{"before creation", "create 11", "loop hooks", "gfx inited"}));
    EXPECT_EQ(&GetGfxDevice(), device);
    EXPECT_EQ(GetRealGfxDevice(), device) << "direct mode: one device";
    EXPECT_TRUE(IsRealGfxDeviceThread());
    EXPECT_EQ(device->GetRenderer(), kGfxRendererOpenGLES3x);
    EXPECT_TRUE(device->IsRenderingToBackBuffer()) << "the back buffer is active";
    EXPECT_EQ(GetGfxThreadingMode(), kGfxThreadingModeDirect);

    g_Steps.clear();
    GetTextureIDMap().SetResource(5, device);
    DestroyGfxDevice();
    EXPECT_FALSE(IsGfxDevice());
    EXPECT_EQ(GetRealGfxDevice(), nullptr);
    EXPECT_EQ(GetTextureIDMap().GetPageCount(), 0u);
    EXPECT_EQ(g_Steps, std::vector<std::string>{"loop hooks withdrawn"});
}

TEST_F(SetupTest, RenderersWithoutADeviceEndStartUp)
{
    struct Case
    {
        int32_t api;
        std::vector<const char*> args;
        bool made;
        int renderer;
    } cases[] = {
        {kGfxHostAPINone, {}, false, 0},                  // no API and graphics wanted
        {kGfxHostAPIMetal, {}, false, 0},                 // no Metal backend registered
        {kGfxHostAPINone, {"-batchmode"}, true, kGfxRendererNull},
        {kGfxHostAPINone, {"-nographics"}, true, kGfxRendererNull},
        {kGfxHostAPIOpenGLES2, {}, true, kGfxRendererOpenGLES20},
    };
    for (const Case& c : cases)
    {
        g_API = c.api;
        SetArgs(c.args);
        SetGfxThreadingMode(kGfxThreadingModeDirect);
        GfxDevice* device = InitializeGfxDevice();
        EXPECT_EQ(device != nullptr, c.made) << c.api;
        EXPECT_EQ(IsGfxDevice(), c.made);
        if (device)
        {
            EXPECT_EQ(device->GetRenderer(), c.renderer);
        }
        DestroyGfxDevice();
    }
}

TEST_F(SetupTest, ClientIsMadeForTheThreadedModesAndFreedWithoutARealDevice)
{
    static int clients;
    clients = 0;
    GetGfxDeviceStartHooks().createClient = [](GfxDevice* real, bool threaded) -> GfxDevice* {
        ++clients;
        g_Steps.push_back(threaded ? "client threaded" : "client");
        // A stand-in client: the real device records for itself here.
        return new GfxDeviceRecording(real->GetRenderer());
    };
    SetArgs({"-batchmode"});
    GfxDevice* device = InitializeGfxDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_NE(device, GetRealGfxDevice());
    EXPECT_EQ(GetGfxThreadingMode(), kGfxThreadingModeNonThreaded);
    EXPECT_EQ(g_Steps[2], "client");
    EXPECT_EQ(g_Made->log, std::vector<std::string>{"SetIsThreaded(0)"});
    DestroyGfxDevice();
    EXPECT_EQ(GetRealGfxDevice(), nullptr);

    // A failed real device leaves no client and restores the mode.
    g_API = kGfxHostAPIMetal;
    SetGfxThreadingMode(kGfxThreadingModeThreaded);
    EXPECT_EQ(CreateGfxDeviceForRenderer(kGfxRendererMetal, 0), nullptr);
    EXPECT_EQ(GetGfxThreadingMode(), kGfxThreadingModeThreaded);
    EXPECT_EQ(clients, 1);
}

TEST_F(SetupTest, GraphicsJobsEndOnlyAtTheirSyncPoint)
{
    struct Case
    {
        const char* setting;
        int point;
    } cases[] = {{nullptr, 1}, {"end-of-frame", 0}, {"after-script-late-update", 2}, {"wait-for-present", 3}, {"sometime", 1}};
    for (const Case& c : cases)
    {
        BootConfig::Clear();
        if (c.setting)
            BootConfig::Set("gfx-jobs-sync", c.setting);
        GfxDevice* device = InitializeGfxDevice();
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(device->GetGraphicsJobsSyncPoint(), c.point) << (c.setting ? c.setting : "default");
        g_Made->ClearLog();
        for (int point = 0; point < 4; ++point)
            EndGraphicsJobsAtSyncPoint(point);
        EXPECT_EQ(g_Made->log.size(), 4u) << "one point ends the jobs";
        EndGraphicsJobsAtSyncPoint(kGraphicsJobsSyncPointForce);
        ASSERT_EQ(g_Made->log.size(), 8u);
        DestroyGfxDevice();
    }
    GfxDeviceRecording device;
    AddGeometryJobsThisFrame(3);
    EndGraphicsJobs(&device);
    EXPECT_EQ(device.log, (std::vector<std::string>{"EndGeometryJobs(3)", "RunEndOfFrameCallbacks()", "InsertCPUFence() -> 1"}));
    EXPECT_EQ(GetGeometryBuffersFence(), 1u);
}
