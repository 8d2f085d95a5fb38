// The heartbeat loop and the play-time check, role data, H5 data, notices
// and the server status.
#include "SDK/Bridge/KivuSDK/KivuSDKAnswer.h"
#include "SDK/Bridge/KivuSDK/KivuSDKServer.h"

#include "Platform/Foundation/MainQueue.h"
#include "Platform/RunLoop/DispatchQueue.h"
#include "Platform/RunLoop/NotificationCenter.h"
#include "Platform/UIKit/UIViewController.h"
#include "SDK/Bridge/BridgeConsole.h"
#include "SDK/Bridge/KivuSDK/KivuSDKBranch.h"
#include "SDK/Bridge/KivuSDK/KivuSDKSecurity/KivuSDKSecurityUtil.h"

using platform::Value;
namespace ka = kivuanswer;

namespace {

constexpr double kHeartInterval = 300.0;

// The loop does not block a thread while paused: a round that finds the
// heartbeat switched off records that it stopped, and the switch that turns
// it on again queues the next round.
struct HeartState {
    std::mutex mutex;
    bool waiting = false;
};
HeartState& Heart()
{
    static HeartState* state = new HeartState();
    return *state;
}

bool IsCurrentLoop(const std::shared_ptr<platform::DispatchQueue>& queue)
{
    return queue && KivuSDKUtils::getSharedInstance().heartQueueKivuSDK() == queue;
}

void Round(std::weak_ptr<platform::DispatchQueue> weak);

void AfterSleep(std::weak_ptr<platform::DispatchQueue> weak)
{
    auto queue = weak.lock();
    if (!IsCurrentLoop(queue))
        return;
    auto& u = KivuSDKUtils::getSharedInstance();
    if (u.isKivuSDKShiMing && !u.isKivuSDKChengNian && u.needSendKivuSDKPlayTime) {
        u.SendKivuSDKPlayTimeCheck(u.KivuSDKUserId().value_or(std::string()), false, false,
                                   [](std::optional<Value> data, platform::NSErrorPtr) {
                                       if (!data)
                                           return; // the check stays due
                                       auto& utils = KivuSDKUtils::getSharedInstance();
                                       if (ka::CanPlay(*data)) {
                                           utils.needSendKivuSDKPlayTime = true;
                                       } else {
                                           utils.needSendKivuSDKPlayTime = false;
                                           ka::ShowPlayTimeNotice(*data);
                                       }
                                   });
    }
    Round(weak);
}

void Round(std::weak_ptr<platform::DispatchQueue> weak)
{
    auto queue = weak.lock();
    if (!IsCurrentLoop(queue))
        return;
    auto& u = KivuSDKUtils::getSharedInstance();
    {
        std::lock_guard<std::mutex> lock(Heart().mutex);
        if (!u.isKivuSDKHearting) {
            Heart().waiting = true;
            return;
        }
    }
    Value params = Value::object();
    KivuSDKUtils::SetKivuSDKField(params, KivuSDKKey::KivuSDKpackage_id, u.getKivuSDKInfoPlist_PackageId());
    if (auto user = u.KivuSDKUserId())
        KivuSDKUtils::SetKivuSDKField(params, KivuSDKKey::KivuSDKuserid, *user);
    Value unsignedFields = Value::object();
    KivuSDKUtils::SetKivuSDKField(unsignedFields, KivuSDKKey::KivuSDKbundleid, u.getKivuSDKBundleId());
    KivuSDKUtils::SetKivuSDKField(unsignedFields, KivuSDKKey::KivuSDKSdkVersion, u.getKivuSDKVersion());
    KivuSDKUtils::SignKivuSDKParams(params, unsignedFields);
    u.sendKivuSDKHttpRequest(std::move(params), KivuStr(KivuSDKKey::KivuSDKApiHeartlog), nullptr, false);
    // The sleep runs on the main queue's clock, then the loop goes on on its own queue.
    platform::DispatchMainAfter(kHeartInterval, [weak] {
        if (auto q = weak.lock(); IsCurrentLoop(q))
            q->Async([weak] { AfterSleep(weak); });
    });
}

void Resume()
{
    auto& u = KivuSDKUtils::getSharedInstance();
    u.isKivuSDKHearting = true;
    auto queue = u.heartQueueKivuSDK();
    if (!queue)
        return;
    std::lock_guard<std::mutex> lock(Heart().mutex);
    if (Heart().waiting) {
        Heart().waiting = false;
        std::weak_ptr<platform::DispatchQueue> weak = queue;
        queue->Async([weak] { Round(weak); });
    }
}

} // namespace

namespace kivuanswer {

bool CanPlay(const Value& data)
{
    auto n = IntValue(Entry(data, KivuSDKKey::KivuSDKCanPlay));
    return n && *n != 0;
}

void ShowPlayTimeNotice(const Value& data)
{
    std::string title = Text(Entry(data, KivuSDKKey::KivuSDKnoticetitle));
    std::string message = Text(Entry(data, KivuSDKKey::KivuSDKNoticeMessage));
    platform::DispatchMainAsync([title, message] {
        auto alert = platform::UIAlertController::alertControllerWithTitle(title, message,
                                                                           platform::UIAlertControllerStyle::Alert);
        alert->addAction({KivuStr(KivuSDKKey::KivuSDKsure), platform::UIAlertActionStyle::Default,
                          [](const platform::UIAlertAction&) {
                              KivuSDKUtils::getSharedInstance().isKivuSDKHearting = false;
                              platform::NotificationCenter::Default().Post("KivuSDK_FCM_LOGOUT");
                          }});
        KivuSDKBranch* branch = KivuSDKBranch::getSharedInstance();
        platform::UIViewController* controller = branch ? branch->getKivuSDKCurrentViewController() : nullptr;
        if (!controller) {
            ztbridge::ConsoleLog("KivuSDK play-time notice has no view controller");
            return;
        }
        controller->presentViewController(alert, true);
    });
}

} // namespace kivuanswer

void KivuSDKUtils::sendKivuSDKHeartData()
{
    isKivuSDKHearting = true;
    std::shared_ptr<platform::DispatchQueue> queue;
    {
        std::lock_guard<std::mutex> lock(Heart().mutex);
        if (heartQueueKivuSDK()) {
            // One loop serves the process; starting again only resumes it.
            queue = nullptr;
        } else {
            queue = std::make_shared<platform::DispatchQueue>("KivuSDK.heart");
            setHeartQueueKivuSDK(queue);
            Heart().waiting = false;
        }
    }
    if (!queue) {
        Resume();
        return;
    }
    std::weak_ptr<platform::DispatchQueue> weak = queue;
    queue->Async([weak] { Round(weak); });
}

void KivuSDKUtils::applicationDidBecomeActive()
{
    if (heartQueueKivuSDK())
        Resume();
}

void KivuSDKUtils::applicationWillResignActive()
{
    if (heartQueueKivuSDK())
        isKivuSDKHearting = false;
}

void KivuSDKUtils::SendKivuSDKPlayTimeCheck(const std::string& userId, bool withType, bool showProgress,
                                            std::function<void(std::optional<Value>, platform::NSErrorPtr)> done)
{
    Value params = Value::object();
    SetKivuSDKField(params, KivuSDKKey::KivuSDKpackage_id, getKivuSDKInfoPlist_PackageId());
    if (withType)
        SetKivuSDKField(params, KivuSDKKey::KivuSDKtype, KivuStr(KivuSDKKey::KivuSDKQuery));
    SetKivuSDKField(params, KivuSDKKey::KivuSDKuserid, userId);
    SignKivuSDKParams(params, Value::object());
    std::string path =
        KivuSDKSecurityUtil::decodeBase64KivuSDKString(KivuStr(KivuSDKKey::KivuSDKPlayInfo)).value_or(std::string());
    sendKivuSDKHttpRequest(
        std::move(params), path,
        [done = std::move(done)](auto, std::optional<Value> answer, platform::NSErrorPtr error) {
            const Value* data = ka::Entry(answer, KivuSDKKey::KivuSDKdata);
            if (!error && ka::IsOne(ka::Entry(answer, KivuSDKKey::KivuSDKsuccess)) && data && !data->is_null())
                done(*data, nullptr);
            else
                done(std::nullopt, error);
        },
        showProgress);
}

void KivuSDKUtils::postKivuSDKGameData(const std::string& type, const Value& role)
{
    static const std::pair<const char*, const char*> paths[] = {
        {"KivuSDK_SUBMIT_CHOOSE_SERVER", KivuSDKKey::KivuSDKChooseServer},
        {"KivuSDK_SUBMIT_CHOOSE_ROLE", KivuSDKKey::KivuSDKChooseRole},
        {"KivuSDK_SUBMIT_ROLE_CREATE", KivuSDKKey::KivuSDKCreateRole},
        {"KivuSDK_SUBMIT_ROLE_ENTERSERVER", KivuSDKKey::KivuSDKRoleLogin},
        {"KivuSDK_SUBMIT_ROLE_LEVELUP", KivuSDKKey::KivuSDKRoleLevelUp},
    };
    const char* pathKey = nullptr;
    for (const auto& [name, key] : paths)
        if (type == name)
            pathKey = key;
    if (!pathKey)
        return;
    auto roleText = [&](const char* name) -> std::string {
        if (!role.is_object())
            return {};
        auto it = role.find(name);
        return it == role.end() || it->is_null() ? std::string() : KivuSDKSecurityUtil::PlainText(*it);
    };
    Value params = Value::object();
    addKivuSDKDeviceFields(params);
    if (auto user = KivuSDKUserId())
        SetKivuSDKField(params, KivuSDKKey::KivuSDKuserid, *user);
    SetKivuSDKField(params, KivuSDKKey::KivuSDKserverid, roleText("KivuSDK_SERVER_ID"));
    SetKivuSDKField(params, KivuSDKKey::KivuSDKservername, roleText("KivuSDK_SERVER_NAME"));
    SetKivuSDKField(params, KivuSDKKey::KivuSDKroleid, roleText("KivuSDK_ROLE_ID"));
    SetKivuSDKField(params, KivuSDKKey::KivuSDKrolename, roleText("KivuSDK_ROLE_NAME"));
    SetKivuSDKField(params, KivuSDKKey::KivuSDKRoleLevel, roleText("KivuSDK_ROLE_LEVEL"));
    SetKivuSDKField(params, KivuSDKKey::KivuSDKRoleCreateTime, roleText("KivuSDK_ROLE_CREATE_TIME"));
    Value app = Value::object();
    addKivuSDKAppFields(app);
    SignKivuSDKParams(params, app);

    std::string user = KivuSDKUserId().value_or(std::string());
    if (type == "KivuSDK_SUBMIT_ROLE_ENTERSERVER")
        doKivuSDKNewAdRoleLogin(user, roleText("KivuSDK_ROLE_ID"), roleText("KivuSDK_SERVER_ID"));
    else if (type == "KivuSDK_SUBMIT_ROLE_LEVELUP")
        doKivuSDKNewAdRoleLevelUp(user, roleText("KivuSDK_ROLE_ID"), roleText("KivuSDK_SERVER_ID"),
                                  roleText("KivuSDK_ROLE_LEVEL"));
    std::string path = KivuStr(pathKey);
    sendKivuSDKHttpRequest(
        std::move(params), path,
        [path](auto, std::optional<Value>, platform::NSErrorPtr error) {
            if (error)
                ztbridge::ConsoleLog("KivuSDK " + path + " Error: " + error->localizedDescription());
        },
        false);
}

void KivuSDKUtils::postKivuSDKHFiveData(const std::string& clickId, const std::string& beginTime,
                                        const std::string& jumpTime, const std::string& endTime)
{
    Value params = Value::object();
    addKivuSDKDeviceFields(params);
    SetKivuSDKField(params, KivuSDKKey::KivuSDKClickId, clickId);
    SetKivuSDKField(params, KivuSDKKey::KivuSDKBeginTime, beginTime);
    SetKivuSDKField(params, KivuSDKKey::KivuSDKJumpTime, jumpTime);
    SetKivuSDKField(params, KivuSDKKey::KivuSDKEndTime, endTime);
    SetKivuSDKField(params, KivuSDKKey::KivuSDKip, "");
    Value app = Value::object();
    addKivuSDKAppFields(app);
    app.erase(KivuStr(KivuSDKKey::KivuSDKbundleid));
    SignKivuSDKParams(params, app);
    sendKivuSDKHttpRequest(std::move(params), KivuStr(KivuSDKKey::KivuSDKApiH5exetime), nullptr, false);
}

void KivuSDKUtils::requestKivuSDKNotice(ResponseHandler handler)
{
    Value params = Value::object();
    SetKivuSDKField(params, KivuSDKKey::KivuSDKpackage_id, getKivuSDKInfoPlist_PackageId());
    SetKivuSDKField(params, KivuSDKKey::KivuSDKVersion, getKivuSDKSystemVersion());
    Value app = Value::object();
    addKivuSDKShortAppFields(app);
    SignKivuSDKParams(params, app);
    sendKivuSDKHttpRequest(std::move(params), KivuStr(KivuSDKKey::KivuSDKApiGetNotice), std::move(handler), false);
}

void KivuSDKUtils::requestKivuSDKServerStatus(DictBlock callback)
{
    Value params = Value::object();
    SetKivuSDKField(params, KivuSDKKey::KivuSDKpackage_id, getKivuSDKInfoPlist_PackageId());
    SetKivuSDKField(params, KivuSDKKey::KivuSDKVersion, getKivuSDKAppVersion());
    SetKivuSDKField(params, KivuSDKKey::KivuSDKplatform, "1");
    Value app = Value::object();
    addKivuSDKShortAppFields(app);
    SignKivuSDKParams(params, app);
    sendKivuSDKHttpRequest(
        std::move(params), KivuStr(KivuSDKKey::KivuSDKApiGetCpChannel),
        [callback = std::move(callback)](auto, std::optional<Value> answer, platform::NSErrorPtr error) {
            auto result = [](std::string code, std::string msg, std::string server, std::string channel) {
                Value r = Value::object();
                r[KivuStr(KivuSDKKey::KivuSDKcode)] = code;
                r[KivuStr(KivuSDKKey::KivuSDKmsg)] = msg;
                r[KivuStr(KivuSDKKey::KivuSDKserverid2)] = server;
                r[KivuStr(KivuSDKKey::KivuSDKchannelid)] = channel;
                return r;
            };
            Value r;
            if (error)
                r = result("-2", KivuStr(KivuSDKKey::KivuSDKNetTimeout2), "", "");
            else if (!answer)
                r = result("-1000", KivuStr(KivuSDKKey::KivuSDKDataIsNull), "", "");
            else if (ka::IsOne(ka::Entry(answer, KivuSDKKey::KivuSDKsuccess))) {
                const Value* data = ka::Entry(answer, KivuSDKKey::KivuSDKdata);
                r = result("0", KivuStr(KivuSDKKey::KivuSDKinitsuccess),
                           ka::Text(ka::Entry(data, KivuSDKKey::KivuSDKCpChannelId)),
                           ka::Text(ka::Entry(data, KivuSDKKey::KivuSDKchannelid)));
            } else
                r = result("-2", ka::Text(ka::Entry(answer, KivuSDKKey::KivuSDKmessage)), "", "");
            if (callback)
                callback(r);
        },
        false);
}
