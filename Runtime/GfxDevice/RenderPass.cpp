// Render targets, render passes and the dynamic-resolution registry.
#include <algorithm>
#include <mutex>

#include "Runtime/GfxDevice/DynamicResolution.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Logging/LogAssert.h"

void SetGlobalShaderTexture(int nameID, TextureID texture);

// ---------------------------------------------------------------- dynamic resolution

DynamicResolutionRegistry& GetDynamicResolutionRegistry()
{
    static DynamicResolutionRegistry* registry = [] {
        DynamicResolutionRegistry* r = new DynamicResolutionRegistry();
        r->records[0] = DynamicResolutionScale{1.0f, 1.0f, 0};
        if (IsGfxDevice())
            GetGfxDevice().UpdateDynamicResolutionScale(&r->records[0]);
        return r;
    }();
    return *registry;
}

void RegisterScalableSurface(DynamicResolutionRegistry& registry, RenderSurfaceBase* surface)
{
    registry.surfaces.insert(surface);
    if ((registry.widthScale != 1.0f || registry.heightScale != 1.0f) && IsGfxDevice())
        GetGfxDevice().SetRenderSurfaceDynamicScale(surface, registry.widthScale, registry.heightScale);
}

void UnregisterScalableSurface(DynamicResolutionRegistry& registry, RenderSurfaceBase* surface, bool reset)
{
    if (reset && (registry.widthScale != 1.0f || registry.heightScale != 1.0f) && IsGfxDevice())
        GetGfxDevice().SetRenderSurfaceDynamicScale(surface, 1.0f, 1.0f);
    registry.surfaces.erase(surface);
}

float GetWidthScaleFactor(const DynamicResolutionRegistry& registry) { return registry.widthScale; }
float GetHeightScaleFactor(const DynamicResolutionRegistry& registry) { return registry.heightScale; }

// ---------------------------------------------------------------- render targets

void ValidateAndSetRenderTargets(GfxDevice& device, const GfxRenderTargetSetup& setup)
{
    const int32_t count = std::clamp(setup.colorCount, 0, 8);
    for (int32_t i = 0; i < count; ++i)
    {
        if (setup.color[i] != nullptr && !setup.color[i]->colorSurface)
        {
            ErrorString("SetRenderTargets: Cannot set a depth surface as a color render target");
            return;
        }
    }
    if (setup.depth != nullptr && setup.depth->colorSurface)
    {
        ErrorString("SetRenderTargets: Cannot set a color surface as a depth render target");
        return;
    }
    if (device.m_ActiveCubemapFace != setup.cubemapFace)
        device.MarkStateChanged();
    device.m_ActiveCubemapFace = setup.cubemapFace;
    if (device.m_ActiveMipLevel != setup.mipLevel)
        device.MarkStateChanged();
    device.m_ActiveMipLevel = setup.mipLevel;
    if (device.m_ActiveDepthSlice != setup.depthSlice)
        device.MarkStateChanged();
    device.m_ActiveDepthSlice = setup.depthSlice;
    device.SetRenderTargets(setup);
}

RenderSurfaceBase* CloneRenderSurface(GfxDevice& device, TextureID texture, const RenderSurfaceBase& source)
{
    RenderSurfaceBase* clone = device.AllocRenderSurface(source.colorSurface);
    device.CopyRenderSurfaceDesc(clone, &source);
    const TextureID old = clone->textureID;
    clone->textureID = texture;
    device.AttachTextureToRenderSurface(clone, old);
    if ((clone->flags & kSurfaceCreateDynamicScale) && !(clone->flags & kSurfaceCreateFailed) &&
        (clone->colorSurface || !(clone->flags & kSurfaceCreateNoScaleRegistry)))
        RegisterScalableSurface(GetDynamicResolutionRegistry(), clone);
    return clone;
}

void FlipRectForSurface(const RenderSurfaceBase* surface, RectInt& rect)
{
    if (surface == nullptr || !(surface->backBuffer || (surface->flags & kSurfaceCreateFlipped)))
        return;
    const int32_t height = int32_t(surface->height);
    const int32_t y = rect.y;
    const int32_t a = height - y - rect.height;
    const int32_t b = height - y;
    rect.y = std::max(0, std::min(a, b));
    rect.height = std::max(0, std::max(a, b) - rect.y);
}

// ---------------------------------------------------------------- render passes

bool ValidateRenderPassSetup(const RenderPassSetup& setup)
{
    if (setup.attachmentCount <= 0)
    {
        ErrorString("BeginRenderPass: No attachments specified");
        return false;
    }
    if (setup.subPassCount <= 0)
    {
        ErrorString("BeginRenderPass: No subpasses specified");
        return false;
    }
    if (setup.attachmentCount > RenderPassSetup::kMaxAttachments || setup.subPassCount > RenderPassSetup::kMaxSubPasses)
    {
        ErrorString("BeginRenderPass: Too many attachments or subpasses");
        return false;
    }
    uint32_t refWidth = 0, refHeight = 0, refSamples = 0;
    for (int32_t i = 0; i < setup.attachmentCount; ++i)
    {
        const RenderSurfaceBase* s = setup.attachments[i].surface;
        if (s == nullptr)
        {
            ErrorString("BeginRenderPass: Attachment surface == NULL");
            return false;
        }
        if (i == 0 || refWidth == 0 || refHeight == 0)
        {
            refWidth = s->width;
            refHeight = s->height;
            refSamples = s->samples;
            continue;
        }
        if (s->width == 0 || s->height == 0)
            continue;
        if (s->width != refWidth || s->height != refHeight)
        {
            ErrorStringMsg("BeginRenderPass: Attachment resolutions must match: (%dx%d) vs (%dx%d) in attachment %d", int(refWidth), int(refHeight), int(s->width), int(s->height), int(i));
            return false;
        }
        if (s->samples != refSamples)
        {
            ErrorString("BeginRenderPass: Attachment AA sample counts must match");
            return false;
        }
    }
    const int32_t depthIndex = setup.depthAttachmentIndex;
    if (depthIndex >= setup.attachmentCount)
    {
        ErrorString("BeginRenderPass: Depth attachment index out of range");
        return false;
    }
    if (depthIndex >= 0 && setup.attachments[depthIndex].surface->colorSurface)
    {
        ErrorString("BeginRenderPass: Cannot use color surface as depth attachment");
        return false;
    }
    for (int32_t p = 0; p < setup.subPassCount; ++p)
    {
        const RenderPassSubPass& sub = setup.subPasses[p];
        if (sub.colorCount < 0 || sub.colorCount > RenderPassSubPass::kMaxAttachments || sub.inputCount < 0 || sub.inputCount > RenderPassSubPass::kMaxAttachments)
        {
            ErrorString("BeginRenderPass: Too many attachments in a subpass");
            return false;
        }
        for (int32_t c = 0; c < sub.colorCount; ++c)
        {
            const int32_t a = sub.colors[c];
            if (a < 0 || a >= setup.attachmentCount || !setup.attachments[a].surface->colorSurface)
            {
                ErrorString("BeginRenderPass: Cannot use depth surface as color attachment");
                return false;
            }
        }
        for (int32_t c = 0; c < sub.inputCount; ++c)
        {
            if (sub.inputs[c] < 0 || sub.inputs[c] >= setup.attachmentCount)
            {
                ErrorString("BeginRenderPass: Input attachment index out of range");
                return false;
            }
        }
    }
    return true;
}

void ValidateAndBeginRenderPass(GfxDevice& device, const RenderPassSetup& setup)
{
    if (!ValidateRenderPassSetup(setup))
        return;
    device.m_RenderPass = setup;
    device.m_CurrentSubPass = 0;
    device.BeginRenderPass(device.m_RenderPass);
}

void ValidateAndNextSubPass(GfxDevice& device)
{
    if (device.m_CurrentSubPass < 0)
    {
        ErrorString("NextSubPass: Not inside a renderpass");
        return;
    }
    // The index stays in the pass's range so that later queries of the
    // subpass's actions never read past the per-subpass tables.
    if (device.m_CurrentSubPass + 1 >= device.m_RenderPass.subPassCount)
    {
        ErrorString("NextSubPass: Already at the last subpass");
        return;
    }
    ++device.m_CurrentSubPass;
    device.NextSubPass();
}

void ValidateAndEndRenderPass(GfxDevice& device)
{
    if (device.m_CurrentSubPass < 0)
    {
        ErrorString("EndRenderPass: Not inside a renderpass");
        return;
    }
    device.EndRenderPass();
    device.m_CurrentSubPass = -1;
}

void GfxDevice::BeginRenderPass(const RenderPassSetup& setup)
{
    if (&setup != &m_RenderPass)
        m_RenderPass = setup;
    const RenderPassSetup& rp = m_RenderPass;
    const int32_t n = rp.attachmentCount;
    int32_t first[RenderPassSetup::kMaxAttachments];
    bool readAsInput[RenderPassSetup::kMaxAttachments] = {};
    for (int32_t a = 0; a < n; ++a)
        first[a] = INT32_MAX;
    for (int32_t p = 0; p < rp.subPassCount; ++p)
    {
        const RenderPassSubPass& sub = rp.subPasses[p];
        for (int32_t c = 0; c < sub.colorCount; ++c)
            first[sub.colors[c]] = std::min(first[sub.colors[c]], p);
        for (int32_t c = 0; c < sub.inputCount; ++c)
            readAsInput[sub.inputs[c]] = true;
    }
    if (rp.depthAttachmentIndex >= 0)
        first[rp.depthAttachmentIndex] = 0;

    auto actions = [&](int32_t p, int32_t a) {
        const RenderPassAttachment& att = rp.attachments[a];
        const bool usedBefore = first[a] < p;
        uint8_t load = uint8_t(att.loadAction);
        if (usedBefore && (load == kGfxLoadActionClear || load == kGfxLoadActionDontCare))
            load = kGfxLoadActionLoad;
        uint8_t store = uint8_t(att.storeAction);
        if (store == kGfxStoreActionResolve || store == kGfxStoreActionStoreAndResolve)
            store = kGfxStoreActionStore;
        else if (store == kGfxStoreActionDontCare && (usedBefore || readAsInput[a]))
            store = kGfxStoreActionStore;
        m_SubPassLoad[p][a] = load;
        m_SubPassStore[p][a] = store;
    };
    for (int32_t p = 0; p < rp.subPassCount; ++p)
    {
        const RenderPassSubPass& sub = rp.subPasses[p];
        for (int32_t c = 0; c < sub.colorCount; ++c)
            actions(p, sub.colors[c]);
        if (rp.depthAttachmentIndex >= 0)
            actions(p, rp.depthAttachmentIndex);
    }
    m_CurrentSubPass = 0;
    NextSubPass();
}

void GfxDevice::NextSubPass()
{
    const RenderPassSetup& rp = m_RenderPass;
    const int32_t p = m_CurrentSubPass;
    if (p < 0 || p >= rp.subPassCount)
        return;
    const RenderPassSubPass& sub = rp.subPasses[p];
    GfxRenderTargetSetup setup;
    setup.colorCount = sub.colorCount;
    bool clearColor = false, clearDepth = false;
    const float* clearValue = nullptr;
    for (int32_t c = 0; c < sub.colorCount; ++c)
    {
        const int32_t a = sub.colors[c];
        setup.color[c] = rp.attachments[a].surface;
        setup.colorLoadAction[c] = m_SubPassLoad[p][a];
        setup.colorStoreAction[c] = m_SubPassStore[p][a];
        if (m_SubPassLoad[p][a] == kGfxLoadActionClear)
        {
            clearColor = true;
            clearValue = rp.attachments[a].clearColor;
        }
    }
    const int32_t d = rp.depthAttachmentIndex;
    if (d >= 0)
    {
        setup.depth = rp.attachments[d].surface;
        setup.depthLoadAction = m_SubPassLoad[p][d];
        setup.depthStoreAction = m_SubPassStore[p][d];
        clearDepth = m_SubPassLoad[p][d] == kGfxLoadActionClear;
    }
    if (sub.colorCount > 0)
    {
        const uint32_t packed = rp.attachments[sub.colors[0]].mipFaceSlice;
        const int32_t face = int32_t(packed >> 28);
        setup.cubemapFace = face == 15 ? -1 : face;
        setup.mipLevel = int32_t((packed >> 20) & 0xFF);
        setup.depthSlice = int32_t(packed & 0xFFFFF);
    }
    setup.flags = 32 | (sub.flags ? 64u : 0u);
    ValidateAndSetRenderTargets(*this, setup);
    if (clearColor || clearDepth)
    {
        static const float kBlack[4] = {0, 0, 0, 0};
        uint32_t flags = (clearColor ? uint32_t(kGfxClearColor) : 0u) | (clearDepth ? uint32_t(kGfxClearDepth | kGfxClearStencil) : 0u);
        Clear(flags, clearValue ? clearValue : kBlack, d >= 0 ? rp.attachments[d].clearDepth : 1.0f, d >= 0 ? rp.attachments[d].clearStencil : 0);
    }
    for (int32_t i = 0; i < sub.inputCount && i < 8; ++i)
    {
        const RenderSurfaceBase* s = rp.attachments[sub.inputs[i]].surface;
        SetGlobalShaderTexture(m_FBInputPropertyIDs[i], s ? s->textureID : 0);
    }
}

void GfxDevice::EndRenderPass()
{
    const RenderPassSetup& rp = m_RenderPass;
    for (int32_t a = 0; a < rp.attachmentCount; ++a)
    {
        const RenderPassAttachment& att = rp.attachments[a];
        if (att.storeAction != kGfxStoreActionResolve && att.storeAction != kGfxStoreActionStoreAndResolve)
            continue;
        RenderSurfaceBase* s = att.surface;
        if (s == nullptr || s->resolveSurface == nullptr)
        {
            ErrorString("Error: Attempting to resolve render surface with no resolve target specified.");
            continue;
        }
        if (s->samples <= 1)
        {
            ErrorString("Error: Attempting to resolve a render surface that isn't antialiased.");
            continue;
        }
        if (s->colorSurface)
            ResolveColorSurface(s, s->resolveSurface);
        else
            ResolveDepthSurface(s, s->resolveSurface);
    }
}
