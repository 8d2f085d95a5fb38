#include "SDK/Bridge/KivuSDK/Facade/KivuSDK.h"

#include "Platform/Foundation/MainQueue.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Reachability/Reachability.h"
#include "Platform/RunLoop/NotificationCenter.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindow.h"
#include "SDK/Bridge/BridgeConsole.h"
#include "SDK/Bridge/KivuSDK/Facade/KivuSDKFacadeKeys.h"
#include "SDK/Bridge/KivuSDK/Facade/KivuSDKPages.h"
#include "SDK/Bridge/KivuSDK/KivuSDKAlterDialog.h"
#include "SDK/Bridge/KivuSDK/KivuSDKAnswer.h"
#include "SDK/Bridge/KivuSDK/KivuSDKServer.h"
#include "SDK/Bridge/KivuSDK/KivuSDKStringUtil.h"
#include "SDK/Bridge/KivuSDK/KivuSDKUtils.h"

using platform::Value;
namespace ka = kivuanswer;

namespace {

std::shared_ptr<KivuSDK>& Instance()
{
    static std::shared_ptr<KivuSDK>* instance = new std::shared_ptr<KivuSDK>();
    return *instance;
}

KivuSDKBranch* Branch() { return KivuSDKBranch::getSharedInstance(); }

platform::UIView* KeyRootView()
{
    platform::UIWindow* key = platform::UIApplication::sharedApplication().keyWindow();
    if (!key || !key->rootViewController())
        return nullptr;
    return &key->rootViewController()->view();
}

void Toast(const std::string& message, platform::UIView* view)
{
    KivuSDKUtils::getSharedInstance().showKivuSDKToastMsg(message, view);
}

Value InitResult(const std::string& code, const std::string& msg, const std::string& serverId = {},
                 const std::string& channelId = {})
{
    return Value{{KivuStr(KivuSDKKey::KivuSDKcode), code},
                 {KivuStr(KivuSDKKey::KivuSDKmsg), msg},
                 {KivuStr(KivuSDKKey::KivuSDKserverid2), serverId},
                 {KivuStr(KivuSDKKey::KivuSDKchannelid), channelId}};
}

Value InfoPlistParams()
{
    return platform::NSBundle::mainBundle().objectForInfoDictionaryKey("KivuSDKParams");
}

Value ParamEntry(const char* key)
{
    Value params = InfoPlistParams();
    if (!params.is_object() || !params.contains(key))
        return Value();
    return params[key];
}

// Queued on the main queue, also when the caller runs there.
void OnMain(std::function<void(KivuSDKBranch&)> call)
{
    platform::DispatchMainAsync([call = std::move(call)] {
        if (KivuSDKBranch* branch = Branch())
            call(*branch);
    });
}

} // namespace

KivuSDK& KivuSDK::getSharedInstance() { return *Shared(); }

std::shared_ptr<KivuSDK> KivuSDK::Shared()
{
    auto& instance = Instance();
    if (!instance)
        instance = std::make_shared<KivuSDK>();
    return instance;
}

void KivuSDK::ResetForTesting()
{
    auto& instance = Instance();
    if (instance) {
        auto& centre = platform::NotificationCenter::Default();
        if (instance->m_FcmObserved)
            centre.RemoveObserver(instance->m_FcmObserver);
        if (instance->m_NetworkObserved)
            centre.RemoveObserver(instance->m_NetworkObserver);
        if (instance->m_Reachability)
            instance->m_Reachability->stopNotifier();
        ++instance->m_Generation;
    }
    instance.reset();
    AgeTipsModelKivuSDK::instance().ResetForTesting();
}

// --- start-up ---

void KivuSDK::initKivuSDK()
{
    ztbridge::ConsoleLog("KivuSDK ======== 0");
    if (m_Starting) {
        ztbridge::ConsoleLog("KivuSDK initialisation already running");
        return;
    }
    m_Starting = true;
    std::uint64_t generation = ++m_Generation;
    // The wait for the host view is a main-queue timer: nothing blocks.
    platform::DispatchMainAsync([self = Shared(), generation] { self->WaitForView(generation); });
}

void KivuSDK::WaitForView(std::uint64_t generation)
{
    if (generation != m_Generation)
        return;
    if (!mainKivuSDKView) {
        KivuSDKBranch* branch = Branch();
        mainKivuSDKView = branch ? branch->getKivuSDKCurrentView() : nullptr;
        ztbridge::ConsoleLog(std::string("KivuSDK --------------- ") + (mainKivuSDKView ? "view" : "(null)"));
    }
    if (!mainKivuSDKView) {
        platform::DispatchMainAfter(0.1, [self = Shared(), generation] { self->WaitForView(generation); });
        return;
    }
    ContinueWithView();
}

void KivuSDK::ContinueWithView()
{
    if (!m_FcmObserved) {
        m_FcmObserved = true;
        std::weak_ptr<KivuSDK> weak = Shared();
        m_FcmObserver = platform::NotificationCenter::Default().AddObserver(
            "KivuSDK_FCM_LOGOUT", nullptr, [weak](const platform::Notification&) {
                if (auto self = weak.lock())
                    self->KivuSDK_FCM_LOGOUT();
            });
    }
    KivuSDKnetWorkIsOK = isKivuSDKConnectionAvailable();
    if (KivuSDKnetWorkIsOK) {
        ztbridge::ConsoleLog("KivuSDK ======== 1");
        KivuSDKUtils::getSharedInstance().initKivuSDKRealYM(
            [self = Shared()](const std::string& result, std::optional<Value> answer) {
                self->ServerInitialised(result, answer);
            });
        return;
    }
    ztbridge::ConsoleLog("KivuSDK ======== 2");
    auto& utils = KivuSDKUtils::getSharedInstance();
    if (platform::UIView* view = KivuSDKCurrentView()) {
        ztbridge::ConsoleLog("KivuSDK ======== 2not null");
        utils.showKivuSDKNetAccessToastMsg(KivuStr(KivuSDKKey::KivuSDKNetWorkFailed), view);
    } else {
        ztbridge::ConsoleLog("KivuSDK ======== 2 null");
        utils.hideKivuSDKNetAccessToastMsg();
    }
    m_NetworkReturnPending = true;
    if (!m_NetworkObserved) {
        m_NetworkObserved = true;
        std::weak_ptr<KivuSDK> weak = Shared();
        m_NetworkObserver = platform::NotificationCenter::Default().AddObserver(
            platform::kReachabilityChangedNotification, nullptr, [weak](const platform::Notification&) {
                if (auto self = weak.lock())
                    self->networkStateChange();
            });
        m_Reachability = platform::Reachability::reachabilityWithHostName("0.0.0.0");
        m_Reachability->startNotifier();
    }
}

bool KivuSDK::isKivuSDKConnectionAvailable()
{
    ztbridge::ConsoleLog("KivuSDK isKivuSDKConnectionAvailable =========");
    switch (platform::Reachability::reachabilityWithHostName("0.0.0.0")->currentReachabilityStatus()) {
    case platform::NetworkStatus::NotReachable:
        ztbridge::ConsoleLog("KivuSDK ======== 3");
        ztbridge::ConsoleLog("KivuSDK ======== 6");
        return false;
    case platform::NetworkStatus::ReachableViaWiFi:
        ztbridge::ConsoleLog("KivuSDK ======== 4");
        break;
    case platform::NetworkStatus::ReachableViaWWAN:
        ztbridge::ConsoleLog("KivuSDK ======== 5");
        break;
    }
    ztbridge::ConsoleLog("KivuSDK ======== 7");
    return true;
}

void KivuSDK::networkStateChange()
{
    ztbridge::ConsoleLog("KivuSDK networkStateChange^^^^^^^^^^^^^^");
    auto status = platform::Reachability::reachabilityWithHostName("0.0.0.0")->currentReachabilityStatus();
    if (status == platform::NetworkStatus::NotReachable) {
        ztbridge::ConsoleLog("KivuSDK 没有网络");
        KivuSDKBranch* branch = Branch();
        platform::UIViewController* controller = branch ? branch->getKivuSDKCurrentViewController() : nullptr;
        if (controller) {
            auto alert = platform::UIAlertController::alertControllerWithTitle(
                KivuStr(KivuSDKKey::KivuSDKNetWorkProblem), KivuStr(KivuSDKKey::KivuSDKNetWorkFailed),
                platform::UIAlertControllerStyle::Alert);
            alert->addAction({KivuStr(KivuSDKKey::KivuSDKsure)});
            controller->presentViewController(alert, true);
        }
        return;
    }
    ztbridge::ConsoleLog("KivuSDK 使用手机自带网络进行上网");
    // One chain at a time: a running one (past the network wait) is left to finish.
    if (m_Starting && !m_NetworkReturnPending) {
        ztbridge::ConsoleLog("KivuSDK initialisation already running");
        return;
    }
    m_Starting = true;
    m_NetworkReturnPending = false;
    ++m_Generation;
    KivuSDKUtils::getSharedInstance().initKivuSDKRealYM(
        [self = Shared()](const std::string& result, std::optional<Value> answer) {
            KivuSDKUtils::getSharedInstance().hideKivuSDKNetAccessToastMsg();
            self->ServerInitialised(result, answer);
        });
}

void KivuSDK::EndStart() { m_Starting = false; }

void KivuSDK::ServerInitialised(const std::string& result, const std::optional<Value>& answer)
{
    if (result == KivuStr(KivuSDKKey::KivuSDKfailed) || !answer) {
        std::string timeout = KivuStr(KivuSDKKey::KivuSDKNetWorkTimeout);
        Toast(timeout, KivuSDKCurrentView());
        platform::DispatchMainAfter(3.5, [self = Shared(), timeout] {
            self->EndStart();
            if (auto d = self->Delegate())
                d->initKivuSDKFail(InitResult("-2", timeout));
        });
        return;
    }
    KivuSDKInitController::instance().saveKivuSDKInitInfo(*answer);
    const Value* privacy = ka::Entry(*answer, KivuSDKKey::KivuSDKprivacyinfo);
    const Value* channel = ka::Entry(*answer, KivuSDKKey::KivuSDKcpchannelinfo);
    const Value* age = ka::Entry(*answer, KivuSDKKey::KivuSDKageapproprivatetips);
    KivuSDKCpChannelInfo = channel ? std::optional<Value>(*channel) : std::nullopt;
    ageFitTipsKivuSDK = age ? std::optional<Value>(*age) : std::nullopt;
    std::optional<Value> privacyBlock = privacy ? std::optional<Value>(*privacy) : std::nullopt;
    auto self = Shared();
    KivuSDKPrivacyModel::instance().checkKivuSDKPrivacy(
        privacyBlock ? &*privacyBlock : nullptr,
        [self](const Value& accepted) {
            ztbridge::ConsoleLog("KivuSDK checkKivuSDKPrivacy======== success");
            const Value* version = ka::Entry(accepted, KivuSDKKey::KivuSDKiosversion);
            std::optional<std::string> minimum = version ? std::optional<std::string>(ka::Text(version)) : std::nullopt;
            KivuSDKUtils::getSharedInstance().initKivuSDKIDFA(minimum, [self](const Value&) {
                // The identifier may arrive off the main queue.
                platform::DispatchMainAsync([self] {
                    std::optional<Value> age = self->ageFitTipsKivuSDK;
                    AgeTipsModelKivuSDK::instance().showKivuSDKSDKAgeTipsIcon(age ? &*age : nullptr, [self] {
                        KivuSDKUtils::getSharedInstance().postKivuSDKActiveData();
                        platform::DispatchMainAsync([self] {
                            KivuSDKBranch* branch = Branch();
                            if (!branch) {
                                ztbridge::ConsoleLog("KivuSDK no channel branch");
                                self->EndStart();
                                return;
                            }
                            branch->delegate = self;
                            branch->doKivuSDKChannelInit();
                        });
                    });
                });
            });
        },
        [](const Value&) {
            ztbridge::ConsoleLog("KivuSDK checkKivuSDKPrivacy======== failed");
            KivuSDKTerminate(0);
        });
}

void KivuSDK::channel_initKivuSDKSuccess(const Value&)
{
    EndStart();
    auto d = Delegate();
    std::optional<Value> info = KivuSDKCpChannelInfo;
    if (info && ka::IsOne(ka::Entry(*info, KivuSDKKey::KivuSDKsuccess))) {
        const Value* data = ka::Entry(*info, KivuSDKKey::KivuSDKdata);
        if (d)
            d->initKivuSDKSuccess(InitResult("0", KivuStr(KivuSDKKey::KivuSDKinitsuccess),
                                             ka::Text(ka::Entry(data, KivuSDKKey::KivuSDKCpChannelId)),
                                             ka::Text(ka::Entry(data, KivuSDKKey::KivuSDKchannelid))));
        KivuSDKUtils::getSharedInstance().doKivuSDKCheckUpdate([](const Value& update) {
            std::string title = ka::Text(ka::Entry(update, KivuSDKKey::KivuSDKtitle));
            if (ka::IntValue(ka::Entry(update, KivuSDKKey::KivuSDKcode)) != 0 || title.empty())
                return;
            auto view = KivuSDKCheckUpdateView::initKivuSDKCheckUpdateViewWithSize(update);
            view->showKivuSDKUpdateView(KivuSDKCurrentView());
        });
        return;
    }
    std::string message = info ? ka::Text(ka::Entry(*info, KivuSDKKey::KivuSDKmessage)) : std::string();
    if (d)
        d->initKivuSDKFail(InitResult("-2", message));
    Toast(message, KeyRootView());
}

void KivuSDK::channel_initKivuSDKFail(const Value& result)
{
    EndStart();
    if (auto d = Delegate())
        d->initKivuSDKFail(InitResult("-1", KivuStr(KivuSDKKey::KivuSDKChannelInitFail)));
    Toast(ka::Text(ka::Entry(result, KivuSDKKey::KivuSDKmsg)), KeyRootView());
}

void KivuSDK::KivuSDK_FCM_LOGOUT()
{
    OnMain([](KivuSDKBranch& branch) { branch.doKivuSDKChannelLogout(); });
}

// --- account, payment, role data ---

void KivuSDK::startKivuSDKLogin()
{
    KivuSDKSetNewParams(ParamEntry("KivuSDK_GamePackageId"), ParamEntry("KivuSDK_GameAppId"),
                        ParamEntry("KivuSDK_AppSecret"));
    OnMain([](KivuSDKBranch& branch) { branch.doKivuSDKChannelLogin(); });
}

void KivuSDK::KivuSDKSetNewParams(const Value& packageId, const Value& appId, const Value& appSecret)
{
    KivuSDKUtils::getSharedInstance().KivuSDKSetNewParamsUtils(packageId, appId, appSecret);
}

void KivuSDK::KivuSDKSetPackageId(const Value& packageId)
{
    KivuSDKUtils::getSharedInstance().KivuSDKSetPackageIdUtils(packageId);
}

void KivuSDK::startKivuSDKSwitchAccount() { OnMain([](KivuSDKBranch& b) { b.doKivuSDKChannelSwitchAccount(); }); }
void KivuSDK::startKivuSDKLogout() { OnMain([](KivuSDKBranch& b) { b.doKivuSDKChannelLogout(); }); }
void KivuSDK::showKivuSDKGameCenter() { OnMain([](KivuSDKBranch& b) { b.doChannelshowKivuSDKGameCenter(); }); }
void KivuSDK::showKivuSDKFloatView() { OnMain([](KivuSDKBranch& b) { b.doChannelshowKivuSDKFloatView(); }); }
void KivuSDK::hideKivuSDKFloatView() { OnMain([](KivuSDKBranch& b) { b.doChannelhideKivuSDKFloatView(); }); }

void KivuSDK::RequestNotices()
{
    KivuSDKUtils::getSharedInstance().requestKivuSDKNotice(
        [](std::shared_ptr<platform::NSHTTPURLResponse>, std::optional<Value> answer, platform::NSErrorPtr error) {
            if (error || !answer)
                return;
            ztbridge::ConsoleLog("KivuSDK requestKivuSDKNotice: " + answer->dump());
            if (!ka::IsOne(ka::Entry(*answer, KivuSDKKey::KivuSDKsuccess)))
                return;
            const Value* data = ka::Entry(*answer, KivuSDKKey::KivuSDKdata);
            if (!data || !data->is_object() || ka::Text(ka::Entry(data, KivuSDKKey::KivuSDKnoticetitle)).empty())
                return;
            if (platform::UIView* view = KivuSDKCurrentView())
                KivuSDKNoticeView::initKivuSDKNoticeViewWithSize(*data)->showKivuSDKNoticeView(view);
        });
}

void KivuSDK::channel_loginKivuSDKSuccess(const Value& login)
{
    auto self = Shared();
    KivuSDKUtils::getSharedInstance().getKivuSDKLoginInfo(login, [self](const Value& result) {
        const Value* code = ka::Entry(result, KivuSDKKey::KivuSDKcode);
        bool ok = code && code->is_string() && code->get<std::string>() == "0";
        if (ok) {
            KivuSDKReviewModel::instance().addKivuSDKLoginTimes();
            KivuSDKReviewModel::instance().showKivuSDKReview("1");
            if (auto d = self->Delegate())
                d->loginKivuSDKSuccess(result);
        } else if (auto d = self->Delegate()) {
            d->loginKivuSDKFail(result);
        }
        self->RequestNotices();
    });
}

void KivuSDK::channel_loginKivuSDKFail(const Value& result)
{
    if (auto d = Delegate())
        d->loginKivuSDKFail(result);
    RequestNotices();
}

void KivuSDK::channel_logoutKivuSDKSuccess(const Value&)
{
    auto self = Shared();
    KivuSDKUtils::getSharedInstance().doKivuSDKLogout([self](const Value& result) {
        const Value* code = ka::Entry(result, KivuSDKKey::KivuSDKcode);
        if (code && code->is_string() && code->get<std::string>() == "0") {
            if (auto d = self->Delegate())
                d->logoutKivuSDKSuccess(result);
            std::optional<Value> age = self->ageFitTipsKivuSDK;
            AgeTipsModelKivuSDK::instance().showKivuSDKSDKAgeTipsIcon(age ? &*age : nullptr, [] {});
        } else if (auto d = self->Delegate()) {
            d->logoutKivuSDKFail(result);
        }
    });
}

void KivuSDK::channel_logoutKivuSDKFail(const Value& result)
{
    if (auto d = Delegate())
        d->logoutKivuSDKFail(Value{{KivuStr(KivuSDKKey::KivuSDKcode), "-1"},
                                   {KivuStr(KivuSDKKey::KivuSDKmsg), KivuStr(KivuSDKKey::KivuSDKChannelLogoutFail)}});
    Toast(ka::Text(ka::Entry(result, KivuSDKKey::KivuSDKmsg)), KeyRootView());
}

void KivuSDK::startKivuSDKRegcharg(const Value& pay)
{
    KivuSDKRegcharg = pay;
    auto self = Shared();
    KivuSDKUtils::getSharedInstance().doKivuSDKCreateOder(pay, [self, pay](const Value& order) {
        if (ka::IntValue(ka::Entry(order, KivuSDKKey::KivuSDKcode)).value_or(-1) != 0) {
            if (auto d = self->Delegate())
                d->RegchargKivuSDKFail(Value{{KivuStr(KivuSDKKey::KivuSDKcode), "-1"},
                                             {KivuStr(KivuSDKKey::KivuSDKmsg),
                                              KivuStr(KivuSDKKey::KivuSDKCreateOrderFailed)}});
            Toast(ka::Text(ka::Entry(order, KivuSDKKey::KivuSDKmsg)), KeyRootView());
            return;
        }
        Value info = pay.is_object() ? pay : Value::object();
        auto orderEntry = [&](const char* key) {
            const Value* v = ka::Entry(order, key);
            return v ? *v : Value();
        };
        auto payEntry = [&](const char* name) { return pay.is_object() && pay.contains(name) ? pay[name] : Value(); };
        info["KivuSDK_IOS_ORDERID"] = orderEntry(KivuSDKKey::KivuSDKoderid);
        info["KivuSDK_IOS_PRODUCT_ID"] = orderEntry(KivuSDKKey::KivuSDKProductId);
        info["KivuSDK_IOS_PRODUCT_PRICE"] = payEntry("KivuSDK_IOS_PRODUCT_PRICE");
        info["KivuSDK_IOS_PRODUCT_NAME"] = payEntry("KivuSDK_IOS_PRODUCT_NAME");
        info[KivuStr(KivuSDKKey::KivuSDKPath)] =
            order.is_object() && order.contains("BusForKivuSDKMiss") ? order["BusForKivuSDKMiss"] : Value();
        const Value* route = order.is_object() && order.contains("AibbeKivuSDKCar") ? &order["AibbeKivuSDKCar"] : nullptr;
        if (ka::IntValue(route) == 2) {
            std::string orderId = ka::Text(ka::Entry(order, KivuSDKKey::KivuSDKoderid));
            auto page = GoToKivuSDKLoopUp::initKivuSDKLoopUpWithSize(info, orderId, [self](const Value& result) {
                const Value* code = ka::Entry(result, KivuSDKKey::KivuSDKcode);
                std::string message = ka::Text(ka::Entry(result, KivuSDKKey::KivuSDKmsg));
                if (code && code->is_string() && code->get<std::string>() == "0") {
                    if (auto d = self->Delegate())
                        d->RegchargKivuSDKSuccess(result);
                    Toast(message, KeyRootView());
                    KivuSDKReviewModel::instance().showKivuSDKReview("2");
                } else {
                    if (auto d = self->Delegate())
                        d->RegchargKivuSDKFail(result);
                    Toast(message, KeyRootView());
                }
            });
            page->showKivuSDKLoopUp(KivuSDKCurrentView());
            return;
        }
        OnMain([info](KivuSDKBranch& branch) { branch.doKivuSDKChannelRegcharg(info); });
    });
}

void KivuSDK::channel_RegchargKivuSDKSuccess(const Value& result)
{
    if (auto d = Delegate())
        d->RegchargKivuSDKSuccess(result);
    KivuSDKReviewModel::instance().showKivuSDKReview("2");
}

void KivuSDK::channel_RegchargKivuSDKFail(const Value& result)
{
    if (auto d = Delegate())
        d->RegchargKivuSDKFail(result);
}

void KivuSDK::channel_openKivuSDKUserCenter()
{
    if (auto d = Delegate())
        d->openKivuSDKUserCenter();
}

void KivuSDK::channel_closeKivuSDKUserCenter()
{
    if (auto d = Delegate())
        d->closeKivuSDKUserCenter();
}

void KivuSDK::sendKivuSDKData(const std::string& type, const Value& role)
{
    if (KivuSDKBranch* branch = Branch())
        branch->doKivuSDKChannelSendGameData(type, role);
    KivuSDKUtils::getSharedInstance().postKivuSDKGameData(type, role);
    if (type == "KivuSDK_SUBMIT_ROLE_ENTERSERVER")
        AgeTipsModelKivuSDK::instance().hideKivuSDKSDKAgeTipsIcon();
}

void KivuSDK::sendKivuSDKHFiveData(const std::string& clickId, const std::string& beginTime,
                                   const std::string& jumpTime, const std::string& endTime)
{
    KivuSDKUtils::getSharedInstance().postKivuSDKHFiveData(clickId, beginTime, jumpTime, endTime);
}

// --- age view, activation configuration ---

void KivuSDK::showKivuSDKAgeFitView()
{
    platform::DispatchMainAsync([self = Shared()] {
        std::optional<Value> age = self->ageFitTipsKivuSDK;
        AgeTipsModelKivuSDK::instance().showKivuSDKSDKAgeTipsIcon(age ? &*age : nullptr, [] {});
    });
}

void KivuSDK::hideKivuSDKAgeFitView()
{
    platform::DispatchMainAsync([] { AgeTipsModelKivuSDK::instance().hideKivuSDKSDKAgeTipsIcon(); });
}

void KivuSDK::getKivuSDKActiveConfiguration(std::function<void(const Value&)> completion)
{
    auto& u = KivuSDKUtils::getSharedInstance();
    Value params = Value::object();
    auto put = [&](const char* key, const std::optional<std::string>& value) {
        std::string name = KivuStr(key);
        if (value && !name.empty())
            params[name] = *value;
    };
    put(KivuSDKKey::KivuSDKpackage_id, u.getKivuSDKInfoPlist_PackageId());
    put(KivuSDKKey::KivuSDKbundleid, u.getKivuSDKBundleId());
    put(KivuSDKKey::KivuSDKidfa, u.getKivuSDKIdfa());
    put(KivuSDKKey::KivuSDKidfv, u.getKivuSDKIdfv());
    put(KivuSDKKey::KivuSDKuuid, u.getKivuSDKUUID());
    put(KivuSDKKey::KivuSDKimei, std::string());
    put(KivuSDKKey::KivuSDKmac, u.getKivuSDKMac());
    put(KivuSDKKey::KivuSDKplatform, std::string("1"));
    put(KivuSDKKey::KivuSDKVersion, u.getKivuSDKSystemVersion());
    put(KivuSDKKey::KivuSDKdevicename, u.getKivuSDKDeviceModel());
    put(KivuSDKKey::KivuSDKdeviceusername, u.getKivuSDKPhoneUserName());
    put(KivuSDKKey::KivuSDKappname, u.getKivuSDKAppName());
    put(KivuSDKKey::KivuSDKappversion, u.getKivuSDKAppVersion());
    put(KivuSDKKey::KivuSDKappbuildversion, u.getKivuSDKAppBuildVersion());
    put(KivuSDKKey::KivuSDKSdkVersion, u.getKivuSDKVersion());
    put(KivuSDKKey::KivuSDKChannelVersion, u.getKivuSDKChannelSdkVersion());
    put(KivuSDKKey::KivuSDKNetIsp, u.getKivuSDKNetIsp());
    put(KivuSDKKey::KivuSDKNetStatus, u.getKivuSDKNetworktype());
    const std::string path = KivuStr(KivuSDKKey::KivuSDKApiActivity);
    u.doKivuSDKPostAction(
        params, u.getKivuSDKEnableUrl() + path,
        [completion, path](std::shared_ptr<platform::NSHTTPURLResponse>, std::optional<Value> answer,
                           platform::NSErrorPtr error) {
            if (error) {
                ztbridge::ConsoleLog("KivuSDK " + path + ": " + error->localizedDescription());
                return;
            }
            if (answer && completion)
                completion(*answer);
        },
        false);
}

// --- life cycle ---

namespace {
KivuSDKRewardAdProxy* AdProxy() { return KivuSDKRewardAdProxy::instance(); }
} // namespace

bool KivuSDK::applicationDidFinishLaunchingWithOptions(platform::UIApplication& app, const Value& options)
{
    if (auto* ad = AdProxy())
        ad->applicationDidFinishLaunchingWithOptions(app, options);
    KivuSDKBranch* branch = Branch();
    return branch ? branch->applicationDidFinishLaunchingWithOptions(app, options) : true;
}

void KivuSDK::applicationWillResignActive(platform::UIApplication& app)
{
    KivuSDKUtils::getSharedInstance().applicationWillResignActive();
    if (KivuSDKBranch* branch = Branch())
        branch->applicationWillResignActive(app);
    if (auto* ad = AdProxy())
        ad->applicationWillResignActive(app);
}

void KivuSDK::applicationDidEnterBackground(platform::UIApplication& app)
{
    if (KivuSDKBranch* branch = Branch())
        branch->applicationDidEnterBackground(app);
    if (auto* ad = AdProxy())
        ad->applicationDidEnterBackground(app);
}

void KivuSDK::applicationWillEnterForeground(platform::UIApplication& app)
{
    if (KivuSDKBranch* branch = Branch())
        branch->applicationWillEnterForeground(app);
    if (auto* ad = AdProxy())
        ad->applicationWillEnterForeground(app);
}

void KivuSDK::applicationDidBecomeActive(platform::UIApplication& app)
{
    KivuSDKUtils::getSharedInstance().applicationDidBecomeActive();
    if (KivuSDKBranch* branch = Branch())
        branch->applicationDidBecomeActive(app);
    if (auto* ad = AdProxy())
        ad->applicationDidBecomeActive(app);
}

void KivuSDK::applicationWillTerminate(platform::UIApplication& app)
{
    if (KivuSDKBranch* branch = Branch())
        branch->applicationWillTerminate(app);
    if (auto* ad = AdProxy())
        ad->applicationWillTerminate(app);
}

bool KivuSDK::applicationHandleOpenURL(platform::UIApplication& app, const std::string& url)
{
    if (auto* ad = AdProxy())
        ad->applicationHandleOpenURL(app, url);
    KivuSDKBranch* branch = Branch();
    return branch ? branch->applicationHandleOpenURL(app, url) : true;
}

bool KivuSDK::applicationOpenURLOptions(platform::UIApplication& app, const std::string& url, const Value& options)
{
    if (auto* ad = AdProxy())
        ad->applicationOpenURLOptions(app, url, options);
    KivuSDKBranch* branch = Branch();
    return branch ? branch->applicationOpenURLOptions(app, url, options) : true;
}

bool KivuSDK::applicationOpenURLSourceApplication(platform::UIApplication& app, const std::string& url,
                                                  const std::string& sourceApplication, const Value& annotation)
{
    if (auto* ad = AdProxy())
        ad->applicationOpenURLSourceApplication(app, url, sourceApplication, annotation);
    KivuSDKBranch* branch = Branch();
    return branch ? branch->applicationOpenURLSourceApplication(app, url, sourceApplication, annotation) : true;
}

unsigned KivuSDK::applicationSupportedInterfaceOrientationsForWindow(platform::UIApplication& app,
                                                                     platform::UIWindow* window)
{
    KivuSDKBranch* branch = Branch();
    return branch ? branch->applicationSupportedInterfaceOrientationsForWindow(app, window) : 30;
}

bool KivuSDK::applicationContinueUserActivity(platform::UIApplication& app, const std::string& webpageURL)
{
    KivuSDKBranch* branch = Branch();
    return branch ? branch->applicationContinueUserActivity(app, webpageURL) : true;
}
