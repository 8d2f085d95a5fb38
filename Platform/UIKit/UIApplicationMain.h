#pragma once
// The application's life cycle in the UI stand-in: UIApplicationMain creates
// the application delegate by class name (classes register with
// QUELT_REGISTER_CLASS(platform::UIApplicationDelegate, Name)), launches it,
// makes it active and runs the main queue until the application stops, then
// terminates it. UIApplicationDriver sends the life-cycle events one by one,
// as the system would (tests, and the process entry on a stop signal).
#include "Platform/Foundation/Value.h"
#include "Platform/RunLoop/ClassRegistry.h"
#include "Platform/UIKit/UIWindow.h"

#include <memory>
#include <string>

namespace platform {

// The callbacks of UIApplicationDelegate's protocol that the base interface
// leaves out. A delegate that derives from this one receives them.
class UIApplicationLifecycleDelegate : public UIApplicationDelegate {
public:
    virtual bool applicationWillFinishLaunchingWithOptions(UIApplication& app, const Value& options) { return true; }
    virtual bool applicationDidFinishLaunchingWithOptions(UIApplication& app, const Value& options)
    {
        return applicationDidFinishLaunching(app);
    }
    virtual void applicationDidReceiveMemoryWarning(UIApplication& app) {}
    // Options keys: "sourceApplication", "annotation".
    virtual bool applicationOpenURLOptions(UIApplication& app, const std::string& url, const Value& options)
    {
        return applicationOpenURL(app, url);
    }
    virtual bool applicationContinueUserActivity(UIApplication& app, const std::string& webpageURL) { return false; }
    virtual void applicationHandleEventsForBackgroundURLSession(UIApplication& app, const std::string& identifier,
                                                                std::function<void()> completionHandler) {}
    virtual void applicationDidReceiveLocalNotification(UIApplication& app, const Value& notification) {}
    virtual void applicationWillChangeStatusBarOrientation(UIApplication& app, int orientation, double duration) {}
};

using ApplicationDelegateRegistry = ClassRegistry<UIApplicationDelegate>;

class UIApplicationDriver {
public:
    // Creates the delegate of the class `delegateClassName` and makes it the
    // shared application's delegate; null when no class has that name.
    static UIApplicationDelegate* CreateDelegate(const std::string& delegateClassName);
    static UIApplicationDelegate* Delegate();
    // Launch: will-finish then did-finish launching (with `options`).
    static bool Launch(const Value& options = Value::object());
    static void BecomeActive();
    static void ResignActive();
    static void EnterBackground();
    static void EnterForeground();
    static void ReceiveMemoryWarning();
    static void Terminate();
    static bool OpenURL(const std::string& url, const Value& options = Value::object());
    // Destroys the delegate (after Terminate) and clears the shared application's delegate.
    static void DestroyDelegate();
};

// Creates the delegate by class name, launches it, makes it active, runs the
// main queue until it is stopped, then resigns, enters the background and
// terminates. Returns 0; 1 when no delegate class has that name.
int UIApplicationMain(int argc, char** argv, const char* principalClassName, const char* delegateClassName);

} // namespace platform
