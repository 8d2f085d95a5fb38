#pragma once
// Screen, device and touch facts of the UI stand-in that the host layer of the
// engine reads beside the view tree: the screens' refresh rate, native scale
// and brightness, the list of connected screens with connect and disconnect
// notifications, the idle timer, device-orientation notifications, and the
// touch objects the engine view receives.
#include "Platform/UIKit/UIWindow.h"

#include <memory>
#include <vector>

namespace platform {

inline constexpr const char* UIScreenDidConnectNotification = "UIScreenDidConnectNotification";
inline constexpr const char* UIScreenDidDisconnectNotification = "UIScreenDidDisconnectNotification";

struct UIScreenProperties {
    int maximumFramesPerSecond = 60;
    double nativeScale = 0.0; // 0: the screen's scale
    double brightness = 0.5;
    int forceTouchCapability = 1; // 1 unavailable, 2 available
    int displayGamut = 0;         // 0 sRGB, 1 P3
};

// Side table of screen properties (one record per screen object).
UIScreenProperties& ScreenProperties(const UIScreen& screen);
double ScreenNativeScale(const UIScreen& screen);

// Connected screens: the main screen first, then external screens in the
// order they were connected.
std::vector<UIScreen*> UIScreenScreens();
// Connects or disconnects an external screen and posts the notification with
// the screen as the notification's object (tests).
void UIScreenConnect(UIScreen* screen);
void UIScreenDisconnect(UIScreen* screen);

struct UIApplicationExtras {
    bool idleTimerDisabled = false;
    bool ignoringInteractionEvents = false;
    long applicationIconBadgeNumber = 0;
};
UIApplicationExtras& ApplicationExtras();

struct UIDeviceExtras {
    bool generatesDeviceOrientationNotifications = false;
    int orientation = 1; // portrait
    bool batteryMonitoringEnabled = false;
    float batteryLevel = -1.0f;
    int batteryState = 0; // 0 unknown, 1 unplugged, 2 charging, 3 full
    std::string name = "iPhone";
    std::string identifierForVendor = "00000000-0000-0000-0000-000000000000";
};
UIDeviceExtras& DeviceExtras();

enum UITouchPhase { UITouchPhaseBegan = 0, UITouchPhaseMoved = 1, UITouchPhaseStationary = 2, UITouchPhaseEnded = 3,
                    UITouchPhaseCancelled = 4 };
enum UITouchType { UITouchTypeDirect = 0, UITouchTypeIndirect = 1, UITouchTypeStylus = 2 };

// One finger on the screen for its whole life: the same object is handed to
// every callback from its beginning to its end. Locations are in the
// coordinates of `view` (points, origin top-left).
class UITouchObject {
public:
    UIView* view = nullptr;
    int phase = UITouchPhaseBegan;
    int type = UITouchTypeDirect;
    int tapCount = 1;
    double timestamp = 0.0;
    CGPoint location;
    CGPoint previousLocation;
    double force = 0.0;
    double maximumPossibleForce = 0.0;
    double majorRadius = 0.0;
    double majorRadiusTolerance = 0.0;
    double altitudeAngle = 0.0;
    double azimuthAngle = 0.0;

    // A stylus reports its position more finely than the touch location;
    // touches that carry no precise location answer their location.
    bool hasPreciseLocation = false;
    CGPoint preciseLocation;
    CGPoint precisePreviousLocation;

    CGPoint locationInView(const UIView* v) const { return Convert(location, v); }
    CGPoint previousLocationInView(const UIView* v) const { return Convert(previousLocation, v); }
    CGPoint preciseLocationInView(const UIView* v) const { return Convert(hasPreciseLocation ? preciseLocation : location, v); }
    CGPoint precisePreviousLocationInView(const UIView* v) const
    {
        return Convert(hasPreciseLocation ? precisePreviousLocation : previousLocation, v);
    }
    // Views are never rotated against each other here: the azimuth is the same in every view.
    double azimuthAngleInView(const UIView*) const { return azimuthAngle; }
    // Moves the touch to `p` (view coordinates), keeping the previous location.
    void moveTo(CGPoint p, double time) { previousLocation = location; location = p; timestamp = time; }

private:
    CGPoint Convert(CGPoint p, const UIView* v) const;
};

using UITouchObjectPtr = std::shared_ptr<UITouchObject>;
using UITouchSet = std::vector<UITouchObjectPtr>;

} // namespace platform
