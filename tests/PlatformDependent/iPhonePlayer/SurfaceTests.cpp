// Display connections, the display list, OpenGL ES surfaces on real EGL,
// Metal surfaces on the recording stand-in, and the back-buffer copy.
#include "HostTestFixture.h"

#include "PlatformDependent/iPhonePlayer/BackBufferCopy.h"
#include "PlatformDependent/iPhonePlayer/DisplayManager.h"
#include "PlatformDependent/iPhonePlayer/GlesHelper.h"
#include "PlatformDependent/iPhonePlayer/MetalHelper.h"
#include "PlatformDependent/iPhonePlayer/QueltAppController.h"
#include "PlatformDependent/iPhonePlayer/QueltView.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"

#include "Platform/Metal/Metal.h"
#include "Platform/UIKit/UIApplicationMain.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// Launches with one rendering API and starts the engine.
bool LaunchWith(platform::RunLoop& loop, std::vector<int> apis)
{
    GetBuildSettings().m_GraphicsAPIs.assign(apis.begin(), apis.end());
    if (!platform::UIApplicationDriver::CreateDelegate("QueltAppController"))
        return false;
    platform::UIApplicationDriver::Launch();
    platform::UIApplicationDriver::BecomeActive();
    loop.RunUntilIdle();
    return true;
}

DisplayConnection& Main() { return *DisplayManager::Instance().mainDisplay(); }
} // namespace

TEST_F(HostTest, GlesSurfaceBuffersFollowRenderSizeAndMultisampling)
{
    if (!HostEGLAvailable())
        FAIL() << "no EGL display with an OpenGL ES context on this machine (surfaceless or pbuffer): scripts/setup installs Mesa";
    ASSERT_TRUE(LaunchWith(*m_Loop, {11}));
    ASSERT_EQ(HostRenderingAPI(), apiOpenGLES3);
    QueltDisplaySurfaceGLES* s = Main().surfaceGLES();
    ASSERT_NE(s, nullptr);
    // Render size equal to the screen: the system framebuffer only.
    EXPECT_EQ(s->systemWidth, 750u);
    EXPECT_EQ(s->systemHeight, 1334u);
    EXPECT_NE(s->systemFramebuffer, 0u);
    EXPECT_EQ(s->targetFramebuffer, 0u);
    EXPECT_EQ(s->msaaFramebuffer, 0u);
    EXPECT_EQ(s->engineColorBuffer->glRenderbuffer, s->systemColorRenderbuffer);
    EXPECT_EQ(s->systemColorBuffer, nullptr);
    EXPECT_EQ(s->resolvedColorBuffer, nullptr);
    EXPECT_EQ(s->depthFormat, 0x88F0u);
    const int copies = GetBackBufferCopyCount();
    m_Loop->RunFor(0.1);
    EXPECT_GT(s->layer->presentCount, 0);
    EXPECT_EQ(GetBackBufferCopyCount(), copies);

    // A smaller render size with 4 samples: target, multisample buffers and a resolve surface.
    GetQualitySettings().antiAliasing = 8; // limited to 4
    GetScreenManager().RequestResolution(375, 667, 1, 60);
    m_Loop->RunFor(0.1);
    EXPECT_EQ(s->targetWidth, 375u);
    EXPECT_EQ(s->msaaSamples, 4);
    EXPECT_NE(s->targetFramebuffer, 0u);
    EXPECT_NE(s->msaaFramebuffer, 0u);
    ASSERT_NE(s->resolvedColorBuffer, nullptr);
    ASSERT_NE(s->systemColorBuffer, nullptr);
    EXPECT_GT(GetBackBufferCopyCount(), copies); // the target is copied at present

    // Depth disabled: the engine depth surface has no storage.
    GetPlayerSettings().disableDepthAndStencilBuffers = true;
    m_Loop->RunFor(0.05);
    EXPECT_EQ(s->depthRenderbuffer, 0u);
    EXPECT_TRUE(s->engineDepthBuffer->storageless);
}

TEST_F(HostTest, GlesTwoMultisampleBuffersGetStorageWithoutTheDiscardExtension)
{
    if (!HostEGLAvailable())
        FAIL() << "no EGL display with an OpenGL ES context on this machine (surfaceless or pbuffer): scripts/setup installs Mesa";
    ASSERT_TRUE(LaunchWith(*m_Loop, {8}));
    ASSERT_EQ(HostRenderingAPI(), apiOpenGLES2);
    GlesSetExtensionFlagsForTesting(false, true, true);
    RenderingSurfaceParams p;
    p.msaaSamples = 4;
    p.renderWidth = 200;
    p.renderHeight = 100;
    Main().recreateSurface(p);
    QueltDisplaySurfaceGLES* s = Main().surfaceGLES();
    ASSERT_NE(s->msaaColorRenderbuffer, 0u);
    EXPECT_EQ(GlesRenderbufferWidth(s, s->msaaColorRenderbuffer), 200);
    EXPECT_EQ(GlesRenderbufferWidth(s, s->depthRenderbuffer), 200);
    GlesSetExtensionFlagsForTesting(false, false, false);
}

TEST_F(HostTest, MetalSurfaceAcquiresTheDrawableOnlyAtFirstUse)
{
    platform::MetalStandInSetDeviceAvailable(true);
    ASSERT_TRUE(LaunchWith(*m_Loop, {16}));
    ASSERT_EQ(HostRenderingAPI(), apiMetal);
    QueltDisplaySurfaceMTL* s = Main().surfaceMTL();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->targetColorRT, nullptr);
    EXPECT_EQ(s->engineColorBuffer->owner, s);
    EXPECT_EQ(s->drawableProxyRT[0]->label, "DrawableProxy");
    // A frame that touches nothing acquires no drawable and presents nothing.
    platform::MetalCallLogClear();
    m_Loop->RunFor(0.05);
    for (const std::string& line : platform::MetalCallLog())
        EXPECT_EQ(line.find("nextDrawable"), std::string::npos) << line;
    // The first pass that writes the presented image swaps the drawable in.
    StartFrameRenderingAllDisplays();
    SwapInDrawableMTL(s->engineColorBuffer);
    EXPECT_EQ(s->engineColorBuffer->owner, nullptr);
    ASSERT_NE(s->drawable, nullptr);
    PresentMTL(s);
    EXPECT_TRUE(s->drawable->presented);

    // 8 samples on a device with at most 4.
    RenderingSurfaceParams p;
    p.msaaSamples = 8;
    Main().recreateSurface(p);
    ASSERT_NE(s->targetAAColorRT, nullptr);
    EXPECT_EQ(s->targetAAColorRT->sampleCount(), 4u);
    EXPECT_EQ(s->depthTexture->sampleCount(), 4u);
    EXPECT_NE(s->targetColorRT, nullptr); // the single-sample resolve texture
}

TEST_F(HostTest, BackBufferCopyTexelSizeAndMemorylessActions)
{
    platform::MetalStandInSetDeviceAvailable(true);
    ASSERT_TRUE(LaunchWith(*m_Loop, {16}));
    RenderSurfaceBase src, dst, depth;
    src.width = 750;
    src.height = 1334;
    CopyToSystemBuffer(&src, &dst, &depth);
    const LowerResBlitTexture& blit = GetScreenManager().GetLowerResBlitTexture();
    EXPECT_FLOAT_EQ(blit.texelSizeX, 1.0f / 750);
    EXPECT_FLOAT_EQ(blit.texelSizeY, -1.0f / 1334);
    EXPECT_EQ(GetActiveRenderTargetSetup().colorLoadAction[0], kLoadActionDontCare);

    RenderSurfaceBase memoryless;
    memoryless.flags = RenderSurfaceBase::kFlagMemoryless;
    RenderSurfaceSetup setup;
    setup.color[0] = &memoryless;
    setup.colorCount = 1;
    setup.colorLoadAction[0] = kLoadActionClear;
    setup.colorStoreAction[0] = kStoreActionStore;
    CheckMemorylessActions(setup);
    EXPECT_EQ(setup.colorLoadAction[0], kLoadActionClear);
    EXPECT_EQ(setup.colorStoreAction[0], kStoreActionDontCare);

    EXPECT_EQ(TextureIdMapGLESGetOrCreate(0x100000), nullptr); // beyond the map: logged, nothing written
    TextureIdRecordGLES* record = TextureIdMapGLESGetOrCreate(5);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->target, 3553u);
}

TEST_F(HostTest, DisplayListKeepsEightScreensAndDisconnectDetachesCameras)
{
    platform::MetalStandInSetDeviceAvailable(true);
    ASSERT_TRUE(LaunchWith(*m_Loop, {16}));
    std::vector<std::unique_ptr<platform::UIScreen>> screens;
    for (int i = 0; i < 8; ++i)
    {
        screens.push_back(std::make_unique<platform::UIScreen>());
        platform::UIScreenConnect(screens.back().get());
    }
    EXPECT_EQ(GetDisplayCount(), 9);
    EXPECT_EQ(HostDisplayListCount(), 8); // the ninth screen gets no entry
    EXPECT_TRUE(IsPlatformEventLatched(kLatchDisplayListChanged));
    DeliverPlatformEvents();
    EXPECT_TRUE(LogHas("DisplaysChanged"));

    DisplayListEntry* entry = HostGetDisplay(1);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->renderingWidth, 750);
    EXPECT_EQ(HostGetDisplay(8), nullptr);
    EXPECT_EQ(HostGetDisplay(-1), nullptr);

    DisplayConnection* external = DisplayManager::Instance().display(screens[0].get());
    ASSERT_NE(external, nullptr);
    ASSERT_NE(external->surface(), nullptr);
    HostCamera a, b, c;
    a.targetColor = external->surface()->engineColorBuffer;
    b.targetDepth = external->surface()->engineDepthBuffer;
    c.targetColor = HostMainColorSurface();
    a.hasTargetTexture = b.hasTargetTexture = c.hasTargetTexture = true;
    platform::UIScreenDisconnect(screens[0].get());
    EXPECT_FALSE(a.hasTargetTexture);
    EXPECT_FALSE(b.hasTargetTexture);
    EXPECT_TRUE(c.hasTargetTexture);
    EXPECT_EQ(GetDisplayCount(), 8);
    for (auto& s : screens)
        platform::UIScreenDisconnect(s.get());
}

TEST_F(HostTest, ResolutionRequestsApplyAfterTheNextPresent)
{
    platform::MetalStandInSetDeviceAvailable(true);
    ASSERT_TRUE(LaunchWith(*m_Loop, {16}));
    DisplayConnection& main = Main();
    EXPECT_EQ(main.screenSize(), (platform::CGSize{750, 1334}));
    main.requestRenderingResolution({0, 0});
    main.present();
    EXPECT_EQ(main.surface()->targetWidth, 750u); // 0 or less: the system size
    EXPECT_EQ(main.requestedRenderingSize(), (platform::CGSize{750, 1334}));
    HostGetDisplay(0);
    EXPECT_TRUE(HostDisplayListActivated(0));
    main.requestRenderingResolution({750, 1334});
    main.present(); // rebuilds nothing but marks the display entry stale
    EXPECT_FALSE(HostDisplayListActivated(0));
}

TEST_F(HostTest, EngineViewRecreatesTheSurfaceWhenBoundsChange)
{
    platform::MetalStandInSetDeviceAvailable(true);
    ASSERT_TRUE(LaunchWith(*m_Loop, {16}));
    QueltView* view = GetAppController()->queltView();
    ASSERT_NE(view, nullptr);
    m_Loop->RunFor(0.05); // the auto-rotation request follows the device: portrait
    EXPECT_EQ(view->contentOrientation(), 1);
    view->setFrame({{0, 0}, {667, 375}});
    view->layoutSubviews();
    EXPECT_TRUE(view->shouldRecreateView());
    EXPECT_EQ(view->contentOrientation(), 3);
    m_Loop->RunFor(0.05);
    EXPECT_FALSE(view->shouldRecreateView());
    EXPECT_EQ(Main().surface()->systemWidth, 1334u);
    EXPECT_EQ(GetScreenManager().GetWidth(), 1334);
    EXPECT_EQ(QualityMSAASamples(), 1);
}
