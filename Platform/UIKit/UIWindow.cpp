#include "Platform/UIKit/UIWindow.h"

#include "Platform/UIKit/UIViewController.h"

#include <algorithm>
#include <sys/utsname.h>

namespace platform {

UIScreen& UIScreen::mainScreen()
{
    static UIScreen screen;
    return screen;
}

UIWindow::UIWindow() : UIWindow(UIScreen::mainScreen().bounds()) {}

UIWindow::UIWindow(CGRect frame) : UIView(frame)
{
    hidden = true;
    UIApplication::sharedApplication().m_Windows.push_back(this);
}

UIWindow::~UIWindow()
{
    auto& app = UIApplication::sharedApplication();
    std::erase(app.m_Windows, this);
    if (app.m_Key == this)
        app.m_Key = nullptr;
}

UIEdgeInsets UIWindow::safeAreaInsets() const
{
    const UIScreen& screen = UIScreen::mainScreen();
    // Only a window that covers the screen lies under its notch and home bar.
    if (frame().size == screen.bounds().size)
        return screen.safeAreaInsets;
    return {};
}

void UIWindow::setRootViewController(std::shared_ptr<UIViewController> controller)
{
    if (m_Root == controller)
        return;
    if (m_Root && m_Root->isViewLoaded())
        m_Root->view().removeFromSuperview();
    m_Root = std::move(controller);
    if (m_Root) {
        auto view = m_Root->viewPtr();
        view->setFrame(bounds());
        addSubview(view);
        m_Root->viewWillAppear(false);
        m_Root->viewDidAppear(false);
    }
}

void UIWindow::makeKeyWindow() { UIApplication::sharedApplication().m_Key = this; }

void UIWindow::makeKeyAndVisible()
{
    hidden = false;
    makeKeyWindow();
}

bool UIWindow::isKeyWindow() const { return UIApplication::sharedApplication().m_Key == this; }

UIApplication& UIApplication::sharedApplication()
{
    static UIApplication app;
    return app;
}

std::vector<UIWindow*> UIApplication::windows() const
{
    std::vector<UIWindow*> out = m_Windows;
    std::stable_sort(out.begin(), out.end(), [](UIWindow* a, UIWindow* b) { return a->windowLevel < b->windowLevel; });
    return out;
}

bool UIApplication::canOpenURL(const std::string& url) const
{
    auto colon = url.find(':');
    if (colon == std::string::npos)
        return false;
    std::string scheme = url.substr(0, colon);
    return scheme == "http" || scheme == "https" || m_Schemes.count(scheme) > 0;
}

bool UIApplication::openURL(const std::string& url)
{
    if (!canOpenURL(url))
        return false;
    m_Opened.push_back(url);
    return true;
}

void UIApplication::resetForTesting()
{
    m_Key = nullptr;
    m_Schemes.clear();
    m_Opened.clear();
}

UIDevice& UIDevice::currentDevice()
{
    static UIDevice device;
    return device;
}

std::string UIDevice::machine() const
{
    struct utsname u;
    if (::uname(&u) != 0)
        return {};
    return u.machine;
}

} // namespace platform
