#pragma once
// The start-up message box: a short text with one or two buttons
// (confirmation questions, retry-or-quit choices, fatal notices whose only
// button quits), and MessageBoxes, which finds the scene's box and shows it.
// The box keeps its widgets' state (panel shown, label text, button places);
// the scene's view draws from it.
#include <functional>
#include <string>

namespace game {

struct Position3 {
    float x = 0, y = 0, z = 0;
    bool operator==(const Position3&) const = default;
};

class MessageBox {
public:
    using Action = std::function<void()>;

    // Awake: the label's text and the confirm button's place as laid out.
    MessageBox(std::string labelText, Position3 confirmPosition);
    ~MessageBox();
    MessageBox(const MessageBox&) = delete;
    MessageBox& operator=(const MessageBox&) = delete;

    void Show(Action confirm, const std::string& text);
    void ShowTwo(Action confirm, Action cancel, const std::string& text);
    void OnConfirm();
    void OnCancel();

    bool panelActive = false;
    bool cancelButtonActive = true;
    std::string label;
    Position3 confirmButtonPosition;

private:
    void SetText(const std::string& text) { label = text.empty() ? defaultText_ : text; }

    Action confirm_;
    Action cancel_;
    std::string defaultText_;
    Position3 home_;
    Position3 centred_;
};

class MessageBoxes {
public:
    // The scene's box: the one found last while it lives, else the first
    // box alive; null without one.
    static MessageBox* Get();
    static void Show(MessageBox::Action confirm, const std::string& text);
    static void ShowTwo(MessageBox::Action confirm, MessageBox::Action cancel, const std::string& text);
};

} // namespace game
