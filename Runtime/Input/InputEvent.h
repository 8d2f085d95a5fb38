#pragma once
// Input events for the immediate-mode GUI: a process-wide first-in-first-out
// queue that the host and the touch-to-mouse simulation fill and the GUI
// drains; the touch-to-mouse simulation; the joystick-name registry; and the
// default cursor record the player settings set.
#include <cstdint>
#include <deque>
#include <map>
#include <vector>

#include "Runtime/Core/Containers/String.h"

struct InputEvent
{
    enum Type : uint64_t
    {
        kMouseDown = 0,
        kMouseUp = 1,
        kMouseMove = 2,
        kMouseDrag = 3,
        kKeyDown = 4,
        kKeyUp = 5,
        kIgnore = 11,
    };

    uint64_t type = kIgnore;
    float mousePosition[2] = {0, 0};
    float delta[2] = {0, 0};
    int32_t button = 0;
    int32_t reserved = 0;
    float pressure = 0;
    int32_t clickCount = 0;
    uint16_t character = 0;
    uint16_t keyCode = 0;
    int32_t displayIndex = 0;
    char* commandName = nullptr;
    uint8_t flag = 0;

    explicit InputEvent(int32_t display = 0) : displayIndex(display) {}
    InputEvent(const InputEvent& other);
    InputEvent& operator=(const InputEvent& other);
    ~InputEvent();

    void SetCommandName(const char* name);
};

class GUIEventManager
{
public:
    GUIEventManager() = default;
    ~GUIEventManager() = default;

    // Appends a copy unless the type is one the GUI never sees (9, 10, 11, 15, 16, 20, 21).
    void QueueEvent(const InputEvent& event);
    bool PopEvent(InputEvent& out);
    size_t GetEventCount() const { return m_Events.size(); }
    InputEvent& GetEvent(size_t index) { return m_Events[index]; }
    void RemoveEvent(size_t index);
    const InputEvent* FindLastEventForDisplay(int32_t displayIndex) const;
    void Clear();

private:
    std::deque<InputEvent> m_Events;
};

GUIEventManager& GetGUIEventManager();

// Touch-to-mouse simulation: once per frame, after the host updated its touches.
void UpdateMouseFromTouches(int32_t displayIndex);
// Forgets the simulation's memory of earlier frames (tests, engine restart).
void ResetTouchMouseSimulationState();

// Joystick names: entries are never removed; an entry's position is its index.
int32_t GetOrAddJoystickIndex(const char* name);
void SetJoystickConnected(const char* name, bool connected);
void GetJoystickNames(std::vector<core::string>& out);
void ClearJoystickNamesForTests();

// The default cursor the player settings apply. Nothing in the engine reads it.
struct CursorState
{
    uint32_t word = 0;
    int32_t textureInstanceID = 0;
    float hotspot[2] = {0, 0};
};
struct DefaultCursorRecord
{
    CursorState defaultCursor;
    CursorState currentCursor;
    bool changed = false;
    std::map<int32_t, int32_t> cursors;
};
DefaultCursorRecord& GetDefaultCursorRecord();
// Stores texture and hotspot as default and current cursor and marks the record changed.
void SetDefaultCursor(int32_t textureInstanceID, float hotspotX, float hotspotY);
