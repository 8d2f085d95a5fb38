#pragma once
// Game controllers as devices of the input system: one device per connected
// controller, refreshed when controllers connect or disconnect; every change
// of a mapped element, and every pause press, queues the controller's whole
// state.
#include "PlatformDependent/iPhonePlayer/NewInput/NewInput.h"

#include <cstdint>
#include <unordered_map>

namespace platform
{
class GCController;
struct GCControllerElement;
} // namespace platform

namespace iphone
{
namespace NewInput
{
enum : uint32_t
{
    kFourCCGameController = 0x49474320, // "IGC "
};

#pragma pack(push, 1)
struct ControllerEvent
{
    StateEventHeader header;
    uint32_t buttons;      // bit i for button i
    float buttonValues[16];
    float axes[4];         // left stick x, y; right stick x, y
};
#pragma pack(pop)
static_assert(sizeof(ControllerEvent) == 108, "controller events are 108 bytes");

enum ControllerButton
{
    kButtonDpadUp = 0,
    kButtonDpadDown = 1,
    kButtonDpadLeft = 2,
    kButtonDpadRight = 3,
    kButtonLeftStick = 4,
    kButtonRightStick = 5,
    kButtonLeftShoulder = 6,
    kButtonRightShoulder = 7,
    kButtonLeftTrigger = 8,
    kButtonRightTrigger = 9,
    kButtonX = 10,
    kButtonY = 11,
    kButtonA = 12,
    kButtonB = 13,
    kButtonPause = 14,
};

class GameControllers
{
public:
    GameControllers() = default;
    ~GameControllers();
    GameControllers(const GameControllers&) = delete;
    GameControllers& operator=(const GameControllers&) = delete;

    // Takes the connected controllers and follows connects and disconnects.
    void Start();
    void Refresh();
    // The device id of a controller, 0 when it has none.
    int32_t DeviceIdOf(const platform::GCController* controller) const;

private:
    enum ElementKind
    {
        kElementButton,
        kElementDpad,
        kElementStick
    };
    struct Mapping
    {
        ElementKind kind;
        int index;
    };
    struct Record
    {
        platform::GCController* controller = nullptr;
        ControllerEvent event{};
        std::unordered_map<const platform::GCControllerElement*, Mapping> elements;
        bool seen = false;
    };

    void SetUp(Record& record);
    template<class Gamepad>
    void MapCommonElements(Record& record, Gamepad& gamepad);
    void OnValueChanged(platform::GCController& controller, const platform::GCControllerElement& element);
    void OnPause(platform::GCController& controller);
    Record* Find(const platform::GCController& controller);

    bool m_ClassLoaded = false;
    uint64_t m_Observers[2] = {};
    std::unordered_map<int32_t, Record> m_Records;
};
} // namespace NewInput
} // namespace iphone
