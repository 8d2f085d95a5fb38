#pragma once
// Small components of the start-up views: a button that opens a view, two
// endless tweens (a per-frame ticker), a progress bar over an image's fill
// amount and an animator state behaviour that reports its animation's end.
#include <cstdint>
#include <memory>
#include <string>

#include "Game/Boot/StartupServices.h"

namespace game {

// The UI image's fill amount: clamped to 0..1, redrawn when it changes.
class FillImage {
public:
    void set_fillAmount(float value);
    float fillAmount() const { return fill_; }
    int32_t redraws = 0;

private:
    float fill_ = 1.0f;
};

class ProgressBar {
public:
    void Show(float fraction);
    void Hide() { scale = 0.0f; }
    std::shared_ptr<FillImage> fillImage;
    float scale = 1.0f;
};

// An animator's object (least form): its name and active state.
struct AnimatedObject {
    std::string name;
    bool active = true;
};

class StateExitNotifier {
public:
    void OnStateEnter(AnimatedObject&, int32_t /*layer*/) {}
    // Deactivates the object, then broadcasts AnimationFinished (name, 0, 0).
    void OnStateExit(AnimatedObject& animator, int32_t layer);
};

// A tween of one value to an end value over a duration, looping back and
// forth (loop type 1) endlessly (loop count -1). Easing: linear.
class ValueTween {
public:
    ValueTween(float from, float to, float seconds) : from_(from), to_(to), seconds_(seconds) {}
    float Tick(float dt);
    float value() const { return value_; }

private:
    float from_, to_, seconds_, t_ = 0.0f, value_ = 0.0f;
};

class SwayTween {
public:
    static constexpr float kEnd = 10.0f;
    static constexpr float kSeconds = 1.0f;
    void Start();
    void Tick(float dt);
    bool alongX = true;
    float x = 0.0f, y = 0.0f;

private:
    std::unique_ptr<ValueTween> tween_;
};

class PulseTween {
public:
    void Start();
    void Tick(float dt);
    float width = 0.0f, height = 0.0f;

private:
    std::unique_ptr<ValueTween> tw_, th_;
};

class ViewOpenButton {
public:
    static constexpr const char* kViewName = "NoticeView";
    void OnClick();
};

} // namespace game
