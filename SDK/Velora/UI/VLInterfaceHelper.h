#pragma once
// Finding the SDK's windows and the login view controller, and the sizes of
// pages for this screen and this game's orientation. Everything reads the
// live state of the application on each call; nothing is cached.
#include "Platform/UIKit/UIWindow.h"

#include <memory>
#include <vector>

class VLUserController;

// S(v): a length given for a 375-point design screen, scaled to the smaller
// side m of the main screen: ceilf((float)(v * m / 375)).
double VLScaledLength(double v);

class VLInterfaceHelper {
public:
    VLInterfaceHelper() = delete;

    static std::shared_ptr<VLUserController> userController();
    static platform::UIWindow* vl_topVisibleWindow();
    static platform::UIWindow* vl_interfaceWindow();
    static platform::UIWindow* vl_suspensionWindow();
    static platform::UIWindow* vl_keyWindow();
    static platform::UIWindow* vl_gameWindow();
    static bool vl_isIPhoneXSeries();
    static platform::UIEdgeInsets vl_safeAreaInsets();
    static std::vector<platform::UIWindow*> vl_allWindows();
    static bool vl_isHorizontalScreenGame();
    static double vl_deviceWidth();
    static double vl_deviceHeight();
    static double vl_interfaceHorizontalWidth();
    static double vl_interfaceHorizontalHeight();
    static double vl_interfaceVerticalWidth();
    static double vl_interfaceVerticalHeight();
    static double vl_interfaceWidth();
    static double vl_interfaceHeight();
    static double vl_suspensionWindowWidth();
};
