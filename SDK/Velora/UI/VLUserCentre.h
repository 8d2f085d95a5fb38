#pragma once
// The least of the user centre, payment, agreement and touch-recorder
// components that the SDK entry and the page container need: the floating
// window and its online-time timer, the customer-service, notice, update,
// main and pay pages, the pay record, the agreement controller and the
// touch recorder's windows. Their full screens come with those components.
#include "Platform/RunLoop/RunLoop.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindow.h"
#include "SDK/Velora/Core/VLModels.h"
#include "SDK/Velora/Core/VLRequestHelper.h"
#include "SDK/Velora/UI/VLBaseView.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

// A repeating timer on a background thread (a dispatch timer source on a
// global queue): fires at once, then every `interval` seconds, until
// cancelled. Cancelling waits for a firing in progress to end, so no firing
// runs after cancel() returns.
class VLDispatchTimer {
public:
    VLDispatchTimer(double interval, std::function<void()> handler);
    ~VLDispatchTimer();
    void resume();
    void cancel();
    bool cancelled() const { return m_Cancelled; }
    std::size_t firings() const { return m_Firings; }

private:
    double m_Interval;
    std::function<void()> m_Handler;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::atomic<bool> m_Cancelled{false};
    std::atomic<std::size_t> m_Firings{0};
    std::thread m_Thread;
};

class VLSuspensionController : public platform::UIViewController {
public:
    void userTapped();
    unsigned supportedInterfaceOrientations() const override;
};

// The floating-ball window.
class VLWindow : public platform::UIWindow {
public:
    explicit VLWindow(platform::CGRect frame) : platform::UIWindow(frame) {}
    ~VLWindow() override;
    std::shared_ptr<VLDispatchTimer> timer;
    // Starts the online-time timer (300 s; see the source for its answers).
    void startTimer();
    // A tap on the ball: back to the interface window with its page stack.
    void ballTapped();
};

class VLServicePageView : public VLBaseView {};

class VLNoticeView : public VLBaseView {
public:
    std::shared_ptr<VLGameAccountModel> altaccount;
    void setAltaccount(std::shared_ptr<VLGameAccountModel> account) { altaccount = std::move(account); }
};

class VLMainPageView : public VLBaseView {};

class VLGameUpdateView : public VLBaseView {
public:
    VLGameUpdateView() { isOnShowPage = true; }
    std::shared_ptr<VLGameUpdateInfo> updateInfo;
    void setUpdateInfo(std::shared_ptr<VLGameUpdateInfo> info) { updateInfo = std::move(info); }
    // "暂不更新": remember the choice and go on to the login.
    void laterUpdateEvent();
};

// The pay request record.
class VLProductPayInfo {
public:
    std::optional<std::string> roleId, serviceId, productName, productDesc, money, attach;
};

using VLPayCallBack = std::function<void(std::int64_t status, const std::string& message, const std::string& orderNumber)>;

class VLPayPageView : public VLBaseView {
public:
    VLPayPageView() { isOnShowPage = true; }
    std::shared_ptr<VLProductPayInfo> payInfo;
    VLPayCallBack callBack;
};

// The first-start agreement: accept runs `acceptBlock` then stores "1" under
// "velorasdk.agreement"; refuse fades out and asks the application to end
// through its own terminate path (never an exit inside the SDK).
class VLAgreementController : public platform::UIViewController {
public:
    std::function<void()> acceptBlock;
    void acceptEvent();
    void refuseEvent();
    // A tap on one of the alert text's links ("thirdList", "child", "user",
    // "userRegister"): the document laid over the alert with a flip.
    void linkTapped(const std::string& link);
    // The document laid over the alert, or null.
    std::shared_ptr<platform::UIView> documentView() const
    {
        return m_Document && m_Document->superview() ? m_Document : nullptr;
    }
    unsigned supportedInterfaceOrientations() const override;
    void loadView() override;

private:
    std::shared_ptr<platform::UIView> m_Document;
    std::shared_ptr<class VLAgreementLinkDelegate> m_LinkDelegate;
};

inline constexpr const char* VLAgreementKey = "velorasdk.agreement";

// The application's terminate path: the main queue stops, so the application
// run ends with its own terminate step (a handler set here replaces that).
void VLSetTerminateHandler(std::function<void(int status)> handler);
void VLTerminateApplication(int status);

class VLContinuousManager {
public:
    static VLContinuousManager& sharedInstance();
    std::shared_ptr<platform::UIWindow> pointTouchWindow;
    std::shared_ptr<platform::UIWindow> recordTouchWindow;
};
