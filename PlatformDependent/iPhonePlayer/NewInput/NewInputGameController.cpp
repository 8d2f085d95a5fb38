#include "PlatformDependent/iPhonePlayer/NewInput/NewInputGameController.h"

#include "Platform/GameController/GCController.h"
#include "Platform/RunLoop/NotificationCenter.h"
#include "Runtime/Input/NewInputBackend.h"

#include <vector>

namespace iphone
{
namespace NewInput
{
namespace
{
void SetButton(ControllerEvent& e, int index, bool pressed, float value)
{
    if (pressed)
        e.buttons |= 1u << index;
    else
        e.buttons &= ~(1u << index);
    e.buttonValues[index] = value;
}

void Queue(ControllerEvent& e)
{
    e.header.time = GetInputTime();
    QueueInputEvent(*reinterpret_cast<const NewInputEventHeader*>(&e));
}
} // namespace

GameControllers::~GameControllers()
{
    for (uint64_t id : m_Observers)
        if (id != 0)
            platform::NotificationCenter::Default().RemoveObserver(id);
    // The controllers outlive this: their handlers must not call back into it.
    for (auto& entry : m_Records)
    {
        platform::GCController& c = *entry.second.controller;
        c.controllerPausedHandler = nullptr;
        if (c.extendedGamepad)
            c.extendedGamepad->valueChangedHandler = nullptr;
        if (c.gamepad)
            c.gamepad->valueChangedHandler = nullptr;
    }
}

void GameControllers::Start()
{
    m_ClassLoaded = platform::GCControllerClassAvailable();
    Refresh();
    if (!m_ClassLoaded)
        return;
    auto refresh = [this](const platform::Notification&) { Refresh(); };
    m_Observers[0] = platform::NotificationCenter::Default().AddObserver(platform::GCControllerDidConnectNotification, nullptr, refresh);
    m_Observers[1] = platform::NotificationCenter::Default().AddObserver(platform::GCControllerDidDisconnectNotification, nullptr, refresh);
}

void GameControllers::Refresh()
{
    for (auto& entry : m_Records)
        entry.second.seen = false;
    const std::vector<platform::GCController*> list =
        m_ClassLoaded ? platform::GCController::controllers() : std::vector<platform::GCController*>();
    for (platform::GCController* c : list)
    {
        if (Record* known = Find(*c))
        {
            known->seen = true;
            continue;
        }
        const char* capabilities = c->extendedGamepad ? "{\"controllerType\":1}" : "{\"controllerType\":0}";
        const std::string vendor = c->vendorName.empty() ? std::string("Unknown") : c->vendorName;
        const int32_t id = ReportNewInputDevice(DeviceDescription("iOSGameController", vendor.c_str(), capabilities), nullptr);
        Record& r = m_Records[id];
        r.controller = c;
        r.event.header.type = kFourCCState;
        r.event.header.sizeInBytes = sizeof(ControllerEvent);
        r.event.header.deviceId = static_cast<uint16_t>(id);
        r.event.header.stateFormat = kFourCCGameController;
        r.seen = true;
        SetUp(r);
    }
    for (auto it = m_Records.begin(); it != m_Records.end();)
    {
        if (it->second.seen)
        {
            ++it;
            continue;
        }
        RemoveInputDevice(it->first, GetInputTime());
        it = m_Records.erase(it);
    }
}

int32_t GameControllers::DeviceIdOf(const platform::GCController* controller) const
{
    for (const auto& entry : m_Records)
        if (entry.second.controller == controller)
            return entry.first;
    return 0;
}

GameControllers::Record* GameControllers::Find(const platform::GCController& controller)
{
    for (auto& entry : m_Records)
        if (entry.second.controller == &controller)
            return &entry.second;
    return nullptr;
}

// The elements both gamepad profiles have, and the value-changed handler.
template<class Gamepad>
void GameControllers::MapCommonElements(Record& r, Gamepad& g)
{
    const std::pair<const platform::GCControllerElement*, int> buttons[] = {
        {&g.buttonA, kButtonA}, {&g.buttonX, kButtonX}, {&g.buttonB, kButtonB}, {&g.buttonY, kButtonY},
        {&g.leftShoulder, kButtonLeftShoulder}, {&g.rightShoulder, kButtonRightShoulder}};
    for (const auto& b : buttons)
        r.elements[b.first] = {kElementButton, b.second};
    r.elements[&g.dpad] = {kElementDpad, 0};
    platform::GCController* owner = r.controller;
    g.valueChangedHandler = [this, owner](Gamepad&, platform::GCControllerElement& e) { OnValueChanged(*owner, e); };
}

void GameControllers::SetUp(Record& r)
{
    platform::GCController& c = *r.controller;
    c.controllerPausedHandler = [this](platform::GCController& paused) { OnPause(paused); };
    if (platform::GCExtendedGamepad* g = c.extendedGamepad.get())
    {
        if (g->leftThumbstickButton)
            r.elements[g->leftThumbstickButton.get()] = {kElementButton, kButtonLeftStick};
        if (g->rightThumbstickButton)
            r.elements[g->rightThumbstickButton.get()] = {kElementButton, kButtonRightStick};
        r.elements[&g->leftTrigger] = {kElementButton, kButtonLeftTrigger};
        r.elements[&g->rightTrigger] = {kElementButton, kButtonRightTrigger};
        r.elements[&g->leftThumbstick] = {kElementStick, 4};
        r.elements[&g->rightThumbstick] = {kElementStick, 5};
        MapCommonElements(r, *g);
    }
    else if (platform::GCGamepad* g = c.gamepad.get())
        MapCommonElements(r, *g);
}

void GameControllers::OnValueChanged(platform::GCController& controller, const platform::GCControllerElement& element)
{
    Record* r = Find(controller);
    if (r == nullptr)
        return;
    auto it = r->elements.find(&element);
    if (it == r->elements.end())
        return; // unmapped elements are ignored
    ControllerEvent& e = r->event;
    const Mapping m = it->second;
    if (m.kind == kElementButton)
    {
        const auto& b = static_cast<const platform::GCControllerButtonInput&>(element);
        SetButton(e, m.index, b.pressed, b.value);
    }
    else if (m.kind == kElementDpad)
    {
        const auto& pad = static_cast<const platform::GCControllerDirectionPad&>(element);
        SetButton(e, kButtonDpadUp, pad.up.pressed, pad.up.value);
        SetButton(e, kButtonDpadDown, pad.down.pressed, pad.down.value);
        SetButton(e, kButtonDpadLeft, pad.left.pressed, pad.left.value);
        SetButton(e, kButtonDpadRight, pad.right.pressed, pad.right.value);
    }
    else
    {
        const auto& stick = static_cast<const platform::GCControllerDirectionPad&>(element);
        const int first = m.index == 5 ? 2 : 0;
        e.axes[first] = stick.xAxis.value;
        e.axes[first + 1] = stick.yAxis.value;
    }
    Queue(e);
}

void GameControllers::OnPause(platform::GCController& controller)
{
    Record* r = Find(controller);
    if (r == nullptr)
        return;
    SetButton(r->event, kButtonPause, true, 1.0f);
    Queue(r->event);
    SetButton(r->event, kButtonPause, false, 0.0f);
    Queue(r->event);
}
} // namespace NewInput
} // namespace iphone
