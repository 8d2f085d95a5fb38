// Surfaces, checked render targets and the render-pass emulation, read from
// the recording device's log.
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/DynamicResolution.h"
#include "Runtime/GfxDevice/GfxDeviceRecording.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "tests/Runtime/GfxDevice/GfxDeviceTestSupport.h"

TextureID GetGlobalShaderTexture(int nameID);

namespace
{
class SurfaceTest : public gfxtest::DeviceTest
{
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        device = new GfxDeviceRecording();
        SetGfxDevice(device);
    }
    void TearDown() override
    {
        for (RenderSurfaceBase*& s : made)
            device->DestroyRenderSurface(s);
        DestroyGfxDevice();
        DeviceTest::TearDown();
    }
    RenderSurfaceBase* Color(int w, int h, int samples = 1, uint32_t flags = 0)
    {
        made.push_back(device->CreateRenderColorSurfaceDefault(100 + TextureID(made.size()), w, h, samples, 1, 2, 0, flags));
        return made.back();
    }
    RenderSurfaceBase* Depth(int w, int h, int samples = 1, uint32_t flags = 0)
    {
        made.push_back(device->CreateRenderDepthSurface(100 + TextureID(made.size()), w, h, samples, 1, 2, 0, flags));
        return made.back();
    }
    GfxDeviceRecording* device = nullptr;
    std::vector<RenderSurfaceBase*> made;
};

RenderPassAttachment Attach(RenderSurfaceBase* s, int load, int store)
{
    RenderPassAttachment a;
    a.surface = s;
    a.loadAction = load;
    a.storeAction = store;
    a.clearColor[0] = 0.25f;
    return a;
}

RenderPassSubPass SubPass(std::vector<int> colors, std::vector<int> inputs = {})
{
    RenderPassSubPass p;
    p.colorCount = int(colors.size());
    for (size_t i = 0; i < colors.size(); ++i)
        p.colors[i] = colors[i];
    p.inputCount = int(inputs.size());
    for (size_t i = 0; i < inputs.size(); ++i)
        p.inputs[i] = inputs[i];
    return p;
}
} // namespace

TEST_F(SurfaceTest, SurfacesCarryTheirCreationFlags)
{
    RenderSurfaceBase* mip = Color(256, 64, 1, kSurfaceCreateMipmap);
    EXPECT_EQ(mip->mipCount, 9u);
    EXPECT_EQ(mip->backingWidth, 256u);
    EXPECT_EQ(mip->loadAction, kGfxLoadActionDontCare);
    RenderSurfaceBase* memoryless = Color(8, 8, 1, kSurfaceCreateMemoryless);
    EXPECT_EQ(memoryless->storeAction, kGfxStoreActionDontCare);

    GetGraphicsCaps().hasMipLevelLimit = true;
    made.push_back(device->CreateRenderColorSurface(1, 256, 256, 1, 1, 3, 2, 0, kSurfaceCreateMipmap));
    EXPECT_EQ(made.back()->mipCount, 3u);

    device->failSurfaceCreation = true;
    RenderSurfaceBase* failed = Color(4, 4, 1, kSurfaceCreateDynamicScale);
    EXPECT_TRUE(failed->flags & kSurfaceCreateFailed);
    EXPECT_EQ(GetDynamicResolutionRegistry().surfaces.count(failed), 0u) << "failed surfaces are not scaled";
}

TEST_F(SurfaceTest, ScalableSurfacesFollowTheRegistry)
{
    DynamicResolutionRegistry& registry = GetDynamicResolutionRegistry();
    registry.widthScale = 0.5f;
    RenderSurfaceBase* color = Color(64, 64, 1, kSurfaceCreateDynamicScale);
    RenderSurfaceBase* depthExcluded = Depth(64, 64, 1, kSurfaceCreateDynamicScale | kSurfaceCreateNoScaleRegistry);
    EXPECT_EQ(registry.surfaces.count(color), 1u);
    EXPECT_EQ(registry.surfaces.count(depthExcluded), 0u);
    EXPECT_EQ(device->log[1], "SetRenderSurfaceDynamicScale(color64x64 0.5 1)");
    device->DestroyRenderSurface(made[0]);
    EXPECT_EQ(registry.surfaces.count(color), 0u);
    registry.widthScale = 1.0f;
}

TEST_F(SurfaceTest, DestroyingBackBufferRecordsOrNothingDoesNothing)
{
    RenderSurfaceBase* back = device->GetBackBufferColorSurface();
    RenderSurfaceBase* none = nullptr;
    device->ClearLog();
    device->DestroyRenderSurface(back);
    device->DestroyRenderSurface(none);
    EXPECT_EQ(back, device->GetBackBufferColorSurface());
    EXPECT_TRUE(device->log.empty());
}

TEST_F(SurfaceTest, RenderTargetsAreCheckedBySurfaceKind)
{
    RenderSurfaceBase* color = Color(32, 32);
    RenderSurfaceBase* depth = Depth(32, 32);
    struct Case
    {
        RenderSurfaceBase* color;
        RenderSurfaceBase* depth;
        const char* error;
    } cases[] = {
        {depth, nullptr, "SetRenderTargets: Cannot set a depth surface as a color render target"},
        {color, color, "SetRenderTargets: Cannot set a color surface as a depth render target"},
        {color, depth, nullptr},
    };
    for (const Case& c : cases)
    {
        errors().clear();
        device->ClearLog();
        GfxRenderTargetSetup setup;
        setup.color[0] = c.color;
        setup.colorCount = 1;
        setup.depth = c.depth;
        setup.mipLevel = 2;
        ValidateAndSetRenderTargets(*device, setup);
        if (c.error)
        {
            EXPECT_EQ(errors(), std::vector<std::string>{c.error});
            EXPECT_TRUE(device->log.empty());
        }
        else
        {
            EXPECT_TRUE(errors().empty());
            ASSERT_EQ(device->log.size(), 1u);
            EXPECT_EQ(device->GetActiveMipLevel(), 2);
            EXPECT_EQ(device->GetActiveRenderTargetWidth(), 32);
            EXPECT_FALSE(device->IsRenderingToBackBuffer());
        }
    }
    device->SetBackBufferActive();
    EXPECT_TRUE(device->IsRenderingToBackBuffer());
}

TEST_F(SurfaceTest, PassSetupsAreCheckedInOrder)
{
    RenderSurfaceBase* big = Color(256, 256);
    RenderSurfaceBase* small = Color(128, 128);
    RenderSurfaceBase* empty = Color(0, 0);
    RenderSurfaceBase* msaa = Color(256, 256, 4);
    RenderSurfaceBase* depth = Depth(256, 256);
    struct Case
    {
        std::vector<RenderPassAttachment> attachments;
        std::vector<RenderPassSubPass> subPasses;
        int depthIndex;
        const char* error;
    } cases[] = {
        {{}, {SubPass({0})}, -1, "BeginRenderPass: No attachments specified"},
        {{Attach(big, 0, 0)}, {}, -1, "BeginRenderPass: No subpasses specified"},
        {{Attach(nullptr, 0, 0)}, {SubPass({0})}, -1, "BeginRenderPass: Attachment surface == NULL"},
        {{Attach(big, 0, 0), Attach(small, 0, 0)}, {SubPass({0})}, -1, "BeginRenderPass: Attachment resolutions must match: (256x256) vs (128x128) in attachment 1"},
        {{Attach(big, 0, 0), Attach(msaa, 0, 0)}, {SubPass({0})}, -1, "BeginRenderPass: Attachment AA sample counts must match"},
        {{Attach(big, 0, 0), Attach(big, 0, 0)}, {SubPass({0})}, 1, "BeginRenderPass: Cannot use color surface as depth attachment"},
        {{Attach(big, 0, 0), Attach(depth, 0, 0)}, {SubPass({1})}, -1, "BeginRenderPass: Cannot use depth surface as color attachment"},
        {{Attach(big, 0, 0), Attach(empty, 0, 0), Attach(depth, 0, 0)}, {SubPass({0, 1})}, 2, nullptr},
    };
    for (const Case& c : cases)
    {
        errors().clear();
        device->ClearLog();
        RenderPassSetup setup;
        setup.attachmentCount = int(c.attachments.size());
        for (size_t i = 0; i < c.attachments.size(); ++i)
            setup.attachments[i] = c.attachments[i];
        setup.subPassCount = int(c.subPasses.size());
        for (size_t i = 0; i < c.subPasses.size(); ++i)
            setup.subPasses[i] = c.subPasses[i];
        setup.depthAttachmentIndex = c.depthIndex;
        ValidateAndBeginRenderPass(*device, setup);
        if (c.error)
        {
            EXPECT_EQ(errors(), std::vector<std::string>{c.error});
            EXPECT_TRUE(device->log.empty()) << "the pass does not begin";
            EXPECT_EQ(device->GetCurrentSubPass(), -1);
        }
        else
        {
            EXPECT_TRUE(errors().empty()) << errors().front();
            EXPECT_EQ(device->GetCurrentSubPass(), 0);
            ValidateAndEndRenderPass(*device);
        }
    }
}

TEST_F(SurfaceTest, EmulatedPassLoadsClearsAndStoresPerSubPass)
{
    RenderSurfaceBase* color = Color(64, 64);
    RenderSurfaceBase* gbuffer = Color(64, 64);
    RenderSurfaceBase* depth = Depth(64, 64);
    RenderPassSetup setup;
    setup.attachmentCount = 3;
    setup.attachments[0] = Attach(color, kGfxLoadActionClear, kGfxStoreActionStore);
    setup.attachments[1] = Attach(gbuffer, kGfxLoadActionClear, kGfxStoreActionDontCare);
    setup.attachments[2] = Attach(depth, kGfxLoadActionClear, kGfxStoreActionDontCare);
    setup.attachments[2].clearDepth = 0.5f;
    setup.attachments[2].clearStencil = 3;
    setup.subPassCount = 2;
    setup.subPasses[0] = SubPass({0, 1});
    setup.subPasses[1] = SubPass({0}, {1});
    setup.subPasses[1].flags = 1;
    setup.depthAttachmentIndex = 2;
    device->ClearLog();
    ValidateAndBeginRenderPass(*device, setup);
    ValidateAndNextSubPass(*device);
    ValidateAndNextSubPass(*device);
    EXPECT_EQ(device->GetCurrentSubPass(), 1) << "a failed advance keeps the pass in range";
    ValidateAndEndRenderPass(*device);
    ValidateAndEndRenderPass(*device);
    const std::vector<std::string> expected = {
        "BeginRenderPass(attachments=3 subpasses=2 depth=2)",
        "NextSubPass(0)",
        // gbuffer is read as an input later, so its don't-care store becomes
        // store; depth is first used here and never read: don't care stays
        "SetRenderTargets(colors={color64x64[load=1 store=0] color64x64[load=1 store=0]} depth=depth64x64[load=1 store=3] mip=0 face=0 slice=0 flags=32)",
        "Clear(flags=7 color=(0.25,0,0,0) depth=0.5 stencil=3)",
        "NextSubPass(1)",
        // used before: clears become loads, don't care becomes store
        "SetRenderTargets(colors={color64x64[load=0 store=0]} depth=depth64x64[load=0 store=0] mip=0 face=0 slice=0 flags=96)",
        "EndRenderPass()",
    };
    EXPECT_EQ(device->log, expected);
    EXPECT_EQ(errors(), (std::vector<std::string>{"NextSubPass: Already at the last subpass", "EndRenderPass: Not inside a renderpass"}));
    EXPECT_EQ(GetGlobalShaderTexture(FastPropertyName("_QueltFBInput0").index), gbuffer->textureID);
}

TEST_F(SurfaceTest, ResolvesAtPassEndAreChecked)
{
    RenderSurfaceBase* msaa = Color(64, 64, 4);
    RenderSurfaceBase* single = Color(64, 64, 1);
    RenderSurfaceBase* target = Color(64, 64, 1);
    struct Case
    {
        RenderSurfaceBase* surface;
        RenderSurfaceBase* resolveTo;
        const char* error;
    } cases[] = {
        {msaa, nullptr, "Error: Attempting to resolve render surface with no resolve target specified."},
        {single, target, "Error: Attempting to resolve a render surface that isn't antialiased."},
        {msaa, target, nullptr},
    };
    for (const Case& c : cases)
    {
        errors().clear();
        c.surface->resolveSurface = c.resolveTo;
        RenderPassSetup setup;
        setup.attachmentCount = 1;
        setup.attachments[0] = Attach(c.surface, kGfxLoadActionLoad, kGfxStoreActionStoreAndResolve);
        setup.subPassCount = 1;
        setup.subPasses[0] = SubPass({0});
        ValidateAndBeginRenderPass(*device, setup);
        device->ClearLog();
        ValidateAndEndRenderPass(*device);
        if (c.error)
        {
            EXPECT_EQ(errors(), std::vector<std::string>{c.error});
        }
        else
        {
            EXPECT_EQ(device->log[1], "ResolveColorSurface(color64x64 -> color64x64)");
        }
    }
    EXPECT_TRUE(errors().empty());
}

TEST_F(SurfaceTest, RectsFlipOnlyOnBackBufferOrFlippedSurfaces)
{
    RenderSurfaceBase* plain = Color(100, 100);
    RenderSurfaceBase* flipped = Color(100, 100, 1, kSurfaceCreateFlipped);
    struct Case
    {
        RenderSurfaceBase* surface;
        RectInt in, out;
    } cases[] = {
        {plain, {0, 10, 50, 20}, {0, 10, 50, 20}},
        {flipped, {0, 10, 50, 20}, {0, 70, 50, 20}},
        {flipped, {0, 90, 50, 20}, {0, 0, 50, 10}}, // clipped at the edge
        {device->GetBackBufferColorSurface(), {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    device->GetBackBufferColorSurface()->height = 0;
    for (const Case& c : cases)
    {
        RectInt r = c.in;
        FlipRectForSurface(c.surface, r);
        EXPECT_EQ(r, c.out) << r.x << "," << r.y << "," << r.width << "," << r.height;
    }
}

TEST_F(SurfaceTest, ClonesTakeTheNewIdAndAttachTheOld)
{
    RenderSurfaceBase* source = Color(16, 16);
    device->ClearLog();
    RenderSurfaceBase* clone = CloneRenderSurface(*device, 999, *source);
    made.push_back(clone);
    EXPECT_EQ(clone->textureID, 999u);
    EXPECT_EQ(clone->width, 16u);
    EXPECT_EQ(device->log, std::vector<std::string>{"AttachTextureToRenderSurface(color16x16 " + std::to_string(source->textureID) + ")"});
}
