#include "PlatformDependent/iPhonePlayer/QueltView.h"

#include "PlatformDependent/iPhonePlayer/DisplayManager.h"
#include "PlatformDependent/iPhonePlayer/GlesHelper.h"
#include "PlatformDependent/iPhonePlayer/LibEntryPoint.h"
#include "PlatformDependent/iPhonePlayer/QueltAppController.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "PlatformDependent/iPhonePlayer/iPhoneDeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"

#include <algorithm>

namespace
{
int g_LayerAPI = 0;
} // namespace

int QualityMSAASamples()
{
    int aa = GetQualitySettings().antiAliasing;
    aa = std::min(aa, 4);
    return aa < 2 ? 1 : aa;
}

bool SurfaceCanMultisample(int api)
{
    return api == apiMetal || ((api == apiOpenGLES2 || api == apiOpenGLES3) && GlesCanMultisample());
}

QueltRenderingView::QueltRenderingView(platform::CGRect frame) : platform::UIView(frame)
{
    if (g_LayerAPI == apiOpenGLES2 || g_LayerAPI == apiOpenGLES3)
        m_EAGLLayer = std::make_shared<CAEAGLLayer>();
    else if (g_LayerAPI == apiMetal)
        m_MetalLayer = std::make_shared<platform::CAMetalLayer>();
}

void QueltRenderingView::InitializeForAPI(int api) { g_LayerAPI = api; }
int QueltRenderingView::LayerAPI() { return g_LayerAPI; }

QueltView::QueltView(platform::CGRect frame, double scale) : QueltRenderingView(frame)
{
    contentScaleFactor = scale;
    onUpdateSurfaceSize(frame.size);
}

QueltView::~QueltView()
{
    if (HostInputEngineView() == this)
        HostSetInputEngineView(nullptr);
}

std::shared_ptr<QueltView> QueltView::initFromMainScreen()
{
    platform::UIScreen& main = platform::UIScreen::mainScreen();
    auto view = std::make_shared<QueltView>(main.bounds(), GetScreenScaleFactor(&main));
    HostSetInputEngineView(view.get());
    return view;
}

void QueltView::onUpdateSurfaceSize(platform::CGSize size)
{
    _surfaceSize = size;
    const double s = contentScaleFactor;
    // Until the view knows its orientation it takes the screen manager's.
    const int known = _curOrientation != 0 ? _curOrientation : GetScreenState().orientation;
    _curOrientation = SetSystemSizeAndOrientation(static_cast<uint32_t>(size.width * s), static_cast<uint32_t>(size.height * s),
                                                  known);
    UpdateSafeAreaAndCutouts();
    if (metalLayer())
    {
        metalLayer()->drawableWidth = size.width * s;
        metalLayer()->drawableHeight = size.height * s;
    }
}

void QueltView::UpdateSafeAreaAndCutouts()
{
    platform::UIEdgeInsets insets;
    if (HostOSVersionAtLeast(kHostOS_11_0))
        insets = safeAreaInsets();
    const float s = static_cast<float>(contentScaleFactor);
    const platform::CGSize b = bounds().size;
    SetSafeArea(static_cast<float>(static_cast<unsigned>(insets.left * s)), static_cast<float>(static_cast<unsigned>(insets.bottom * s)),
                static_cast<float>(static_cast<unsigned>((b.width - insets.left - insets.right) * s)),
                static_cast<float>(static_cast<unsigned>((b.height - insets.top - insets.bottom) * s)));
    float x, y, w, h;
    switch (HostDeviceGeneration())
    {
    case 39: case 40: x = 250, y = 2346, w = 625, h = 90; break;
    case 41: x = 308, y = 2598, w = 626, h = 90; break;
    case 42: x = 184, y = 1726, w = 460, h = 66; break;
    default: SetCutoutRects(nullptr, nullptr, nullptr, nullptr, 0); return;
    }
    SetCutoutRects(&x, &y, &w, &h, 1);
}

void QueltView::safeAreaInsetsDidChange() { UpdateSafeAreaAndCutouts(); }

void QueltView::layoutSubviews()
{
    const platform::CGSize b = bounds().size;
    if (_surfaceSize.width != b.width || _surfaceSize.height != b.height)
        _shouldRecreateView = true;
    onUpdateSurfaceSize(b);
    platform::UIView::layoutSubviews();
}

RenderingSurfaceParams QueltView::BuildSurfaceParams()
{
    RenderingSurfaceParams p;
    // Without player settings every switch keeps its default (off).
    const PlayerSettings* ps = GetPlayerSettingsPtr();
    p.msaaSamples = QualityMSAASamples();
    GetWantedRenderingResolution(&p.renderWidth, &p.renderHeight);
    p.srgb = ps && ps->GetActiveColorSpace() == 1;
    p.wideColor = GetActiveColorGamut() == 3;
    p.metalFramebufferOnly = ps && ps->metalFramebufferOnly;
    p.memorylessDepth = ps && ps->framebufferDepthMemorylessMode == 1 && GetGraphicsCaps().hasMemorylessSupport;
    p.disableDepthAndStencil = ps && ps->disableDepthAndStencilBuffers;
    p.useCVTextureCache = 0;
    return p;
}

void QueltView::recreateRenderingSurfaceIfNeeded()
{
    DisplayConnection* main = DisplayManager::Exists() ? DisplayManager::Instance().mainDisplay() : nullptr;
    QueltDisplaySurfaceBase* s = main ? main->surface() : nullptr;
    const RenderingSurfaceParams p = BuildSurfaceParams();
    const bool same = s && !_shouldRecreateView && static_cast<int>(s->targetWidth) == p.renderWidth &&
                      static_cast<int>(s->targetHeight) == p.renderHeight &&
                      s->disableDepthAndStencil == p.disableDepthAndStencil &&
                      (!SurfaceCanMultisample(s->api) || s->msaaSamples == p.msaaSamples) && s->srgb == p.srgb &&
                      s->wideColor == p.wideColor && s->memorylessDepth == p.memorylessDepth;
    if (!same)
        recreateRenderingSurface();
}

void QueltView::recreateRenderingSurface()
{
    if (HostRenderingReady() && DisplayManager::Exists())
    {
        RenderingSurfaceParams p = BuildSurfaceParams();
        QueltAppController* controller = GetAppController();
        RenderPluginDelegate* delegate = controller ? controller->renderDelegate.get() : nullptr;
        if (delegate)
            delegate->onBeforeMainDisplaySurfaceRecreate(&p);
        DisplayConnection* main = DisplayManager::Instance().mainDisplay();
        main->recreateSurface(p);
        HostRecreateEngineSurfaces(main->surface(), p);
        if (delegate)
            delegate->onAfterMainDisplaySurfaceRecreate();
        // Cleared before the frames below, whose own surface check must not recreate again.
        _shouldRecreateView = false;
        if (GetAppControllerState().engineReady && controller)
        {
            HostNoPresent() = true;
            if (!HostIsPaused())
            {
                controller->repaint();
                if (_viewIsRotating)
                    controller->repaint();
            }
            HostNoPresent() = false;
        }
    }
    _shouldRecreateView = false;
}

void QueltView::touchesBegan(const platform::UITouchSet& t, const platform::UITouchSet& all) { HostTouchesChanged(t, all); }
void QueltView::touchesMoved(const platform::UITouchSet& t, const platform::UITouchSet& all) { HostTouchesChanged(t, all); }
void QueltView::touchesEnded(const platform::UITouchSet& t, const platform::UITouchSet& all) { HostTouchesChanged(t, all); }
void QueltView::touchesCancelled(const platform::UITouchSet& t, const platform::UITouchSet& all) { HostTouchesChanged(t, all); }
