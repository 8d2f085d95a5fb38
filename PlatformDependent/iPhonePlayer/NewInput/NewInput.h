#pragma once
// The device's backend for the event-based input system: it registers the
// game controllers, the motion sensors, the touchscreen, the pen (on
// stylus-capable devices), the hardware and on-screen keyboards with the
// engine's input module, and turns the platform's touches,
// key changes, key commands and on-screen keyboard edits into binary state,
// text and composition events. The host creates one at start-up when the
// player settings ask for it and destroys it at shutdown.
#include "Platform/UIKit/UIScreenExtras.h"
#include "Runtime/Core/Containers/String.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace platform { class CMMotionManager; }

namespace iphone
{
namespace NewInput
{
class AccelerometerDevice;
class GyroscopeDevice;
class MotionDevice;
class GameControllers;

// Four-character codes, first character in the highest byte.
enum : uint32_t
{
    kFourCCState = 0x53544154,       // STAT
    kFourCCText = 0x54455854,        // TEXT
    kFourCCComposition = 0x494D4553, // IMES
    kFourCCTouch = 0x544F5543,       // TOUC
    kFourCCPen = 0x50454E20,         // "PEN "
    kFourCCKeys = 0x4B455953,        // KEYS
};

#pragma pack(push, 1)
struct StateEventHeader
{
    uint32_t type;
    uint16_t sizeInBytes;
    uint16_t deviceId;
    double time;
    uint32_t eventId;
    uint32_t stateFormat;
};
struct TouchState
{
    int32_t touchId;
    float position[2];
    float delta[2];
    float pressure;
    float radius[2];
    uint8_t phase; // 1 began, 2 moved, 3 ended, 4 cancelled
    uint8_t tapCount;
    uint8_t zero;
    uint8_t flags; // bit 0: indirect touch
};
struct TouchEvent
{
    StateEventHeader header;
    TouchState state;
};
struct PenState
{
    float position[2];
    float delta[2];
    float tilt[2];
    float pressure;
    float twist;
    uint16_t buttons; // bit 0: tip touching
    uint16_t zero;
};
struct PenEvent
{
    StateEventHeader header;
    PenState state;
};
struct KeyboardEvent
{
    StateEventHeader header;
    uint8_t keys[16]; // bit k of byte k / 8 for key number k
};
struct CompositionEvent
{
    uint32_t type;
    uint16_t sizeInBytes;
    uint16_t deviceId;
    double time;
    uint32_t eventId;
    int32_t length;
    uint16_t characters[64];
};
#pragma pack(pop)
static_assert(sizeof(TouchEvent) == 60 && sizeof(PenEvent) == 60, "touch and pen events are 60 bytes");
static_assert(sizeof(KeyboardEvent) == 40 && sizeof(CompositionEvent) == 152, "keyboard 40, composition 152 bytes");

// Key number of a classic key code (0 for codes without one; -1 above 310).
int KeyNumberForKeyCode(int keyCode);
// A device description: the JSON object with the six text members.
core::string DeviceDescription(const char* type, const char* product, const char* capabilities = "");
// A touch's location in the engine view, in screen pixels with the origin at
// the bottom left.
void EngineViewScreenPosition(const platform::UITouchObject& touch, float out[2]);
// Seconds on the input clock of a platform sample stamped on the system's
// uptime clock.
double InputTimeOfSample(double sampleTimestamp);

class NewInputBackend
{
public:
    NewInputBackend();
    ~NewInputBackend();
    NewInputBackend(const NewInputBackend&) = delete;
    NewInputBackend& operator=(const NewInputBackend&) = delete;

    // Registers the devices; false when the input module refuses the
    // touchscreen or the keyboard (its device registrations are used up).
    bool Initialize();
    void Shutdown();

    void SetKeyState(int keyCode, bool down);
    void SendKeyCommandText(const char* input);
    void SetComposition(const core::string& text);
    void OnKeyboardStatus(int status);
    void ProcessTouches(const platform::UITouchSet& touches);

    int32_t TouchscreenId() const { return m_TouchscreenId; }
    int32_t PenId() const { return m_PenId; }
    int32_t KeyboardId() const { return m_KeyboardId; }
    int32_t OnScreenKeyboardId() const { return m_OnScreenKeyboardId; }
    // The sensor devices (null when the device lacks the sensor).
    AccelerometerDevice* Accelerometer() const { return m_Accelerometer.get(); }
    GyroscopeDevice* Gyroscope() const { return m_Gyroscope.get(); }
    MotionDevice* Motion() const { return m_MotionDevice.get(); }
    GameControllers* Controllers() const { return m_Controllers.get(); }

private:
    bool AllocateTouchId(const platform::UITouchObject* touch, int32_t& id);
    bool ReleaseTouchId(const platform::UITouchObject* touch, int32_t& id);
    void ProcessStylus(const platform::UITouchObject& touch);
    void QueueText(int32_t deviceId, const core::string& utf8);

    bool m_Initialized = false;
    int32_t m_TouchscreenId = 0;
    int32_t m_PenId = 0;
    int32_t m_KeyboardId = 0;
    int32_t m_OnScreenKeyboardId = 0;
    int32_t m_LastTouchId = 0;
    std::unordered_map<const platform::UITouchObject*, int32_t> m_TouchIds;
    KeyboardEvent m_KeyboardEvent{};
    PenEvent m_PenEvent{};
    core::string m_Composition;
    std::unique_ptr<platform::CMMotionManager> m_Motion;
    std::unique_ptr<AccelerometerDevice> m_Accelerometer;
    std::unique_ptr<GyroscopeDevice> m_Gyroscope;
    std::unique_ptr<MotionDevice> m_MotionDevice;
    std::unique_ptr<GameControllers> m_Controllers;
};
} // namespace NewInput
} // namespace iphone
