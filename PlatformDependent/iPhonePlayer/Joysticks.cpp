#include "PlatformDependent/iPhonePlayer/Joysticks.h"

#include "Platform/GameController/GCController.h"
#include "PlatformDependent/iPhonePlayer/LibEntryPoint.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"

#include <bitset>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
enum { kGenericButtons = 17, kPausableControllers = 4 };

struct JoystickState
{
    bool initialized = false;
    bool classLoaded = false;
    int genericKeys[kGenericButtons] = {};
    bool genericPressed[kGenericButtons] = {};
    bool paused[kPausableControllers] = {};
    float previousAttitude[4] = {0, 0, 0, 1};
    double previousTime = 0.0;
    std::bitset<1024> keysReportedDown;
};
JoystickState g_Joysticks;

// A joystick key goes to the input only when its state changes: polling
// reports every button every frame, and a key event for a button that did not
// change would reach the immediate-mode GUI as a key press or release.
void SetJoystickKey(int key, bool pressed)
{
    if (key <= 0 || key >= static_cast<int>(g_Joysticks.keysReportedDown.size()) ||
        g_Joysticks.keysReportedDown[key] == pressed)
        return;
    g_Joysticks.keysReportedDown[key] = pressed;
    HostKeyEvent(key, pressed);
}

int KeyFor(int joystick, int button)
{
    char name[48];
    std::snprintf(name, sizeof(name), "joystick %d button %d", joystick, button);
    return HostKeyCodeForName(name);
}

// One button: its key, the generic button of the same index and the axis of
// the same index (its analog value).
void WriteButton(int joystick, int index, const platform::GCControllerButtonInput& button)
{
    SetJoystickKey(KeyFor(joystick, index), button.pressed);
    g_Joysticks.genericPressed[index] = g_Joysticks.genericPressed[index] || button.pressed;
    HostJoystickAxis(joystick, index, button.value);
}

// The buttons both gamepad profiles have: the direction pad, the shoulders
// and the four face buttons.
template<class Gamepad>
void WriteCommonButtons(int joystick, const Gamepad& g)
{
    WriteButton(joystick, 4, g.dpad.up);
    WriteButton(joystick, 5, g.dpad.right);
    WriteButton(joystick, 6, g.dpad.down);
    WriteButton(joystick, 7, g.dpad.left);
    WriteButton(joystick, 8, g.leftShoulder);
    WriteButton(joystick, 9, g.rightShoulder);
    WriteButton(joystick, 12, g.buttonY);
    WriteButton(joystick, 13, g.buttonB);
    WriteButton(joystick, 14, g.buttonA);
    WriteButton(joystick, 15, g.buttonX);
}

// q⁻¹ ⊗ r with q⁻¹ the conjugate over the squared length.
void RelativeRotation(const float q[4], const float r[4], float out[4])
{
    const float n = q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3];
    const float i[4] = {-q[0] / n, -q[1] / n, -q[2] / n, q[3] / n};
    out[0] = i[3] * r[0] + i[0] * r[3] + i[1] * r[2] - i[2] * r[1];
    out[1] = i[3] * r[1] - i[0] * r[2] + i[1] * r[3] + i[2] * r[0];
    out[2] = i[3] * r[2] + i[0] * r[1] - i[1] * r[0] + i[2] * r[3];
    out[3] = i[3] * r[3] - i[0] * r[0] - i[1] * r[1] - i[2] * r[2];
}

double ReferenceDateNow()
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count() - 978307200.0; // seconds since 2001
}

void WriteMotion(int joystick, const platform::GCMotion& m)
{
    float rotation[3], attitude[4];
    if (!HostOSVersionAtLeast(kHostOS_11_0) || m.hasAttitudeAndRotationRate)
    {
        rotation[0] = static_cast<float>(m.rotationRate.x);
        rotation[1] = static_cast<float>(m.rotationRate.y);
        rotation[2] = static_cast<float>(m.rotationRate.z);
        attitude[0] = static_cast<float>(m.attitude.x);
        attitude[1] = static_cast<float>(m.attitude.y);
        attitude[2] = static_cast<float>(m.attitude.z);
        attitude[3] = static_cast<float>(m.attitude.w);
    }
    else
    {
        // Derived from gravity: the rotation that turns it straight down, and
        // its change since the previous poll over the time between them.
        const float gravity[3] = {static_cast<float>(m.gravity.x), static_cast<float>(m.gravity.y), static_cast<float>(m.gravity.z)};
        const float down[3] = {0, 0, -1};
        ShortestArcRotation(gravity, down, attitude);
        float d[4];
        RelativeRotation(g_Joysticks.previousAttitude, attitude, d);
        const float x = d[0], y = d[1], z = d[2], w = d[3];
        const float a1 = std::atan2(2 * (w * y + x * z), 1 - 2 * (x * x + y * y));
        const float a2 = std::asin(std::fmax(-1.0f, std::fmin(1.0f, 2 * (w * x - y * z))));
        const float a3 = std::atan2(2 * (w * z + x * y), 1 - 2 * (x * x + z * z));
        const double now = ReferenceDateNow();
        const float k = static_cast<float>(1.0 / (g_Joysticks.previousTime - now));
        rotation[0] = a1 * k, rotation[1] = a2 * k, rotation[2] = a3 * k;
        std::memcpy(g_Joysticks.previousAttitude, attitude, sizeof(attitude));
        g_Joysticks.previousTime = now;
    }
    HostJoystickAxis(joystick, 15, static_cast<float>(m.gravity.x));
    HostJoystickAxis(joystick, 16, static_cast<float>(m.gravity.y));
    HostJoystickAxis(joystick, 17, static_cast<float>(m.gravity.z));
    HostJoystickAxis(joystick, 18, static_cast<float>(m.userAcceleration.x));
    HostJoystickAxis(joystick, 19, static_cast<float>(m.userAcceleration.y));
    HostJoystickAxis(joystick, 20, static_cast<float>(m.userAcceleration.z));
    for (int i = 0; i < 3; ++i)
        HostJoystickAxis(joystick, 21 + i, rotation[i]);
    for (int i = 0; i < 4; ++i)
        HostJoystickAxis(joystick, 24 + i, attitude[i]);
}

void PollController(platform::GCController& c, int joystick)
{
    if (const platform::GCExtendedGamepad* g = c.extendedGamepad.get())
    {
        HostJoystickAxis(joystick, 0, g->leftThumbstick.xAxis.value);
        HostJoystickAxis(joystick, 1, -g->leftThumbstick.yAxis.value);
        HostJoystickAxis(joystick, 2, g->rightThumbstick.xAxis.value);
        HostJoystickAxis(joystick, 3, -g->rightThumbstick.yAxis.value);
        WriteCommonButtons(joystick, *g);
        WriteButton(joystick, 10, g->leftTrigger);
        WriteButton(joystick, 11, g->rightTrigger);
    }
    else if (const platform::GCGamepad* g = c.gamepad.get())
    {
        HostJoystickAxis(joystick, 0, g->dpad.xAxis.value);
        HostJoystickAxis(joystick, 1, -g->dpad.yAxis.value);
        WriteCommonButtons(joystick, *g);
    }
    if (c.motion)
        WriteMotion(joystick, *c.motion);
}
} // namespace

void ShortestArcRotation(const float a[3], const float b[3], float out[4])
{
    const float eps = 1.0f / 8388608.0f; // 2^-23
    const float la = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    const float lb = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
    out[0] = out[1] = out[2] = 0, out[3] = 1;
    if (la < eps || lb < eps)
        return;
    const float u[3] = {a[0] / la, a[1] / la, a[2] / la}, v[3] = {b[0] / lb, b[1] / lb, b[2] / lb};
    const float d = u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
    if (d >= 0.999999f)
        return;
    if (d < -0.999999f)
    {
        out[2] = 1, out[3] = 0;
        return;
    }
    const float s = std::sqrt(2 * (d + 1));
    float q[4] = {(u[1] * v[2] - u[2] * v[1]) / s, (u[2] * v[0] - u[0] * v[2]) / s, (u[0] * v[1] - u[1] * v[0]) / s, s / 2};
    const float n = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    for (int i = 0; i < 4; ++i)
        out[i] = q[i] / n;
}

void InitJoysticks()
{
    if (g_Joysticks.initialized)
        return;
    g_Joysticks.initialized = true;
    g_Joysticks.classLoaded = platform::GCControllerClassAvailable();
    for (int i = 0; i < kGenericButtons; ++i)
    {
        char name[32];
        std::snprintf(name, sizeof(name), "joystick button %d", i);
        g_Joysticks.genericKeys[i] = HostKeyCodeForName(name);
    }
}

void PollJoysticks()
{
    InitJoysticks();
    for (bool& pressed : g_Joysticks.genericPressed)
        pressed = false;
    const std::vector<platform::GCController*> list =
        g_Joysticks.classLoaded ? platform::GCController::controllers() : std::vector<platform::GCController*>();
    for (size_t j = 0; j < list.size(); ++j)
    {
        platform::GCController& c = *list[j];
        const int joystick = static_cast<int>(j) + 1;
        if (!c.controllerPausedHandler)
            c.controllerPausedHandler = [](platform::GCController& paused) {
                const std::vector<platform::GCController*> now = platform::GCController::controllers();
                for (size_t k = 0; k < now.size() && k < kPausableControllers; ++k)
                    if (now[k] == &paused)
                        g_Joysticks.paused[k] = !g_Joysticks.paused[k];
            };
        PollController(c, joystick);
        const bool paused = j < kPausableControllers && g_Joysticks.paused[j];
        SetJoystickKey(KeyFor(joystick, 0), paused);
        g_Joysticks.genericPressed[0] = g_Joysticks.genericPressed[0] || paused;
        if (j < kPausableControllers)
            g_Joysticks.paused[j] = false;
    }
    for (int i = 0; i < kGenericButtons; ++i)
        SetJoystickKey(g_Joysticks.genericKeys[i], g_Joysticks.genericPressed[i]);
}

void HostJoystickNames(std::vector<core::string>& names)
{
    names.clear();
    if (!platform::GCControllerClassAvailable())
        return;
    const std::vector<platform::GCController*> list = platform::GCController::controllers();
    for (size_t j = 0; j < list.size(); ++j)
    {
        const platform::GCController* c = list[j];
        if (c == nullptr)
        {
            names.push_back(core::string("unknown"));
            continue;
        }
        const char* connection = c->vendorName.find("Forwarded") != std::string::npos ? "unknown"
                                 : c->attachedToDevice                                 ? "wired"
                                                                                       : "wireless";
        char name[256];
        std::snprintf(name, sizeof(name), "[%s,%s] joystick %d by %s", c->extendedGamepad ? "extended" : "basic", connection,
                      static_cast<int>(j) + 1, c->vendorName.c_str());
        names.push_back(core::string(name));
    }
}

void ResetJoysticksForTesting() { g_Joysticks = JoystickState(); }
