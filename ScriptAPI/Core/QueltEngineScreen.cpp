// Script-side Screen, Display, Cursor and TouchScreenKeyboard: wrappers over
// their internal calls; the display list is kept here and rebuilt by the
// engine when displays connect or go.
#include "ScriptAPI/Core/QueltEngineScreen.h"

#include "Platform/ScriptRuntime/Reflection.h"

namespace sr = scriptruntime;

namespace QueltEngine {

#define SCREEN_ICALL(Type, Name) QUELT_SCRIPT_ICALL(Type, "QueltEngine.Screen::" Name)
#define KEYBOARD_ICALL(Type, Name) QUELT_SCRIPT_ICALL(Type, "QueltEngine.TouchScreenKeyboard::" Name)

int32_t Screen::get_width() { return SCREEN_ICALL(int32_t (*)(), "get_width")(); }
int32_t Screen::get_height() { return SCREEN_ICALL(int32_t (*)(), "get_height")(); }
float Screen::get_dpi() { return SCREEN_ICALL(float (*)(), "get_dpi")(); }
int32_t Screen::get_sleepTimeout() { return SCREEN_ICALL(int32_t (*)(), "get_sleepTimeout")(); }
void Screen::set_sleepTimeout(int32_t value) { SCREEN_ICALL(void (*)(int32_t), "set_sleepTimeout")(value); }
bool Screen::get_fullScreen() { return SCREEN_ICALL(bool (*)(), "get_fullScreen")(); }
void Screen::set_fullScreen(bool value) { SCREEN_ICALL(void (*)(bool), "set_fullScreen")(value); }
FullScreenMode Screen::get_fullScreenMode() { return SCREEN_ICALL(FullScreenMode (*)(), "get_fullScreenMode")(); }
void Screen::set_fullScreenMode(FullScreenMode value) { SCREEN_ICALL(void (*)(FullScreenMode), "set_fullScreenMode")(value); }
Resolution Screen::get_currentResolution()
{
    Resolution out{};
    SCREEN_ICALL(void (*)(Resolution*), "get_currentResolution_Injected")(&out);
    return out;
}
Rect Screen::get_safeArea()
{
    Rect out{};
    SCREEN_ICALL(void (*)(Rect*), "get_safeArea_Injected")(&out);
    return out;
}
sr::Array* Screen::get_cutouts() { return SCREEN_ICALL(sr::Array* (*)(), "get_cutouts")(); }
sr::Array* Screen::get_resolutions() { return SCREEN_ICALL(sr::Array* (*)(), "get_resolutions")(); }
void Screen::SetResolution(int32_t width, int32_t height, FullScreenMode mode, int32_t refreshRate)
{
    SCREEN_ICALL(void (*)(int32_t, int32_t, FullScreenMode, int32_t), "SetResolution")(width, height, mode, refreshRate);
}
float Screen::get_brightness() { return SCREEN_ICALL(float (*)(), "get_brightness")(); }
void Screen::set_brightness(float value) { SCREEN_ICALL(void (*)(float), "set_brightness")(value); }
bool Screen::IsOrientationEnabled(int32_t orientation) { return SCREEN_ICALL(bool (*)(int32_t), "IsOrientationEnabled")(orientation); }
void Screen::SetOrientationEnabled(int32_t orientation, bool enabled)
{
    SCREEN_ICALL(void (*)(int32_t, bool), "SetOrientationEnabled")(orientation, enabled);
}

void Cursor::set_visible(bool value) { QUELT_SCRIPT_ICALL(void (*)(bool), "QueltEngine.Cursor::set_visible")(value); }
CursorLockMode Cursor::get_lockState() { return QUELT_SCRIPT_ICALL(CursorLockMode (*)(), "QueltEngine.Cursor::get_lockState")(); }
void Cursor::set_lockState(CursorLockMode value) { QUELT_SCRIPT_ICALL(void (*)(CursorLockMode), "QueltEngine.Cursor::set_lockState")(value); }

sr::Array* Display::displays = nullptr;
Display* Display::_mainDisplay = nullptr;
sr::Object* Display::onDisplaysUpdated = nullptr;

Display* Display::New(void* nativeDisplay)
{
    auto* display = static_cast<Display*>(sr::NewObject(sr::ClassOf<Display>::Get()));
    display->nativeDisplay = nativeDisplay;
    return display;
}
void Display::StaticInit()
{
    displays = sr::NewArray(sr::ClassOf<Display>::Get(), 1);
    Display* first = New(nullptr);
    sr::WriteBarrier(static_cast<sr::Object**>(sr::ArrayElements(displays)), first);
    _mainDisplay = first;
    onDisplaysUpdated = nullptr;
}
Display* Display::get_main()
{
    if (_mainDisplay == nullptr)
        StaticInit();
    return _mainDisplay;
}
namespace {
void Sizes(void (*call)(void*, int32_t*, int32_t*), void* handle, int32_t* w, int32_t* h)
{
    *w = 0;
    *h = 0;
    call(handle, w, h);
}
} // namespace
int32_t Display::get_renderingWidth()
{
    int32_t w, h;
    Sizes(QUELT_SCRIPT_ICALL(void (*)(void*, int32_t*, int32_t*), "QueltEngine.Display::GetRenderingExtImpl"), nativeDisplay, &w, &h);
    return w;
}
int32_t Display::get_renderingHeight()
{
    int32_t w, h;
    Sizes(QUELT_SCRIPT_ICALL(void (*)(void*, int32_t*, int32_t*), "QueltEngine.Display::GetRenderingExtImpl"), nativeDisplay, &w, &h);
    return h;
}
int32_t Display::get_systemWidth()
{
    int32_t w, h;
    Sizes(QUELT_SCRIPT_ICALL(void (*)(void*, int32_t*, int32_t*), "QueltEngine.Display::GetSystemExtImpl"), nativeDisplay, &w, &h);
    return w;
}
int32_t Display::get_systemHeight()
{
    int32_t w, h;
    Sizes(QUELT_SCRIPT_ICALL(void (*)(void*, int32_t*, int32_t*), "QueltEngine.Display::GetSystemExtImpl"), nativeDisplay, &w, &h);
    return h;
}
Vector3 Display::RelativeMouseAt(Vector3 p)
{
    int32_t rx = 0, ry = 0;
    const int32_t d = QUELT_SCRIPT_ICALL(int32_t (*)(int32_t, int32_t, int32_t*, int32_t*), "QueltEngine.Display::RelativeMouseAtImpl")(
        int32_t(p.x), int32_t(p.y), &rx, &ry);
    return Vector3{float(rx), float(ry), float(d)};
}
void Display::RecreateDisplayList(sr::Array* nativeDisplays)
{
    if (nativeDisplays == nullptr)
        sr::Throw("System", "NullReferenceException", "Object reference not set to an instance of an object");
    const uintptr_t count = nativeDisplays->maxLength;
    if (count == 0)
        return;
    void* const* handles = static_cast<void* const*>(sr::ArrayElements(nativeDisplays));
    sr::Array* list = sr::NewArray(sr::ClassOf<Display>::Get(), count);
    for (uintptr_t i = 0; i < count; ++i)
        sr::WriteBarrier(static_cast<sr::Object**>(sr::ArrayElements(list)) + i, New(handles[i]));
    displays = list;
    _mainDisplay = static_cast<Display**>(sr::ArrayElements(list))[0];
}
void Display::FireDisplaysUpdated()
{
    if (onDisplaysUpdated != nullptr)
        sr::DelegateInvoke(static_cast<sr::DelegateObject*>(onDisplaysUpdated), nullptr);
}

TouchScreenKeyboard* TouchScreenKeyboard::Open(String* text, int32_t keyboardType, bool autocorrection, bool multiline, bool secure,
                                               bool alert, String* textPlaceholder, int32_t characterLimit)
{
    struct Arguments {
        int32_t keyboardType, autocorrection, multiline, secure, alert, characterLimit;
    } arguments{keyboardType, autocorrection, multiline, secure, alert, characterLimit};
    auto* keyboard = static_cast<TouchScreenKeyboard*>(sr::NewObject(sr::ClassOf<TouchScreenKeyboard>::Get()));
    keyboard->m_Ptr = KEYBOARD_ICALL(void* (*)(Arguments*, String*, String*), "TouchScreenKeyboard_InternalConstructorHelper")(
        &arguments, text, textPlaceholder);
    return keyboard;
}
void TouchScreenKeyboard::Finalize(sr::Object* self)
{
    auto* keyboard = static_cast<TouchScreenKeyboard*>(self);
    void* native = __atomic_exchange_n(&keyboard->m_Ptr, nullptr, __ATOMIC_ACQ_REL);
    KEYBOARD_ICALL(void (*)(void*), "Internal_Destroy")(native);
}
String* TouchScreenKeyboard::get_text() { return KEYBOARD_ICALL(String* (*)(TouchScreenKeyboard*), "get_text")(this); }
void TouchScreenKeyboard::set_text(String* value) { KEYBOARD_ICALL(void (*)(TouchScreenKeyboard*, String*), "set_text")(this, value); }
void TouchScreenKeyboard::set_hideInput(bool value) { KEYBOARD_ICALL(void (*)(bool), "set_hideInput")(value); }
bool TouchScreenKeyboard::get_active() { return KEYBOARD_ICALL(bool (*)(TouchScreenKeyboard*), "get_active")(this); }
void TouchScreenKeyboard::set_active(bool value) { KEYBOARD_ICALL(void (*)(TouchScreenKeyboard*, bool), "set_active")(this, value); }
TouchScreenKeyboardStatus TouchScreenKeyboard::get_status()
{
    return KEYBOARD_ICALL(TouchScreenKeyboardStatus (*)(TouchScreenKeyboard*), "get_status")(this);
}
void TouchScreenKeyboard::set_characterLimit(int32_t value)
{
    KEYBOARD_ICALL(void (*)(TouchScreenKeyboard*, int32_t), "set_characterLimit")(this, value);
}
void TouchScreenKeyboard::GetSelection(int32_t* start, int32_t* length)
{
    KEYBOARD_ICALL(void (*)(int32_t*, int32_t*), "GetSelection")(start, length);
}
void TouchScreenKeyboard::SetSelection(int32_t start, int32_t length) { KEYBOARD_ICALL(void (*)(int32_t, int32_t), "SetSelection")(start, length); }

} // namespace QueltEngine

namespace {
constexpr const char* kCore = "QueltEngine.CoreModule.dll";
} // namespace

QUELT_SCRIPT_CLASS(QueltEngine::Resolution, kCore, "QueltEngine", "Resolution")
{
    using R = QueltEngine::Resolution;
    decl.Field<&R::m_Width>("m_Width", scriptruntime::kFieldAttrPrivate)
        .Field<&R::m_Height>("m_Height", scriptruntime::kFieldAttrPrivate)
        .Field<&R::m_RefreshRate>("m_RefreshRate", scriptruntime::kFieldAttrPrivate);
}
QUELT_SCRIPT_CLASS(QueltEngine::FullScreenMode, kCore, "QueltEngine", "FullScreenMode") {}
QUELT_SCRIPT_CLASS(QueltEngine::CursorLockMode, kCore, "QueltEngine", "CursorLockMode") {}
QUELT_SCRIPT_CLASS(QueltEngine::TouchScreenKeyboardStatus, kCore, "QueltEngine", "Status")
{
    decl.NestedIn("TouchScreenKeyboard");
}
QUELT_SCRIPT_CLASS(QueltEngine::Screen, kCore, "QueltEngine", "Screen")
{
    using S = QueltEngine::Screen;
    decl.Sealed()
        .ReadOnlyProperty<&S::get_width>("width")
        .ReadOnlyProperty<&S::get_height>("height")
        .ReadOnlyProperty<&S::get_dpi>("dpi")
        .Property<&S::get_sleepTimeout, &S::set_sleepTimeout>("sleepTimeout")
        .Property<&S::get_fullScreen, &S::set_fullScreen>("fullScreen")
        .Property<&S::get_fullScreenMode, &S::set_fullScreenMode>("fullScreenMode")
        .ReadOnlyProperty<&S::get_currentResolution>("currentResolution")
        .ReadOnlyProperty<&S::get_safeArea>("safeArea")
        .ReadOnlyProperty<&S::get_cutouts>("cutouts")
        .ReadOnlyProperty<&S::get_resolutions>("resolutions")
        .Property<&S::get_brightness, &S::set_brightness>("brightness")
        .Method<&S::SetResolution>("SetResolution", {"width", "height", "fullscreenMode", "preferredRefreshRate"});
}
QUELT_SCRIPT_CLASS(QueltEngine::Cursor, kCore, "QueltEngine", "Cursor")
{
    using C = QueltEngine::Cursor;
    decl.Sealed().Method<&C::set_visible>("set_visible", {"value"}).Property<&C::get_lockState, &C::set_lockState>("lockState");
}
QUELT_SCRIPT_CLASS(QueltEngine::Display, kCore, "QueltEngine", "Display")
{
    using D = QueltEngine::Display;
    decl.Field<&D::nativeDisplay>("nativeDisplay", scriptruntime::kFieldAttrPrivate)
        .StaticField("displays", &D::displays)
        .StaticField("_mainDisplay", &D::_mainDisplay, scriptruntime::kFieldAttrPrivate)
        .StaticField("onDisplaysUpdated", &D::onDisplaysUpdated, scriptruntime::kFieldAttrPrivate)
        .ReadOnlyProperty<&D::get_renderingWidth>("renderingWidth")
        .ReadOnlyProperty<&D::get_renderingHeight>("renderingHeight")
        .ReadOnlyProperty<&D::get_systemWidth>("systemWidth")
        .ReadOnlyProperty<&D::get_systemHeight>("systemHeight")
        .Method<&D::RelativeMouseAt>("RelativeMouseAt", {"inputMouseCoordinates"})
        .Method<&D::RecreateDisplayList>("RecreateDisplayList", {"nativeDisplay"})
        .Method<&D::FireDisplaysUpdated>("FireDisplaysUpdated");
}
QUELT_SCRIPT_CLASS(QueltEngine::TouchScreenKeyboard, kCore, "QueltEngine", "TouchScreenKeyboard")
{
    using K = QueltEngine::TouchScreenKeyboard;
    decl.Field<&K::m_Ptr>("m_Ptr", scriptruntime::kFieldAttrPrivate)
        .Property<&K::get_text, &K::set_text>("text")
        .Method<&K::set_hideInput>("set_hideInput", {"value"})
        .Property<&K::get_active, &K::set_active>("active")
        .ReadOnlyProperty<&K::get_status>("status")
        .Method<&K::set_characterLimit>("set_characterLimit", {"value"})
        .Finalizer(&K::Finalize);
}
