#pragma once
// Script-side Screen, Display, Cursor, TouchScreenKeyboard and SystemInfo:
// wrappers over the host's screen manager, display list, keyboard controller
// and system queries. Main thread only.
#include "ScriptAPI/Core/QueltEngineMath.h"

namespace QueltEngine {

struct Resolution {
    int32_t m_Width, m_Height, m_RefreshRate;
};

enum class FullScreenMode : int32_t { ExclusiveFullScreen = 0, FullScreenWindow = 1, MaximizedWindow = 2, Windowed = 3 };
enum class CursorLockMode : int32_t { None = 0, Locked = 1, Confined = 2 };
enum class TouchScreenKeyboardStatus : int32_t { Visible = 0, Done = 1, Canceled = 2, LostFocus = 3 };

struct Screen : scriptruntime::Object {
    static int32_t get_width();
    static int32_t get_height();
    static float get_dpi();
    static int32_t get_sleepTimeout();
    static void set_sleepTimeout(int32_t value);
    static bool get_fullScreen();
    static void set_fullScreen(bool value);
    static FullScreenMode get_fullScreenMode();
    static void set_fullScreenMode(FullScreenMode value);
    static Resolution get_currentResolution();
    static Rect get_safeArea();
    static scriptruntime::Array* get_cutouts();
    static scriptruntime::Array* get_resolutions();
    static void SetResolution(int32_t width, int32_t height, FullScreenMode mode, int32_t refreshRate);
    static float get_brightness();
    static void set_brightness(float value);
    static bool IsOrientationEnabled(int32_t orientation);
    static void SetOrientationEnabled(int32_t orientation, bool enabled);
};

struct Cursor : scriptruntime::Object {
    static void set_visible(bool value);
    static CursorLockMode get_lockState();
    static void set_lockState(CursorLockMode value);
};

struct Display : scriptruntime::Object {
    void* nativeDisplay;
    static scriptruntime::Array* displays;
    static Display* _mainDisplay;
    static scriptruntime::Object* onDisplaysUpdated; // delegate or null

    static Display* New(void* nativeDisplay);
    static Display* get_main();
    int32_t get_renderingWidth();
    int32_t get_renderingHeight();
    int32_t get_systemWidth();
    int32_t get_systemHeight();
    static Vector3 RelativeMouseAt(Vector3 inputMouseCoordinates);
    // Called by the engine with the handles of the connected displays.
    static void RecreateDisplayList(scriptruntime::Array* nativeDisplays);
    static void FireDisplaysUpdated();
    static void StaticInit();
};

struct TouchScreenKeyboard : scriptruntime::Object {
    void* m_Ptr;

    static TouchScreenKeyboard* Open(String* text, int32_t keyboardType = 0, bool autocorrection = true, bool multiline = false,
                                     bool secure = false, bool alert = false, String* textPlaceholder = nullptr, int32_t characterLimit = 0);
    static void Finalize(scriptruntime::Object* self);
    String* get_text();
    void set_text(String* value);
    static void set_hideInput(bool value);
    bool get_active();
    void set_active(bool value);
    TouchScreenKeyboardStatus get_status();
    void set_characterLimit(int32_t value);
    static void GetSelection(int32_t* start, int32_t* length);
    static void SetSelection(int32_t start, int32_t length);
};

} // namespace QueltEngine
