#include "Platform/UIKit/UIScreenExtras.h"

#include "Platform/RunLoop/NotificationCenter.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace platform {

namespace {
std::mutex g_Mutex;
std::map<const UIScreen*, UIScreenProperties>& PropertyTable()
{
    static std::map<const UIScreen*, UIScreenProperties> table;
    return table;
}
std::vector<UIScreen*>& External()
{
    static std::vector<UIScreen*> screens;
    return screens;
}
} // namespace

UIScreenProperties& ScreenProperties(const UIScreen& screen)
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    return PropertyTable()[&screen];
}

double ScreenNativeScale(const UIScreen& screen)
{
    const double s = ScreenProperties(screen).nativeScale;
    return s > 0.0 ? s : screen.scale();
}

std::vector<UIScreen*> UIScreenScreens()
{
    std::vector<UIScreen*> list{&UIScreen::mainScreen()};
    std::lock_guard<std::mutex> lock(g_Mutex);
    list.insert(list.end(), External().begin(), External().end());
    return list;
}

void UIScreenConnect(UIScreen* screen)
{
    {
        std::lock_guard<std::mutex> lock(g_Mutex);
        auto& ext = External();
        if (!screen || screen == &UIScreen::mainScreen() || std::find(ext.begin(), ext.end(), screen) != ext.end())
            return;
        ext.push_back(screen);
    }
    NotificationCenter::Default().Post(UIScreenDidConnectNotification, screen);
}

void UIScreenDisconnect(UIScreen* screen)
{
    {
        std::lock_guard<std::mutex> lock(g_Mutex);
        auto& ext = External();
        auto it = std::find(ext.begin(), ext.end(), screen);
        if (it == ext.end())
            return;
        ext.erase(it);
    }
    NotificationCenter::Default().Post(UIScreenDidDisconnectNotification, screen);
}

UIApplicationExtras& ApplicationExtras()
{
    static UIApplicationExtras extras;
    return extras;
}

UIDeviceExtras& DeviceExtras()
{
    static UIDeviceExtras extras;
    return extras;
}

CGPoint UITouchObject::Convert(CGPoint p, const UIView* v) const
{
    if (!v || v == view || !view)
        return p;
    const CGPoint inWindow = view->convertPointToWindow(p);
    const CGPoint origin = v->convertPointToWindow({0, 0});
    return {inWindow.x - origin.x, inWindow.y - origin.y};
}

} // namespace platform
