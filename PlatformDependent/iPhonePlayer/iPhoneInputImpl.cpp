#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"

#include "PlatformDependent/iPhonePlayer/HostEngineServices.h"
#include "PlatformDependent/iPhonePlayer/Joysticks.h"
#include "PlatformDependent/iPhonePlayer/LibEntryPoint.h"
#include "PlatformDependent/iPhonePlayer/MotionSensors.h"
#include "PlatformDependent/iPhonePlayer/NewInput/NewInput.h"
#include "PlatformDependent/iPhonePlayer/QueltView.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "PlatformDependent/iPhonePlayer/iPhoneDeviceInfo.h"

#include "Runtime/Input/InputHost.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/PlayerFrame/PlayerFrameState.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>

namespace
{
using platform::UITouchObject;
using platform::UITouchObjectPtr;

struct TouchSlot
{
    Touch record;
    UITouchObjectPtr touch;
    uint32_t frame = 0;
    double timestamp = 0.0;
    int32_t deferredPhase = 0;
};

struct InputState
{
    TouchSlot slots[kMaxTouches];
    int activeCount = 0;
    TouchSlot published[kMaxTouches];
    unsigned publishedCount = 0;
    uint32_t frame = 1;
    bool legacyTouchMode = false;
    std::set<platform::UIView*> ignoredViews;
    std::set<platform::UIView*> engineCoordinateViews;
    platform::UIView* engineView = nullptr;
    // The new input system's backend, while the player settings ask for it.
    std::unique_ptr<iphone::NewInput::NewInputBackend> newInput;
};
InputState g_Input;

std::mutex g_AccelMutex;
AccelerationEvent g_AccelEvents[kMaxAccelerationEvents];
unsigned g_AccelCount = 0;
float g_LastAccel[3] = {};
double g_PrevAccelTime = -1.0;
uint32_t g_AccelFrame = 0;

bool IsEnded(int phase) { return phase == 3 || phase == 4; }

void ResetSlotRecord(TouchSlot& s, int phase)
{
    s.record.positionDelta[0] = s.record.positionDelta[1] = 0;
    s.record.timeDelta = 0;
    s.record.tapCount = 0;
    s.record.phase = phase;
    s.deferredPhase = 0;
    s.record.pressure = s.record.maximumPossiblePressure = 1.0f;
    s.record.altitudeAngle = s.record.azimuthAngle = 0;
}

void ResetSlots()
{
    g_Input.activeCount = 0;
    g_Input.publishedCount = 0;
    for (int i = 0; i < kMaxTouches; ++i)
    {
        TouchSlot& s = g_Input.slots[i];
        s = TouchSlot();
        std::memset(&s.record, 0, sizeof(s.record));
        s.record.fingerId = i;
        s.record.phase = 4;
        g_Input.published[i] = TouchSlot();
    }
}

void ClearAcceleration()
{
    std::lock_guard<std::mutex> lock(g_AccelMutex);
    g_AccelCount = 0;
    g_PrevAccelTime = -1.0;
}


bool ForceTouchAvailable()
{
    return platform::ScreenProperties(platform::UIScreen::mainScreen()).forceTouchCapability == 2;
}

void QueuePointerEvents(const platform::UITouchSet& touches)
{
    const ScreenState& s = GetScreenState();
    for (const UITouchObjectPtr& t : touches)
    {
        InputEvent e;
        if (IsEnded(t->phase))
            e.type = InputEvent::kMouseUp, e.clickCount = 1;
        else if (t->phase == 0)
            e.type = InputEvent::kMouseDown, e.clickCount = 1;
        else if (t->phase == 1)
            e.type = InputEvent::kMouseDrag;
        else
            continue;
        const platform::UIView* v = g_Input.engineView ? g_Input.engineView : t->view;
        const platform::CGPoint p = t->locationInView(v);
        const double scale = v && v->bounds().size.width > 0 ? s.screenWidth / v->bounds().size.width : 1.0;
        e.mousePosition[0] = static_cast<float>(p.x * scale);
        e.mousePosition[1] = static_cast<float>(s.screenHeight - p.y * scale);
        e.pressure = (t->type == 2 || ForceTouchAvailable()) ? static_cast<float>(t->force) : 1.0f;
        GetGUIEventManager().QueueEvent(e);
    }
}
bool HostTouchForInput(int32_t index, HostTouch& out)
{
    static_assert(sizeof(HostTouch) == sizeof(Touch), "input code reads the host's touch records as they are");
    Touch t;
    if (index < 0 || !HostGetTouch(static_cast<unsigned>(index), &t))
        return false;
    std::memcpy(&out, &t, sizeof(out));
    return true;
}

bool HostAccelerationEventForInput(int32_t index, HostAccelerationEvent& out)
{
    std::lock_guard<std::mutex> lock(g_AccelMutex);
    if (index < 0 || static_cast<unsigned>(index) >= g_AccelCount)
        return false;
    const AccelerationEvent& e = g_AccelEvents[index];
    out = {e.x, e.y, e.z, e.deltaTime};
    return true;
}

// What input code (touch queries, the touch-to-mouse simulation, sensors)
// asks of the host.
const InputHostFunctions kInputHostFunctions = [] {
    InputHostFunctions f;
    f.getTouchCount = [] { return static_cast<int32_t>(HostGetTouchCount()); };
    f.getTouch = &HostTouchForInput;
    f.getActiveTouchCount = [] { return static_cast<int32_t>(HostActiveTouchCount()); };
    f.getAccelerationEventCount = [] { return static_cast<int32_t>(HostAccelerationEventCount()); };
    f.getAccelerationEvent = &HostAccelerationEventForInput;
    f.getAcceleration = [](float out[3]) { HostLastAcceleration(&out[0], &out[1], &out[2]); };
    f.isMultiTouchEnabled = &HostMultiTouchEnabled;
    f.isGyroAvailable = &HostGyroAvailable;
    f.getCompensateSensors = &GetHostCompensateSensors;
    f.setCompensateSensors = &SetHostCompensateSensors;
    f.setMultiTouchEnabled = &HostSetMultiTouchEnabled;
    f.getDeviceOrientation = [] { return static_cast<int32_t>(HostDeviceOrientation()); };
    f.isTouchPressureSupported = &HostTouchPressureSupported;
    f.isStylusTouchSupported = &HostStylusSupported;
    f.resetHostInput = &HostInputReset;
    f.getScreenHeight = [] { return static_cast<float>(GetScreenState().screenHeight); };
    f.getJoystickNames = &HostJoystickNames;
    return f;
}();
} // namespace

platform::CGPoint HostToScreenPixels(platform::CGPoint p, const platform::UIView* view)
{
    const ScreenState& s = GetScreenState();
    const double w = view ? view->bounds().size.width : 0, h = view ? view->bounds().size.height : 0;
    if (w <= 0 || h <= 0)
        return {0, 0};
    return {p.x / w * s.screenWidth, (1.0 - p.y / h) * s.screenHeight};
}

HostMotionState& HostMotion()
{
    static HostMotionState state;
    return state;
}

void HostSetInputEngineView(platform::UIView* view) { g_Input.engineView = view; }
platform::UIView* HostInputEngineView() { return g_Input.engineView; }
bool HostLegacyTouchMode() { return g_Input.legacyTouchMode; }

void HostTouchesChanged(const platform::UITouchSet& touches, const platform::UITouchSet& allTouches)
{
    if (g_Input.newInput)
        g_Input.newInput->ProcessTouches(touches);
    if (!g_Input.legacyTouchMode)
    {
        QueuePointerEvents(touches);
        return;
    }
    const uint32_t F = g_Input.frame;
    for (const UITouchObjectPtr& t : touches)
    {
        if (!t || g_Input.ignoredViews.count(t->view))
            continue;
        TouchSlot* slot = nullptr;
        for (int i = 0; i < g_Input.activeCount && !slot; ++i)
        {
            TouchSlot& s = g_Input.slots[i];
            if (s.touch != t)
                continue;
            if ((s.frame < F && !IsEnded(s.deferredPhase)) || (s.frame == F && !IsEnded(s.record.phase) && !IsEnded(s.deferredPhase)))
                slot = &s;
        }
        bool fresh = false;
        if (!slot)
        {
            for (int i = 0; i < kMaxTouches; ++i)
                if (!g_Input.slots[i].touch)
                {
                    slot = &g_Input.slots[i];
                    slot->touch = t;
                    g_Input.activeCount = std::max(g_Input.activeCount, i + 1);
                    fresh = true;
                    break;
                }
            if (!slot)
            {
                DebugStringToFile("Out of free touches!", "PlatformDependent/iPhonePlayer/iPhoneInputImpl", 165, kError);
                continue;
            }
        }
        const int p = t->phase;
        if (p == 0)
        {
            slot->timestamp = t->timestamp;
            ResetSlotRecord(*slot, p);
        }
        else if (slot->frame < F || fresh)
            ResetSlotRecord(*slot, p);
        else if (IsEnded(p))
        {
            if (slot->record.phase == 0)
                slot->deferredPhase = p;
            else
                slot->record.phase = p;
        }
        else if (p == 1 && slot->record.phase == 2)
            slot->record.phase = 1;

        platform::UIView* coordView = g_Input.engineCoordinateViews.count(t->view) && g_Input.engineView ? g_Input.engineView : t->view;
        slot->record.type = t->type;
        const bool precise = g_HostPreciseStylusLocations && HostStylusSupported() && t->type == 2;
        const platform::CGPoint loc = precise ? t->preciseLocationInView(coordView) : t->locationInView(coordView);
        const platform::CGPoint prev = precise ? t->precisePreviousLocationInView(coordView) : t->previousLocationInView(coordView);
        if (precise)
        {
            slot->record.azimuthAngle = static_cast<float>(t->azimuthAngleInView(coordView));
            slot->record.altitudeAngle = static_cast<float>(t->altitudeAngle);
        }
        slot->record.rawPosition[0] = static_cast<float>(loc.x);
        slot->record.rawPosition[1] = static_cast<float>(loc.y);
        const platform::CGPoint pos = HostToScreenPixels(loc, coordView);
        const platform::CGPoint prevPos = HostToScreenPixels(prev, coordView);
        slot->record.position[0] = static_cast<float>(pos.x);
        slot->record.position[1] = static_cast<float>(pos.y);
        slot->record.positionDelta[0] += static_cast<float>(pos.x - prevPos.x);
        slot->record.positionDelta[1] += static_cast<float>(pos.y - prevPos.y);
        slot->record.radius = static_cast<float>(t->majorRadius);
        slot->record.radiusVariance = static_cast<float>(t->majorRadiusTolerance);
        slot->record.tapCount = t->tapCount;
        slot->record.timeDelta += static_cast<float>(std::max(0.0, t->timestamp - slot->timestamp));
        slot->timestamp = t->timestamp < 0 ? 0 : t->timestamp;
        slot->frame = F;
        if (t->type == 2 || ForceTouchAvailable())
        {
            slot->record.pressure = static_cast<float>(t->force);
            slot->record.maximumPossiblePressure = static_cast<float>(t->maximumPossibleForce);
        }
        if (slot->record.timeDelta < 0)
            slot->record.timeDelta = 0;
    }
    for (int i = 0; i < g_Input.activeCount; ++i)
    {
        TouchSlot& s = g_Input.slots[i];
        if (!s.touch || IsEnded(s.record.phase) || IsEnded(s.deferredPhase))
            continue;
        if (std::find(allTouches.begin(), allTouches.end(), s.touch) == allTouches.end())
            s.record.phase = 4;
    }
}

void HostInputFrame()
{
    if (GetPlayerPause() != 0 || (IsSplashScreenRunning() && !GetHostStartupState().firstSceneLoaded))
        return;
    if (!GetHostStartupState().inputResetDone)
    {
        GetHostStartupState().inputResetDone = true;
        HostInputReset();
    }
    SampleGyroscope();
    SampleAccelerometer();
    if (!g_Input.legacyTouchMode)
        return;
    const uint32_t F = g_Input.frame;
    for (int i = 0; i < g_Input.activeCount; ++i)
    {
        TouchSlot& s = g_Input.slots[i];
        if (!s.touch || s.frame >= F || IsEnded(s.record.phase))
            continue;
        if (IsEnded(s.deferredPhase))
        {
            s.record.phase = s.deferredPhase;
            s.deferredPhase = 0;
        }
        else
            s.record.phase = 2;
        s.record.positionDelta[0] = s.record.positionDelta[1] = 0;
        s.frame = F;
    }
    g_Input.publishedCount = 0;
    for (int i = 0; i < g_Input.activeCount; ++i)
        if (g_Input.slots[i].touch)
            g_Input.published[g_Input.publishedCount++] = g_Input.slots[i];
    g_Input.frame = F + 1;
    for (int i = 0; i < g_Input.activeCount; ++i)
    {
        TouchSlot& s = g_Input.slots[i];
        if (s.touch && IsEnded(s.record.phase))
            s.touch.reset();
    }
    while (g_Input.activeCount > 0 && !g_Input.slots[g_Input.activeCount - 1].touch)
        --g_Input.activeCount;
    UpdateMouseFromTouches(0);
    PollJoysticks();
}

void HostInputStart()
{
    SetInputHostFunctions(&kInputHostFunctions);
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    g_Input.newInput.reset();
    if (settings && settings->enableNativePlatformBackendsForNewInputSystem)
    {
        g_Input.newInput = std::make_unique<iphone::NewInput::NewInputBackend>();
        if (!g_Input.newInput->Initialize())
        {
            ConsolePrintf("Could not initialize new input system\n");
            g_Input.newInput.reset();
        }
    }
    if (!settings || !settings->disableOldInputManagerSupport)
    {
        g_Input.legacyTouchMode = true;
        g_Input.frame = 1;
        ResetSlots();
        ClearAcceleration();
    }
    else
        g_Input.legacyTouchMode = false;
}

void HostInputStop()
{
    if (g_Input.newInput)
    {
        g_Input.newInput->Shutdown();
        g_Input.newInput.reset();
    }
    if (g_Input.legacyTouchMode)
    {
        ResetSlots();
        ClearAcceleration();
        platform::DeviceExtras().generatesDeviceOrientationNotifications = false;
    }
}

void HostInputReset()
{
    g_Input.frame = 1;
    ResetSlots();
    ClearAcceleration();
}

unsigned HostGetTouchCount() { return g_Input.publishedCount; }

bool HostGetTouch(unsigned index, Touch* out)
{
    if (index >= g_Input.publishedCount || !out)
        return false;
    std::memcpy(out, &g_Input.published[index].record, sizeof(Touch));
    return true;
}

int HostActiveTouchCount()
{
    int n = 0;
    for (unsigned i = 0; i < g_Input.publishedCount; ++i)
    {
        const Touch& t = g_Input.published[i].record;
        if (!IsEnded(t.phase) && t.type != 1)
            ++n;
    }
    return n;
}

void HostSetTouchViewMode(platform::UIView* view, int mode)
{
    g_Input.ignoredViews.erase(view);
    g_Input.engineCoordinateViews.erase(view);
    if (mode == 0)
        g_Input.ignoredViews.insert(view);
    else if (mode == 1)
        g_Input.engineCoordinateViews.insert(view);
}

void HostAddAcceleration(float x, float y, float z, double timestamp)
{
    std::lock_guard<std::mutex> lock(g_AccelMutex);
    if (g_AccelFrame != g_Input.frame)
        g_AccelCount = 0;
    if (g_AccelCount < kMaxAccelerationEvents)
        g_AccelEvents[g_AccelCount++] = {x, y, z, g_PrevAccelTime < 0 ? 0.0f : static_cast<float>(timestamp - g_PrevAccelTime)};
    g_LastAccel[0] = x;
    g_LastAccel[1] = y;
    g_LastAccel[2] = z;
    g_PrevAccelTime = timestamp;
    g_AccelFrame = g_Input.frame;
}

unsigned HostAccelerationEventCount()
{
    std::lock_guard<std::mutex> lock(g_AccelMutex);
    return g_AccelCount;
}

void HostGetAccelerationEvent(unsigned index, AccelerationEvent* out)
{
    std::lock_guard<std::mutex> lock(g_AccelMutex);
    if (index < g_AccelCount && out)
        *out = g_AccelEvents[index];
}

void HostLastAcceleration(float* x, float* y, float* z)
{
    std::lock_guard<std::mutex> lock(g_AccelMutex);
    *x = g_LastAccel[0];
    *y = g_LastAccel[1];
    *z = g_LastAccel[2];
}

int HostDeviceOrientation()
{
    if (!platform::DeviceExtras().generatesDeviceOrientationNotifications)
        platform::DeviceExtras().generatesDeviceOrientationNotifications = true;
    return platform::DeviceExtras().orientation;
}

bool HostTouchPressureSupported()
{
    static const bool supported = ForceTouchAvailable() || HostStylusSupported();
    return supported;
}

bool HostStylusSupported() { return HostOSVersionAtLeast(kHostOS_9_1) && HostStylusCapable(); }

void HostKeyEvent(int keyCode, bool down)
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings && settings->disableOldInputManagerSupport)
        return;
    InputManager* input = GetInputManagerIfExists();
    if (input)
        input->SetKeyState(keyCode, down);
    InputEvent e;
    e.type = down ? InputEvent::kKeyDown : InputEvent::kKeyUp;
    e.keyCode = static_cast<uint16_t>(keyCode);
    if (keyCode >= 1 && keyCode <= 127)
    {
        const core::string name = KeyToString(keyCode);
        if (name.size() == 1)
        {
            e.character = static_cast<unsigned char>(name[0]);
            if (down && input)
                input->inputString.push_back(name[0]);
        }
    }
    GetGUIEventManager().QueueEvent(e);
}

void HostKeyEventAll(int keyCode, bool down)
{
    if (g_Input.newInput)
        g_Input.newInput->SetKeyState(keyCode, down);
    HostKeyEvent(keyCode, down);
}

void HostJoystickAxis(int row, int axis, float value)
{
    InputManager* input = GetInputManagerIfExists();
    if (input && row >= 0 && axis >= 0)
        input->SetJoystickAxis(static_cast<uint32_t>(row), static_cast<uint32_t>(axis), value);
}

int HostKeyCodeForName(const char* name) { return StringToKey(name); }

bool HostMultiTouchEnabled()
{
    auto* view = dynamic_cast<QueltView*>(g_Input.engineView);
    return view ? view->multipleTouchEnabled : false;
}

void HostSetMultiTouchEnabled(bool enabled)
{
    if (auto* view = dynamic_cast<QueltView*>(g_Input.engineView))
        view->multipleTouchEnabled = enabled;
}

void HostKeyCommand(const char* command)
{
    if (g_Input.newInput)
        g_Input.newInput->SendKeyCommandText(command);
}

iphone::NewInput::NewInputBackend* HostNewInputBackend() { return g_Input.newInput.get(); }
