#pragma once
// Touch and sensor input: 128 touch slots that the engine view's touch
// callbacks update (several callbacks of one frame coalesce), a per-frame
// step that settles phases and publishes the frame's touch records, the
// accelerometer events of one frame, the forwarding of keys and joystick
// axes to the legacy input manager, and the new input system's backend, which
// receives touches and keys first when the player settings enable it.
#include "Platform/UIKit/UIScreenExtras.h"

#include <cstdint>

struct Touch
{
    int32_t fingerId;
    float position[2];
    float rawPosition[2];
    float positionDelta[2];
    float timeDelta;
    int32_t tapCount;
    int32_t phase;
    int32_t type;
    float pressure;
    float maximumPossiblePressure;
    float radius;
    float radiusVariance;
    float altitudeAngle;
    float azimuthAngle;
};
static_assert(sizeof(Touch) == 68, "the script side reads 68-byte touch records");

struct AccelerationEvent
{
    float x, y, z, deltaTime;
};

enum { kMaxTouches = 128, kMaxAccelerationEvents = 120 };

void HostTouchesChanged(const platform::UITouchSet& touches, const platform::UITouchSet& allTouches);
// A point of a view (points, origin top left) in screen pixels (origin bottom
// left), by the view's bounds and the screen manager's size; (0, 0) for a view
// without size.
platform::CGPoint HostToScreenPixels(platform::CGPoint p, const platform::UIView* view);
void HostInputFrame();
void HostInputStart();
void HostInputStop();
void HostInputReset();
unsigned HostGetTouchCount();
bool HostGetTouch(unsigned index, Touch* out);
int HostActiveTouchCount();
void HostSetTouchViewMode(platform::UIView* view, int mode);
void HostAddAcceleration(float x, float y, float z, double timestamp);
// The latest motion samples, written by the motion sensors once per frame:
// rotation rates, user acceleration and gravity (x, y, z), the attitude
// quaternion (x, y, z, w; starts as the identity).
struct HostMotionState
{
    float rotationRate[3] = {};
    float unbiasedRotationRate[3] = {};
    float userAcceleration[3] = {};
    float gravity[3] = {};
    float attitude[4] = {0, 0, 0, 1};
};
HostMotionState& HostMotion();
unsigned HostAccelerationEventCount();
void HostGetAccelerationEvent(unsigned index, AccelerationEvent* out);
void HostLastAcceleration(float* x, float* y, float* z);
int HostDeviceOrientation();
bool HostTouchPressureSupported();
bool HostStylusSupported();
void HostKeyEvent(int keyCode, bool down);
void HostKeyEventAll(int keyCode, bool down);
void HostJoystickAxis(int row, int axis, float value);
int HostKeyCodeForName(const char* name);
bool HostLegacyTouchMode();
bool HostMultiTouchEnabled();
void HostSetMultiTouchEnabled(bool enabled);
// Hands a keyboard command's input to the new input system when its backend exists.
void HostKeyCommand(const char* command);
// The new input system's backend, or null when the player settings do not ask
// for it (or it could not start).
namespace iphone { namespace NewInput { class NewInputBackend; } }
iphone::NewInput::NewInputBackend* HostNewInputBackend();
// The engine view (touches on views registered with mode 1 are reported in its coordinates).
void HostSetInputEngineView(platform::UIView* view);
platform::UIView* HostInputEngineView();
