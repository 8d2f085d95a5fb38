#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

namespace
{
std::vector<std::string> g_Calls;
bool g_CreateResult = true;
bool g_Valid = true;

GlesContextHooks RecordingHooks()
{
    GlesContextHooks h;
    h.create = [] {
        g_Calls.push_back("create");
        return g_CreateResult;
    };
    h.isValid = [] { return g_Valid; };
    h.destroy = [] { g_Calls.push_back("destroy"); };
    h.acquire = [] {
        g_Calls.push_back("acquire");
        return true;
    };
    h.present = [] { g_Calls.push_back("present"); };
    return h;
}

class GfxDeviceGLESTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Calls.clear();
        g_CreateResult = true;
        g_Valid = true;
    }
    void TearDown() override { GetGraphicsCaps() = GraphicsCaps(); }
};
} // namespace

TEST_F(GfxDeviceGLESTest, ContextIsDestroyedOnlyWhenItWasCreated)
{
    g_CreateResult = false;
    {
        GfxDeviceGLES device(RecordingHooks());
        EXPECT_FALSE(device.Initialize());
        EXPECT_FALSE(device.IsValidState()) << "no context, nothing to render with";
    }
    EXPECT_EQ(g_Calls, std::vector<std::string>{ "create" });

    g_Calls.clear();
    g_CreateResult = true;
    {
        GfxDeviceGLES device(RecordingHooks());
        EXPECT_TRUE(device.Initialize());
        EXPECT_TRUE(device.Initialize()) << "created once";
        EXPECT_TRUE(GetGraphicsCaps().usesOpenGLDepthRange);
        EXPECT_EQ(device.GetRenderer(), kGfxRendererOpenGLES3x);
        device.PresentFrame(-1);
        EXPECT_EQ(device.GetFrameStats().presents, 1u);
    }
    EXPECT_EQ(g_Calls, (std::vector<std::string>{ "create", "present", "destroy" }));
}

TEST_F(GfxDeviceGLESTest, InvalidContextIsLostUntilItReportsValidAgain)
{
    GfxDeviceGLES device(RecordingHooks());
    ASSERT_TRUE(device.Initialize());
    g_Valid = false;
    EXPECT_FALSE(device.IsValidState());
    EXPECT_FALSE(device.HandleInvalidState());
    g_Valid = true;
    EXPECT_TRUE(device.HandleInvalidState());
}

TEST(GfxDevice, OwnershipAndFrameBookkeeping)
{
    EXPECT_FALSE(IsGfxDevice());
    GfxDevice* device = new GfxDeviceNull();
    SetGfxDevice(device);
    ASSERT_TRUE(IsGfxDevice());
    EXPECT_EQ(&GetGfxDevice(), device);

    device->EndFrame();    // no frame open: nothing counted
    device->BeginFrame();
    EXPECT_TRUE(device->GetInsideFrame());
    device->EndFrame();
    device->EndGpuSample();    // unbalanced end is ignored
    device->BeginGpuSample();
    device->EndGpuSample();
    const GfxFrameStats& stats = device->GetFrameStats();
    EXPECT_EQ(stats.framesBegun, 1u);
    EXPECT_EQ(stats.framesEnded, 1u);
    EXPECT_EQ(stats.gpuSamples, 1u);
    device->ResetFrameStats();
    EXPECT_EQ(device->GetFrameStats().framesBegun, 0u);

    SetGfxDevice(new GfxDeviceNull());    // replaces and destroys the first one
    DestroyGfxDevice();
    EXPECT_FALSE(IsGfxDevice());
}
