// Channel login (access token, real-name query, user record, permission,
// age gate), the inside login and the sign-out.
#include "SDK/Bridge/KivuSDK/KivuSDKAnswer.h"
#include "SDK/Bridge/KivuSDK/KivuSDKServer.h"

#include "Platform/Foundation/MainQueue.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindow.h"
#include "SDK/Bridge/BridgeConsole.h"
#include "SDK/Bridge/KivuSDK/KivuSDKAlterDialog.h"
#include "SDK/Bridge/KivuSDK/KivuSDKBranch.h"
#include "SDK/Bridge/KivuSDK/KivuSDKSecurity/KivuSDKSecurityUtil.h"

#include <nlohmann/json.hpp>

using platform::Value;
namespace ka = kivuanswer;
using DictBlock = KivuSDKUtils::DictBlock;

namespace {

// Codes of the two outcomes the server leaves unanswered: a login stopped
// for real-name registration, and a failed play-time check at login.
constexpr const char* kNeedsRealNameCode = "-5";

Value Failure(const std::string& code, const std::string& msg)
{
    return ka::Result(KivuSDKKey::KivuSDKcode, code, KivuSDKKey::KivuSDKmsg, msg);
}
Value NetFailure(const std::string& code) { return Failure(code, KivuStr(KivuSDKKey::KivuSDKNetTimeout2)); }
Value NullFailure() { return Failure("-1000", KivuStr(KivuSDKKey::KivuSDKDataIsNull)); }

// An answer entry as it came, the empty text when missing.
Value Raw(const Value* v) { return v && !v->is_null() ? *v : Value(""); }

std::string ErrorText(const platform::NSErrorPtr& error) { return error ? error->localizedDescription() : std::string(); }

// Adds a field only when there is a value: a missing value leaves its field out.
void PutIfPresent(Value& params, const char* key, const Value* v)
{
    if (v && !v->is_null())
        KivuSDKUtils::SetKivuSDKField(params, key, KivuSDKSecurityUtil::PlainText(*v));
}

// The login block is answered at most once, whatever path reaches it.
DictBlock Once(DictBlock block)
{
    auto called = std::make_shared<std::atomic<bool>>(false);
    return [block = std::move(block), called](const Value& result) {
        if (!called->exchange(true) && block)
            block(result);
    };
}

void ShowKeyWindowToast(const std::string& message)
{
    platform::UIWindow* key = platform::UIApplication::sharedApplication().keyWindow();
    platform::UIView* view = key && key->rootViewController() ? &key->rootViewController()->view() : nullptr;
    KivuSDKUtils::getSharedInstance().showKivuSDKToastMsg(message, view);
}

// After a granted login: the play-time check decides (a player under age who is verified).
void PlayTimeThenAnswer(const std::string& userId, const Value& result, DictBlock cb, const char* errorLine)
{
    auto& u = KivuSDKUtils::getSharedInstance();
    std::string line = errorLine;
    u.SendKivuSDKPlayTimeCheck(userId, true, true, [result, cb, line](std::optional<Value> data, platform::NSErrorPtr error) {
        auto& utils = KivuSDKUtils::getSharedInstance();
        if (!data) {
            ztbridge::ConsoleLog(line + ErrorText(error));
            // The login still gets its one answer.
            cb(NetFailure("-2"));
            return;
        }
        if (ka::CanPlay(*data)) {
            utils.needSendKivuSDKPlayTime = true;
            cb(result);
            utils.sendKivuSDKHeartData();
        } else {
            utils.needSendKivuSDKPlayTime = false;
            ka::ShowPlayTimeNotice(*data);
        }
    });
}

void AppFieldsWithEmptyExtends(Value& app)
{
    KivuSDKUtils::getSharedInstance().addKivuSDKAppFields(app);
    KivuSDKUtils::SetKivuSDKField(app, KivuSDKKey::KivuSDKChannelExtends, "");
}

} // namespace

void KivuSDKUtils::getKivuSDKLoginAccessToken(const Value& signIn, ResponseHandler handler)
{
    nlohmann::ordered_json extends = nlohmann::ordered_json::object();
    for (const char* key : {KivuSDKKey::KivuSDKChannelUid, KivuSDKKey::KivuSDKChannelUsername,
                            KivuSDKKey::KivuSDKChannelToken, KivuSDKKey::KivuSDKChannelDeviceid}) {
        std::string name = KivuStr(key);
        std::string value;
        if (signIn.is_object())
            if (auto it = signIn.find(name); it != signIn.end() && !it->is_null())
                value = KivuSDKSecurityUtil::PlainText(*it);
        extends[name] = value;
    }
    Value params = Value::object();
    addKivuSDKDeviceFields(params);
    Value app = Value::object();
    SetKivuSDKField(app, KivuSDKKey::KivuSDKChannelExtends,
                    extends.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    addKivuSDKAppFields(app);
    SignKivuSDKParams(params, app);
    sendKivuSDKHttpRequest(std::move(params), KivuStr(KivuSDKKey::KivuSDKApiAccessToken), std::move(handler), false);
}

void KivuSDKUtils::getKivuSDKShiMingInfo(const std::string& userId, DictBlock smCb)
{
    Value params = Value::object();
    SetKivuSDKField(params, KivuSDKKey::KivuSDKpackage_id, getKivuSDKInfoPlist_PackageId());
    SetKivuSDKField(params, KivuSDKKey::KivuSDKuserid, userId);
    SignKivuSDKParams(params, Value::object());
    sendKivuSDKHttpRequest(
        std::move(params), KivuStr(KivuSDKKey::KivuSDKApiAuthInfo),
        [smCb = std::move(smCb)](auto, std::optional<Value> answer, platform::NSErrorPtr error) {
            if (!smCb)
                return;
            if (error)
                smCb(NetFailure("-2"));
            else if (!answer)
                smCb(NullFailure());
            else
                smCb(*answer);
        },
        false);
}

void KivuSDKUtils::getKivuSDKLoginInfo(const Value& signIn, DictBlock resultBlock)
{
    DictBlock result = Once(std::move(resultBlock));
    getKivuSDKLoginAccessToken(signIn, [result](auto, std::optional<Value> answer, platform::NSErrorPtr error) {
        auto& u = KivuSDKUtils::getSharedInstance();
        if (error) {
            result(NetFailure("-2"));
            return;
        }
        if (!answer) {
            result(NullFailure());
            return;
        }
        if (!ka::IsOne(ka::Entry(answer, KivuSDKKey::KivuSDKsuccess))) {
            auto code = ka::IntValue(ka::Entry(answer, KivuSDKKey::KivuSDKcode));
            std::string message = ka::Text(ka::Entry(answer, KivuSDKKey::KivuSDKmessage));
            if (code == 500107)
                ShowKeyWindowToast(message);
            // A refusal without a code must not read as "0", which is success to the facade.
            result(Failure(code && *code != 0 ? std::to_string(*code) : std::string("-2"), message));
            return;
        }
        Value tokenAnswer = *answer;
        Value d = Raw(ka::Entry(answer, KivuSDKKey::KivuSDKdata));
        ztbridge::ConsoleLog("KivuSDK self.isKivuSDKChengNian = " + std::to_string(int(u.isKivuSDKChengNian)) +
                             ", self.isKivuSDKShiMing = " + std::to_string(int(u.isKivuSDKShiMing)));
        std::string userId = ka::Text(ka::Entry(d, KivuSDKKey::KivuSDKuserid));
        if (ka::IntValue(ka::Entry(d, KivuSDKKey::KivuSDKIsInsert)) == 1)
            u.doKivuSDKNewAdRegister(userId);
        u.getKivuSDKShiMingInfo(userId, [result, d, tokenAnswer](const Value& sm) {
            auto& utils = KivuSDKUtils::getSharedInstance();
            if (ka::IsOne(ka::Entry(sm, KivuSDKKey::KivuSDKsuccess))) {
                const Value* smData = ka::Entry(sm, KivuSDKKey::KivuSDKdata);
                const Value* binded = ka::Entry(smData, KivuSDKKey::KivuSDKBinded);
                if (binded && !binded->is_null() && !ka::BoolValue(binded)) {
                    platform::DispatchMainAsync([] {
                        if (KivuSDKBranch* branch = KivuSDKBranch::getSharedInstance())
                            branch->doKivuSDKChannelRealNameRegister(1, [](const Value& answer) {
                                ztbridge::ConsoleLog("KivuSDK doKivuSDKChannelRealNameRegister -- " +
                                                     KivuSDKSecurityUtil::PlainText(answer));
                            });
                    });
                    // The login ends here; its caller still hears of it once.
                    result(Failure(kNeedsRealNameCode, KivuStr(KivuSDKKey::KivuSDKSmrztx)));
                    return;
                }
                utils.isKivuSDKShiMing = true;
                utils.isKivuSDKChengNian = ka::BoolValue(ka::Entry(smData, KivuSDKKey::KivuSDKAgeFit));
                utils.setWcnKivuSDKMessage(ka::Text(ka::Entry(smData, KivuSDKKey::KivuSDKMessage1)));
            } else {
                // A failed query counts as a verified adult.
                utils.isKivuSDKChengNian = true;
                utils.isKivuSDKShiMing = true;
                utils.setWcnKivuSDKMessage(std::string());
            }
            Value params = Value::object();
            PutIfPresent(params, KivuSDKKey::KivuSDKAccessToken, ka::Entry(d, KivuSDKKey::KivuSDKAccessToken));
            utils.addKivuSDKDeviceFields(params);
            Value app = Value::object();
            utils.addKivuSDKAppFields(app);
            KivuSDKUtils::SignKivuSDKParams(params, app);
            utils.sendKivuSDKHttpRequest(
                std::move(params), KivuStr(KivuSDKKey::KivuSDKApiUserInfo),
                [result, d, tokenAnswer, sm](auto, std::optional<Value> answer, platform::NSErrorPtr error) {
                    auto& utils = KivuSDKUtils::getSharedInstance();
                    if (error) {
                        result(NetFailure("-3"));
                        return;
                    }
                    if (!answer) {
                        result(NullFailure());
                        return;
                    }
                    if (!ka::IsOne(ka::Entry(answer, KivuSDKKey::KivuSDKsuccess))) {
                        result(Failure("-3", ka::Text(ka::Entry(answer, KivuSDKKey::KivuSDKmessage))));
                        return;
                    }
                    Value user = Raw(ka::Entry(answer, KivuSDKKey::KivuSDKdata));
                    auto nullable = [](const Value* v) { return v ? *v : Value(); };
                    utils.setKivuSDKUserInfo(nullable(ka::Entry(user, KivuSDKKey::KivuSDKUserName)),
                                             nullable(ka::Entry(user, KivuSDKKey::KivuSDKId)), Value(),
                                             nullable(ka::Entry(d, KivuSDKKey::KivuSDKAccessToken)));
                    utils.checkKivuSDKUserAccess(user, tokenAnswer, result, sm);
                },
                false);
        });
    });
}

void KivuSDKUtils::checkKivuSDKUserAccess(const Value& user, const Value&, DictBlock loginCallback, const Value& smDic)
{
    Value params = Value::object();
    addKivuSDKDeviceFields(params);
    SetKivuSDKField(params, KivuSDKKey::KivuSDKVersion, getKivuSDKAppVersion());
    PutIfPresent(params, KivuSDKKey::KivuSDKuserid, ka::Entry(user, KivuSDKKey::KivuSDKId));
    Value app = Value::object();
    addKivuSDKAppFields(app);
    SignKivuSDKParams(params, app);
    DictBlock cb = Once(std::move(loginCallback));
    sendKivuSDKHttpRequest(
        std::move(params), KivuStr(KivuSDKKey::KivuSDKApiAllowLogin),
        [user, cb, smDic](auto, std::optional<Value> answer, platform::NSErrorPtr error) {
            auto& u = KivuSDKUtils::getSharedInstance();
            if (error) {
                ztbridge::ConsoleLog("KivuSDK allow_login Error: " + ErrorText(error));
                cb(NetFailure("-4"));
                return;
            }
            if (!answer) {
                cb(NullFailure());
                return;
            }
            if (!ka::IsOne(ka::Entry(answer, KivuSDKKey::KivuSDKsuccess))) {
                cb(Failure(ka::Text(ka::Entry(answer, KivuSDKKey::KivuSDKcode)),
                           ka::Text(ka::Entry(answer, KivuSDKKey::KivuSDKmessage))));
                return;
            }
            const Value* p = ka::Entry(answer, KivuSDKKey::KivuSDKdata);
            if (!ka::IsOne(ka::Entry(p, KivuSDKKey::KivuSDKAllowLogin))) {
                std::string message = ka::Text(ka::Entry(p, KivuSDKKey::KivuSDKmessage));
                cb(Failure("-4", message));
                platform::DispatchMainAsync([message] {
                    auto dialog = KivuSDKAlterDialog::initKivuSDKAlterDialog(
                        KivuStr(KivuSDKKey::KivuSDKsWarning), message, KivuStr(KivuSDKKey::KivuSDKsure), std::nullopt);
                    dialog->showKivuSDKAlertView(1);
                });
                return;
            }
            u.setKivuSDKChannelUserid(ka::Text(ka::Entry(user, KivuSDKKey::KivuSDKChannelUid)));
            Value login = Value::object();
            login[KivuStr(KivuSDKKey::KivuSDKcode)] = "0";
            login[KivuStr(KivuSDKKey::KivuSDKmsg)] = KivuStr(KivuSDKKey::KivuSDKLoginSuccess);
            login[KivuStr(KivuSDKKey::KivuSDKSdkUserid)] = Raw(ka::Entry(user, KivuSDKKey::KivuSDKId));
            login[KivuStr(KivuSDKKey::KivuSDKSdkToken)] = u.KivuSDKToken().value_or(std::string());
            login[KivuStr(KivuSDKKey::KivuSDKSdkUserName)] = Raw(ka::Entry(user, KivuSDKKey::KivuSDKUserName));
            login[KivuStr(KivuSDKKey::KivuSDKSdkNickName)] = Raw(ka::Entry(user, KivuSDKKey::KivuSDKNickName));
            login[KivuStr(KivuSDKKey::KivuSDKChannelUserid)] = Raw(ka::Entry(user, KivuSDKKey::KivuSDKChannelUid));
            login[KivuStr(KivuSDKKey::KivuSDKchannelid)] = Raw(ka::Entry(user, KivuSDKKey::KivuSDKchannelid));
            login[KivuStr(KivuSDKKey::KivuSDKChannelName)] = Raw(ka::Entry(user, KivuSDKKey::KivuSDKChannelName));
            u.setKivuSDKUserInfoDic(login);

            const Value* smData = ka::Entry(smDic, KivuSDKKey::KivuSDKdata);
            if (ka::Entry(smData, KivuSDKKey::KivuSDKAgeFit) && !u.isKivuSDKChengNian) {
                std::string userId = ka::Text(ka::Entry(user, KivuSDKKey::KivuSDKId));
                platform::DispatchMainAsync([login, cb, userId] {
                    auto& utils = KivuSDKUtils::getSharedInstance();
                    auto dialog = KivuSDKAlterDialog::initKivuSDKAlterDialog(
                        KivuStr(KivuSDKKey::KivuSDKSmxz), utils.wcnKivuSDKMessage().value_or(std::string()),
                        KivuStr(KivuSDKKey::KivuSDKsure), std::nullopt);
                    dialog->setResultIndexKivuSDK([login, cb, userId](int) {
                        auto& utils = KivuSDKUtils::getSharedInstance();
                        if (utils.isKivuSDKShiMing) {
                            PlayTimeThenAnswer(userId, login, cb, "KivuSDK Error: ");
                        } else {
                            cb(login);
                            utils.sendKivuSDKHeartData();
                        }
                    });
                    dialog->showKivuSDKAlertView(0);
                });
                return;
            }
            cb(login);
            u.sendKivuSDKHeartData();
        },
        false);
}

void KivuSDKUtils::doInsideKivuSDKLoginUtils(DictBlock resultBlock)
{
    DictBlock result = Once(std::move(resultBlock));
    postKivuSDKActiveData();
    Value stored = KivuSDKUserInfoDic().value_or(Value::object());
    Value params = Value::object();
    addKivuSDKDeviceFields(params);
    SetKivuSDKField(params, KivuSDKKey::KivuSDKVersion, getKivuSDKAppVersion());
    params.erase(KivuStr(KivuSDKKey::KivuSDKpackage_id));
    Value info = platform::NSBundle::mainBundle().objectForInfoDictionaryKey("KivuSDKParams");
    if (info.is_object())
        if (auto it = info.find("KivuSDK_GamePackageId"); it != info.end())
            PutIfPresent(params, KivuSDKKey::KivuSDKpackage_id, &*it);
    PutIfPresent(params, KivuSDKKey::KivuSDKAccessToken, ka::Entry(stored, KivuSDKKey::KivuSDKSdkToken));
    SetKivuSDKField(params, KivuSDKKey::KivuSDKTargetPackageId, getKivuSDKInfoPlist_PackageId());
    PutIfPresent(params, KivuSDKKey::KivuSDKChannelUserid, ka::Entry(stored, KivuSDKKey::KivuSDKChannelUserid));
    PutIfPresent(params, KivuSDKKey::KivuSDKChannelUsername, ka::Entry(stored, KivuSDKKey::KivuSDKChannelUserid));
    PutIfPresent(params, KivuSDKKey::KivuSDKSdkUserid, ka::Entry(stored, KivuSDKKey::KivuSDKSdkUserid));
    Value app = Value::object();
    AppFieldsWithEmptyExtends(app);
    SignKivuSDKParams(params, app);
    sendKivuSDKHttpRequest(
        std::move(params), KivuStr(KivuSDKKey::KivuSDKApiRealAccessToken),
        [result, stored](auto, std::optional<Value> answer, platform::NSErrorPtr error) {
            auto& u = KivuSDKUtils::getSharedInstance();
            if (error) {
                ztbridge::ConsoleLog("KivuSDK apioauthreal_access_token Error: " + ErrorText(error));
                result(NetFailure("-2"));
                return;
            }
            if (!answer) {
                result(NullFailure());
                return;
            }
            if (!ka::IsOne(ka::Entry(answer, KivuSDKKey::KivuSDKsuccess))) {
                result(Failure(ka::Text(ka::Entry(answer, KivuSDKKey::KivuSDKcode)),
                               ka::Text(ka::Entry(answer, KivuSDKKey::KivuSDKmessage))));
                return;
            }
            Value r = Raw(ka::Entry(answer, KivuSDKKey::KivuSDKdata));
            auto nullable = [](const Value* v) { return v ? *v : Value(); };
            u.setKivuSDKUserInfo(nullable(ka::Entry(stored, KivuSDKKey::KivuSDKSdkNickName)),
                                 nullable(ka::Entry(r, KivuSDKKey::KivuSDKuserid)), Value(),
                                 nullable(ka::Entry(r, KivuSDKKey::KivuSDKAccessToken)));
            std::string userId = ka::Text(ka::Entry(r, KivuSDKKey::KivuSDKuserid));
            if (ka::IntValue(ka::Entry(r, KivuSDKKey::KivuSDKIsInsert)) == 1)
                u.doKivuSDKNewAdRegister(userId);
            KivuSDKReviewModel::instance().addKivuSDKLoginTimes();
            KivuSDKReviewModel::instance().showKivuSDKReview("1");

            Value login = Value::object();
            login[KivuStr(KivuSDKKey::KivuSDKcode)] = "0";
            login[KivuStr(KivuSDKKey::KivuSDKmsg)] = KivuStr(KivuSDKKey::KivuSDKLoginSuccess);
            login[KivuStr(KivuSDKKey::KivuSDKSdkUserid)] = Raw(ka::Entry(r, KivuSDKKey::KivuSDKuserid));
            login[KivuStr(KivuSDKKey::KivuSDKSdkToken)] = Raw(ka::Entry(r, KivuSDKKey::KivuSDKAccessToken));
            for (const char* key : {KivuSDKKey::KivuSDKSdkUserName, KivuSDKKey::KivuSDKSdkNickName,
                                    KivuSDKKey::KivuSDKChannelUserid, KivuSDKKey::KivuSDKchannelid,
                                    KivuSDKKey::KivuSDKChannelName})
                login[KivuStr(key)] = Raw(ka::Entry(stored, key));

            if (u.isKivuSDKChengNian || !u.isKivuSDKShiMing) {
                result(login);
                u.sendKivuSDKHeartData();
            } else {
                PlayTimeThenAnswer(userId, login, result, "KivuSDK apir Error: ");
            }
            u.requestKivuSDKNotice([](auto, std::optional<Value> notice, platform::NSErrorPtr error) {
                if (error || !ka::IsOne(ka::Entry(notice, KivuSDKKey::KivuSDKsuccess)))
                    return;
                const Value* data = ka::Entry(notice, KivuSDKKey::KivuSDKdata);
                if (ka::Text(ka::Entry(data, KivuSDKKey::KivuSDKnoticetitle)).empty())
                    return;
                auto view = KivuSDKNoticeView::initKivuSDKNoticeViewWithSize(*data);
                KivuSDKBranch* branch = KivuSDKBranch::getSharedInstance();
                view->showKivuSDKNoticeView(branch ? branch->getKivuSDKCurrentView() : nullptr);
            });
        },
        false);
}

void KivuSDKUtils::doKivuSDKLogout(DictBlock result)
{
    isKivuSDKHearting = false;
    // A play-time check armed for the player who leaves must not run for nobody.
    needSendKivuSDKPlayTime = false;
    Value params = Value::object();
    addKivuSDKDeviceFields(params);
    if (auto user = KivuSDKUserId())
        SetKivuSDKField(params, KivuSDKKey::KivuSDKSdkUserid, *user);
    Value app = Value::object();
    addKivuSDKAppFields(app);
    SignKivuSDKParams(params, app);
    sendKivuSDKHttpRequest(
        std::move(params), KivuStr(KivuSDKKey::KivuSDKApiLogout),
        [result = std::move(result)](auto, std::optional<Value> answer, platform::NSErrorPtr error) {
            Value r;
            if (error) {
                ztbridge::ConsoleLog("KivuSDK apioauthlogout Error: " + ErrorText(error));
                r = NetFailure("-2");
            } else if (!answer) {
                r = NullFailure();
            } else if (ka::IsOne(ka::Entry(answer, KivuSDKKey::KivuSDKsuccess))) {
                r = Failure("0", KivuStr(KivuSDKKey::KivuSDKLogoutSuccess));
            } else {
                r = Failure("-2", ka::Text(ka::Entry(answer, KivuSDKKey::KivuSDKmessage)));
            }
            if (result)
                result(r);
        },
        false);
    // The signed-out player's credentials are not kept once the server has been told.
    setKivuSDKUserId(std::nullopt);
    setKivuSDKToken(std::nullopt);
    setKivuSDKChannelUserid(std::nullopt);
}
