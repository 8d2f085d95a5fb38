// The channel layer's toast and waiting message: one shared HUD kept by the
// client, moved to whatever view the next message names.
#include "Platform/Foundation/MainQueue.h"
#include "Platform/UIKit/ProgressHUD.h"
#include "SDK/Bridge/BridgeConsole.h"
#include "SDK/Bridge/KivuSDK/KivuSDKStringKeys.h"
#include "SDK/Bridge/KivuSDK/KivuSDKStringUtil.h"
#include "SDK/Bridge/KivuSDK/KivuSDKUtils.h"

namespace {
constexpr double kToastSeconds = 3.0;
constexpr double kWaitingSeconds = 600.0;
constexpr double kWaitingStep = 0.5;
constexpr int kWaitingSuffixes = 6;

std::weak_ptr<platform::UIView> WeakView(platform::UIView* view)
{
    return view ? view->weak_from_this() : std::weak_ptr<platform::UIView>();
}
} // namespace

void KivuSDKUtils::ShowSharedHUD(const std::string& message, platform::UIView* view, double seconds, bool animate)
{
    std::shared_ptr<platform::ProgressHUD> hud;
    std::uint64_t generation;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (!m_Process)
            m_Process = std::make_shared<platform::ProgressHUD>();
        hud = m_Process;
        generation = ++m_HUDGeneration;
    }
    hud->removeFromSuperview();
    hud->setFrame(view->bounds());
    hud->hidden = false;
    view->addSubview(hud);
    hud->label().text = message;
    hud->label().font = platform::UIFont::systemFontOfSize(11);
    hud->mode = platform::ProgressHUD::Mode::CustomView;
    std::string imageName = KivuStr(KivuSDKKey::KivuSDKCheckmark);
    hud->customView = std::make_shared<platform::UIImageView>(std::make_shared<platform::UIImage>(platform::CGSize{}, 1.0, imageName));
    // The message goes away when its time is up, unless a later message took the HUD over.
    platform::DispatchMainAfter(seconds, [this, hud, generation] {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            if (m_HUDGeneration != generation)
                return;
        }
        hud->removeFromSuperview();
    });
    if (animate)
        AnimateWaiting(generation, message, 0);
}

void KivuSDKUtils::AnimateWaiting(std::uint64_t generation, std::string message, int step)
{
    platform::DispatchMainAfter(kWaitingStep, [this, generation, message, step] {
        std::shared_ptr<platform::ProgressHUD> hud;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            if (!m_Process || m_HUDGeneration != generation)
                return;
            hud = m_Process;
        }
        hud->label().text = message + KivuStr(KivuSDKKey::KivuSDKPoints[step % kWaitingSuffixes]);
        AnimateWaiting(generation, message, step + 1);
    });
}

void KivuSDKUtils::showKivuSDKToastMsg(const std::string& message, platform::UIView* view)
{
    std::weak_ptr<platform::UIView> weak = WeakView(view);
    platform::DispatchMainAsync([this, message, weak] {
        auto target = weak.lock();
        if (!target) {
            ztbridge::ConsoleLog("KivuSDK view =================== NULL");
            return;
        }
        ShowSharedHUD(message, target.get(), kToastSeconds, false);
    });
}

void KivuSDKUtils::showKivuSDKNetAccessToastMsg(const std::string& message, platform::UIView* view)
{
    if (!view)
        return;
    ShowSharedHUD(message, view, kWaitingSeconds, true);
}

void KivuSDKUtils::hideKivuSDKNetAccessToastMsg()
{
    std::shared_ptr<platform::ProgressHUD> hud;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        hud = std::exchange(m_Process, nullptr);
        ++m_HUDGeneration;
    }
    if (hud)
        hud->removeFromSuperview();
}
