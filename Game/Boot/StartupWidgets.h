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

// An image widget: its sprite (cut from a whole texture, pivot at the
// centre), its size and whether it shows.
struct ImageWidget {
    bool visible = false;
    bool hasSprite = false;
    int32_t spriteWidth = 0, spriteHeight = 0;
    float pivotX = 0.0f, pivotY = 0.0f;
    int32_t width = 0, height = 0;
};

// Routines that read a streaming-assets file (the fixed prefix, the
// streaming-assets path and the file name) with the legacy download object
// on the shared coroutine host and apply it to a widget of their owner:
// an image becomes a sprite of the whole texture (PNG), a text sets a label
// when not empty. A failed download changes nothing; an owner that is gone
// by then is left alone. The download is released in every case.
class StreamingAssetLoader {
public:
    static constexpr const char* kPrefix = "file://";
    static std::string Address(const std::string& file);
    static void LoadImage(std::weak_ptr<void> owner, const std::string& file, ImageWidget* target, bool sizeToSprite);
    static void LoadText(std::weak_ptr<void> owner, const std::string& file, std::string* label);
    // A PNG's width and height, none for other bytes.
    static bool PngSize(const std::string& bytes, int32_t& width, int32_t& height);
};

// The second start-up view: a backdrop image, a logo and a text line from
// the streaming assets, and a kept address.
class StartupBackdropView : public std::enable_shared_from_this<StartupBackdropView> {
public:
    static constexpr const char* kBackgroundFile = "startup_bg.png";
    static constexpr const char* kLogoFile = "startup_logo.png";
    static constexpr const char* kTextFile = "startup_text.txt";
    void Start();
    bool MatchesAddress(const std::string& address) const { return address == keptAddress; }
    ImageWidget image;
    ImageWidget secondImage;
    std::string label;
    std::string keptAddress;
};

class ViewOpenButton {
public:
    static constexpr const char* kViewName = "NoticeView";
    void OnClick();
};

} // namespace game
