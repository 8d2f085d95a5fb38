#include "Game/Assets/MessageBox.h"

#include <algorithm>
#include <vector>

#include "Game/Core/GameLog.h"

namespace game {
namespace {

std::vector<MessageBox*>& LiveBoxes()
{
    static std::vector<MessageBox*> boxes;
    return boxes;
}
MessageBox*& Found()
{
    static MessageBox* found = nullptr;
    return found;
}

} // namespace

MessageBox::MessageBox(std::string labelText, Position3 confirmPosition)
    : label(labelText), confirmButtonPosition(confirmPosition), defaultText_(std::move(labelText)),
      home_(confirmPosition), centred_{0.0f, confirmPosition.y, confirmPosition.z}
{
    LiveBoxes().push_back(this);
}

MessageBox::~MessageBox()
{
    auto& boxes = LiveBoxes();
    boxes.erase(std::remove(boxes.begin(), boxes.end(), this), boxes.end());
    if (Found() == this)
        Found() = nullptr;
}

void MessageBox::Show(Action confirm, const std::string& text)
{
    SetText(text);
    confirmButtonPosition = centred_;
    cancelButtonActive = false;
    panelActive = true;
    confirm_ = std::move(confirm);
}

void MessageBox::ShowTwo(Action confirm, Action cancel, const std::string& text)
{
    SetText(text);
    confirmButtonPosition = home_;
    cancelButtonActive = true;
    panelActive = true;
    confirm_ = std::move(confirm);
    cancel_ = std::move(cancel);
}

void MessageBox::OnConfirm()
{
    panelActive = false;
    if (Action action = confirm_)
        action();
}

void MessageBox::OnCancel()
{
    if (Action action = cancel_)
        action();
    panelActive = false;
}

MessageBox* MessageBoxes::Get()
{
    if (Found() == nullptr && !LiveBoxes().empty())
        Found() = LiveBoxes().front();
    return Found();
}

void MessageBoxes::Show(MessageBox::Action confirm, const std::string& text)
{
    if (MessageBox* box = Get())
        box->Show(std::move(confirm), text);
    else
        GameLog::Error("MessageBoxes: no message box in the scene for: " + text);
}

void MessageBoxes::ShowTwo(MessageBox::Action confirm, MessageBox::Action cancel, const std::string& text)
{
    if (MessageBox* box = Get())
        box->ShowTwo(std::move(confirm), std::move(cancel), text);
    else
        GameLog::Error("MessageBoxes: no message box in the scene for: " + text);
}

} // namespace game
