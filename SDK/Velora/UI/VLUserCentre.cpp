#include "SDK/Velora/UI/VLUserCentre.h"

#include "Platform/Foundation/MainQueue.h"
#include "Platform/UIKit/UIAnimation.h"
#include "SDK/Velora/Core/VLAnalytics.h"
#include "SDK/Velora/Core/VLConfigure.h"
#include "SDK/Velora/Core/VLStores.h"
#include "SDK/Velora/Core/VeloraSDK.h"
#include "SDK/Velora/Login/VLLoginPages.h"
#include "SDK/Velora/Login/VLUserController.h"
#include "SDK/Velora/UI/VLAlertView.h"
#include "SDK/Velora/UI/VLInterfaceHelper.h"
#include "SDK/Velora/UI/VLWebView.h"
#include "SDK/Velora/Core/VLSettings.h"

#include <map>

#include <chrono>
#include <cstdlib>

using namespace platform;

VLDispatchTimer::VLDispatchTimer(double interval, std::function<void()> handler)
    : m_Interval(interval), m_Handler(std::move(handler))
{
}

VLDispatchTimer::~VLDispatchTimer() { cancel(); }

void VLDispatchTimer::resume()
{
    std::lock_guard lock(m_Mutex);
    if (m_Thread.joinable() || m_Cancelled)
        return;
    m_Thread = std::thread([this] {
        std::unique_lock lock(m_Mutex);
        while (!m_Cancelled) {
            ++m_Firings;
            auto handler = m_Handler;
            lock.unlock();
            if (handler)
                handler();
            lock.lock();
            m_Wake.wait_for(lock, std::chrono::duration<double>(m_Interval), [this] { return m_Cancelled.load(); });
        }
    });
}

void VLDispatchTimer::cancel()
{
    {
        std::lock_guard lock(m_Mutex);
        m_Cancelled = true;
    }
    m_Wake.notify_all();
    if (m_Thread.joinable() && m_Thread.get_id() != std::this_thread::get_id())
        m_Thread.join();
}

void VLSuspensionController::userTapped() { VLNotification::postNotificationName(VLNotification_userInterface_show); }

unsigned VLSuspensionController::supportedInterfaceOrientations() const
{
    return VeloraSDK::supportedInterfaceOrientationMask();
}

VLWindow::~VLWindow()
{
    if (timer)
        timer->cancel();
}

namespace {
void ShowLimitAlert(const std::string& title, const std::string& message)
{
    auto popup = VLAlertHelper::alertWithTitle(title, message, "我已知晓",
                                               [](PopupController& p) { p.dismiss(); });
    if (UIWindow* window = VLInterfaceHelper::vl_interfaceWindow())
        popup->showInView(*window);
}
} // namespace

void VLWindow::startTimer()
{
    if (timer)
        timer->cancel();
    // Each firing hops to the main queue and reads the session there, and only
    // while this timer still runs: a sign-out cancels it first, so no firing
    // reads the cleared session.
    auto holder = std::make_shared<std::weak_ptr<VLDispatchTimer>>();
    auto t = std::make_shared<VLDispatchTimer>(300.0, [holder] {
        DispatchMainAsync([holder] {
            auto live = holder->lock();
            if (!live || live->cancelled())
                return;
            VLGameOnlieHelper::gameUploadOnlineTimeWithHander([holder](std::int32_t status) {
                auto still = holder->lock();
                if (!still || still->cancelled())
                    return;
                if (status == 0) {
                    VeloraSDK::signout();
                    ShowLimitAlert("防沉迷提示", "根据国家规定，未成年或未实名玩家每日在线时间受限。");
                } else if (status == 2) {
                    VeloraSDK::signout();
                    ShowLimitAlert("封禁提示", "您的游戏小号已被封禁，请检查您的小号是否处于出售、违规、或者其他状况，"
                                               "若存在疑问请咨询官方微信公众号");
                }
            });
        });
    });
    *holder = t;
    timer = t;
    t->resume();
}

void VLWindow::ballTapped()
{
    hidden = true;
    if (UIWindow* window = VLInterfaceHelper::vl_interfaceWindow())
        window->hidden = false;
    if (auto controller = std::dynamic_pointer_cast<VLSuspensionController>(rootViewController()))
        controller->userTapped();
}

void VLGameUpdateView::laterUpdateEvent()
{
    auto container = VLInterfaceHelper::userController();
    if (!container)
        return;
    container->isLaterUpdate = true;
    auto state = VLGlobal::global().loginState();
    VLBaseViewPtr next;
    if (state == VLLoginStateLoggedIn || state == VLLoginStateInGame)
        next = std::make_shared<VLAutoLoginView>();
    else
        next = std::make_shared<VLAccountLoginView>();
    container->setRootView(next, true);
}

namespace {
std::function<void(int)>& TerminateHandler()
{
    static std::function<void(int)> handler;
    return handler;
}
} // namespace

void VLSetTerminateHandler(std::function<void(int)> handler) { TerminateHandler() = std::move(handler); }

void VLTerminateApplication(int status)
{
    if (TerminateHandler()) {
        TerminateHandler()(status);
        return;
    }
    // Stopping the main queue ends the application's run: it resigns, enters
    // the background and terminates through its delegate, and the process
    // ends after the engine's own clean-up.
    MainQueue().Stop();
}

void VLAgreementController::loadView()
{
    auto root = std::make_shared<UIView>(UIScreen::mainScreen().bounds());
    auto accept = std::make_shared<UIButton>();
    accept->setTitle("同意", UIControlStateNormal);
    accept->setFrame({{0, 0}, {120, 44}});
    accept->addTarget([this](UIControl&) { acceptEvent(); }, UIControlEventTouchUpInside);
    auto refuse = std::make_shared<UIButton>();
    refuse->setTitle("不同意", UIControlStateNormal);
    refuse->setFrame({{0, 60}, {120, 44}});
    refuse->addTarget([this](UIControl&) { refuseEvent(); }, UIControlEventTouchUpInside);
    root->addSubview(accept);
    root->addSubview(refuse);
    setView(root);
}

void VLAgreementController::acceptEvent()
{
    if (!acceptBlock)
        return;
    auto block = acceptBlock; // the block may replace this controller
    block();
    VLUserDefault::vl_setObject(Value("1"), std::string(VLAgreementKey));
}

void VLAgreementController::refuseEvent()
{
    UIWindow* key = UIApplication::sharedApplication().keyWindow();
    UIViewAnimate(0.6, [this, key] {
        view().alpha = 0;
        if (key)
            key->alpha = 0;
    }, [](bool) { VLTerminateApplication(1); });
}

// The alert turns the document away again when its back button is tapped.
class VLAgreementLinkDelegate : public VLBackWebViewDelegate {
public:
    explicit VLAgreementLinkDelegate(UIView* alert) : m_Alert(alert) {}
    void webViewDidTapBack(VLBackWebView& page) override
    {
        CATransition flip{"oglFlip", kCATransitionFromLeft, 0.5};
        m_Alert->layer().addAnimation(flip);
        page.removeFromSuperview();
    }

private:
    UIView* m_Alert;
};

void VLAgreementController::linkTapped(const std::string& link)
{
    static const std::map<std::string, std::string> kTypes = {
        {"thirdList", "thirdInfo"}, {"child", "childPrivacy"}, {"user", "userPrivacy"}, {"userRegister", "userRegister"}};
    auto it = kTypes.find(link);
    if (it == kTypes.end())
        return;
    std::string url = VLSettings::current().baseURL + "v1/Agreement/index?type=" + it->second +
                      "&gameId=" + VLConfigure::gameId().value_or("");
    auto page = VLBackWebView::initWithURL(url);
    m_LinkDelegate = std::make_shared<VLAgreementLinkDelegate>(&view());
    page->delegate = m_LinkDelegate;
    page->setFrame(view().bounds());
    CATransition flip{"oglFlip", kCATransitionFromRight, 0.5};
    view().layer().addAnimation(flip);
    view().addSubview(page);
    m_Document = page;
}

unsigned VLAgreementController::supportedInterfaceOrientations() const
{
    return VeloraSDK::supportedInterfaceOrientationMask();
}

VLContinuousManager& VLContinuousManager::sharedInstance()
{
    static VLContinuousManager manager;
    return manager;
}
