#pragma once
// The host's on-screen keyboard controller as the engine sees it: one keyboard
// for the process, opened with new parameters, edited by the user and closed
// by confirming, cancelling or losing focus. The host UI creates it when its
// view controller comes up; until then there is none (Instance() is null).
// Main thread only.
#include <functional>
#include <string>

struct KeyboardShowParam
{
    int keyboardType = 0;
    bool autocorrection = false, multiline = false, secure = false, alert = false;
    std::string text;
    std::string placeholder;
    int characterLimit = 0;
};

class KeyboardDelegate
{
public:
    enum Status
    {
        kEditing = 0,
        kDone = 1,
        kCanceled = 2,
        kLostFocus = 3,
    };

    // The one controller, or null while the host has none.
    static KeyboardDelegate* Instance();
    // The host UI creates (and a test may drop) the controller.
    static KeyboardDelegate& Create();
    static void Destroy();

    // Opening replaces the parameters of the keyboard and starts editing.
    void Show(const KeyboardShowParam& param);
    // The input field gains focus again (the keyboard shows).
    void Activate();
    // The input field loses focus: the keyboard closes.
    void Hide();
    bool IsActive() const { return m_Active; }
    Status GetStatus() const { return m_Status; }

    // The user's actions. Done and lost focus only end an edit in progress;
    // cancel ends any state and restores the text the keyboard opened with.
    void Done();
    void Cancel();
    void LoseFocus();

    const std::string& GetText() const { return m_Text; }
    void SetText(const std::string& text);
    void SetCharacterLimit(int limit);
    int GetCharacterLimit() const { return m_Param.characterLimit; }
    void GetSelection(int* start, int* length) const;
    void SetSelection(int start, int length);
    void SetHideInput(bool hide);
    bool GetHideInput() const { return m_HideInput; }
    // Whether the input field above the keyboard is visible (hide-input applies while active).
    bool InputFieldVisible() const { return m_Active && !m_HideInput; }

    // Status changes are reported to the engine's input layer through this hook.
    std::function<void(Status)> onStatusChanged;

private:
    void SetStatus(Status status);
    KeyboardShowParam m_Param;
    std::string m_Text;
    std::string m_OpenedText;
    Status m_Status = kEditing;
    bool m_Active = false;
    bool m_HideInput = false;
    int m_SelectionStart = 0, m_SelectionLength = 0;
};
