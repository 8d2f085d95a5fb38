#pragma once
// The application delegate of the player: turns the application's life-cycle
// callbacks into the host's engine entry points, drives one engine frame per
// display-link tick, chooses the rendering API and answers the graphics
// device's callbacks. A game subclass registers under its own name and
// stores that name in g_QueltAppControllerClassName from its class-load hook.
#include "PlatformDependent/iPhonePlayer/DisplaySurface.h"

#include "Platform/RunLoop/Timer.h"
#include "Platform/UIKit/UIApplicationMain.h"
#include "Platform/UIKit/UIViewController.h"

#include <functional>
#include <memory>
#include <vector>

class QueltView;
class DisplayConnection;
class EAGLContext;

// Render plug-in delegate: every method is optional (the default does nothing
// and answers that it is not implemented).
class RenderPluginDelegate
{
public:
    virtual ~RenderPluginDelegate() = default;
    virtual void mainDisplayInited(QueltDisplaySurfaceBase*) {}
    virtual bool onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams*) { return false; }
    virtual bool onAfterMainDisplaySurfaceRecreate() { return false; }
    virtual bool onFrameResolved() { return false; }
};

class QueltAppController : public platform::UIApplicationLifecycleDelegate
{
public:
    QueltAppController();
    ~QueltAppController() override;

    // Hooks for subclasses.
    virtual void preStartQuelt() {}
    virtual void shouldAttachRenderDelegate() {}
    virtual std::shared_ptr<QueltView> createQueltView();

    // Application callbacks.
    bool applicationWillFinishLaunchingWithOptions(platform::UIApplication& app, const platform::Value& options) override;
    bool applicationDidFinishLaunchingWithOptions(platform::UIApplication& app, const platform::Value& options) override;
    void applicationDidBecomeActive(platform::UIApplication& app) override;
    void applicationWillResignActive(platform::UIApplication& app) override;
    void applicationDidEnterBackground(platform::UIApplication& app) override;
    void applicationWillEnterForeground(platform::UIApplication& app) override;
    void applicationDidReceiveMemoryWarning(platform::UIApplication& app) override;
    void applicationWillTerminate(platform::UIApplication& app) override;
    bool applicationOpenURLOptions(platform::UIApplication& app, const std::string& url, const platform::Value& options) override;
    bool applicationContinueUserActivity(platform::UIApplication& app, const std::string& webpageURL) override;
    void applicationHandleEventsForBackgroundURLSession(platform::UIApplication& app, const std::string& identifier,
                                                        std::function<void()> completionHandler) override;
    void applicationDidReceiveLocalNotification(platform::UIApplication& app, const platform::Value& notification) override;
    unsigned applicationSupportedInterfaceOrientationsForWindow(platform::UIApplication& app, platform::UIWindow* window) override;
    void applicationWillChangeStatusBarOrientation(platform::UIApplication& app, int orientation, double duration) override;

    void startQuelt();
    void removeSnapshotView();
    std::shared_ptr<platform::UIView> createSnapshotView();
    void createUI();
    void showGameUI();
    void checkOrientationRequest();
    void notifyHideHomeButtonChange() {}
    void notifyDeferSystemGesturesChange() {}

    // Rendering.
    void createDisplayLink();
    void destroyDisplayLink();
    void repaintDisplayLink();
    void repaint();
    void processTouchEvents();
    void callbackGfxInited();
    void callbackPresent(const void* frameStats);
    void callbackFramerateChange(int fps);
    void selectRenderingAPI();
    int renderingAPI() const;
    bool paused() const;
    void setPaused(bool paused);

    QueltView* queltView() const { return _queltView.get(); }
    platform::DisplayLink* queltDisplayLink() const { return _displayLink.get(); }
    platform::UIWindow* window() const { return _window.get(); }
    platform::UIView* rootView() const { return _rootView.get(); }
    platform::UIViewController* rootViewController() const { return _rootController.get(); }
    platform::UIView* snapshotView() const { return _snapshotView.get(); }
    DisplayConnection* mainDisplay() const { return _mainDisplay; }
    int interfaceOrientation() const { return static_cast<int>(_curOrientation); }
    std::shared_ptr<RenderPluginDelegate> renderDelegate;
    std::function<void()> quitHandler;

    // Notifications with their user info, in posting order (also posted to the default centre).
    static const char* const kWillFinishLaunchingWithOptions;
    static const char* const kDidReceiveLocalNotification;
    static const char* const kOnOpenURL;
    static const char* const kHandleEventsForBackgroundURLSession;
    const std::vector<platform::Value>& receivedLocalNotifications() const { return m_LocalNotifications; }

private:
    std::shared_ptr<QueltView> _queltView;
    std::unique_ptr<platform::DisplayLink> _displayLink;
    std::shared_ptr<platform::UIWindow> _window;
    std::shared_ptr<platform::UIView> _rootView;
    std::shared_ptr<platform::UIViewController> _rootController;
    std::shared_ptr<platform::UIView> _snapshotView;
    DisplayConnection* _mainDisplay = nullptr;
    std::shared_ptr<platform::UIViewController> _viewControllerForOrientation[5];
    int64_t _curOrientation = 1;
    std::vector<platform::Value> m_LocalNotifications;
};

// The one controller (set when it is created).
QueltAppController* GetAppController();

// Process-wide controller state.
struct AppControllerState
{
    bool engineReady = false;
    bool resigned = false;
    bool pausedAtResign = false;
    bool startScheduled = false;
    unsigned statusBarOrientationMask = 0;
};
AppControllerState& GetAppControllerState();

// Process-wide rendering state and the functions the graphics device calls.
bool HostRenderingReady();
bool& HostNoPresent();
bool HostRunLoopInputAllowed();
void HostGfxInited();
void HostPresent(const void* frameStats);
void HostFramerateChanged(int fps);
void HostInitMainDisplayRendering();
int HostRenderingAPI();
EAGLContext* HostGLESContext();
platform::MTLDevicePtr HostMetalDevice();
bool HostHasGLESExtension(const char* name);
unsigned HostMainSystemFramebuffer();
unsigned HostMainTargetFramebuffer();
RenderSurfaceBase* HostMainColorSurface();
RenderSurfaceBase* HostMainDepthSurface();
void HostSetMainRenderTarget();
void HostEndFrameRendering();
void OnCurrentContextChanged(EAGLContext* context);
bool EAGLContextIsCurrent();
void HostTextureDeleted(unsigned textureName);
int HostGraphicsAPIList(int capacity, int* out);
int HostTargetFrameRate();
void HostScreenSize(int* width, int* height);
float HostContentScale(platform::UIScreen* screen);
void HostRecreateEngineSurfaces(QueltDisplaySurfaceBase* surface, const RenderingSurfaceParams& params);
void HostRenderDelegateFrameResolved();

// The frame read-back hook another part of the engine may register.
class FrameReadbackHook
{
public:
    virtual ~FrameReadbackHook() = default;
    virtual bool wantsFrame() = 0;
    virtual void readFrame(uint32_t width, uint32_t height) = 0;
};
FrameReadbackHook* HostFrameReadbackHook();
void HostSetFrameReadbackHook(FrameReadbackHook* hook);

// Forgets the selected API and the process-wide controller state (tests).
void HostResetRenderingStateForTesting();
