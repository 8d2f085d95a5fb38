#pragma once
// Keyboard-style input state and the virtual axes built on it. Key codes run
// from 0 ("no key") to 669; held, went-down and went-up keys are kept in three
// bit sets. Each axis turns keys, mouse motion or a joystick axis into a value
// in -1..1. The host and the touch-to-mouse simulation feed the state, the
// player loop advances it (ProcessInput) and clears the per-frame edges
// (EndFrame), scripts read it.
#include <cstdint>

#include "Runtime/Serialize/SerializeObjectDeclare.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

enum
{
    kKeyCodeCount = 670,
    kKeyWordCount = (kKeyCodeCount + 31) / 32,
    kJoystickRowCount = 17,
    kJoystickAxisCount = 28,
    kMouseButton0Key = 323,
    kJoystickButton0Key = 330,
};

// The name of every key code ("" for codes without a key).
extern const char* const* KeyNames;
// Builds the name -> code map once (later calls do nothing); freed by
// CleanupKeyNameMap. The class start-up hook of InputManager calls it.
void InitKeyNameMap();
void CleanupKeyNameMap();
// 0 for an empty or unknown name.
int32_t StringToKey(const core::string& name);
int32_t StringToKey(const char* name);
// "" outside 0..669.
core::string KeyToString(int32_t key);
// 330 + 20 * joystick + button; 0 when joystick > 16 (unsigned) or button outside 0..19.
int32_t JoystickButtonToKey(uint32_t joystick, int32_t button);

// 32-bit FNV-1a of the bytes.
uint32_t HashAxisName(const char* bytes, size_t length);

class InputManager;

struct InputAxis
{
    enum Type { kKeyOrButton = 0, kMouseMovement = 1, kJoystickAxis = 2 };

    InputAxis();
    explicit InputAxis(const char* name);

    void SetName(const char* name);
    const core::string& GetName() const { return m_Name; }
    uint32_t GetNameHash() const { return nameHash; }

    void Update(float dt, const InputManager& input);
    void ApplyGravity(float dt);

    static const char* GetTypeString() { return "InputAxis"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    core::string m_Name;
    uint32_t nameHash = 0;
    core::string descriptiveName;
    core::string descriptiveNegativeName;
    int32_t positiveKey = 0;
    int32_t negativeKey = 0;
    int32_t altPositiveKey = 0;
    int32_t altNegativeKey = 0;
    int32_t joyNum = 0;
    int32_t type = 0;
    float value = 0.0f;
    float rawValue = 0.0f;
    int32_t axis = 0;
    float gravity = 0.0f;
    float dead = 0.001f;
    float sensitivity = 0.1f;
    bool snap = false;
    bool invert = false;
};

struct InputVector2
{
    float x = 0.0f;
    float y = 0.0f;
};

class InputManager : public GlobalGameManager
{
    REGISTER_CLASS(InputManager);

public:
    InputManager(MemLabelIdentifier label, ObjectCreationMode mode);

    void CheckConsistency() override;
    void Reset() override;
    DECLARE_OBJECT_SERIALIZE()
public:

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void MakeDefaultAxes();
    void AddSubmitCancelAxes();

    // Queries by key code (no range check: callers pass 0..669).
    bool GetKey(int32_t key) const { return TestBit(keysHeld, key) || TestBit(keysDown, key); }
    bool GetKeyDown(int32_t key) const { return TestBit(keysDown, key); }
    bool GetKeyUp(int32_t key) const { return TestBit(keysUp, key); }
    bool GetAnyKey() const;
    bool GetAnyKeyDown() const;

    // Queries by axis name.
    float GetAxis(const core::string& name) const;
    float GetAxisRaw(const core::string& name) const;
    bool GetButton(const core::string& name) const;
    bool GetButtonDown(const core::string& name) const;
    bool GetButtonUp(const core::string& name) const;

    // Feeding.
    void SetKeyState(int32_t key, bool down);
    void SetJoystickAxis(uint32_t row, uint32_t axisIndex, float value);
    float GetJoystickAxis(uint32_t row, uint32_t axisIndex) const;

    // Per-frame steps.
    void ProcessInput();
    void ResetInputAxes();
    void EndFrame();

    dynamic_array<InputAxis>& GetAxes() { return m_Axes; }
    const dynamic_array<InputAxis>& GetAxes() const { return m_Axes; }

    // Raw bit-set access for the feeders (touch-to-mouse simulation).
    void SetKeyBit(uint32_t* set, int32_t key) { set[key >> 5] |= 1u << (key & 31); }
    void ClearKeyBit(uint32_t* set, int32_t key) { set[key >> 5] &= ~(1u << (key & 31)); }
    static bool TestBit(const uint32_t* set, int32_t key) { return (set[key >> 5] & (1u << (key & 31))) != 0; }

    dynamic_array<InputAxis> m_Axes;
    uint32_t keysHeld[kKeyWordCount] = {};
    uint32_t keysDown[kKeyWordCount] = {};
    uint32_t keysUp[kKeyWordCount] = {};
    InputVector2 mouseDelta;
    InputVector2 mouseScrollDelta;
    InputVector2 mousePosition;
    dynamic_array<dynamic_array<float>> joystickAxes;
    core::string inputString;
    core::string compositionString;
    InputVector2 compositionCursorPos;
    bool textFieldInput = false;
    bool eatKeyPressOnTextFieldFocus = true;
    int32_t imeCompositionMode = 0;
    bool imeIsSelected = false;
    bool simulateMouseWithTouches = true;
    // The scripts' quit request, read by the host at the end of each frame
    // (not stored): Application.Quit sets both bytes and the exit code,
    // Application.Unload only the first. The second byte means quit the
    // process; the first alone means unload the engine and stop the frames.
    bool m_QuitRequested = false;
    bool m_ShouldQuit = false;
    int32_t m_ExitCode = 0;

private:
    template<class Predicate>
    bool AnyMatchingAxis(const core::string& name, Predicate predicate) const;
};

template<class TransferFunction>
void InputAxis::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    transfer.Transfer(m_Name, "m_Name");
    transfer.Transfer(descriptiveName, "descriptiveName");
    transfer.Transfer(descriptiveNegativeName, "descriptiveNegativeName");
    int32_t* keys[4] = { &negativeKey, &positiveKey, &altNegativeKey, &altPositiveKey };
    const char* names[4] = { "negativeButton", "positiveButton", "altNegativeButton", "altPositiveButton" };
    for (int i = 0; i < 4; ++i)
    {
        // Buttons are stored by key name; a name that was not read leaves the code as it is.
        core::string text = KeyToString(*keys[i]);
        transfer.Transfer(text, names[i]);
        if (transfer.IsReading() && transfer.DidReadLastField())
            *keys[i] = text.empty() ? 0 : StringToKey(text);
    }
    transfer.Transfer(gravity, "gravity");
    transfer.Transfer(dead, "dead");
    transfer.Transfer(sensitivity, "sensitivity");
    transfer.Transfer(snap, "snap");
    transfer.Transfer(invert, "invert");
    transfer.Align();
    transfer.Transfer(type, "type");
    transfer.Transfer(axis, "axis");
    transfer.Transfer(joyNum, "joyNum");
    if (transfer.IsReading())
        nameHash = HashAxisName(m_Name.c_str(), m_Name.size());
}

template<class TransferFunction>
void InputManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Axes, "m_Axes");
    // Data stored before the submit and cancel axes existed gets them appended
    // (only when its axes were actually read, so the defaults are not doubled).
    if (transfer.IsVersionSmallerOrEqual(1) && transfer.DidReadLastField())
        AddSubmitCancelAxes();
}

InputManager& GetInputManager();
InputManager* GetInputManagerIfExists();
