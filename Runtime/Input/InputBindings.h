#pragma once
// Native side of the script classes Input and CameraRaycastHelper. The calls
// are bound by name ("QueltEngine.Input::GetKeyInt" ...) when the engine
// registers its internal calls. A bad argument raises a script
// ArgumentException (as a scriptruntime::ManagedException through native frames)
// after the out-values were zeroed.
#include <cstdint>

#include "Runtime/Input/InputHost.h"
#include "Runtime/Scripting/ScriptingApi.h"

class Object;

struct ScriptRay
{
    float origin[3];
    float direction[3];
};

// The camera's ray tests (the camera module installs them): the game object the
// ray hits, or null.
typedef Object* (*CameraRaycastFunction)(Object& camera, const ScriptRay& ray, float distance);
void SetCameraRaycastFunctions(CameraRaycastFunction raycast3D, CameraRaycastFunction raycast2D);

namespace InputBindings
{
bool GetKeyInt(int32_t key);
bool GetKeyString(ScriptingStringPtr name);
bool GetKeyDownInt(int32_t key);
bool GetKeyDownString(ScriptingStringPtr name);
bool GetKeyUpInt(int32_t key);
bool GetKeyUpString(ScriptingStringPtr name);
float GetAxis(ScriptingStringPtr name);
float GetAxisRaw(ScriptingStringPtr name);
bool GetButton(ScriptingStringPtr name);
bool GetButtonDown(ScriptingStringPtr name);
bool GetButtonUp(ScriptingStringPtr name);
bool GetMouseButton(int32_t button);
bool GetMouseButtonDown(int32_t button);
bool GetMouseButtonUp(int32_t button);
void ResetInputAxes();
ScriptingArrayPtr GetJoystickNames();
void GetTouch_Injected(int32_t index, HostTouch* out);
void GetAccelerationEvent_Injected(int32_t index, HostAccelerationEvent* out);
bool get_simulateMouseWithTouches();
void set_simulateMouseWithTouches(bool value);
bool get_anyKey();
bool get_anyKeyDown();
ScriptingStringPtr get_inputString();
void get_mousePosition_Injected(float* out);
void get_mouseScrollDelta_Injected(float* out);
int32_t get_imeCompositionMode();
void set_imeCompositionMode(int32_t value);
ScriptingStringPtr get_compositionString();
bool get_imeIsSelected();
void get_compositionCursorPos_Injected(float* out);
void set_compositionCursorPos_Injected(const float* value);
bool get_eatKeyPressOnTextFieldFocus();
void set_eatKeyPressOnTextFieldFocus(bool value);
bool get_mousePresent();
int32_t get_touchCount();
bool get_touchPressureSupported();
bool get_stylusTouchSupported();
bool get_touchSupported();
bool get_multiTouchEnabled();
void set_multiTouchEnabled(bool value);
bool get_isGyroAvailable();
int32_t get_deviceOrientation();
void get_acceleration_Injected(float* out);
bool get_compensateSensors();
void set_compensateSensors(bool value);
int32_t get_accelerationEventCount();
bool get_backButtonLeavesApp();
void set_backButtonLeavesApp(bool value);
int32_t GetGyroInternal();
// The script class CameraRaycastHelper. A null or destroyed camera hits nothing.
namespace CameraRaycastHelper
{
ScriptingObjectPtr RaycastTry_Injected(ScriptingObjectPtr camera, const ScriptRay* ray, float distance, int32_t layerMask);
ScriptingObjectPtr RaycastTry2D_Injected(ScriptingObjectPtr camera, const ScriptRay* ray, float distance, int32_t layerMask);
} // namespace CameraRaycastHelper
} // namespace InputBindings
