#include "Platform/UIKit/UIApplicationMain.h"

#include "Platform/Foundation/MainQueue.h"

#include <cstdio>

namespace platform {

namespace {
std::unique_ptr<UIApplicationDelegate>& Owned()
{
    // Never destroyed at exit: a delegate still alive then (a process ended
    // with exit) must not outlive the run loops its timers point into.
    static auto* delegate = new std::unique_ptr<UIApplicationDelegate>();
    return *delegate;
}
UIApplicationLifecycleDelegate* Lifecycle()
{
    return dynamic_cast<UIApplicationLifecycleDelegate*>(Owned().get());
}
UIApplication& App() { return UIApplication::sharedApplication(); }
} // namespace

UIApplicationDelegate* UIApplicationDriver::CreateDelegate(const std::string& delegateClassName)
{
    Owned() = ApplicationDelegateRegistry::Instance().Create(delegateClassName);
    App().setDelegate(Owned().get());
    return Owned().get();
}

UIApplicationDelegate* UIApplicationDriver::Delegate() { return Owned().get(); }

bool UIApplicationDriver::Launch(const Value& options)
{
    UIApplicationDelegate* d = Owned().get();
    if (!d)
        return false;
    App().applicationState = UIApplicationState::Inactive;
    if (auto* l = Lifecycle()) {
        l->applicationWillFinishLaunchingWithOptions(App(), options);
        return l->applicationDidFinishLaunchingWithOptions(App(), options);
    }
    return d->applicationDidFinishLaunching(App());
}

void UIApplicationDriver::BecomeActive()
{
    App().applicationState = UIApplicationState::Active;
    if (auto* d = Owned().get())
        d->applicationDidBecomeActive(App());
}

void UIApplicationDriver::ResignActive()
{
    if (auto* d = Owned().get())
        d->applicationWillResignActive(App());
    App().applicationState = UIApplicationState::Inactive;
}

void UIApplicationDriver::EnterBackground()
{
    App().applicationState = UIApplicationState::Background;
    if (auto* d = Owned().get())
        d->applicationDidEnterBackground(App());
}

void UIApplicationDriver::EnterForeground()
{
    if (auto* d = Owned().get())
        d->applicationWillEnterForeground(App());
    App().applicationState = UIApplicationState::Inactive;
}

void UIApplicationDriver::ReceiveMemoryWarning()
{
    if (auto* l = Lifecycle())
        l->applicationDidReceiveMemoryWarning(App());
}

void UIApplicationDriver::Terminate()
{
    if (auto* d = Owned().get())
        d->applicationWillTerminate(App());
}

bool UIApplicationDriver::OpenURL(const std::string& url, const Value& options)
{
    if (auto* l = Lifecycle())
        return l->applicationOpenURLOptions(App(), url, options);
    if (auto* d = Owned().get())
        return d->applicationOpenURL(App(), url);
    return false;
}

void UIApplicationDriver::DestroyDelegate()
{
    App().setDelegate(nullptr);
    Owned().reset();
}

int UIApplicationMain(int, char**, const char*, const char* delegateClassName)
{
    if (!UIApplicationDriver::CreateDelegate(delegateClassName ? delegateClassName : "")) {
        std::fprintf(stderr, "UIApplicationMain: no application delegate class named '%s'\n",
                     delegateClassName ? delegateClassName : "");
        return 1;
    }
    UIApplicationDriver::Launch();
    UIApplicationDriver::BecomeActive();
    MainQueue().Run();
    UIApplicationDriver::ResignActive();
    MainQueue().RunUntilIdle();
    UIApplicationDriver::EnterBackground();
    UIApplicationDriver::Terminate();
    MainQueue().RunUntilIdle();
    return 0;
}

} // namespace platform
