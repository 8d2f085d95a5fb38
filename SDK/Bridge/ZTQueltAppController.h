#pragma once
// The game's application delegate: the engine's application controller with
// every application event handed on to the SDK proxy after the engine has
// handled it. Written over its base so that the forwarding is the same for
// the player's controller (AppController/) and for the recording controller
// the tests use.
#include "Platform/UIKit/UIApplicationMain.h"
#include "Platform/UIKit/UIScreenExtras.h"
#include "SDK/Bridge/ZTBaseSdkProxy.h"

template <class EngineController>
class ZTQueltAppControllerT : public EngineController {
public:
    using App = platform::UIApplication;
    using Value = platform::Value;

    bool applicationWillFinishLaunchingWithOptions(App& app, const Value& options) override
    {
        EngineController::applicationWillFinishLaunchingWithOptions(app, options);
        if (auto proxy = ZTSdkProxyFactory::SdkProxy())
            proxy->applicationWillFinishLaunchingWithOptions(app, options);
        return true;
    }
    bool applicationDidFinishLaunchingWithOptions(App& app, const Value& options) override
    {
        EngineController::applicationDidFinishLaunchingWithOptions(app, options);
        platform::ApplicationExtras().applicationIconBadgeNumber = 0;
        if (auto proxy = ZTSdkProxyFactory::SdkProxy())
            proxy->applicationDidFinishLaunchingWithOptions(app, options);
        return true;
    }
    void applicationDidReceiveLocalNotification(App& app, const Value& notification) override
    {
        EngineController::applicationDidReceiveLocalNotification(app, notification);
        if (auto proxy = ZTSdkProxyFactory::SdkProxy())
            proxy->applicationDidReceiveLocalNotification(app, notification);
    }
    // The older open-URL callback: the engine controller has none, so only the proxy hears it.
    bool applicationOpenURLSourceApplication(App& app, const std::string& url, const std::string& sourceApplication,
                                             const Value& annotation)
    {
        if (auto proxy = ZTSdkProxyFactory::SdkProxy())
            proxy->applicationOpenURLSourceApplication(app, url, sourceApplication, annotation);
        return true;
    }
    bool applicationOpenURL(App& app, const std::string& url) override
    {
        if (auto proxy = ZTSdkProxyFactory::SdkProxy())
            proxy->applicationHandleOpenURL(app, url);
        return true;
    }
    // The engine does not record the URL for the scripts here: the channel layer alone receives it.
    bool applicationOpenURLOptions(App& app, const std::string& url, const Value& options) override
    {
        if (auto proxy = ZTSdkProxyFactory::SdkProxy())
            proxy->applicationOpenURLOptions(app, url, options);
        return true;
    }
    unsigned applicationSupportedInterfaceOrientationsForWindow(App& app, platform::UIWindow* window) override
    {
        if (auto proxy = ZTSdkProxyFactory::SdkProxy())
            return proxy->applicationSupportedInterfaceOrientationsForWindow(app, window);
        return platform::UIInterfaceOrientationMaskAll;
    }
    void applicationDidEnterBackground(App& app) override
    {
        EngineController::applicationDidEnterBackground(app);
        if (auto proxy = ZTSdkProxyFactory::SdkProxy())
            proxy->applicationDidEnterBackground(app);
    }
    void applicationWillEnterForeground(App& app) override
    {
        EngineController::applicationWillEnterForeground(app);
        if (auto proxy = ZTSdkProxyFactory::SdkProxy())
            proxy->applicationWillEnterForeground(app);
    }
    void applicationDidBecomeActive(App& app) override
    {
        EngineController::applicationDidBecomeActive(app);
        if (auto proxy = ZTSdkProxyFactory::SdkProxy())
            proxy->applicationDidBecomeActive(app);
    }
    void applicationWillResignActive(App& app) override
    {
        EngineController::applicationWillResignActive(app);
        if (auto proxy = ZTSdkProxyFactory::SdkProxy())
            proxy->applicationWillResignActive(app);
    }
    void applicationDidReceiveMemoryWarning(App& app) override
    {
        EngineController::applicationDidReceiveMemoryWarning(app);
        if (auto proxy = ZTSdkProxyFactory::SdkProxy())
            proxy->applicationDidReceiveMemoryWarning(app);
    }
    void applicationWillTerminate(App& app) override
    {
        EngineController::applicationWillTerminate(app);
        if (auto proxy = ZTSdkProxyFactory::SdkProxy())
            proxy->applicationWillTerminate(app);
    }
};
