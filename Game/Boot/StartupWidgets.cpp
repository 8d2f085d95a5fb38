#include "Game/Boot/StartupWidgets.h"

#include <algorithm>
#include <cmath>

#include "Game/Core/EventCenter.h"
#include "Game/Core/EventKeys.h"

namespace game {

void FillImage::set_fillAmount(float value)
{
    const float clamped = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
    if (clamped == fill_)
        return;
    fill_ = clamped;
    ++redraws;
}

void ProgressBar::Show(float fraction)
{
    scale = 1.0f;
    if (fillImage)
        fillImage->set_fillAmount(fraction);
}

void StateExitNotifier::OnStateExit(AnimatedObject& animator, int32_t)
{
    animator.active = false;
    EventCenter::Instance()->Broadcast(EventKeys::AnimationFinished,
                                       EventObject{std::make_shared<std::string>(animator.name)},
                                       EventObject{std::make_shared<int32_t>(0)},
                                       EventObject{std::make_shared<int32_t>(0)});
}

float ValueTween::Tick(float dt)
{
    if (seconds_ <= 0)
        return value_ = to_;
    t_ = std::fmod(t_ + dt, 2 * seconds_);
    const float phase = t_ <= seconds_ ? t_ / seconds_ : 2 - t_ / seconds_;
    return value_ = from_ + (to_ - from_) * phase;
}

void SwayTween::Start() { tween_ = std::make_unique<ValueTween>(alongX ? x : y, kEnd, kSeconds); }

void SwayTween::Tick(float dt)
{
    if (!tween_)
        return;
    (alongX ? x : y) = tween_->Tick(dt);
}

void PulseTween::Start()
{
    tw_ = std::make_unique<ValueTween>(width, width * 1.5f, 1.0f);
    th_ = std::make_unique<ValueTween>(height, height * 1.5f, 1.0f);
}

void PulseTween::Tick(float dt)
{
    if (!tw_)
        return;
    width = tw_->Tick(dt);
    height = th_->Tick(dt);
}

void ViewOpenButton::OnClick()
{
    static const auto show = [](const UIViewPtr& view) { view->SetVisible(true, true); };
    AssetCache::Instance().Load(kViewName, show, "");
}

} // namespace game
