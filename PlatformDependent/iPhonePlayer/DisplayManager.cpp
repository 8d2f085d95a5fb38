#include "PlatformDependent/iPhonePlayer/DisplayManager.h"

#include "PlatformDependent/iPhonePlayer/BackBufferCopy.h"
#include "PlatformDependent/iPhonePlayer/GlesHelper.h"
#include "PlatformDependent/iPhonePlayer/LibEntryPoint.h"
#include "PlatformDependent/iPhonePlayer/MetalHelper.h"
#include "PlatformDependent/iPhonePlayer/QueltAppController.h"
#include "PlatformDependent/iPhonePlayer/QueltView.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"

#include "Platform/RunLoop/NotificationCenter.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>

namespace
{
std::unique_ptr<DisplayManager>& Singleton()
{
    static std::unique_ptr<DisplayManager> manager;
    return manager;
}

void AssertionFailure(const char* text, int line)
{
    std::fprintf(stderr, "*** Assertion failure in DisplayManager:%d: %s\n", line, text);
}

bool IsGLES(int api) { return api == apiOpenGLES2 || api == apiOpenGLES3; }

// Releases a surface's render target, depth buffer and rendering surface for
// its rendering API; the record itself stays.
void DestroySurfaceResources(QueltDisplaySurfaceBase* surface)
{
    if (surface->api == apiMetal)
    {
        auto* s = static_cast<QueltDisplaySurfaceMTL*>(surface);
        DestroyRenderTargetMTL(s);
        DestroySharedDepthbufferMTL(s);
        DestroyRenderingSurfaceMTL(s);
    }
    else if (IsGLES(surface->api))
    {
        auto* s = static_cast<QueltDisplaySurfaceGLES*>(surface);
        if (s->context)
        {
            DestroySystemBuffersGLES(s);
            DestroyRenderTargetGLES(s);
            DestroySharedDepthbufferGLES(s);
        }
        DestroyRenderingSurfaceGLES(s);
    }
}

void DestroySurfaceRecord(QueltDisplaySurfaceBase*& surface)
{
    if (!surface)
        return;
    DestroySurfaceResources(surface);
    delete surface;
    surface = nullptr;
}

bool SurfaceCreated(const QueltDisplaySurfaceBase* surface)
{
    if (!surface)
        return false;
    if (surface->api == apiMetal)
        return static_cast<const QueltDisplaySurfaceMTL*>(surface)->layer != nullptr &&
               static_cast<const QueltDisplaySurfaceMTL*>(surface)->drawableProxyRT[0] != nullptr;
    return static_cast<const QueltDisplaySurfaceGLES*>(surface)->systemFramebuffer != 0;
}

RenderingSurfaceParams ActivationParams()
{
    RenderingSurfaceParams p = QueltView::BuildSurfaceParams();
    p.renderWidth = p.renderHeight = -1;
    p.wideColor = 0;
    p.useCVTextureCache = 0;
    return p;
}
} // namespace

RenderSurfaceBase* CreateStoragelessDepthSurface(RenderSurfaceBase* surface, uint32_t width, uint32_t height, uint32_t samples)
{
    if (!surface)
        surface = new RenderSurfaceBase();
    surface->colorSurface = false;
    surface->storageless = true;
    surface->width = width;
    surface->height = height;
    surface->samples = samples;
    return surface;
}

void DestroyRenderSurface(RenderSurfaceBase*& surface)
{
    delete surface;
    surface = nullptr;
}

DisplayConnection::DisplayConnection(platform::UIScreen* screen) : m_Screen(screen)
{
    const double scale = screen ? screen->scale() : 1.0;
    m_ScreenSize = screen ? platform::CGSize{screen->bounds().size.width * scale, screen->bounds().size.height * scale}
                          : platform::CGSize{};
}

DisplayConnection::~DisplayConnection() { DestroySurfaceRecord(m_Surface); }

QueltDisplaySurfaceGLES* DisplayConnection::surfaceGLES() const
{
    if (m_Surface && m_Surface->api == apiMetal)
        AssertionFailure("_surface->api != apiMetal", 44);
    return m_Surface && m_Surface->api != apiMetal ? static_cast<QueltDisplaySurfaceGLES*>(m_Surface) : nullptr;
}

QueltDisplaySurfaceMTL* DisplayConnection::surfaceMTL() const
{
    if (m_Surface && m_Surface->api != apiMetal)
        AssertionFailure("_surface->api == apiMetal", 46);
    return m_Surface && m_Surface->api == apiMetal ? static_cast<QueltDisplaySurfaceMTL*>(m_Surface) : nullptr;
}

void DisplayConnection::createWithWindowAndView(std::shared_ptr<platform::UIWindow> window, std::shared_ptr<platform::UIView> view)
{
    m_Window = std::move(window);
    m_View = std::move(view);
    if (!m_View)
        return;
    double scale = 1.0;
    if (auto* rv = dynamic_cast<QueltRenderingView*>(m_View.get()))
        scale = rv->contentScaleFactor;
    const platform::CGSize b = m_View->bounds().size;
    m_ScreenSize = {std::round(static_cast<float>(scale) * static_cast<float>(b.width)),
                    std::round(static_cast<float>(scale) * static_cast<float>(b.height))};
}

void DisplayConnection::createView(bool rendering, bool showRightAway)
{
    if (m_Screen == &platform::UIScreen::mainScreen())
        AssertionFailure("DisplayConnection for mainScreen should be created with createWithWindow:andView:", 86);
    if (m_View)
        return;
    auto window = std::make_shared<platform::UIWindow>(m_Screen->bounds());
    std::shared_ptr<platform::UIView> view;
    if (rendering)
    {
        auto rv = std::make_shared<QueltRenderingView>(m_Screen->bounds());
        rv->contentScaleFactor = GetScreenScaleFactor(m_Screen);
        view = rv;
    }
    else
        view = std::make_shared<platform::UIView>(m_Screen->bounds());
    createWithWindowAndView(window, view);
    if (showRightAway)
    {
        m_Window->addSubview(m_View);
        m_Window->hidden = false;
    }
}

void DisplayConnection::shouldShowWindow(bool show)
{
    if (m_Window)
        m_Window->hidden = !show;
}

void DisplayConnection::initRendering()
{
    if (m_Surface)
        return;
    const int api = HostRenderingAPI();
    auto* rv = dynamic_cast<QueltRenderingView*>(m_View.get());
    if (api == apiMetal)
    {
        auto* s = new QueltDisplaySurfaceMTL();
        s->layer = rv && rv->metalLayer() ? rv->metalLayer() : std::make_shared<platform::CAMetalLayer>();
        s->device = HostMetalDevice();
        if (s->device)
        {
            s->commandQueue = s->device->newCommandQueue();
            s->drawableCommandQueue = s->device->newCommandQueue();
        }
        m_Surface = s;
    }
    else
    {
        auto* s = new QueltDisplaySurfaceGLES();
        s->layer = rv && rv->eaglLayer() ? rv->eaglLayer() : std::make_shared<CAEAGLLayer>();
        if (IsGLES(api))
            s->context = CreateContextForSurfaceGLES();
        m_Surface = s;
    }
    m_Surface->api = api;
}

void DisplayConnection::recreateSurface(const RenderingSurfaceParams& p)
{
    initRendering();
    QueltDisplaySurfaceBase* s = m_Surface;
    double scale = 1.0;
    if (auto* rv = dynamic_cast<QueltRenderingView*>(m_View.get()))
        scale = rv->contentScaleFactor;
    const platform::CGSize b = m_View ? m_View->bounds().size : m_Screen->bounds().size;
    const float fs = static_cast<float>(scale);
    const double newW = b.width * fs, newH = b.height * fs;
    m_ScreenSize = {newW, newH};
    const uint32_t sysW = static_cast<uint32_t>(newW), sysH = static_cast<uint32_t>(newH);
    const bool canMSAA = SurfaceCanMultisample(s->api);

    const bool systemChanged = sysW != s->systemWidth || sysH != s->systemHeight;
    const bool msaaChanged = canMSAA && s->msaaSamples != p.msaaSamples;
    const bool targetChanged = (p.renderWidth > 0 && s->targetWidth != static_cast<uint32_t>(p.renderWidth)) ||
                               (p.renderHeight > 0 && s->targetHeight != static_cast<uint32_t>(p.renderHeight)) ||
                               (p.renderWidth <= 0 && s->targetWidth != s->systemWidth) ||
                               (p.renderHeight <= 0 && s->targetHeight != s->systemHeight);
    const bool depthChanged = s->disableDepthAndStencil != p.disableDepthAndStencil;
    const bool memorylessChanged = s->memorylessDepth != p.memorylessDepth;
    const bool cvChanged = s->useCVTextureCache != p.useCVTextureCache;

    s->disableDepthAndStencil = p.disableDepthAndStencil;
    s->systemWidth = sysW;
    s->systemHeight = sysH;
    s->targetWidth = p.renderWidth > 0 ? static_cast<uint32_t>(p.renderWidth) : sysW;
    s->targetHeight = p.renderHeight > 0 ? static_cast<uint32_t>(p.renderHeight) : sysH;
    s->msaaSamples = canMSAA ? p.msaaSamples : 0;
    s->srgb = p.srgb;
    s->wideColor = p.wideColor;
    s->useCVTextureCache = p.useCVTextureCache;
    s->memorylessDepth = p.memorylessDepth;

    bool systemRecreated = false;
    if (s->api == apiMetal)
    {
        auto* m = static_cast<QueltDisplaySurfaceMTL*>(s);
        m->framebufferOnly = p.metalFramebufferOnly;
        if (systemChanged || !m->drawableProxyRT[0])
        {
            CreateSystemRenderingSurfaceMTL(m);
            systemRecreated = true;
        }
        const bool rt = systemChanged || targetChanged || msaaChanged || cvChanged;
        const bool depth = systemChanged || targetChanged || msaaChanged || depthChanged || memorylessChanged;
        if (rt)
            CreateRenderTargetMTL(m);
        if (depth)
            CreateSharedDepthbufferMTL(m);
        if (rt || depth || systemRecreated)
            CreateRenderingSurfaceMTL(m);
    }
    else if (IsGLES(s->api))
    {
        auto* g = static_cast<QueltDisplaySurfaceGLES*>(s);
        if (systemChanged || !g->systemFramebuffer)
        {
            CreateSystemBuffersGLES(g);
            systemRecreated = true;
        }
        const bool rt = systemChanged || targetChanged || msaaChanged || cvChanged;
        const bool depth = systemChanged || targetChanged || msaaChanged || depthChanged || memorylessChanged;
        if (rt)
            CreateRenderTargetGLES(g);
        if (depth)
            CreateSharedDepthbufferGLES(g);
        if (rt || depth || systemRecreated)
            CreateRenderingSurfaceGLES(g);
    }
    HostDisplayResized(m_Screen);
}

void DisplayConnection::requestRenderingResolution(platform::CGSize size)
{
    m_RequestedRenderingSize = size;
    m_NeedRecreateSurface = true;
}

void DisplayConnection::present()
{
    if (!m_Surface)
        return;
    if (m_Surface->api == apiMetal)
    {
        PreparePresentMTL(static_cast<QueltDisplaySurfaceMTL*>(m_Surface));
        PresentMTL(static_cast<QueltDisplaySurfaceMTL*>(m_Surface));
    }
    else if (IsGLES(m_Surface->api))
    {
        PreparePresentGLES(static_cast<QueltDisplaySurfaceGLES*>(m_Surface));
        PresentGLES(static_cast<QueltDisplaySurfaceGLES*>(m_Surface));
    }
    if (m_NeedRecreateSurface)
    {
        RenderingSurfaceParams p;
        p.msaaSamples = m_Surface->msaaSamples;
        p.renderWidth = static_cast<int32_t>(m_RequestedRenderingSize.width);
        p.renderHeight = static_cast<int32_t>(m_RequestedRenderingSize.height);
        p.srgb = m_Surface->srgb;
        p.wideColor = m_Surface->wideColor;
        p.disableDepthAndStencil = m_Surface->disableDepthAndStencil;
        p.useCVTextureCache = m_Surface->cvTextureCache != nullptr;
        recreateSurface(p);
        m_NeedRecreateSurface = false;
        m_RequestedRenderingSize = {static_cast<double>(m_Surface->targetWidth), static_cast<double>(m_Surface->targetHeight)};
    }
}

DisplayManager::DisplayManager()
{
    platform::NotificationCenter& center = platform::NotificationCenter::Default();
    m_ConnectObserver = center.AddObserver(platform::UIScreenDidConnectNotification, nullptr, [this](const platform::Notification& n) {
        screenDidConnect(static_cast<platform::UIScreen*>(const_cast<void*>(n.object)));
    });
    m_DisconnectObserver = center.AddObserver(platform::UIScreenDidDisconnectNotification, nullptr, [this](const platform::Notification& n) {
        screenDidDisconnect(static_cast<platform::UIScreen*>(const_cast<void*>(n.object)));
    });
    for (platform::UIScreen* screen : platform::UIScreenScreens())
        registerScreen(screen);
    m_MainDisplay = display(&platform::UIScreen::mainScreen());
}

DisplayManager::~DisplayManager()
{
    platform::NotificationCenter::Default().RemoveObserver(m_ConnectObserver);
    platform::NotificationCenter::Default().RemoveObserver(m_DisconnectObserver);
}

void DisplayManager::Initialize()
{
    if (Singleton())
    {
        AssertionFailure("[DisplayManager Initialize] called after creating handler", 410);
        return;
    }
    Singleton().reset(new DisplayManager());
}

DisplayManager& DisplayManager::Instance()
{
    if (!Singleton())
        Singleton().reset(new DisplayManager());
    return *Singleton();
}

bool DisplayManager::Exists() { return Singleton() != nullptr; }
void DisplayManager::DestroyForTesting() { Singleton().reset(); }

void DisplayManager::registerScreen(platform::UIScreen* screen)
{
    if (!screen)
        return;
    for (auto& entry : m_Connections)
        if (entry.first == screen)
        {
            if (m_MainDisplay == entry.second.get())
                m_MainDisplay = nullptr;
            entry.second = std::make_unique<DisplayConnection>(screen);
            if (screen == &platform::UIScreen::mainScreen())
                m_MainDisplay = entry.second.get();
            return;
        }
    m_Connections.emplace_back(screen, std::make_unique<DisplayConnection>(screen));
}

bool DisplayManager::displayAvailable(platform::UIScreen* screen) const { return display(screen) != nullptr; }

DisplayConnection* DisplayManager::display(platform::UIScreen* screen) const
{
    for (const auto& entry : m_Connections)
        if (entry.first == screen)
            return entry.second.get();
    return nullptr;
}

void DisplayManager::updateDisplayListCacheInQuelt()
{
    std::vector<platform::UIScreen*> list{&platform::UIScreen::mainScreen()};
    for (const auto& entry : m_Connections)
        if (entry.first != &platform::UIScreen::mainScreen() && list.size() < kMaxDisplays)
            list.push_back(entry.first);
    HostUpdateDisplayList(list.data(), static_cast<int>(list.size()));
}

void DisplayManager::enumerateDisplaysWithBlock(const std::function<void(DisplayConnection&)>& block)
{
    for (auto& entry : m_Connections)
        if (entry.second->surface())
            block(*entry.second);
}

void DisplayManager::enumerateNonMainDisplaysWithBlock(const std::function<void(DisplayConnection&)>& block)
{
    for (auto& entry : m_Connections)
        if (entry.second->surface() && entry.second.get() != m_MainDisplay)
            block(*entry.second);
}

void DisplayManager::startFrameRendering()
{
    enumerateDisplaysWithBlock([](DisplayConnection& c) {
        if (c.surface()->api == apiMetal)
            StartFrameRenderingMTL(c.surfaceMTL());
    });
}

void DisplayManager::endFrameRendering()
{
    enumerateDisplaysWithBlock([](DisplayConnection& c) {
        if (c.surface()->api == apiMetal)
            EndFrameRenderingMTL(c.surfaceMTL());
    });
}

void DisplayManager::present()
{
    enumerateDisplaysWithBlock([](DisplayConnection& c) { c.present(); });
}

void DisplayManager::screenDidConnect(platform::UIScreen* screen)
{
    registerScreen(screen);
    updateDisplayListCacheInQuelt();
}

void DisplayManager::screenDidDisconnect(platform::UIScreen* screen)
{
    auto it = std::find_if(m_Connections.begin(), m_Connections.end(), [&](const auto& e) { return e.first == screen; });
    if (it == m_Connections.end())
        return;
    if (QueltDisplaySurfaceBase* s = it->second->surface())
        DetachCamerasFromDisplaySurfaces(s->engineColorBuffer, s->engineDepthBuffer);
    if (m_MainDisplay == it->second.get())
        m_MainDisplay = nullptr;
    m_Connections.erase(it);
    updateDisplayListCacheInQuelt();
}

int GetDisplayCount() { return DisplayManager::Exists() ? static_cast<int>(DisplayManager::Instance().displayCount()) : 0; }

bool IsDisplayActive(int index)
{
    if (!DisplayManager::Exists() || index < 0)
        return false;
    DisplayConnection* c = DisplayManager::Instance().displayAt(static_cast<std::size_t>(index));
    return c != nullptr && c->surface() != nullptr;
}

void GetDisplaySystemResolution(platform::UIScreen* screen, int* width, int* height)
{
    if (!screen || !DisplayManager::Exists())
        return;
    DisplayConnection* c = DisplayManager::Instance().display(screen);
    if (!c)
        return;
    ActivateDisplay(c);
    if (c->surface())
    {
        *width = static_cast<int>(c->surface()->systemWidth);
        *height = static_cast<int>(c->surface()->systemHeight);
    }
}

void GetDisplayRenderingResolution(platform::UIScreen* screen, int* width, int* height)
{
    if (!screen || !DisplayManager::Exists())
        return;
    DisplayConnection* c = DisplayManager::Instance().display(screen);
    if (!c)
        return;
    ActivateDisplay(c);
    if (c->surface())
    {
        *width = static_cast<int>(c->surface()->targetWidth);
        *height = static_cast<int>(c->surface()->targetHeight);
    }
}

void ActivateDisplay(DisplayConnection* c)
{
    if (!c)
        return;
    if (!c->view())
        c->createView(true);
    if (SurfaceCreated(c->surface()))
        return;
    c->recreateSurface(ActivationParams());
    DisplayConnection* main = DisplayManager::Instance().mainDisplay();
    if (main && main->surface())
    {
        if (IsGLES(main->surface()->api))
            EAGLContext::setCurrentContext(main->surfaceGLES()->context.get());
        else if (main->surface()->api == apiMetal)
            StartFrameRenderingMTL(main->surfaceMTL());
    }
}

int GetMainDisplayHandle() { return 0; }

EAGLContext* GetMainDisplayContextGLES()
{
    if (!DisplayManager::Exists())
        return nullptr;
    DisplayConnection* main = DisplayManager::Instance().mainDisplay();
    if (!main || !main->surface() || !IsGLES(main->surface()->api))
        return nullptr;
    return static_cast<QueltDisplaySurfaceGLES*>(main->surface())->context.get();
}

int GetScreenMaximumFramesPerSecond()
{
    if (!HostOSVersionAtLeast(kHostOS_10_3))
        return 30;
    return platform::ScreenProperties(platform::UIScreen::mainScreen()).maximumFramesPerSecond;
}

void StartFrameRenderingAllDisplays()
{
    if (DisplayManager::Exists())
        DisplayManager::Instance().startFrameRendering();
}

void DestroyDisplayRenderSurfaces()
{
    if (!DisplayManager::Exists())
        return;
    DisplayManager::Instance().enumerateDisplaysWithBlock([](DisplayConnection& c) {
        QueltDisplaySurfaceBase* s = c.surface();
        if (s->api == apiMetal)
            DestroyRenderingSurfaceMTL(static_cast<QueltDisplaySurfaceMTL*>(s));
        else
            DestroyRenderingSurfaceGLES(static_cast<QueltDisplaySurfaceGLES*>(s));
    });
}

void SetScreenBrightness(float value)
{
    platform::ScreenProperties(platform::UIScreen::mainScreen()).brightness = std::clamp(value, 0.0f, 1.0f);
}

float GetScreenBrightness() { return static_cast<float>(platform::ScreenProperties(platform::UIScreen::mainScreen()).brightness); }

float GetScreenScaleFactor(platform::UIScreen* screen)
{
    const double native = screen ? platform::ScreenNativeScale(*screen) : 0.0;
    if (std::isnan(native) || native == 0.0)
        return 1.0f;
    const float wanted = HostContentScale(screen);
    return wanted > 0 ? wanted : static_cast<float>(native);
}

void DisplayManagerReleaseAllResources()
{
    if (!DisplayManager::Exists())
        return;
    DisplayManager::Instance().enumerateDisplaysWithBlock(
        [](DisplayConnection& c) { DestroySurfaceResources(c.surface()); });
}

// The engine's display list.

namespace
{
DisplayListEntry g_Displays[kMaxDisplays];
bool g_Activated[kMaxDisplays] = {};
int g_DisplayCount = 0;
} // namespace

void HostUpdateDisplayList(platform::UIScreen* const* screens, int count)
{
    auto given = [&](platform::UIScreen* s) { return std::find(screens, screens + count, s) != screens + count; };
    for (int i = 0; i < g_DisplayCount; ++i)
        if (g_Displays[i].screen && !given(g_Displays[i].screen))
            g_Displays[i] = DisplayListEntry();
    for (int k = 0; k < count; ++k)
    {
        platform::UIScreen* s = screens[k];
        bool cached = false;
        for (int i = 0; i < g_DisplayCount; ++i)
            cached = cached || g_Displays[i].screen == s;
        if (cached || !s)
            continue;
        int slot = -1;
        for (int i = 0; i < g_DisplayCount && slot < 0; ++i)
            if (!g_Displays[i].screen)
                slot = i;
        if (slot < 0 && g_DisplayCount < kMaxDisplays)
            slot = g_DisplayCount++;
        if (slot >= 0)
        {
            g_Displays[slot] = DisplayListEntry();
            g_Displays[slot].screen = s;
        }
    }
    for (bool& a : g_Activated)
        a = false;
    LatchPlatformEvent(kLatchDisplayListChanged);
}

void HostPublishDisplays()
{
    std::string text = "PublishDisplays";
    for (int i = 0; i < g_DisplayCount; ++i)
        text += g_Displays[i].screen ? " screen" : " null";
    HostEngineLogAppend(text);
}

void HostDisplaysChanged()
{
    HostPublishDisplays();
    GetHostEngineHooks().displaysChanged();
}

void HostDisplayResized(platform::UIScreen* screen)
{
    for (int i = 0; i < g_DisplayCount; ++i)
        if (g_Displays[i].screen == screen)
            g_Activated[i] = false;
}

DisplayListEntry* HostGetDisplay(int index)
{
    if (index < 0 || index >= g_DisplayCount || !g_Displays[index].screen)
        return nullptr;
    DisplayListEntry& e = g_Displays[index];
    if (!g_Activated[index])
    {
        g_Activated[index] = true;
        if (DisplayManager::Exists())
            if (DisplayConnection* c = DisplayManager::Instance().display(e.screen))
            {
                ActivateDisplay(c);
                if (c->surface())
                {
                    e.renderingWidth = static_cast<int32_t>(c->surface()->targetWidth);
                    e.renderingHeight = static_cast<int32_t>(c->surface()->targetHeight);
                }
            }
    }
    return &e;
}

int HostDisplayListCount() { return g_DisplayCount; }
bool HostDisplayListActivated(int index) { return index >= 0 && index < kMaxDisplays && g_Activated[index]; }

void HostResetDisplayListForTesting()
{
    for (auto& e : g_Displays)
        e = DisplayListEntry();
    for (bool& a : g_Activated)
        a = false;
    g_DisplayCount = 0;
}
