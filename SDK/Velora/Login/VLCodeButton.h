#pragma once
// The SMS-code button: after the page's SMS request succeeded it counts down
// `timeOut` seconds, shows the remaining seconds (modulo 60, two digits,
// "秒") as its selected-state title and refuses taps until the count is over.
// It knows nothing of requests. Ticks follow the main queue's clock, one per
// second, and every change of the button is posted to the main queue.
#include "Platform/UIKit/UIView.h"

#include <cstdint>
#include <functional>
#include <memory>

class VLCodeButton : public platform::UIButton {
public:
    VLCodeButton() = default;
    void addTarget(std::function<void(VLCodeButton&)> action);
    std::int32_t timeOut() const { return m_TimeOut; }
    void setTimeOut(std::int32_t seconds) { m_TimeOut = seconds; }
    // Starts the countdown. A countdown already running is replaced, so one
    // count owns the title at a time.
    void startCountdown();
    bool counting() const { return m_Counter != nullptr; }

private:
    struct Counter {
        std::int32_t remaining = 0;
        bool cancelled = false;
    };
    static void tick(std::weak_ptr<VLCodeButton> button, std::shared_ptr<Counter> counter);
    std::int32_t m_TimeOut = 0;
    std::shared_ptr<Counter> m_Counter;
};
