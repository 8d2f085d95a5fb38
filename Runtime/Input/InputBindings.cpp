#include "Runtime/Input/InputBindings.h"

#include <cstring>
#include <vector>

#include "Modules/IMGUI/ManagedStringArgument.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/EngineRegistration.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace
{
// The manager of slot 1, reached without the exported accessor so these calls
// always see this library's input manager.
InputManager& Input()
{
    return static_cast<InputManager&>(GetManagerFromContext(kInputManager));
}

CameraRaycastFunction s_Raycast3D = nullptr;
CameraRaycastFunction s_Raycast2D = nullptr;

const char* const kInvalidKeyCode = "Invalid KeyCode enum.";
const char* const kUnknownKeyName = "Input Key named: %s is unknown";
const char* const kInvalidMouseButton = "Invalid mouse button index.";
const char* const kIndexOutOfBounds = "Index out of bounds.";
const char* const kInternalError = "Internal error.";

enum KeySet { kHeld, kDown, kUp };

bool TestKey(int32_t key, KeySet set)
{
    const InputManager& input = Input();
    switch (set)
    {
        case kHeld: return input.GetKey(key);
        case kDown: return input.GetKeyDown(key);
        default: return input.GetKeyUp(key);
    }
}

bool KeyByCode(int32_t key, KeySet set)
{
    if (key == 0)
        return false;
    if (key < 0 || key >= kKeyCodeCount)
        Scripting::RaiseArgumentException("%s", kInvalidKeyCode);
    return TestKey(key, set);
}

bool KeyByName(ScriptingStringPtr name, KeySet set)
{
    ScriptingExceptionPtr exception = nullptr;
    int32_t key = 0;
    {
        // The converted name is freed before the exception leaves the call.
        ManagedStringArgument argument(name);
        const core::string& text = argument.ToNative();
        key = text.empty() ? 0 : StringToKey(text);
        if (key == 0)
            exception = Scripting::CreateArgumentException(kUnknownKeyName, text.c_str());
    }
    if (exception != nullptr)
        Scripting::RaiseManagedException(exception);
    return TestKey(key, set);
}

bool MouseButton(int32_t button, KeySet set)
{
    if (button < 0 || button > 6)
        Scripting::RaiseArgumentException("%s", kInvalidMouseButton);
    return TestKey(kMouseButton0Key + button, set);
}

ScriptingObjectPtr CameraRaycast(ScriptingObjectPtr camera, const ScriptRay* ray, float distance, CameraRaycastFunction test)
{
    // A null or destroyed camera (its wrapper no longer holds a native object)
    // hits nothing, as does a call without a camera module.
    Object* native = static_cast<Object*>(ScriptingObjectGetCachedPtr(camera));
    if (native == nullptr || ray == nullptr || test == nullptr)
        return nullptr;
    Object* hit = test(*native, *ray, distance);
    return hit ? Scripting::GetOrCreateScriptingWrapper(hit) : nullptr;
}
} // namespace

void SetCameraRaycastFunctions(CameraRaycastFunction raycast3D, CameraRaycastFunction raycast2D)
{
    s_Raycast3D = raycast3D;
    s_Raycast2D = raycast2D;
}

namespace InputBindings
{
bool GetKeyInt(int32_t key) { return KeyByCode(key, kHeld); }
bool GetKeyString(ScriptingStringPtr name) { return KeyByName(name, kHeld); }
bool GetKeyDownInt(int32_t key) { return KeyByCode(key, kDown); }
bool GetKeyDownString(ScriptingStringPtr name) { return KeyByName(name, kDown); }
bool GetKeyUpInt(int32_t key) { return KeyByCode(key, kUp); }
bool GetKeyUpString(ScriptingStringPtr name) { return KeyByName(name, kUp); }
float GetAxis(ScriptingStringPtr name) { return Input().GetAxis(ManagedStringArgument(name).ToNative()); }
float GetAxisRaw(ScriptingStringPtr name) { return Input().GetAxisRaw(ManagedStringArgument(name).ToNative()); }
bool GetButton(ScriptingStringPtr name) { return Input().GetButton(ManagedStringArgument(name).ToNative()); }
bool GetButtonDown(ScriptingStringPtr name) { return Input().GetButtonDown(ManagedStringArgument(name).ToNative()); }
bool GetButtonUp(ScriptingStringPtr name) { return Input().GetButtonUp(ManagedStringArgument(name).ToNative()); }
bool GetMouseButton(int32_t button) { return MouseButton(button, kHeld); }
bool GetMouseButtonDown(int32_t button) { return MouseButton(button, kDown); }
bool GetMouseButtonUp(int32_t button) { return MouseButton(button, kUp); }
void ResetInputAxes() { ResetHostInput(); }

ScriptingArrayPtr GetJoystickNames()
{
    std::vector<core::string> names;
    ::GetJoystickNames(names);
    ScriptingArrayPtr array = Scripting::NewArray(GetCorlibScriptingClass("System", "String"), sizeof(void*), names.size());
    for (size_t i = 0; i < names.size(); ++i)
        ScriptingArraySetObject(array, int32_t(i), reinterpret_cast<ScriptingObjectPtr>(Scripting::NewStringUTF8(names[i].c_str())));
    return array;
}

void GetTouch_Injected(int32_t index, HostTouch* out)
{
    std::memset(out, 0, sizeof(HostTouch));
    if (index < 0 || index >= GetTouchCount())
        Scripting::RaiseArgumentException("%s", kIndexOutOfBounds);
    HostTouch touch;
    if (!GetTouch(index, touch))
        Scripting::RaiseArgumentException("%s", kInternalError);
    *out = touch;
}

void GetAccelerationEvent_Injected(int32_t index, HostAccelerationEvent* out)
{
    std::memset(out, 0, sizeof(HostAccelerationEvent));
    if (index < 0 || index >= GetAccelerationEventCount())
        Scripting::RaiseArgumentException("%s", kIndexOutOfBounds);
    HostAccelerationEvent event{};
    GetAccelerationEvent(index, event);
    *out = event;
}

bool get_simulateMouseWithTouches() { return Input().simulateMouseWithTouches; }
void set_simulateMouseWithTouches(bool value) { Input().simulateMouseWithTouches = value; }
bool get_anyKey() { return Input().GetAnyKey(); }
bool get_anyKeyDown() { return Input().GetAnyKeyDown(); }
ScriptingStringPtr get_inputString() { return Scripting::NewStringUTF8(Input().inputString.c_str()); }
void get_mousePosition_Injected(float* out)
{
    const InputManager& input = Input();
    out[0] = input.mousePosition.x;
    out[1] = input.mousePosition.y;
    out[2] = 0.0f;
}
void get_mouseScrollDelta_Injected(float* out)
{
    out[0] = Input().mouseScrollDelta.x;
    out[1] = Input().mouseScrollDelta.y;
}
int32_t get_imeCompositionMode() { return Input().imeCompositionMode; }
void set_imeCompositionMode(int32_t value) { Input().imeCompositionMode = value; }
ScriptingStringPtr get_compositionString() { return Scripting::NewStringUTF8(Input().compositionString.c_str()); }
bool get_imeIsSelected() { return Input().imeIsSelected; }
void get_compositionCursorPos_Injected(float* out)
{
    out[0] = Input().compositionCursorPos.x;
    out[1] = Input().compositionCursorPos.y;
}
void set_compositionCursorPos_Injected(const float* value)
{
    Input().compositionCursorPos.x = value[0];
    Input().compositionCursorPos.y = value[1];
}
bool get_eatKeyPressOnTextFieldFocus() { return Input().eatKeyPressOnTextFieldFocus; }
void set_eatKeyPressOnTextFieldFocus(bool value) { Input().eatKeyPressOnTextFieldFocus = value; }
bool get_mousePresent() { return false; }
int32_t get_touchCount() { return GetTouchCount(); }
bool get_touchPressureSupported() { return IsTouchPressureSupported(); }
bool get_stylusTouchSupported() { return IsStylusTouchSupported(); }
bool get_touchSupported() { return true; }
bool get_multiTouchEnabled() { return IsMultiTouchEnabled(); }
void set_multiTouchEnabled(bool value) { SetMultiTouchEnabled(value); }
bool get_isGyroAvailable() { return IsGyroAvailable(); }
int32_t get_deviceOrientation() { return GetDeviceOrientation(); }
void get_acceleration_Injected(float* out) { GetAcceleration(out); }
bool get_compensateSensors() { return GetCompensateSensors(); }
void set_compensateSensors(bool value) { SetCompensateSensors(value); }
int32_t get_accelerationEventCount() { return GetAccelerationEventCount(); }
bool get_backButtonLeavesApp() { return false; }
void set_backButtonLeavesApp(bool) {}
int32_t GetGyroInternal() { return 0; }

ScriptingObjectPtr CameraRaycastHelper::RaycastTry_Injected(ScriptingObjectPtr camera, const ScriptRay* ray, float distance, int32_t)
{
    return CameraRaycast(camera, ray, distance, s_Raycast3D);
}

ScriptingObjectPtr CameraRaycastHelper::RaycastTry2D_Injected(ScriptingObjectPtr camera, const ScriptRay* ray, float distance, int32_t)
{
    return CameraRaycast(camera, ray, distance, s_Raycast2D);
}
} // namespace InputBindings

#define QUELT_INPUT_ICALL(NAME) QUELT_INTERNAL_CALL("QueltEngine.Input::" #NAME, &InputBindings::NAME)
QUELT_INPUT_ICALL(GetKeyInt);
QUELT_INPUT_ICALL(GetKeyString);
QUELT_INPUT_ICALL(GetKeyDownInt);
QUELT_INPUT_ICALL(GetKeyDownString);
QUELT_INPUT_ICALL(GetKeyUpInt);
QUELT_INPUT_ICALL(GetKeyUpString);
QUELT_INPUT_ICALL(GetAxis);
QUELT_INPUT_ICALL(GetAxisRaw);
QUELT_INPUT_ICALL(GetButton);
QUELT_INPUT_ICALL(GetButtonDown);
QUELT_INPUT_ICALL(GetButtonUp);
QUELT_INPUT_ICALL(GetMouseButton);
QUELT_INPUT_ICALL(GetMouseButtonDown);
QUELT_INPUT_ICALL(GetMouseButtonUp);
QUELT_INPUT_ICALL(ResetInputAxes);
QUELT_INPUT_ICALL(GetJoystickNames);
QUELT_INPUT_ICALL(GetTouch_Injected);
QUELT_INPUT_ICALL(GetAccelerationEvent_Injected);
QUELT_INPUT_ICALL(get_simulateMouseWithTouches);
QUELT_INPUT_ICALL(set_simulateMouseWithTouches);
QUELT_INPUT_ICALL(get_anyKey);
QUELT_INPUT_ICALL(get_anyKeyDown);
QUELT_INPUT_ICALL(get_inputString);
QUELT_INPUT_ICALL(get_mousePosition_Injected);
QUELT_INPUT_ICALL(get_mouseScrollDelta_Injected);
QUELT_INPUT_ICALL(get_imeCompositionMode);
QUELT_INPUT_ICALL(set_imeCompositionMode);
QUELT_INPUT_ICALL(get_compositionString);
QUELT_INPUT_ICALL(get_imeIsSelected);
QUELT_INPUT_ICALL(get_compositionCursorPos_Injected);
QUELT_INPUT_ICALL(set_compositionCursorPos_Injected);
QUELT_INPUT_ICALL(get_eatKeyPressOnTextFieldFocus);
QUELT_INPUT_ICALL(set_eatKeyPressOnTextFieldFocus);
QUELT_INPUT_ICALL(get_mousePresent);
QUELT_INPUT_ICALL(get_touchCount);
QUELT_INPUT_ICALL(get_touchPressureSupported);
QUELT_INPUT_ICALL(get_stylusTouchSupported);
QUELT_INPUT_ICALL(get_touchSupported);
QUELT_INPUT_ICALL(get_multiTouchEnabled);
QUELT_INPUT_ICALL(set_multiTouchEnabled);
QUELT_INPUT_ICALL(get_isGyroAvailable);
QUELT_INPUT_ICALL(get_deviceOrientation);
QUELT_INPUT_ICALL(get_acceleration_Injected);
QUELT_INPUT_ICALL(get_compensateSensors);
QUELT_INPUT_ICALL(set_compensateSensors);
QUELT_INPUT_ICALL(get_accelerationEventCount);
QUELT_INPUT_ICALL(get_backButtonLeavesApp);
QUELT_INPUT_ICALL(set_backButtonLeavesApp);
QUELT_INPUT_ICALL(GetGyroInternal);
QUELT_INTERNAL_CALL("QueltEngine.CameraRaycastHelper::RaycastTry_Injected", &InputBindings::CameraRaycastHelper::RaycastTry_Injected);
QUELT_INTERNAL_CALL("QueltEngine.CameraRaycastHelper::RaycastTry2D_Injected", &InputBindings::CameraRaycastHelper::RaycastTry2D_Injected);
