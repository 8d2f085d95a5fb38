#pragma once
// The game-controller framework: the list of connected controllers, each with
// an extended or a basic gamepad profile (buttons, direction pads, thumbsticks)
// and optionally a motion profile, value-changed and pause handlers, and the
// connect and disconnect notifications. No controller is ever connected on
// this machine: tests connect them, change their elements and press pause
// through GameControllerStandIn; they may also make the framework missing.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform
{
inline constexpr const char* GCControllerDidConnectNotification = "GCControllerDidConnectNotification";
inline constexpr const char* GCControllerDidDisconnectNotification = "GCControllerDidDisconnectNotification";

class GCController;

struct GCControllerElement
{
    virtual ~GCControllerElement() = default;
};
struct GCControllerButtonInput : GCControllerElement
{
    bool pressed = false;
    float value = 0.0f;
};
struct GCControllerAxisInput : GCControllerElement
{
    float value = 0.0f;
};
// A direction pad or a thumbstick: two axes and four directions as buttons.
struct GCControllerDirectionPad : GCControllerElement
{
    GCControllerAxisInput xAxis, yAxis;
    GCControllerButtonInput up, down, left, right;
};

struct GCGamepad
{
    using ValueChangedHandler = std::function<void(GCGamepad&, GCControllerElement&)>;
    GCControllerDirectionPad dpad;
    GCControllerButtonInput buttonA, buttonB, buttonX, buttonY, leftShoulder, rightShoulder;
    ValueChangedHandler valueChangedHandler;
};

struct GCExtendedGamepad
{
    using ValueChangedHandler = std::function<void(GCExtendedGamepad&, GCControllerElement&)>;
    GCControllerDirectionPad dpad, leftThumbstick, rightThumbstick;
    GCControllerButtonInput buttonA, buttonB, buttonX, buttonY, leftShoulder, rightShoulder, leftTrigger, rightTrigger;
    // Older profiles have no thumbstick buttons.
    std::unique_ptr<GCControllerButtonInput> leftThumbstickButton, rightThumbstickButton;
    ValueChangedHandler valueChangedHandler;
};

struct GCVector
{
    double x = 0, y = 0, z = 0;
};
struct GCQuaternion
{
    double x = 0, y = 0, z = 0, w = 1;
};
struct GCMotion
{
    GCVector gravity, userAcceleration, rotationRate;
    GCQuaternion attitude;
    bool hasAttitudeAndRotationRate = true;
};

class GCController
{
public:
    std::string vendorName;   // empty: none
    bool attachedToDevice = false;
    std::unique_ptr<GCExtendedGamepad> extendedGamepad;
    std::unique_ptr<GCGamepad> gamepad; // the basic profile
    std::unique_ptr<GCMotion> motion;
    std::function<void(GCController&)> controllerPausedHandler;

    // The connected controllers in connection order (empty without the framework).
    static std::vector<GCController*> controllers();
};

// Whether the framework loads from its system path (the class lookup by name).
bool GCControllerClassAvailable();

struct GameControllerStandIn
{
    static void SetFrameworkAvailable(bool available);
    // Connects a controller (extended or basic profile) and posts the connect
    // notification with the controller as object.
    static GCController& Connect(bool extended, const std::string& vendor, bool attached = false, bool motion = false);
    static void Disconnect(GCController& controller);
    static void DisconnectAll();
    // Runs the profile's value-changed handler for an element the test changed.
    static void ValueChanged(GCController& controller, GCControllerElement& element);
    static void PressPause(GCController& controller);
};
} // namespace platform
