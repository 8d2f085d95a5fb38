#include "Game/Boot/StartupWidgets.h"

#include <algorithm>
#include <cmath>

#include "Game/Assets/AssetPaths.h"
#include "Game/Assets/CoroutineHost.h"
#include "Game/Assets/WebRequest.h"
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

std::string StreamingAssetLoader::Address(const std::string& file)
{
    return std::string(kPrefix) + AppEnvironment::Current().streamingAssetsPath + "/" + file;
}

bool StreamingAssetLoader::PngSize(const std::string& bytes, int32_t& width, int32_t& height)
{
    static const char signature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
    if (bytes.size() < 24 || bytes.compare(0, 8, signature, 8) != 0 || bytes.compare(12, 4, "IHDR") != 0)
        return false;
    auto be32 = [&](size_t at) {
        return (uint32_t(uint8_t(bytes[at])) << 24) | (uint32_t(uint8_t(bytes[at + 1])) << 16) |
               (uint32_t(uint8_t(bytes[at + 2])) << 8) | uint32_t(uint8_t(bytes[at + 3]));
    };
    const uint32_t w = be32(16), h = be32(20);
    if (w == 0 || h == 0 || w > 0x7fffffff || h > 0x7fffffff)
        return false;
    width = int32_t(w);
    height = int32_t(h);
    return true;
}

void StreamingAssetLoader::LoadImage(std::weak_ptr<void> owner, const std::string& file, ImageWidget* target,
                                     bool sizeToSprite)
{
    auto download = std::make_shared<WWW>(Address(file));
    CoroutineHost::Instance().Start([owner, download, target, sizeToSprite] {
        if (!download->isDone())
            return true;
        int32_t w = 0, h = 0;
        if (!owner.expired() && download->error().empty() && PngSize(download->bytes(), w, h))
        {
            target->hasSprite = true;
            target->spriteWidth = w;
            target->spriteHeight = h;
            target->pivotX = target->pivotY = 0.5f;
            if (sizeToSprite)
            {
                target->width = w;
                target->height = h;
            }
            target->visible = true;
        }
        download->Dispose();
        return false;
    });
}

void StreamingAssetLoader::LoadText(std::weak_ptr<void> owner, const std::string& file, std::string* label)
{
    auto download = std::make_shared<WWW>(Address(file));
    CoroutineHost::Instance().Start([owner, download, label] {
        if (!download->isDone())
            return true;
        if (!owner.expired() && download->error().empty() && !download->text().empty() && label != nullptr)
            *label = download->text();
        download->Dispose();
        return false;
    });
}

void StartupBackdropView::Start()
{
    std::weak_ptr<void> owner = shared_from_this();
    StreamingAssetLoader::LoadImage(owner, kBackgroundFile, &image, false);
    StreamingAssetLoader::LoadImage(owner, kLogoFile, &secondImage, true);
    StreamingAssetLoader::LoadText(owner, kTextFile, &label);
}

} // namespace game
