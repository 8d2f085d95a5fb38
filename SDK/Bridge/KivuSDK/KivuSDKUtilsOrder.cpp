// Orders (pay route, order, payment gate, product id), the order-status
// query, the update check and the review-status query.
#include "SDK/Bridge/KivuSDK/KivuSDKAnswer.h"
#include "SDK/Bridge/KivuSDK/KivuSDKServer.h"

#include "Platform/Foundation/MainQueue.h"
#include "Platform/UIKit/UIViewController.h"
#include "SDK/Bridge/BridgeConsole.h"
#include "SDK/Bridge/KivuSDK/KivuSDKBranch.h"
#include "SDK/Bridge/KivuSDK/KivuSDKSecurity/KivuSDKSecurityUtil.h"

using platform::Value;
namespace ka = kivuanswer;
using DictBlock = KivuSDKUtils::DictBlock;

namespace {

// A payment that the gate ends because the branch refused a kind-4 registration.
constexpr const char* kRegistrationRefusedCode = "-4";

Value Failure(const std::string& code, const std::string& msg)
{
    return ka::Result(KivuSDKKey::KivuSDKcode, code, KivuSDKKey::KivuSDKmsg, msg);
}

std::string OrderText(const Value& order, const char* key)
{
    if (!order.is_object())
        return {};
    auto it = order.find(key);
    return it == order.end() || it->is_null() ? std::string() : KivuSDKSecurityUtil::PlainText(*it);
}

// The payment gate's alert: buttons in order, each with its effect.
void ShowGateAlert(const char* titleKey, const std::string& message,
                   std::vector<std::pair<std::string, std::function<void()>>> buttons)
{
    platform::DispatchMainAsync([title = LanguageKivuSDK(KivuStr(titleKey)), message, buttons] {
        auto alert =
            platform::UIAlertController::alertControllerWithTitle(title, message, platform::UIAlertControllerStyle::Alert);
        for (const auto& [text, effect] : buttons)
            alert->addAction({text, platform::UIAlertActionStyle::Default,
                              [effect = effect](const platform::UIAlertAction&) {
                                  if (effect)
                                      effect();
                              }});
        KivuSDKBranch* branch = KivuSDKBranch::getSharedInstance();
        platform::UIViewController* controller = branch ? branch->getKivuSDKCurrentViewController() : nullptr;
        if (!controller) {
            ztbridge::ConsoleLog("KivuSDK payment notice has no view controller");
            return;
        }
        controller->presentViewController(alert, true);
    });
}

void RealNameRegister(int kind, std::function<void(const Value&)> then)
{
    platform::DispatchMainAsync([kind, then = std::move(then)] {
        KivuSDKBranch* branch = KivuSDKBranch::getSharedInstance();
        if (branch)
            branch->doKivuSDKChannelRealNameRegister(kind, then);
    });
}

} // namespace

void KivuSDKUtils::getKivuSDKAibbeKivuSDKCar(ResponseHandler handler)
{
    Value params = Value::object();
    addKivuSDKDeviceFields(params);
    SetKivuSDKField(params, KivuSDKKey::KivuSDKVersion, getKivuSDKAppVersion());
    if (auto user = getKivuSDKUserId())
        SetKivuSDKField(params, KivuSDKKey::KivuSDKuserid, *user);
    if (auto channelUser = KivuSDKChannelUserid())
        SetKivuSDKField(params, KivuSDKKey::KivuSDKChannelUserid, *channelUser);
    Value app = Value::object();
    addKivuSDKAppFields(app);
    SignKivuSDKParams(params, app);
    sendKivuSDKHttpRequest(std::move(params), KivuStr(KivuSDKKey::KivuSDKApiGetWwlhxh), std::move(handler), false);
}

void KivuSDKUtils::doKivuSDKCreateOder(const Value& order, DictBlock cb)
{
    getKivuSDKAibbeKivuSDKCar([order, cb](auto, std::optional<Value> answer, platform::NSErrorPtr error) {
        auto& u = KivuSDKUtils::getSharedInstance();
        if (error) {
            ztbridge::ConsoleLog("KivuSDK apidataget Error: " + error->localizedDescription());
            cb(Failure("-1", KivuStr(KivuSDKKey::KivuSDKNetTimeout2)));
            return;
        }
        if (!answer) {
            cb(Failure("-1000", KivuStr(KivuSDKKey::KivuSDKDataIsNull)));
            return;
        }
        if (!ka::IsOne(ka::Entry(answer, KivuSDKKey::KivuSDKsuccess))) {
            cb(Failure("-1", ka::Text(ka::Entry(answer, KivuSDKKey::KivuSDKmessage))));
            return;
        }
        const Value* routeEntry = ka::Entry(answer, KivuSDKKey::KivuSDKdata);
        Value route = routeEntry ? *routeEntry : Value();

        Value params = Value::object();
        u.addKivuSDKDeviceFields(params);
        const std::pair<const char*, const char*> fields[] = {
            {KivuSDKKey::KivuSDKCpOrderId, "KivuSDK_IOS_CP_ORDERID"},
            {KivuSDKKey::KivuSDKMoney, "KivuSDK_IOS_PRODUCT_PRICE"},
            {KivuSDKKey::KivuSDKUnixName, "KivuSDK_IOS_PRODUCT_NAME"},
            {KivuSDKKey::KivuSDKProductId, "KivuSDK_IOS_PRODUCT_ID"},
            {KivuSDKKey::KivuSDKProductNum, "KivuSDK_IOS_GOODS_NUM"},
            {KivuSDKKey::KivuSDKProductDesc, "KivuSDK_IOS_PRODUCT_DESC"},
            {KivuSDKKey::KivuSDKExtends, "KivuSDK_IOS_EXTRA"},
            {KivuSDKKey::KivuSDKroleid, "KivuSDK_IOS_ROLE_ID"},
            {KivuSDKKey::KivuSDKrolename, "KivuSDK_IOS_ROLE_NAME"},
            {KivuSDKKey::KivuSDKRoleLevel, "KivuSDK_IOS_ROLE_LEVEL"},
            {KivuSDKKey::KivuSDKserverid, "KivuSDK_IOS_SERVER_ID"},
            {KivuSDKKey::KivuSDKservername, "KivuSDK_IOS_SERVER_NAME"},
        };
        for (const auto& [key, orderKey] : fields)
            KivuSDKUtils::SetKivuSDKField(params, key, OrderText(order, orderKey));
        if (auto user = u.getKivuSDKUserId())
            KivuSDKUtils::SetKivuSDKField(params, KivuSDKKey::KivuSDKuserid, *user);
        if (auto channelUser = u.KivuSDKChannelUserid())
            KivuSDKUtils::SetKivuSDKField(params, KivuSDKKey::KivuSDKChannelUserid, *channelUser);
        Value app = Value::object();
        u.addKivuSDKAppFields(app);
        KivuSDKUtils::SignKivuSDKParams(params, app);
        u.sendKivuSDKHttpRequest(
            std::move(params), KivuStr(KivuSDKKey::KivuSDKApiOrderCreate),
            [order, cb, route](auto, std::optional<Value> answer, platform::NSErrorPtr error) {
                if (error) {
                    cb(Failure("-2", KivuStr(KivuSDKKey::KivuSDKNetTimeout2)));
                    return;
                }
                if (!answer) {
                    cb(Failure("-1000", KivuStr(KivuSDKKey::KivuSDKDataIsNull)));
                    return;
                }
                if (!ka::IsOne(ka::Entry(answer, KivuSDKKey::KivuSDKsuccess))) {
                    Value r = Value::object();
                    const Value* code = ka::Entry(answer, KivuSDKKey::KivuSDKcode);
                    r[KivuStr(KivuSDKKey::KivuSDKcode)] = code && !code->is_null() ? *code : Value("");
                    r[KivuStr(KivuSDKKey::KivuSDKmsg)] = ka::Text(ka::Entry(answer, KivuSDKKey::KivuSDKmessage));
                    cb(r);
                    return;
                }
                Value orderAnswer = *answer;
                auto proceed = [orderAnswer, order, route, cb] {
                    KivuSDKUtils::getSharedInstance().KivuSDKContinueRegcharg(orderAnswer, order, route, cb);
                };
                std::string message = ka::Text(ka::Entry(answer, KivuSDKKey::KivuSDKmessage));
                std::string sure = LanguageKivuSDK(KivuStr(KivuSDKKey::KivuSDKsure));
                std::string realName = LanguageKivuSDK(KivuStr(KivuSDKKey::KivuSDKSmrz));
                std::string cancel = LanguageKivuSDK(KivuStr(KivuSDKKey::KivuSDKCancel));
                auto registerThenProceed = [proceed](int kind) {
                    return [proceed, kind] { RealNameRegister(kind, [proceed](const Value&) { proceed(); }); };
                };
                auto registerKind4 = [proceed, cb] {
                    RealNameRegister(4, [proceed, cb](const Value& branchAnswer) {
                        if (branchAnswer.is_string() &&
                            branchAnswer.get<std::string>() == KivuStr(KivuSDKKey::KivuSDKsuccess))
                            proceed();
                        else
                            // The payment ends; its caller hears so once instead of waiting for ever.
                            cb(Failure(kRegistrationRefusedCode, KivuStr(KivuSDKKey::KivuSDKfailed)));
                    });
                };
                switch (ka::IntValue(ka::Entry(answer, KivuSDKKey::KivuSDKcode)).value_or(0)) {
                case 500003:
                    ShowGateAlert(KivuSDKKey::KivuSDKFcmtx, message, {{realName, registerThenProceed(2)}, {cancel, proceed}});
                    break;
                case 500004:
                    ShowGateAlert(KivuSDKKey::KivuSDKFcmtx, message, {{sure, proceed}});
                    break;
                case 500005:
                    ShowGateAlert(KivuSDKKey::KivuSDKSmrztx, message, {{realName, registerThenProceed(2)}, {cancel, proceed}});
                    break;
                case 600004:
                    ShowGateAlert(KivuSDKKey::KivuSDKFcmtx, message, {{sure, registerKind4}});
                    break;
                case 600005:
                    ShowGateAlert(KivuSDKKey::KivuSDKSmrztx, message, {{sure, registerKind4}});
                    break;
                case 500006:
                case 500007:
                case 500008:
                    ShowGateAlert(KivuSDKKey::KivuSDKFcmtx, message, {{sure, nullptr}});
                    break;
                default:
                    proceed();
                }
            },
            false);
    });
}

void KivuSDKUtils::KivuSDKContinueRegcharg(const Value& orderAnswer, const Value& order, const Value& route, DictBlock cb)
{
    const Value* orderDataEntry = ka::Entry(orderAnswer, KivuSDKKey::KivuSDKdata);
    Value orderData = orderDataEntry ? *orderDataEntry : Value();
    Value params = Value::object();
    SetKivuSDKField(params, KivuSDKKey::KivuSDKpackage_id, getKivuSDKInfoPlist_PackageId());
    SetKivuSDKField(params, KivuSDKKey::KivuSDKzgipakm, OrderText(order, "KivuSDK_IOS_PRODUCT_ID"));
    Value unsignedFields = Value::object();
    SetKivuSDKField(unsignedFields, KivuSDKKey::KivuSDKbundleid, getKivuSDKBundleId());
    SetKivuSDKField(unsignedFields, KivuSDKKey::KivuSDKSdkVersion, getKivuSDKVersion());
    SignKivuSDKParams(params, unsignedFields);
    sendKivuSDKHttpRequest(
        std::move(params), KivuStr(KivuSDKKey::KivuSDKApizgipakm),
        [orderData, route, cb](auto, std::optional<Value> answer, platform::NSErrorPtr error) {
            if (error) {
                cb(Failure("-3", KivuStr(KivuSDKKey::KivuSDKNetTimeout2)));
                return;
            }
            if (!answer) {
                cb(Failure("-1000", KivuStr(KivuSDKKey::KivuSDKDataIsNull)));
                return;
            }
            if (!ka::IsOne(ka::Entry(answer, KivuSDKKey::KivuSDKsuccess))) {
                cb(Failure("-3", ka::Text(ka::Entry(answer, KivuSDKKey::KivuSDKmessage))));
                return;
            }
            auto raw = [](const Value* v) { return v && !v->is_null() ? *v : Value(""); };
            Value r = Value::object();
            r[KivuStr(KivuSDKKey::KivuSDKcode)] = "0";
            r[KivuStr(KivuSDKKey::KivuSDKmsg)] = KivuStr(KivuSDKKey::KivuSDKCreateOrderSuccess);
            r[KivuStr(KivuSDKKey::KivuSDKoderid)] = raw(ka::Entry(orderData, KivuSDKKey::KivuSDKoderid));
            r["AibbeKivuSDKCar"] = raw(ka::Entry(route, KivuSDKKey::KivuSDKwwlhxh));
            r["AibbeKivuSDKBBS"] = raw(ka::Entry(route, KivuSDKKey::KivuSDKwwlhxhName));
            r[KivuStr(KivuSDKKey::KivuSDKProductId)] = raw(ka::Entry(answer, KivuSDKKey::KivuSDKdata));
            r["BusForKivuSDKMiss"] = raw(ka::Entry(orderData, KivuSDKKey::KivuSDKXiaoMiMi));
            cb(r);
        },
        false);
}

void KivuSDKUtils::doKivuSDKCheckFunctionSuccess(const std::string& orderId, DictBlock cb)
{
    std::string packageId = getKivuSDKInfoPlist_PackageId();
    std::string signedText = KivuStr(KivuSDKKey::KivuSDKpackage_id) + "=" + packageId + "&" +
                             KivuStr(KivuSDKKey::KivuSDKoderid) + "=" + orderId + getKivuSDKSecret().value_or("");
    Value params = Value::object();
    SetKivuSDKField(params, KivuSDKKey::KivuSDKpackage_id, packageId);
    SetKivuSDKField(params, KivuSDKKey::KivuSDKoderid, orderId);
    SetKivuSDKField(params, KivuSDKKey::KivuSDKsign, KivuSDKMd5(signedText));
    sendKivuSDKHttpRequest(
        std::move(params), KivuStr(KivuSDKKey::KivuSDKApiQueryOrder),
        [cb](auto, std::optional<Value> answer, platform::NSErrorPtr error) {
            auto result = [](const std::string& code, const std::string& msg) {
                return ka::Result(KivuSDKKey::KivuSDKcode, code, KivuSDKKey::KivuSDKmessage, msg);
            };
            Value r;
            if (error)
                r = result("-1001", KivuStr(KivuSDKKey::KivuSDKNetTimeout2));
            else if (!answer)
                r = result("-1000", KivuStr(KivuSDKKey::KivuSDKDataIsNull));
            else if (ka::IsOne(ka::Entry(answer, KivuSDKKey::KivuSDKsuccess))) {
                auto status = ka::IntValue(
                    ka::Entry(ka::Entry(answer, KivuSDKKey::KivuSDKdata), KivuSDKKey::KivuSDKOrderStatus));
                r = status && *status >= 1 ? result("0", KivuStr(KivuSDKKey::KivuSDKsuccess))
                                           : result("-2", KivuStr(KivuSDKKey::KivuSDKfailed));
            } else
                r = result("-1", KivuStr(KivuSDKKey::KivuSDKfailed));
            if (cb)
                cb(r);
        },
        false);
}

void KivuSDKUtils::doKivuSDKCheckUpdate(DictBlock cb)
{
    Value params = Value::object();
    addKivuSDKDeviceFields(params);
    SetKivuSDKField(params, KivuSDKKey::KivuSDKVersion, getKivuSDKAppVersion());
    Value app = Value::object();
    addKivuSDKAppFields(app);
    SignKivuSDKParams(params, app);
    sendKivuSDKHttpRequest(
        std::move(params), KivuStr(KivuSDKKey::KivuSDKApiForceUpdate),
        [cb](auto, std::optional<Value> answer, platform::NSErrorPtr error) {
            auto failure = [](const std::string& code, const std::string& msg) {
                return ka::Result(KivuSDKKey::KivuSDKcode, code, KivuSDKKey::KivuSDKmessage, msg);
            };
            Value r;
            if (error)
                r = failure("-1", KivuStr(KivuSDKKey::KivuSDKNetTimeout2));
            else if (!answer)
                r = failure("-1000", KivuStr(KivuSDKKey::KivuSDKDataIsNull));
            else if (ka::IsOne(ka::Entry(answer, KivuSDKKey::KivuSDKsuccess))) {
                const Value* data = ka::Entry(answer, KivuSDKKey::KivuSDKdata);
                r = failure("0", ka::Text(ka::Entry(answer, KivuSDKKey::KivuSDKmessage)));
                r[KivuStr(KivuSDKKey::KivuSDKcontent)] = ka::Text(ka::Entry(data, KivuSDKKey::KivuSDKUpdateContent));
                r[KivuStr(KivuSDKKey::KivuSDKtitle)] = ka::Text(ka::Entry(data, KivuSDKKey::KivuSDKUpdateTitle));
                r[KivuStr(KivuSDKKey::KivuSDKupdateurl)] = ka::Text(ka::Entry(data, KivuSDKKey::KivuSDKupdateurl));
                r[KivuStr(KivuSDKKey::KivuSDKtype)] = ka::Text(ka::Entry(data, KivuSDKKey::KivuSDKUpdateType));
            } else
                r = failure("-1", ka::Text(ka::Entry(answer, KivuSDKKey::KivuSDKmessage)));
            if (cb)
                cb(r);
        },
        false);
}

void KivuSDKUtils::doKivuSDKGetReviewStatus(const std::string& kind, const std::string& loginNum,
                                            const std::string& activeTime, DictBlock cb)
{
    Value params = Value::object();
    if (auto user = getKivuSDKUserId())
        SetKivuSDKField(params, KivuSDKKey::KivuSDKUid, *user);
    SetKivuSDKField(params, KivuSDKKey::KivuSDKpackage_id, getKivuSDKInfoPlist_PackageId());
    SetKivuSDKField(params, KivuSDKKey::KivuSDKLoginNum, loginNum);
    SetKivuSDKField(params, KivuSDKKey::KivuSDKFirstActiveTime, activeTime);
    SetKivuSDKField(params, KivuSDKKey::KivuSDKtype, kind);
    SignKivuSDKParams(params, Value::object());
    sendKivuSDKHttpRequest(
        std::move(params), KivuStr(KivuSDKKey::KivuSDKApiIosPraiseQuery),
        [cb](auto, std::optional<Value> answer, platform::NSErrorPtr error) {
            auto failure = [](const std::string& msg) {
                Value r = Value::object();
                r[KivuStr(KivuSDKKey::KivuSDKsuccess)] = false;
                r[KivuStr(KivuSDKKey::KivuSDKmessage)] = msg;
                return r;
            };
            if (!cb)
                return;
            if (error)
                cb(failure(KivuStr(KivuSDKKey::KivuSDKNetTimeout2)));
            else if (!answer)
                cb(failure(KivuStr(KivuSDKKey::KivuSDKDataIsNull)));
            else
                cb(*answer);
        },
        false);
}

void KivuSDKUtils::doKivuSDKPostAction(Value params, const std::string& path, ResponseHandler handler, bool showProgess)
{
    sendKivuSDKHttpRequest(std::move(params), path, std::move(handler), showProgess);
}

bool KivuSDKUtils::checkKivuSDKIsNull(const Value* value)
{
    if (!value || value->is_null())
        return true;
    return value->is_string() && value->get_ref<const std::string&>().empty();
}
