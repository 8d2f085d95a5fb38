#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

// The OpenGL ES device's own tests draw on Mesa (tests/Runtime/GfxDevice/opengles).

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
