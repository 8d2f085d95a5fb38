#include "SDK/Velora/UI/VLInterfaceHelper.h"

#include "SDK/Velora/Core/VLConfigure.h"
#include "SDK/Velora/Login/VLUserController.h"

#include <algorithm>
#include <cmath>

using platform::UIApplication;
using platform::UIScreen;
using platform::UIWindow;

double VLScaledLength(double v)
{
    double m = VLInterfaceHelper::vl_deviceWidth();
    return std::ceil(static_cast<float>(v * m / 375.0));
}

std::vector<UIWindow*> VLInterfaceHelper::vl_allWindows()
{
    // The stand-in has no scenes: the application's window list.
    return UIApplication::sharedApplication().windows();
}

namespace {
UIWindow* FindWindow(double level, long tag)
{
    for (UIWindow* w : VLInterfaceHelper::vl_allWindows())
        if (w->windowLevel == level && w->tag == tag)
            return w;
    return nullptr;
}
} // namespace

UIWindow* VLInterfaceHelper::vl_interfaceWindow()
{
    return FindWindow(VLConfigure::interfaceWindowLevel(), VLConfigure::interfaceWindowTag());
}

UIWindow* VLInterfaceHelper::vl_suspensionWindow()
{
    return FindWindow(VLConfigure::suspensionWindowLevel(), VLConfigure::suspensionWindowTag());
}

UIWindow* VLInterfaceHelper::vl_keyWindow()
{
    for (UIWindow* w : vl_allWindows())
        if (w->isKeyWindow())
            return w;
    return nullptr;
}

UIWindow* VLInterfaceHelper::vl_gameWindow()
{
    auto all = vl_allWindows();
    return all.empty() ? nullptr : all.front();
}

UIWindow* VLInterfaceHelper::vl_topVisibleWindow()
{
    UIWindow* w = vl_interfaceWindow();
    if (!w || w->hidden)
        w = vl_gameWindow();
    if (!w || w->hidden)
        w = vl_keyWindow();
    return w;
}

std::shared_ptr<VLUserController> VLInterfaceHelper::userController()
{
    UIWindow* w = vl_interfaceWindow();
    if (!w)
        return nullptr;
    return std::dynamic_pointer_cast<VLUserController>(w->rootViewController());
}

platform::UIEdgeInsets VLInterfaceHelper::vl_safeAreaInsets()
{
    auto all = vl_allWindows();
    UIWindow* w = all.empty() ? nullptr : all.front();
    if (w && !w->isKeyWindow()) {
        UIWindow* key = UIApplication::sharedApplication().keyWindow();
        if (key && key->bounds() == UIScreen::mainScreen().bounds())
            w = key;
    }
    return w ? w->safeAreaInsets() : platform::UIEdgeInsets{};
}

bool VLInterfaceHelper::vl_isIPhoneXSeries()
{
    // Windows here always offer safe-area insets.
    return vl_safeAreaInsets().bottom > 0;
}

bool VLInterfaceHelper::vl_isHorizontalScreenGame()
{
    unsigned mask = VLConfigure::orientationMask();
    return mask == 24 || mask == 16 || mask == 8;
}

double VLInterfaceHelper::vl_deviceWidth()
{
    auto b = UIScreen::mainScreen().bounds();
    return std::min(b.size.width, b.size.height);
}

double VLInterfaceHelper::vl_deviceHeight()
{
    auto b = UIScreen::mainScreen().bounds();
    return std::max(b.size.width, b.size.height);
}

double VLInterfaceHelper::vl_interfaceHorizontalWidth()
{
    return std::ceil(static_cast<float>(360.0 * vl_deviceWidth() / 375.0));
}
double VLInterfaceHelper::vl_interfaceHorizontalHeight() { return vl_deviceWidth(); }
double VLInterfaceHelper::vl_interfaceVerticalWidth() { return vl_deviceWidth() - VLScaledLength(60); }
double VLInterfaceHelper::vl_interfaceVerticalHeight() { return vl_deviceHeight() * 0.65; }
double VLInterfaceHelper::vl_interfaceWidth()
{
    return vl_isHorizontalScreenGame() ? vl_interfaceHorizontalWidth() : vl_interfaceVerticalWidth();
}
double VLInterfaceHelper::vl_interfaceHeight()
{
    return vl_isHorizontalScreenGame() ? vl_interfaceHorizontalHeight() : vl_interfaceVerticalHeight();
}
double VLInterfaceHelper::vl_suspensionWindowWidth() { return VLScaledLength(50); }
