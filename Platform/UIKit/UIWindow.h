#pragma once
// Screens, windows, the application object and the device of the UI stand-in.
#include "Platform/UIKit/UIView.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace platform {

class UIViewController;

class UIScreen {
public:
    static UIScreen& mainScreen();
    CGRect bounds() const { return m_Bounds; }
    double scale() const { return m_Scale; }
    // Sets the main screen's size in points and its scale (the host at start,
    // tests for each device they model). Default 375 x 667 at scale 2.
    void configure(CGSize size, double scale) { m_Bounds = {{0, 0}, size}; m_Scale = scale; }
    // The safe-area insets full-screen windows get on this screen.
    UIEdgeInsets safeAreaInsets;

private:
    CGRect m_Bounds{{0, 0}, {375, 667}};
    double m_Scale = 2.0;
};

inline constexpr double UIWindowLevelNormal = 0.0;
inline constexpr double UIWindowLevelStatusBar = 1000.0;
inline constexpr double UIWindowLevelAlert = 2000.0;

class UIWindow : public UIView {
public:
    // A window joins the application's window list when made and leaves it
    // when destroyed; it starts hidden.
    UIWindow();
    explicit UIWindow(CGRect frame);
    ~UIWindow() override;

    UIWindow* window() const override { return const_cast<UIWindow*>(this); }
    UIEdgeInsets safeAreaInsets() const override;

    double windowLevel = UIWindowLevelNormal;
    std::shared_ptr<UIViewController> rootViewController() const { return m_Root; }
    void setRootViewController(std::shared_ptr<UIViewController> controller);

    void makeKeyWindow();
    void makeKeyAndVisible();
    bool isKeyWindow() const;

private:
    std::shared_ptr<UIViewController> m_Root;
};

class UIApplicationDelegate {
public:
    virtual ~UIApplicationDelegate() = default;
    virtual bool applicationDidFinishLaunching(class UIApplication& app) { return true; }
    virtual void applicationDidBecomeActive(class UIApplication& app) {}
    virtual void applicationWillResignActive(class UIApplication& app) {}
    virtual void applicationDidEnterBackground(class UIApplication& app) {}
    virtual void applicationWillEnterForeground(class UIApplication& app) {}
    virtual void applicationWillTerminate(class UIApplication& app) {}
    virtual bool applicationOpenURL(class UIApplication& app, const std::string& url) { return false; }
    virtual unsigned applicationSupportedInterfaceOrientationsForWindow(class UIApplication& app, UIWindow* window)
    {
        return UIInterfaceOrientationMaskAll;
    }
};

enum class UIApplicationState { Active, Inactive, Background };

class UIApplication {
public:
    static UIApplication& sharedApplication();

    // Every window, lowest level first (windows of one level in the order
    // they were made).
    std::vector<UIWindow*> windows() const;
    UIWindow* keyWindow() const { return m_Key; }

    UIApplicationDelegate* delegate() const { return m_Delegate; }
    void setDelegate(UIApplicationDelegate* delegate) { m_Delegate = delegate; }
    UIApplicationState applicationState = UIApplicationState::Active;

    // Outside URLs: the schemes that some installed application answers, and
    // a record of what was opened (nothing leaves the process).
    void registerOpenableScheme(const std::string& scheme) { m_Schemes.insert(scheme); }
    bool canOpenURL(const std::string& url) const;
    bool openURL(const std::string& url);
    const std::vector<std::string>& openedURLs() const { return m_Opened; }

    // Drops the key window and forgets opened URLs and schemes (tests).
    void resetForTesting();

private:
    friend class UIWindow;
    std::vector<UIWindow*> m_Windows;
    UIWindow* m_Key = nullptr;
    UIApplicationDelegate* m_Delegate = nullptr;
    std::set<std::string> m_Schemes;
    std::vector<std::string> m_Opened;
};

class UIDevice {
public:
    static UIDevice& currentDevice();
    std::string systemName = "iOS";
    std::string systemVersion = "16.0";
    std::string model = "iPhone";
    // The hardware model identifier (the machine field of uname).
    std::string machine() const;
};

} // namespace platform
