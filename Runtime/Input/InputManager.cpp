#include "Runtime/Input/InputManager.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/SerializeObject.h"

namespace
{
void InputManagerClassInit()
{
    InitKeyNameMap();
}

void InputManagerClassCleanup()
{
    CleanupKeyNameMap();
}

// The key-name table, built once from its rules.
struct KeyNameTable
{
    std::string storage[kKeyCodeCount];
    const char* names[kKeyCodeCount];

    KeyNameTable()
    {
        static const struct { int code; const char* name; } kFixed[] = {
            {8, "backspace"}, {9, "tab"}, {12, "clear"}, {13, "return"}, {19, "pause"}, {27, "escape"},
            {32, "space"}, {127, "delete"},
            {266, "[.]"}, {267, "[/]"}, {268, "[*]"}, {269, "[-]"}, {270, "[+]"}, {271, "enter"}, {272, "equals"},
            {273, "up"}, {274, "down"}, {275, "right"}, {276, "left"}, {277, "insert"}, {278, "home"},
            {279, "end"}, {280, "page up"}, {281, "page down"},
        };
        static const char* const kModifiers[] = {
            "numlock", "caps lock", "scroll lock", "right shift", "left shift", "right ctrl", "left ctrl",
            "right alt", "left alt", "right cmd", "left cmd", "left super", "right super", "alt gr", "compose",
            "help", "print screen", "sys req", "break", "menu", "power", "euro", "undo",
        };
        for (const auto& f : kFixed)
            storage[f.code] = f.name;
        for (int c = 33; c <= 126; ++c)
            if (c <= 64 || c >= 91)
                storage[c] = std::string(1, char(c));
        for (int c = 160; c <= 255; ++c)
            storage[c] = "world " + std::to_string(c - 160);
        for (int c = 256; c <= 265; ++c)
            storage[c] = "[" + std::to_string(c - 256) + "]";
        for (int c = 282; c <= 296; ++c)
            storage[c] = "f" + std::to_string(c - 281);
        for (int i = 0; i < 23; ++i)
            storage[300 + i] = kModifiers[i];
        for (int i = 0; i <= 6; ++i)
            storage[kMouseButton0Key + i] = "mouse " + std::to_string(i);
        for (int b = 0; b < 20; ++b)
            storage[kJoystickButton0Key + b] = "joystick button " + std::to_string(b);
        for (int j = 1; j <= 16; ++j)
            for (int b = 0; b < 20; ++b)
                storage[kJoystickButton0Key + 20 * j + b] = "joystick " + std::to_string(j) + " button " + std::to_string(b);
        for (int c = 0; c < kKeyCodeCount; ++c)
            names[c] = storage[c].c_str();
    }
};

const KeyNameTable& GetKeyNameTable()
{
    static const KeyNameTable* table = new KeyNameTable();
    return *table;
}

typedef std::map<std::string, int32_t> KeyNameMap;
KeyNameMap* s_KeyNameMap = nullptr;
bool s_KeyNameMapBuilt = false;

const KeyNameMap& GetKeyNameMap()
{
    InitKeyNameMap();
    return *s_KeyNameMap;
}

float Sign(float v)
{
    return v < 0.0f ? -1.0f : 1.0f;
}
} // namespace

IMPLEMENT_REGISTER_CLASS(InputManager, 13, GlobalGameManager,
    ClassRegistrationOptions().Callbacks(&InputManagerClassInit, nullptr, &InputManagerClassCleanup));

const char* const* KeyNames = GetKeyNameTable().names;

void InitKeyNameMap()
{
    if (s_KeyNameMapBuilt)
        return;
    s_KeyNameMapBuilt = true;
    s_KeyNameMap = new KeyNameMap();
    const KeyNameTable& table = GetKeyNameTable();
    // Later codes win for a repeated name.
    for (int32_t code = 0; code < kKeyCodeCount; ++code)
        (*s_KeyNameMap)[table.names[code]] = code;
}

void CleanupKeyNameMap()
{
    delete s_KeyNameMap;
    s_KeyNameMap = nullptr;
    s_KeyNameMapBuilt = false;
}

int32_t StringToKey(const char* name)
{
    if (name == nullptr || *name == 0)
        return 0;
    const KeyNameMap& map = GetKeyNameMap();
    auto it = map.find(name);
    return it == map.end() ? 0 : it->second;
}

int32_t StringToKey(const core::string& name)
{
    return StringToKey(name.c_str());
}

core::string KeyToString(int32_t key)
{
    if (key < 0 || key >= kKeyCodeCount)
        return core::string();
    return core::string(GetKeyNameTable().names[key], kMemString);
}

int32_t JoystickButtonToKey(uint32_t joystick, int32_t button)
{
    if (joystick > 16 || button < 0 || button >= 20)
        return 0;
    return StringToKey("joystick button 0") + 20 * int32_t(joystick) + button;
}

uint32_t HashAxisName(const char* bytes, size_t length)
{
    uint32_t h = 0x811c9dc5u;
    for (size_t i = 0; i < length; ++i)
    {
        h ^= uint8_t(bytes[i]);
        h *= 16777619u;
    }
    return h;
}

// ---------------------------------------------------------------------------
// Axes.

InputAxis::InputAxis()
{
    nameHash = HashAxisName("", 0);
}

InputAxis::InputAxis(const char* name)
{
    SetName(name);
}

void InputAxis::SetName(const char* name)
{
    m_Name = name;
    nameHash = HashAxisName(m_Name.c_str(), m_Name.size());
}

void InputAxis::ApplyGravity(float dt)
{
    if (gravity == 0.0f)
        return;
    if (value > 0.0f)
        value = std::max(value - gravity * dt, 0.0f);
    else if (value < 0.0f)
        value = std::min(value + gravity * dt, 0.0f);
}

void InputAxis::Update(float dt, const InputManager& input)
{
    if (invert)
        value = -value;
    switch (type)
    {
        case kJoystickAxis:
        {
            float d = 0.0f;
            if (joyNum >= 0 && size_t(joyNum) < input.joystickAxes.size() && axis >= 0 &&
                size_t(axis) < input.joystickAxes[joyNum].size())
                d = input.joystickAxes[joyNum][axis];
            rawValue = d;
            value = d * sensitivity;
            if (value > 1.0f)
                value = 1.0f;
            else if (value < -1.0f)
                value = -1.0f;
            else if (-dead < value && value < dead)
                value = 0.0f;
            else
                value = Sign(value) * (std::fabs(value) - dead) / (1.0f - dead);
            break;
        }
        case kMouseMovement:
        {
            float d;
            if (axis == 0)
                d = input.mouseDelta.x;
            else if (axis == 1)
                d = input.mouseDelta.y;
            else if (axis == 3)
                d = input.mouseScrollDelta.x;
            else
                d = input.mouseScrollDelta.y;
            rawValue = d;
            value = sensitivity * d;
            break;
        }
        case kKeyOrButton:
        {
            const bool pos = input.GetKey(positiveKey) || input.GetKey(altPositiveKey);
            const bool neg = input.GetKey(negativeKey) || input.GetKey(altNegativeKey);
            rawValue = 0.0f;
            if (pos && neg)
                break;
            if (pos)
            {
                if (snap && value < 0.0f)
                    value = 0.0f;
                else
                {
                    value += dt * sensitivity;
                    if (value < 0.0f)
                        value += dt * gravity;
                }
                value = std::min(value, 1.0f);
                rawValue = 1.0f;
            }
            else if (neg)
            {
                if (snap && value > 0.0f)
                    value = 0.0f;
                else
                {
                    value -= dt * sensitivity;
                    if (value > 0.0f)
                        value -= dt * gravity;
                }
                value = std::max(value, -1.0f);
                rawValue = -1.0f;
            }
            else
                ApplyGravity(dt);
            break;
        }
        default:
            break;
    }
    if (invert)
    {
        value = -value;
        rawValue = -rawValue;
    }
}

// ---------------------------------------------------------------------------
// Manager.

InputManager::InputManager(MemLabelIdentifier label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_Axes(kMemDynamicArray)
{
    joystickAxes.resize_initialized(kJoystickRowCount);
    for (auto& row : joystickAxes)
        row.resize_initialized(kJoystickAxisCount, 0.0f);
    MakeDefaultAxes();
}

void InputManager::CheckConsistency()
{
    GlobalGameManager::CheckConsistency();
    ResetInputAxes();
}

void InputManager::Reset()
{
    GlobalGameManager::Reset();
    m_Axes.clear_and_free();
    compositionString.clear();
    MakeDefaultAxes();
}

namespace
{
struct DefaultAxis
{
    const char* name;
    int type;
    const char* positive;
    const char* negative;
    const char* altPositive;
    const char* altNegative;
    float gravity;
    float dead;
    float sensitivity;
    int axis;
    bool snap;
    bool invert;
};

const DefaultAxis kDefaultAxes[] = {
    {"Horizontal", 0, "right", "left", "d", "a", 3, 0.001f, 3, 0, true, false},
    {"Vertical", 0, "up", "down", "w", "s", 3, 0.001f, 3, 0, true, false},
    {"Fire1", 0, "left ctrl", "", "mouse 0", "", 1000, 0.001f, 1000, 0, false, false},
    {"Fire2", 0, "left alt", "", "mouse 1", "", 1000, 0.001f, 1000, 0, false, false},
    {"Fire3", 0, "left shift", "", "mouse 2", "", 1000, 0.001f, 1000, 0, false, false},
    {"Jump", 0, "space", "", "", "", 1000, 0.001f, 1000, 0, false, false},
    {"Mouse X", 1, "", "", "", "", 0, 0, 0.1f, 0, false, false},
    {"Mouse Y", 1, "", "", "", "", 0, 0, 0.1f, 1, false, false},
    {"Mouse ScrollWheel", 1, "", "", "", "", 0, 0, 0.1f, 2, false, false},
    {"Horizontal", 2, "", "", "", "", 0, 0.19f, 1, 0, false, false},
    {"Vertical", 2, "", "", "", "", 0, 0.19f, 1, 1, false, true},
    {"Fire1", 0, "joystick button 0", "", "", "", 1000, 0.001f, 1000, 0, false, false},
    {"Fire2", 0, "joystick button 1", "", "", "", 1000, 0.001f, 1000, 0, false, false},
    {"Fire3", 0, "joystick button 2", "", "", "", 1000, 0.001f, 1000, 0, false, false},
    {"Jump", 0, "joystick button 3", "", "", "", 1000, 0.001f, 1000, 0, false, false},
};

const DefaultAxis kSubmitCancelAxes[] = {
    {"Submit", 0, "return", "", "joystick button 0", "", 1000, 0.001f, 1000, 0, false, false},
    {"Submit", 0, "enter", "", "space", "", 1000, 0.001f, 1000, 0, false, false},
    {"Cancel", 0, "escape", "", "joystick button 1", "", 1000, 0.001f, 1000, 0, false, false},
};

void AppendAxis(dynamic_array<InputAxis>& axes, const DefaultAxis& d)
{
    InputAxis a(d.name);
    a.type = d.type;
    a.positiveKey = StringToKey(d.positive);
    a.negativeKey = StringToKey(d.negative);
    a.altPositiveKey = StringToKey(d.altPositive);
    a.altNegativeKey = StringToKey(d.altNegative);
    a.gravity = d.gravity;
    a.dead = d.dead;
    a.sensitivity = d.sensitivity;
    a.axis = d.axis;
    a.snap = d.snap;
    a.invert = d.invert;
    axes.push_back(a);
}
} // namespace

void InputManager::MakeDefaultAxes()
{
    for (const DefaultAxis& d : kDefaultAxes)
        AppendAxis(m_Axes, d);
    AddSubmitCancelAxes();
}

void InputManager::AddSubmitCancelAxes()
{
    for (const DefaultAxis& d : kSubmitCancelAxes)
        AppendAxis(m_Axes, d);
}

bool InputManager::GetAnyKey() const
{
    for (int i = 0; i < kKeyWordCount; ++i)
        if (keysHeld[i] | keysDown[i])
            return true;
    return false;
}

bool InputManager::GetAnyKeyDown() const
{
    for (int i = 0; i < kKeyWordCount; ++i)
        if (keysDown[i])
            return true;
    return false;
}

float InputManager::GetAxis(const core::string& name) const
{
    const uint32_t hash = HashAxisName(name.c_str(), name.size());
    float best = 0.0f;
    for (const InputAxis& a : m_Axes)
        if (a.nameHash == hash && a.m_Name == name && std::fabs(a.value) > std::fabs(best))
            best = a.value;
    return best;
}

float InputManager::GetAxisRaw(const core::string& name) const
{
    const uint32_t hash = HashAxisName(name.c_str(), name.size());
    float best = 0.0f;
    for (const InputAxis& a : m_Axes)
    {
        if (a.nameHash != hash || !(a.m_Name == name))
            continue;
        const float v = a.type == InputAxis::kKeyOrButton ? a.rawValue : a.value;
        if (std::fabs(v) > std::fabs(best))
            best = v;
    }
    return best;
}

template<class Predicate>
bool InputManager::AnyMatchingAxis(const core::string& name, Predicate predicate) const
{
    const uint32_t hash = HashAxisName(name.c_str(), name.size());
    for (const InputAxis& a : m_Axes)
        if (a.nameHash == hash && a.m_Name == name && predicate(a))
            return true;
    return false;
}

bool InputManager::GetButton(const core::string& name) const
{
    return AnyMatchingAxis(name, [this](const InputAxis& a) {
        return GetKey(a.positiveKey) || GetKey(a.negativeKey) || GetKey(a.altPositiveKey) || GetKey(a.altNegativeKey);
    });
}

bool InputManager::GetButtonDown(const core::string& name) const
{
    return AnyMatchingAxis(name, [this](const InputAxis& a) {
        return a.type == InputAxis::kKeyOrButton &&
               (GetKeyDown(a.positiveKey) || GetKeyDown(a.negativeKey) || GetKeyDown(a.altPositiveKey) ||
                GetKeyDown(a.altNegativeKey));
    });
}

bool InputManager::GetButtonUp(const core::string& name) const
{
    return AnyMatchingAxis(name, [this](const InputAxis& a) {
        return a.type == InputAxis::kKeyOrButton &&
               (GetKeyUp(a.positiveKey) || GetKeyUp(a.negativeKey) || GetKeyUp(a.altPositiveKey) ||
                GetKeyUp(a.altNegativeKey));
    });
}

void InputManager::SetKeyState(int32_t key, bool down)
{
    if (key < 0 || key >= kKeyCodeCount)
        return;
    if (down)
    {
        if (!TestBit(keysHeld, key))
            SetKeyBit(keysDown, key);
        SetKeyBit(keysHeld, key);
    }
    else
    {
        if (TestBit(keysHeld, key))
            SetKeyBit(keysUp, key);
        ClearKeyBit(keysHeld, key);
    }
}

void InputManager::SetJoystickAxis(uint32_t row, uint32_t axisIndex, float v)
{
    if (row < joystickAxes.size() && axisIndex < joystickAxes[row].size())
        joystickAxes[row][axisIndex] = v;
}

float InputManager::GetJoystickAxis(uint32_t row, uint32_t axisIndex) const
{
    if (row < joystickAxes.size() && axisIndex < joystickAxes[row].size())
        return joystickAxes[row][axisIndex];
    return 0.0f;
}

void InputManager::ProcessInput()
{
    // Branch-free over plain pointers, so that the compiler can vectorise the
    // merge: it runs every frame of a playing world over all 16 joystick rows.
    float* __restrict merged = joystickAxes[0].data();
    const size_t mergedCount = joystickAxes[0].size();
    for (size_t i = 0; i < mergedCount; ++i)
        merged[i] = 0.0f;
    for (size_t r = 1; r < joystickAxes.size() && r < kJoystickRowCount; ++r)
    {
        const float* __restrict row = joystickAxes[r].data();
        const size_t n = std::min(joystickAxes[r].size(), mergedCount);
        for (size_t i = 0; i < n; ++i)
            merged[i] = std::fabs(row[i]) > std::fabs(merged[i]) ? row[i] : merged[i];
    }
    TimeManager* time = GetTimeManagerIfExists();
    const float dt = time ? time->GetActiveTime().deltaTime : 0.0f;
    for (InputAxis& a : m_Axes)
        a.Update(dt, *this);
}

void InputManager::ResetInputAxes()
{
    for (InputAxis& a : m_Axes)
        a.value = a.rawValue = 0.0f;
    for (int i = 0; i < kKeyWordCount; ++i)
        keysHeld[i] = keysDown[i] = keysUp[i] = 0;
    for (auto& row : joystickAxes)
        for (float& v : row)
            v = 0.0f;
    mouseDelta = InputVector2();
    mouseScrollDelta = InputVector2();
}

void InputManager::EndFrame()
{
    for (int i = 0; i < kKeyWordCount; ++i)
        keysDown[i] = keysUp[i] = 0;
    mouseDelta = InputVector2();
    mouseScrollDelta = InputVector2();
    inputString.clear();
}

IMPLEMENT_OBJECT_SERIALIZE(InputManager)

InputManager& GetInputManager()
{
    return static_cast<InputManager&>(GetManagerFromContext(kInputManager));
}

InputManager* GetInputManagerIfExists()
{
    return static_cast<InputManager*>(GetManagerPtrFromContext(kInputManager));
}
