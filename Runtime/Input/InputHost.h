#pragma once
// What input code asks of the host layer: the frame's touches, acceleration
// events, sensor answers and the main view's multi-touch switch. The host
// installs its functions at start-up; until then every query answers "none"
// (no touches, no events, false, zero).
#include <cstdint>
#include <vector>

#include "Runtime/Core/Containers/String.h"

// The host's record of one touch (68 bytes, copied out to scripts as is).
struct HostTouch
{
    int32_t fingerId;
    float position[2];
    float rawPosition[2];
    float positionDelta[2];
    float timeDelta;
    int32_t tapCount;
    int32_t phase;   // 3 ended, 4 cancelled
    int32_t type;    // 1: excluded from mouse simulation
    float pressure;
    float maximumPossiblePressure;
    float radius;
    float radiusVariance;
    float altitudeAngle;
    float azimuthAngle;
};
static_assert(sizeof(HostTouch) == 68, "the touch record is 68 bytes");

struct HostAccelerationEvent
{
    float x, y, z, timeStep;
};

struct InputHostFunctions
{
    int32_t (*getTouchCount)() = nullptr;
    bool (*getTouch)(int32_t index, HostTouch& out) = nullptr;
    int32_t (*getActiveTouchCount)() = nullptr;
    int32_t (*getAccelerationEventCount)() = nullptr;
    bool (*getAccelerationEvent)(int32_t index, HostAccelerationEvent& out) = nullptr;
    void (*getAcceleration)(float out[3]) = nullptr;
    bool (*isMultiTouchEnabled)() = nullptr;
    void (*setMultiTouchEnabled)(bool enabled) = nullptr;
    bool (*isGyroAvailable)() = nullptr;
    int32_t (*getDeviceOrientation)() = nullptr;
    bool (*isTouchPressureSupported)() = nullptr;
    bool (*isStylusTouchSupported)() = nullptr;
    bool (*getCompensateSensors)() = nullptr;
    void (*setCompensateSensors)(bool enabled) = nullptr;
    void (*resetHostInput)() = nullptr;
    // Screen height in pixels (the screen manager's), for flipping simulated mouse positions.
    float (*getScreenHeight)() = nullptr;
    // The names of the connected game controllers.
    void (*getJoystickNames)(std::vector<core::string>& names) = nullptr;
};

// Installs (a copy of) the host's functions; null restores the "none" answers.
void SetInputHostFunctions(const InputHostFunctions* functions);

// The wrappers input code calls.
int32_t GetTouchCount();
bool GetTouch(int32_t index, HostTouch& out);
int32_t GetActiveTouchCount();
int32_t GetAccelerationEventCount();
bool GetAccelerationEvent(int32_t index, HostAccelerationEvent& out);
void GetAcceleration(float out[3]);
bool IsMultiTouchEnabled();
void SetMultiTouchEnabled(bool enabled);
bool IsGyroAvailable();
int32_t GetDeviceOrientation();
bool IsTouchPressureSupported();
bool IsStylusTouchSupported();
bool GetCompensateSensors();
void SetCompensateSensors(bool enabled);
void ResetHostInput();
float GetInputScreenHeight();
// False when the host has no list of its own.
bool GetHostJoystickNames(std::vector<core::string>& names);
