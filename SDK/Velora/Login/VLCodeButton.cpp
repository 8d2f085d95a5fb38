#include "SDK/Velora/Login/VLCodeButton.h"

#include "Platform/Foundation/MainQueue.h"

#include <cstdio>

void VLCodeButton::addTarget(std::function<void(VLCodeButton&)> action)
{
    UIControl::addTarget(
        [action = std::move(action)](platform::UIControl& control) {
            if (action)
                action(static_cast<VLCodeButton&>(control));
        },
        platform::UIControlEventTouchUpInside);
}

void VLCodeButton::startCountdown()
{
    if (m_Counter)
        m_Counter->cancelled = true;
    m_Counter = std::make_shared<Counter>();
    m_Counter->remaining = m_TimeOut;
    auto self = std::static_pointer_cast<VLCodeButton>(shared_from_this());
    auto counter = m_Counter;
    platform::DispatchMainAsync([weak = std::weak_ptr<VLCodeButton>(self), counter] { tick(weak, counter); });
}

void VLCodeButton::tick(std::weak_ptr<VLCodeButton> weak, std::shared_ptr<Counter> counter)
{
    if (counter->cancelled)
        return;
    if (counter->remaining > 0) {
        --counter->remaining;
        char digits[8];
        std::snprintf(digits, sizeof digits, "%.2d", static_cast<int>(counter->remaining % 60));
        if (auto button = weak.lock()) {
            button->selected = true;
            button->userInteractionEnabled = false;
            button->setTitle(std::string(digits) + "秒", platform::UIControlStateSelected);
        }
        // The timer runs to its end even when the button has gone.
        platform::DispatchMainAfter(1.0, [weak, counter] { tick(weak, counter); });
        return;
    }
    if (auto button = weak.lock()) {
        button->selected = false;
        button->userInteractionEnabled = true;
        if (button->m_Counter == counter)
            button->m_Counter = nullptr;
    }
}
