#include "Runtime/Input/InputEvent.h"

#include <cstring>
#include <limits>

#include "Runtime/Input/InputHost.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
char* DuplicateName(const char* name)
{
    if (name == nullptr)
        return nullptr;
    const size_t n = std::strlen(name) + 1;
    char* copy = new char[n];
    std::memcpy(copy, name, n);
    return copy;
}

const float kLargestFloat = std::numeric_limits<float>::max();

RuntimeStatic<GUIEventManager, false> s_GUIEventManager(kMemInput, "Managers", "GUIEventManager");

struct JoystickEntry
{
    core::string name;
    bool connected;
};
struct JoystickNames
{
    std::vector<JoystickEntry> entries;
};
RuntimeStatic<JoystickNames, false> s_JoystickNames(kMemInput, "Input", "JoystickNames");

// Touch-to-mouse state of earlier frames.
int32_t s_PreviousActiveTouchCount = 0;
float s_PreviousAverage[2] = {0, 0};
bool s_PreviousPressed[2] = {false, false};
} // namespace

InputEvent::InputEvent(const InputEvent& o)
    : type(o.type), button(o.button), reserved(o.reserved), pressure(o.pressure), clickCount(o.clickCount),
      character(o.character), keyCode(o.keyCode), displayIndex(o.displayIndex), commandName(DuplicateName(o.commandName)),
      flag(o.flag)
{
    mousePosition[0] = o.mousePosition[0];
    mousePosition[1] = o.mousePosition[1];
    delta[0] = o.delta[0];
    delta[1] = o.delta[1];
}

InputEvent& InputEvent::operator=(const InputEvent& o)
{
    if (this == &o)
        return *this;
    char* name = DuplicateName(o.commandName);
    delete[] commandName;
    type = o.type;
    mousePosition[0] = o.mousePosition[0];
    mousePosition[1] = o.mousePosition[1];
    delta[0] = o.delta[0];
    delta[1] = o.delta[1];
    button = o.button;
    reserved = o.reserved;
    pressure = o.pressure;
    clickCount = o.clickCount;
    character = o.character;
    keyCode = o.keyCode;
    displayIndex = o.displayIndex;
    commandName = name;
    flag = o.flag;
    return *this;
}

InputEvent::~InputEvent()
{
    delete[] commandName;
}

void InputEvent::SetCommandName(const char* name)
{
    char* copy = DuplicateName(name);
    delete[] commandName;
    commandName = copy;
}

// ---------------------------------------------------------------------------

void GUIEventManager::QueueEvent(const InputEvent& event)
{
    switch (event.type)
    {
        case 9: case 10: case 11: case 15: case 16: case 20: case 21:
            return;
        default:
            m_Events.push_back(event);
    }
}

bool GUIEventManager::PopEvent(InputEvent& out)
{
    if (m_Events.empty())
        return false;
    out = m_Events.front();
    m_Events.pop_front();
    return true;
}

void GUIEventManager::RemoveEvent(size_t index)
{
    if (index < m_Events.size())
        m_Events.erase(m_Events.begin() + std::ptrdiff_t(index));
}

const InputEvent* GUIEventManager::FindLastEventForDisplay(int32_t displayIndex) const
{
    for (auto it = m_Events.rbegin(); it != m_Events.rend(); ++it)
        if (it->displayIndex == displayIndex)
            return &*it;
    return nullptr;
}

void GUIEventManager::Clear()
{
    m_Events.clear();
}

GUIEventManager& GetGUIEventManager()
{
    return *s_GUIEventManager;
}

// ---------------------------------------------------------------------------
// Touch-to-mouse simulation.

namespace
{
void MakeMouseEvent(int32_t displayIndex, InputEvent& event, const InputManager& input)
{
    event = InputEvent(displayIndex);
    event.mousePosition[0] = input.mousePosition.x;
    event.mousePosition[1] = GetInputScreenHeight() - input.mousePosition.y;
    event.delta[0] = input.mouseDelta.x;
    event.delta[1] = input.mouseDelta.y;
    event.pressure = 1.0f;
    int32_t taps = 1;
    const int32_t count = GetTouchCount();
    for (int32_t i = 0; i < count; ++i)
    {
        HostTouch t;
        if (GetTouch(i, t) && t.tapCount > taps)
            taps = t.tapCount;
    }
    event.clickCount = taps;
}

void SendMouseButtonEvent(int32_t displayIndex, int32_t button, bool down, const InputManager& input)
{
    InputEvent event;
    MakeMouseEvent(displayIndex, event, input);
    event.button = button;
    event.type = down ? InputEvent::kMouseDown : InputEvent::kMouseUp;
    GetGUIEventManager().QueueEvent(event);
    if (!down)
    {
        // The pointer has left.
        InputEvent left(displayIndex);
        left.type = InputEvent::kMouseUp;
        left.mousePosition[0] = left.mousePosition[1] = kLargestFloat;
        GetGUIEventManager().QueueEvent(left);
    }
}

void SendMouseEvents(int32_t displayIndex, const bool pressed[3], const InputManager& input)
{
    const float d2 = input.mouseDelta.x * input.mouseDelta.x + input.mouseDelta.y * input.mouseDelta.y +
                     input.mouseScrollDelta.x * input.mouseScrollDelta.x + input.mouseScrollDelta.y * input.mouseScrollDelta.y;
    if (d2 > 0.000001f)
    {
        InputEvent event;
        MakeMouseEvent(displayIndex, event, input);
        event.type = InputEvent::kMouseMove;
        event.button = 0;
        if (pressed[0] && s_PreviousPressed[0])
            event.type = InputEvent::kMouseDrag;
        if (pressed[1] && s_PreviousPressed[1])
        {
            event.type = InputEvent::kMouseDrag;
            event.button = 1;
        }
        GetGUIEventManager().QueueEvent(event);
    }
    for (int b = 0; b < 2; ++b)
    {
        if (pressed[b] != s_PreviousPressed[b])
        {
            SendMouseButtonEvent(displayIndex, b, pressed[b], input);
            s_PreviousPressed[b] = pressed[b];
        }
    }
}
} // namespace

void UpdateMouseFromTouches(int32_t displayIndex)
{
    InputManager* input = GetInputManagerIfExists();
    if (input == nullptr)
        return;
    int32_t n = GetActiveTouchCount();
    bool pressed[3];
    for (int32_t i = 0; i < 3; ++i)
    {
        const int32_t key = kMouseButton0Key + i;
        pressed[i] = i < n;
        if (input->simulateMouseWithTouches)
        {
            if (i < n)
            {
                if (!InputManager::TestBit(input->keysHeld, key))
                    input->SetKeyBit(input->keysDown, key);
                input->SetKeyBit(input->keysHeld, key);
            }
            else if (i < s_PreviousActiveTouchCount)
            {
                if (InputManager::TestBit(input->keysHeld, key))
                    input->SetKeyBit(input->keysUp, key);
                input->ClearKeyBit(input->keysHeld, key);
            }
        }
        n = GetActiveTouchCount();
    }
    s_PreviousActiveTouchCount = n;

    const int32_t c = GetTouchCount();
    float sum[2] = {0, 0};
    for (int32_t i = 0; i < c; ++i)
    {
        HostTouch t;
        if (!GetTouch(i, t) || t.type == 1)
            continue;
        if (t.phase == 4)
        {
            sum[0] = sum[1] = kLargestFloat;
            break;
        }
        sum[0] += t.position[0];
        sum[1] += t.position[1];
    }
    if (c > 0)
    {
        input->mousePosition.x = sum[0] / float(c);
        input->mousePosition.y = sum[1] / float(c);
        input->mouseDelta.x = input->mousePosition.x - s_PreviousAverage[0];
        input->mouseDelta.y = input->mousePosition.y - s_PreviousAverage[1];
        input->mouseScrollDelta = InputVector2();
        s_PreviousAverage[0] = input->mousePosition.x;
        s_PreviousAverage[1] = input->mousePosition.y;
    }
    SendMouseEvents(displayIndex, pressed, *input);
}

void ResetTouchMouseSimulationState()
{
    s_PreviousActiveTouchCount = 0;
    s_PreviousAverage[0] = s_PreviousAverage[1] = 0;
    s_PreviousPressed[0] = s_PreviousPressed[1] = false;
}

// ---------------------------------------------------------------------------
// Joystick names.

int32_t GetOrAddJoystickIndex(const char* name)
{
    if (name == nullptr)
        return -1;
    std::vector<JoystickEntry>& entries = s_JoystickNames->entries;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].name == name)
            return int32_t(i);
    entries.push_back({core::string(name, kMemInput), true});
    return int32_t(entries.size() - 1);
}

void SetJoystickConnected(const char* name, bool connected)
{
    if (name == nullptr)
        return;
    for (JoystickEntry& e : s_JoystickNames->entries)
        if (e.name == name)
            e.connected = connected;
}

void GetJoystickNames(std::vector<core::string>& out)
{
    if (GetHostJoystickNames(out))
        return;
    out.clear();
    for (const JoystickEntry& e : s_JoystickNames->entries)
        out.push_back(e.connected ? e.name : core::string());
}

void ClearJoystickNamesForTests()
{
    s_JoystickNames->entries.clear();
}

// ---------------------------------------------------------------------------

DefaultCursorRecord& GetDefaultCursorRecord()
{
    static DefaultCursorRecord* record = new DefaultCursorRecord();
    return *record;
}

void SetDefaultCursor(int32_t textureInstanceID, float hotspotX, float hotspotY)
{
    DefaultCursorRecord& r = GetDefaultCursorRecord();
    r.defaultCursor.word = 0;
    r.defaultCursor.textureInstanceID = textureInstanceID;
    r.defaultCursor.hotspot[0] = hotspotX;
    r.defaultCursor.hotspot[1] = hotspotY;
    r.currentCursor = r.defaultCursor;
    r.changed = true;
}
