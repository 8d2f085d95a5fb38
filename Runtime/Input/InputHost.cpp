#include "Runtime/Input/InputHost.h"

namespace
{
InputHostFunctions s_Host;
} // namespace

void SetInputHostFunctions(const InputHostFunctions* functions)
{
    s_Host = functions ? *functions : InputHostFunctions();
}

int32_t GetTouchCount() { return s_Host.getTouchCount ? s_Host.getTouchCount() : 0; }
bool GetTouch(int32_t index, HostTouch& out) { return s_Host.getTouch ? s_Host.getTouch(index, out) : false; }
int32_t GetActiveTouchCount() { return s_Host.getActiveTouchCount ? s_Host.getActiveTouchCount() : 0; }
int32_t GetAccelerationEventCount() { return s_Host.getAccelerationEventCount ? s_Host.getAccelerationEventCount() : 0; }
bool GetAccelerationEvent(int32_t index, HostAccelerationEvent& out)
{
    return s_Host.getAccelerationEvent ? s_Host.getAccelerationEvent(index, out) : false;
}
void GetAcceleration(float out[3])
{
    out[0] = out[1] = out[2] = 0.0f;
    if (s_Host.getAcceleration)
        s_Host.getAcceleration(out);
}
bool IsMultiTouchEnabled() { return s_Host.isMultiTouchEnabled ? s_Host.isMultiTouchEnabled() : false; }
void SetMultiTouchEnabled(bool enabled)
{
    if (s_Host.setMultiTouchEnabled)
        s_Host.setMultiTouchEnabled(enabled);
}
bool IsGyroAvailable() { return s_Host.isGyroAvailable ? s_Host.isGyroAvailable() : false; }
int32_t GetDeviceOrientation() { return s_Host.getDeviceOrientation ? s_Host.getDeviceOrientation() : 0; }
bool IsTouchPressureSupported() { return s_Host.isTouchPressureSupported ? s_Host.isTouchPressureSupported() : false; }
bool IsStylusTouchSupported() { return s_Host.isStylusTouchSupported ? s_Host.isStylusTouchSupported() : false; }
bool GetCompensateSensors() { return s_Host.getCompensateSensors ? s_Host.getCompensateSensors() : false; }
void SetCompensateSensors(bool enabled)
{
    if (s_Host.setCompensateSensors)
        s_Host.setCompensateSensors(enabled);
}
void ResetHostInput()
{
    if (s_Host.resetHostInput)
        s_Host.resetHostInput();
}
float GetInputScreenHeight() { return s_Host.getScreenHeight ? s_Host.getScreenHeight() : 0.0f; }
bool GetHostJoystickNames(std::vector<core::string>& names)
{
    if (!s_Host.getJoystickNames)
        return false;
    s_Host.getJoystickNames(names);
    return true;
}
