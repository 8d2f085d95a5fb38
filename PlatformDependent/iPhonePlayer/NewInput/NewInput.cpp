#include "PlatformDependent/iPhonePlayer/NewInput/NewInput.h"

#include "Platform/CoreMotion/CMMotionManager.h"
#include "PlatformDependent/iPhonePlayer/Base/PlatformBase.h"
#include "PlatformDependent/iPhonePlayer/NewInput/NewInputGameController.h"
#include "PlatformDependent/iPhonePlayer/NewInput/NewInputSensors.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "Runtime/Input/NewInputBackend.h"
#include "Runtime/Utilities/TextUtil.h"

#include <cstring>
#include <vector>
#include <nlohmann/json.hpp>

namespace iphone
{
namespace NewInput
{
namespace
{
// Classic key code -> key number, for the codes that have one.
struct KeyMapping
{
    int16_t keyCode;
    int16_t keyNumber;
};
const KeyMapping kKeyMap[] = {
    {8, 65},    {9, 3},     {13, 2},    {27, 60},   {32, 1},    {39, 5},    {44, 8},    {45, 13},   {47, 9},
    {48, 50},   {59, 6},    {61, 14},   {91, 12},   {92, 10},   {93, 11},   {96, 4},    {266, 82},  {267, 78},
    {268, 79},  {269, 81},  {270, 80},  {271, 77},  {272, 83},  {273, 63},  {274, 64},  {275, 62},  {276, 61},
    {301, 72},  {304, 51},  {306, 55},  {308, 53},  {310, 57},
};

void FillStateHeader(StateEventHeader& h, uint16_t size, int32_t deviceId, uint32_t format)
{
    h.type = kFourCCState;
    h.sizeInBytes = size;
    h.deviceId = static_cast<uint16_t>(deviceId);
    h.time = 0.0;
    h.eventId = 0;
    h.stateFormat = format;
}

std::vector<uint16_t> ToUtf16(const core::string& text)
{
    std::vector<uint16_t> units(text.size());
    size_t n = 0;
    ConvertUTF8toUTF16(text.c_str(), text.size(), units.data(), n);
    units.resize(n);
    return units;
}
} // namespace

int KeyNumberForKeyCode(int keyCode)
{
    if (keyCode < 0 || keyCode > 310)
        return -1;
    if (keyCode >= 97 && keyCode <= 122)
        return 15 + (keyCode - 97);
    if (keyCode >= 49 && keyCode <= 57)
        return 41 + (keyCode - 49);
    if (keyCode >= 256 && keyCode <= 265)
        return 84 + (keyCode - 256);
    for (const KeyMapping& m : kKeyMap)
        if (m.keyCode == keyCode)
            return m.keyNumber;
    return 0;
}

core::string DeviceDescription(const char* type, const char* product, const char* capabilities)
{
    nlohmann::ordered_json d;
    d["interface"] = "iOS";
    d["type"] = type;
    d["product"] = product;
    d["manufacturer"] = "";
    d["serial"] = "";
    d["version"] = "";
    if (capabilities && *capabilities)
        d["capabilities"] = capabilities;
    const std::string text = d.dump();
    return core::string(text.c_str(), text.size());
}

double InputTimeOfSample(double sampleTimestamp)
{
    const double uptime = static_cast<double>(GetMachAbsoluteTime()) * GetMachTickFactor() * 1e-9;
    return GetInputTime() - (uptime - sampleTimestamp);
}

NewInputBackend::NewInputBackend() = default;

NewInputBackend::~NewInputBackend()
{
    if (m_Initialized)
        Shutdown();
}

bool NewInputBackend::Initialize()
{
    StartNewInputModule();
    m_Initialized = true;

    m_Controllers = std::make_unique<GameControllers>();
    m_Controllers->Start();

    // Sensors exist as devices only when the device has them; they start disabled.
    m_Motion = std::make_unique<platform::CMMotionManager>();
    if (m_Motion->accelerometerAvailable())
        m_Accelerometer = std::make_unique<AccelerometerDevice>(*m_Motion);
    if (m_Motion->gyroAvailable())
        m_Gyroscope = std::make_unique<GyroscopeDevice>(*m_Motion);
    if (m_Motion->deviceMotionAvailable())
        m_MotionDevice = std::make_unique<MotionDevice>(*m_Motion);

    m_KeyboardId = ReportNewInputDevice(DeviceDescription("Keyboard", ""), nullptr);
    FillStateHeader(m_KeyboardEvent.header, sizeof(KeyboardEvent), m_KeyboardId, kFourCCKeys);

    m_TouchscreenId = ReportNewInputDevice(DeviceDescription("Touchscreen", ""), nullptr);
    m_LastTouchId = 0;

    if (HostStylusSupported())
    {
        m_PenId = ReportNewInputDevice(DeviceDescription("Pen", ""), nullptr);
        FillStateHeader(m_PenEvent.header, sizeof(PenEvent), m_PenId, kFourCCPen);
    }
    m_OnScreenKeyboardId = ReportNewInputDevice(DeviceDescription("Keyboard", "On-Screen Keyboard"), nullptr);

    // Without the touchscreen and the keyboard nothing of this device's input
    // could reach the module.
    return m_TouchscreenId != 0 && m_KeyboardId != 0;
}

void NewInputBackend::Shutdown()
{
    if (!m_Initialized)
        return;
    m_Initialized = false;
    m_TouchIds.clear();
    m_Controllers.reset();
    m_Accelerometer.reset();
    m_Gyroscope.reset();
    m_MotionDevice.reset();
    m_Motion.reset();
    StopNewInputModule();
}

void NewInputBackend::SetKeyState(int keyCode, bool down)
{
    const int key = KeyNumberForKeyCode(keyCode);
    if (key < 0)
        return;
    if (key < 128)
    {
        const uint8_t bit = static_cast<uint8_t>(1u << (key % 8));
        if (down)
            m_KeyboardEvent.keys[key / 8] |= bit;
        else
            m_KeyboardEvent.keys[key / 8] &= static_cast<uint8_t>(~bit);
    }
    m_KeyboardEvent.header.time = GetInputTime();
    QueueInputEvent(*reinterpret_cast<const NewInputEventHeader*>(&m_KeyboardEvent));
}

void NewInputBackend::QueueText(int32_t deviceId, const core::string& utf8)
{
    const double now = GetInputTime();
    for (uint16_t unit : ToUtf16(utf8))
        QueueTextInputEvent(kFourCCText, deviceId, unit, now);
}

void NewInputBackend::SendKeyCommandText(const char* input)
{
    if (input)
        QueueText(m_KeyboardId, core::string(input));
}

void NewInputBackend::SetComposition(const core::string& text)
{
    if (m_OnScreenKeyboardId == 0)
        return;
    m_Composition = text;
    const std::vector<uint16_t> units = ToUtf16(text);
    CompositionEvent e{};
    e.type = kFourCCComposition;
    e.sizeInBytes = sizeof(CompositionEvent);
    e.deviceId = static_cast<uint16_t>(m_OnScreenKeyboardId);
    e.time = GetInputTime();
    // The event has room for 64 code units: a longer composition is cut.
    const size_t n = units.size() < 64 ? units.size() : 64;
    e.length = static_cast<int32_t>(n);
    std::memcpy(e.characters, units.data(), n * sizeof(uint16_t));
    QueueInputEvent(*reinterpret_cast<const NewInputEventHeader*>(&e));
}

void NewInputBackend::OnKeyboardStatus(int status)
{
    if (status == 1)
        QueueText(m_OnScreenKeyboardId, m_Composition);
    else if (status == 0 || status == 2 || status == 3)
        m_Composition.clear();
}
} // namespace NewInput
} // namespace iphone
