#include "PlatformDependent/iPhonePlayer/QueltAppController.h"

#include "PlatformDependent/iPhonePlayer/BackBufferCopy.h"
#include "PlatformDependent/iPhonePlayer/DisplayManager.h"
#include "PlatformDependent/iPhonePlayer/GlesHelper.h"
#include "PlatformDependent/iPhonePlayer/IosGlesContext.h"
#include "PlatformDependent/iPhonePlayer/LibEntryPoint.h"
#include "PlatformDependent/iPhonePlayer/MetalHelper.h"
#include "PlatformDependent/iPhonePlayer/QueltView.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "PlatformDependent/iPhonePlayer/iPhoneDeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"

#include "Platform/Foundation/MainQueue.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/RunLoop/NotificationCenter.h"
#include "Platform/UIKit/UIScreenExtras.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Utilities/Argv.h"

#include <algorithm>
#include <cstdio>

QUELT_REGISTER_CLASS(platform::UIApplicationDelegate, QueltAppController);

namespace
{
QueltAppController* g_Controller = nullptr;
AppControllerState g_ControllerState;

struct RenderingState
{
    int selectedAPI = 0;
    bool selected = false;
    platform::MTLDevicePtr metalDevice;
    std::shared_ptr<EAGLContext> glesContext;
    bool runLoopInputAllowed = false;
    bool renderingReady = false;
    bool noPresent = false;
};
RenderingState g_Rendering;
FrameReadbackHook* g_ReadbackHook = nullptr;

void ControllerAssertion(const char* text, int line)
{
    std::fprintf(stderr, "*** Assertion failure in QueltAppController:%d: %s\n", line, text);
}

void TargetFrameRateChanged(int32_t fps) { HostFramerateChanged(fps); }

void PostNotification(const char* name, const platform::Value& userInfo)
{
    std::map<std::string, std::any> info;
    info["userInfo"] = userInfo;
    platform::NotificationCenter::Default().Post(name, g_Controller, info);
}
} // namespace

const char* const QueltAppController::kWillFinishLaunchingWithOptions = "kQueltWillFinishLaunchingWithOptions";
const char* const QueltAppController::kDidReceiveLocalNotification = "kQueltDidReceiveLocalNotification";
const char* const QueltAppController::kOnOpenURL = "kQueltOnOpenURL";
const char* const QueltAppController::kHandleEventsForBackgroundURLSession = "kQueltHandleEventsForBackgroundURLSession";

QueltAppController* GetAppController() { return g_Controller; }
AppControllerState& GetAppControllerState() { return g_ControllerState; }

QueltAppController::QueltAppController() { g_Controller = this; }

QueltAppController::~QueltAppController()
{
    destroyDisplayLink();
    if (g_Controller == this)
        g_Controller = nullptr;
}

std::shared_ptr<QueltView> QueltAppController::createQueltView() { return QueltView::initFromMainScreen(); }

bool QueltAppController::applicationWillFinishLaunchingWithOptions(platform::UIApplication&, const platform::Value& options)
{
    PostNotification(kWillFinishLaunchingWithOptions, options);
    return true;
}

bool QueltAppController::applicationDidFinishLaunchingWithOptions(platform::UIApplication&, const platform::Value& options)
{
    std::puts("-> applicationDidFinishLaunching()");
    std::fflush(stdout);
    if (options.is_object() && options.contains("UIApplicationLaunchOptionsLocalNotificationKey"))
        m_LocalNotifications.push_back(options["UIApplicationLaunchOptionsLocalNotificationKey"]);
    if (!platform::DeviceExtras().generatesDeviceOrientationNotifications)
        platform::DeviceExtras().generatesDeviceOrientationNotifications = true;

    HostStartEngine(platform::NSBundle::mainBundle().bundlePath().c_str());
    SetTargetFrameRateChangedCallback(&TargetFrameRateChanged);

    selectRenderingAPI();
    QueltRenderingView::InitializeForAPI(g_Rendering.selectedAPI);

    _window = std::make_shared<platform::UIWindow>(platform::UIScreen::mainScreen().bounds());
    _queltView = createQueltView();
    DisplayManager::Initialize();
    _mainDisplay = DisplayManager::Instance().mainDisplay();
    _mainDisplay->createWithWindowAndView(_window, _queltView);

    createUI();
    preStartQuelt();
    return true;
}

void QueltAppController::applicationDidBecomeActive(platform::UIApplication&)
{
    std::puts("-> applicationDidBecomeActive()");
    std::fflush(stdout);
    removeSnapshotView();
    if (g_ControllerState.engineReady)
    {
        if (HostIsPaused() && !g_ControllerState.pausedAtResign)
        {
            HostWillResume();
            QueltPause(false);
        }
        HostSetFocus(true);
    }
    else if (!g_ControllerState.startScheduled)
    {
        g_ControllerState.startScheduled = true;
        platform::MainQueue().PostAfter(0.0, [this] { startQuelt(); });
    }
    g_ControllerState.resigned = false;
}

void QueltAppController::removeSnapshotView()
{
    platform::DispatchMainAsync([this] {
        if (_snapshotView)
        {
            _snapshotView->removeFromSuperview();
            _snapshotView.reset();
        }
    });
}

std::shared_ptr<platform::UIView> QueltAppController::createSnapshotView()
{
    if (!_rootView)
        return nullptr;
    auto snapshot = std::make_shared<platform::UIView>(_rootView->bounds());
    snapshot->accessibilityIdentifier = "QueltSnapshotView";
    return snapshot;
}

void QueltAppController::applicationWillResignActive(platform::UIApplication&)
{
    std::puts("-> applicationWillResignActive()");
    std::fflush(stdout);
    if (g_ControllerState.engineReady)
    {
        HostSetFocus(false);
        g_ControllerState.pausedAtResign = HostIsPaused();
        const PlayerSettings* settings = GetPlayerSettingsPtr();
        if (!g_ControllerState.pausedAtResign && !(settings && settings->iosUseCustomAppBackgroundBehavior))
        {
            HostWillPause();
            repaint();
            QueltPause(true);
            platform::DispatchMainAsync([this] {
                if (!g_ControllerState.resigned)
                    return;
                _snapshotView = createSnapshotView();
                if (_snapshotView && _rootView)
                    _rootView->addSubview(_snapshotView);
            });
        }
    }
    g_ControllerState.resigned = true;
}

void QueltAppController::applicationDidEnterBackground(platform::UIApplication&)
{
    std::puts("-> applicationDidEnterBackground()");
    std::fflush(stdout);
}

void QueltAppController::applicationWillEnterForeground(platform::UIApplication&)
{
    std::puts("-> applicationWillEnterForeground()");
    std::fflush(stdout);
    if (g_ControllerState.engineReady && _queltView)
        _queltView->recreateRenderingSurfaceIfNeeded();
}

void QueltAppController::applicationDidReceiveMemoryWarning(platform::UIApplication&)
{
    std::puts("WARNING -> applicationDidReceiveMemoryWarning()");
    std::fflush(stdout);
    HostLowMemory();
}

void QueltAppController::applicationWillTerminate(platform::UIApplication&)
{
    std::puts("-> applicationWillTerminate()");
    std::fflush(stdout);
    HostShutdown();
    StopMotionSensors();
}

bool QueltAppController::applicationOpenURLOptions(platform::UIApplication&, const std::string& url, const platform::Value& options)
{
    platform::Value info = platform::Value::object();
    if (!url.empty())
        info["url"] = url;
    if (options.is_object() && options.contains("sourceApplication"))
        info["sourceApplication"] = options["sourceApplication"];
    if (options.is_object() && options.contains("annotation"))
        info["annotation"] = options["annotation"];
    if (!url.empty())
        SetPlayerSettingsAbsoluteURL(url);
    PostNotification(kOnOpenURL, info);
    return true;
}

bool QueltAppController::applicationContinueUserActivity(platform::UIApplication&, const std::string& webpageURL)
{
    if (!webpageURL.empty())
        SetPlayerSettingsAbsoluteURL(webpageURL);
    return true;
}

void QueltAppController::applicationHandleEventsForBackgroundURLSession(platform::UIApplication&, const std::string& identifier,
                                                                        std::function<void()> completionHandler)
{
    std::map<std::string, std::any> info;
    info[identifier] = std::move(completionHandler);
    platform::NotificationCenter::Default().Post(kHandleEventsForBackgroundURLSession, this, info);
}

void QueltAppController::applicationDidReceiveLocalNotification(platform::UIApplication&, const platform::Value& notification)
{
    PostNotification(kDidReceiveLocalNotification, notification);
    m_LocalNotifications.push_back(notification);
}

unsigned QueltAppController::applicationSupportedInterfaceOrientationsForWindow(platform::UIApplication&, platform::UIWindow* window)
{
    if (!window || !window->rootViewController())
        return 30;
    return window->rootViewController()->supportedInterfaceOrientations() | g_ControllerState.statusBarOrientationMask;
}

void QueltAppController::applicationWillChangeStatusBarOrientation(platform::UIApplication&, int orientation, double)
{
    g_ControllerState.statusBarOrientationMask = orientation >= 0 && orientation < 32 ? 1u << orientation : 0;
}

void QueltAppController::startQuelt()
{
    if (g_ControllerState.engineReady)
    {
        ControllerAssertion("[QueltAppController startQuelt:] called after Quelt has been initialized", 122);
        return;
    }
    HostStartGraphics();
    HostGfxInited();
    DisplayManager::Instance().updateDisplayListCacheInQuelt();
    HostLoadFirstScene();
    showGameUI();
    createDisplayLink();
    HostSetFocus(true);
}

void QueltAppController::createUI()
{
    _rootController = std::make_shared<platform::UIViewController>();
    _rootView = _queltView;
    _window->setRootViewController(_rootController);
    if (_queltView)
        _window->addSubview(_queltView);
    _window->makeKeyAndVisible();
}

void QueltAppController::showGameUI()
{
    g_ControllerState.engineReady = true;
    if (_window)
        _window->hidden = false;
}

void QueltAppController::checkOrientationRequest()
{
    ScreenState& s = GetScreenState();
    if (!s.orientationRequestPending)
        return;
    s.orientationRequestPending = false;
    // Auto-rotation follows the device's orientation.
    const int o = s.autoRotationRequested ? platform::DeviceExtras().orientation : s.requestedOrientation;
    if (o >= 1 && o <= 4)
    {
        _curOrientation = o;
        s.orientation = o;
        if (_queltView)
            _queltView->onUpdateSurfaceSize(_queltView->bounds().size);
    }
}

void QueltAppController::createDisplayLink()
{
    const int maximum = platform::ScreenProperties(platform::UIScreen::mainScreen()).maximumFramesPerSecond;
    _displayLink = std::make_unique<platform::DisplayLink>(platform::MainQueue(), [this](platform::DisplayLink&) { repaintDisplayLink(); },
                                                           maximum > 0 ? maximum : 60);
    callbackFramerateChange(-1);
}

void QueltAppController::destroyDisplayLink()
{
    if (_displayLink)
    {
        _displayLink->Invalidate();
        _displayLink.reset();
    }
}

void QueltAppController::repaintDisplayLink()
{
    if (_displayLink)
        _displayLink->SetPaused(true);
    if (!g_ControllerState.resigned)
    {
        repaint();
        processTouchEvents();
    }
    if (_displayLink)
        _displayLink->SetPaused(false);
}

void QueltAppController::repaint()
{
    checkOrientationRequest();
    if (_queltView)
        _queltView->recreateRenderingSurfaceIfNeeded();
    DeliverFrameEvents();
    if (HostIsPaused())
        return;
    DisplayConnection* main = DisplayManager::Exists() ? DisplayManager::Instance().mainDisplay() : nullptr;
    ScopedGLESContext scope(main ? main->surface() : nullptr);
    StartFrameRenderingAllDisplays();
    HostInputFrame();
    HostRunFrame(false);
    // End of the engine frame: what the device rendered is presented once
    // (by the device itself when it presented during the frame).
    if (DisplayManager::Exists())
    {
        if (!HostTakeDevicePresented())
            HostPresent(nullptr);
        HostEndFrameRendering();
    }
}

void QueltAppController::processTouchEvents()
{
    if (g_Rendering.runLoopInputAllowed && !platform::ApplicationExtras().ignoringInteractionEvents)
        platform::MainQueue().RunUntilIdle();
}

void QueltAppController::callbackGfxInited()
{
    if (g_Rendering.selectedAPI == apiMetal)
        InitRenderingMTL();
    else if (g_Rendering.selectedAPI == apiOpenGLES2 || g_Rendering.selectedAPI == apiOpenGLES3)
        InitRenderingGLES();
    g_Rendering.renderingReady = true;
    shouldAttachRenderDelegate();
    if (_mainDisplay)
        _mainDisplay->initRendering();
    if (renderDelegate && _mainDisplay)
        renderDelegate->mainDisplayInited(_mainDisplay->surface());
    if (_queltView)
        _queltView->recreateRenderingSurface();
    if (_mainDisplay && _mainDisplay->surface())
        _mainDisplay->surface()->allowFrameReadback = 1;
}

void QueltAppController::callbackPresent(const void*)
{
    if (g_Rendering.noPresent || g_ControllerState.resigned || !DisplayManager::Exists())
        return;
    DisplayManager& dm = DisplayManager::Instance();
    if (g_Rendering.selectedAPI == apiMetal)
    {
        if (_mainDisplay)
            _mainDisplay->present();
        dm.enumerateNonMainDisplaysWithBlock([](DisplayConnection& c) { PresentOnSecondQueueMTL(c.surfaceMTL()); });
        // The device commits its frame's command buffer.
        if (QueltCurrentMTLCommandBuffer())
        {
            QueltCurrentMTLCommandBuffer()->commit();
            QueltCurrentMTLCommandBuffer().reset();
        }
    }
    else
        dm.present();
}

void QueltAppController::callbackFramerateChange(int fps)
{
    const int maximum = platform::ScreenProperties(platform::UIScreen::mainScreen()).maximumFramesPerSecond;
    const int max = maximum > 0 ? maximum : 60;
    if (fps <= 0)
        fps = HostTargetFrameRate();
    g_Rendering.runLoopInputAllowed = fps >= max && HostProcessorCount() > 1;
    if (_displayLink)
        _displayLink->SetPreferredFramesPerSecond(std::min(max, fps));
}

void QueltAppController::selectRenderingAPI()
{
    if (g_Rendering.selected)
    {
        ControllerAssertion("[QueltAppController selectRenderingApi] called twice", 142);
        return;
    }
    g_Rendering.selected = true;
    g_Rendering.selectedAPI = apiNone;
    // Without graphics (batch mode or no graphics) there is no rendering API.
    if (IsBatchmode() || IsNoGraphics())
        return;
    int list[3];
    const int count = HostGraphicsAPIList(3, list);
    for (int i = 0; i < count; ++i)
    {
        if (list[i] == apiMetal)
        {
            // The framework loads only where a device exists; a missing one unloads it again.
            platform::MTLDevicePtr device = platform::MTLCreateSystemDefaultDevice();
            if (device)
            {
                g_Rendering.metalDevice = device;
                g_Rendering.selectedAPI = apiMetal;
                return;
            }
        }
        else if (list[i] == apiOpenGLES2 || list[i] == apiOpenGLES3)
        {
            g_Rendering.glesContext = EAGLContext::initWithAPI(list[i]);
            if (g_Rendering.glesContext)
            {
                g_Rendering.selectedAPI = list[i];
                return;
            }
        }
    }
}

int QueltAppController::renderingAPI() const
{
    if (g_Rendering.selectedAPI == 0)
        ControllerAssertion("[QueltAppController renderingAPI] called before [QueltAppController selectRenderingApi]", 148);
    return g_Rendering.selectedAPI;
}

bool QueltAppController::paused() const { return HostIsPaused(); }
void QueltAppController::setPaused(bool paused) { QueltPause(paused); }

void HostQuit()
{
    g_ControllerState.resigned = true;
    if (g_Controller && g_Controller->quitHandler)
    {
        g_Controller->quitHandler();
        return;
    }
    HostExit(0);
}

void HostStopDisplayLink()
{
    if (g_Controller)
        g_Controller->destroyDisplayLink();
}

bool HostRenderingReady() { return g_Rendering.renderingReady; }
bool& HostNoPresent() { return g_Rendering.noPresent; }
bool HostRunLoopInputAllowed() { return g_Rendering.runLoopInputAllowed; }

void HostGfxInited()
{
    if (g_Controller)
        g_Controller->callbackGfxInited();
}

void HostPresent(const void* frameStats)
{
    if (g_Controller)
        g_Controller->callbackPresent(frameStats);
}

void HostFramerateChanged(int fps)
{
    if (g_Controller)
        g_Controller->callbackFramerateChange(fps);
}

void HostInitMainDisplayRendering()
{
    if (g_Controller && g_Controller->mainDisplay())
        g_Controller->mainDisplay()->initRendering();
}

int HostRenderingAPI() { return g_Rendering.selectedAPI; }
EAGLContext* HostGLESContext() { return g_Rendering.glesContext.get(); }
platform::MTLDevicePtr HostMetalDevice() { return g_Rendering.metalDevice; }
bool HostHasGLESExtension(const char* name) { return g_Rendering.glesContext && g_Rendering.glesContext->hasExtension(name); }

namespace
{
QueltDisplaySurfaceBase* MainSurface()
{
    if (!DisplayManager::Exists() || !DisplayManager::Instance().mainDisplay())
        return nullptr;
    return DisplayManager::Instance().mainDisplay()->surface();
}
} // namespace

unsigned HostMainSystemFramebuffer()
{
    QueltDisplaySurfaceBase* s = MainSurface();
    return s && s->api != apiMetal ? static_cast<QueltDisplaySurfaceGLES*>(s)->systemFramebuffer : 0;
}

unsigned HostMainTargetFramebuffer()
{
    QueltDisplaySurfaceBase* s = MainSurface();
    return s && s->api != apiMetal ? static_cast<QueltDisplaySurfaceGLES*>(s)->targetFramebuffer : 0;
}

RenderSurfaceBase* HostMainColorSurface() { return MainSurface() ? MainSurface()->engineColorBuffer : nullptr; }
RenderSurfaceBase* HostMainDepthSurface() { return MainSurface() ? MainSurface()->engineDepthBuffer : nullptr; }
void HostSetMainRenderTarget() { SetDisplayRenderTarget(HostMainColorSurface(), HostMainDepthSurface()); }

void HostEndFrameRendering()
{
    if (DisplayManager::Exists())
        DisplayManager::Instance().endFrameRendering();
}

namespace
{
EAGLContext* g_DeviceContext = nullptr;
} // namespace

void OnCurrentContextChanged(EAGLContext* context) { g_DeviceContext = context; }
bool EAGLContextIsCurrent() { return EAGLContext::currentContext() != nullptr; }
void HostTextureDeleted(unsigned) {}

int HostGraphicsAPIList(int capacity, int* out)
{
    // Without build settings there is no list: OpenGL ES 2, as for an empty one.
    const BuildSettings* build = GetBuildSettingsPtr();
    const int n = build ? std::min(capacity, static_cast<int>(build->m_GraphicsAPIs.size())) : 0;
    int count = 0;
    for (int i = 0; i < n; ++i)
    {
        const int32_t api = build->m_GraphicsAPIs[static_cast<size_t>(i)];
        const int mapped = api == 8 ? apiOpenGLES2 : api == 11 ? apiOpenGLES3 : api == 16 ? apiMetal : 0;
        if (mapped)
            out[count++] = mapped;
    }
    if (count == 0 && capacity > 0)
        out[count++] = apiOpenGLES2;
    return count;
}

int HostTargetFrameRate()
{
    int fps = GetTargetFrameRate();
    if (fps < 1)
        if (IXRDisplayDevice* xr = GetXRDisplayDevice(); xr && !xr->HasOwnFrameRate())
            fps = static_cast<int>(xr->GetRefreshRate());
    return fps < 1 ? 30 : fps;
}

void HostScreenSize(int* width, int* height)
{
    *width = GetScreenManager().GetWidth();
    *height = GetScreenManager().GetHeight();
}

float HostContentScale(platform::UIScreen* screen)
{
    const PlayerSettings* ps = GetPlayerSettingsPtr();
    if (!ps || ps->resolutionScalingMode != 1 || ps->targetPixelDensity <= 0 || !screen)
        return -1.0f;
    const float target = static_cast<float>(ps->targetPixelDensity) * GetQualitySettings().resolutionScalingFixedDPIFactor;
    const float screenDPI = GetScreenManager().GetDPI();
    if (screenDPI > target)
        return static_cast<float>(platform::ScreenNativeScale(*screen)) * (target / screenDPI);
    return -1.0f;
}

void HostRecreateEngineSurfaces(QueltDisplaySurfaceBase* surface, const RenderingSurfaceParams&)
{
    if (!surface)
        return;
    SetScreenSize(surface->engineColorBuffer ? surface->engineColorBuffer->width : surface->targetWidth,
                  surface->engineColorBuffer ? surface->engineColorBuffer->height : surface->targetHeight);
    SetDisplayRenderTarget(surface->engineColorBuffer, nullptr);
    if (surface->api == apiMetal)
        StartFrameRenderingMTL(static_cast<QueltDisplaySurfaceMTL*>(surface));
}

void HostRenderDelegateFrameResolved()
{
    if (g_Controller && g_Controller->renderDelegate)
        g_Controller->renderDelegate->onFrameResolved();
}

FrameReadbackHook* HostFrameReadbackHook() { return g_ReadbackHook; }
void HostSetFrameReadbackHook(FrameReadbackHook* hook) { g_ReadbackHook = hook; }

void HostResetRenderingStateForTesting()
{
    if (EAGLContext::currentContext())
        EAGLContext::setCurrentContext(nullptr);
    g_Rendering = RenderingState();
    g_ControllerState = AppControllerState();
}
