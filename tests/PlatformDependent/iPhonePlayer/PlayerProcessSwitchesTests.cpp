// The player's process switches choose the rendering API: "-batchmode" and
// "-nographics" leave the player without one; without them it takes OpenGL ES
// through EGL when a context can be made here, else none.
#include <gtest/gtest.h>

#include "PlatformDependent/iPhonePlayer/DisplaySurface.h"
#include "PlatformDependent/iPhonePlayer/GlesHelper.h"
#include "PlatformDependent/iPhonePlayer/QueltAppController.h"
#include "Runtime/Utilities/Argv.h"

namespace
{
int SelectWith(std::initializer_list<const char*> switches)
{
    std::vector<const char*> argv = {"QueltPlayer"};
    argv.insert(argv.end(), switches.begin(), switches.end());
    SetupArgv(int(argv.size()), argv.data());
    HostResetRenderingStateForTesting();
    QueltAppController controller;
    controller.selectRenderingAPI();
    const int api = HostRenderingAPI();
    HostResetRenderingStateForTesting();
    return api;
}
} // namespace

TEST(PlayerProcessSwitches, BatchModeAndNoGraphicsRunWithoutARenderingAPI)
{
    EXPECT_EQ(SelectWith({"-batchmode"}), apiNone);
    EXPECT_EQ(SelectWith({"-nographics"}), apiNone);
    EXPECT_EQ(SelectWith({"-batchmode", "-nographics"}), apiNone);
    const int api = SelectWith({});
    if (HostEGLAvailable())
        EXPECT_TRUE(api == apiOpenGLES2 || api == apiOpenGLES3) << api;
    else
        EXPECT_EQ(api, apiNone);
    SetupArgv(0, nullptr);
}
