// The facade's reward ads: configuration, the ad order, and the proxy's
// events passed to the game's reward-ad delegate (three of them also
// reported to the aggregation server).
#include "Platform/Foundation/MainQueue.h"
#include "SDK/Bridge/BridgeConsole.h"
#include "SDK/Bridge/KivuSDK/Facade/KivuSDK.h"
#include "SDK/Bridge/KivuSDK/KivuSDKAnswer.h"
#include "SDK/Bridge/KivuSDK/KivuSDKStringUtil.h"
#include "SDK/Bridge/KivuSDK/KivuSDKUtils.h"

using platform::Value;
namespace ka = kivuanswer;

void KivuSDK::doKivuSDKRewardAdInit()
{
    auto self = Shared();
    KivuSDKRewardAdModel::instance().getKivuSDKAdConfigs("", [self](const Value& answer) {
        if (!ka::BoolValue(ka::Entry(answer, KivuSDKKey::KivuSDKsuccess)))
            return;
        KivuSDKRewardAdProxy* proxy = KivuSDKRewardAdProxy::instance();
        if (!proxy)
            return;
        proxy->setDelegate(self);
        const Value* config = ka::Entry(answer, KivuSDKKey::KivuSDKconfig);
        proxy->doKivuSDKRewardAdProxyInit(config ? *config : Value());
    });
}

void KivuSDK::showKivuSDKRewardAdVideo(const std::string& cpOid, const std::string& zoneId, const std::string& extInfo,
                                       const std::string& rewardCount, const std::string& rewardId,
                                       const std::string& rewardName, const std::string& roleId,
                                       const std::string& roleName, const std::string& serverId,
                                       const std::string& serverName)
{
    auto params = std::make_shared<KivuSDKAdParams>();
    adKivuSDKParams = params;
    params->cpOidKivuSDK = cpOid;
    params->ivZoneIdKivuSDK = zoneId;
    params->extInfoKivuSDK1 = extInfo;
    params->rewardCountKivuSDK = rewardCount;
    params->rewardIdKivuSDK = rewardId;
    params->rewardNameKivuSDK = rewardName;
    params->roleIdKivuSDK = roleId;
    params->roleNameKivuSDK = roleName;
    params->serverIdKivuSDK = serverId;
    params->serverNameKivuSDK = serverName;
    params->userIdKivuSDK = KivuSDKUtils::getSharedInstance().getKivuSDKUserId();
    KivuSDKRewardAdModel::instance().createKivuSDKAdOid(*params, [params](const Value& answer) {
        if (!ka::BoolValue(ka::Entry(answer, KivuSDKKey::KivuSDKsuccess))) {
            ztbridge::ConsoleLog("KivuSDK failed ------");
            return;
        }
        ztbridge::ConsoleLog("KivuSDK success ------");
        const Value* oid = ka::Entry(ka::Entry(answer, KivuSDKKey::KivuSDKdata), KivuSDKKey::KivuSDKoderid);
        params->adOidKivuSDK = oid ? std::optional<std::string>(ka::Text(oid)) : std::nullopt;
        KivuSDKRewardAdModel::instance().getKivuSDKAdConfigs(
            params->ivZoneIdKivuSDK.value_or(std::string()), [params](const Value& config) {
                if (!ka::BoolValue(ka::Entry(config, KivuSDKKey::KivuSDKsuccess)))
                    return;
                const Value* c = ka::Entry(config, KivuSDKKey::KivuSDKconfig);
                Value configs = c ? *c : Value::object();
                platform::DispatchMainAsync([params, configs] {
                    params->adconfigsKivuSDK = configs;
                    if (KivuSDKRewardAdProxy* proxy = KivuSDKRewardAdProxy::instance())
                        proxy->showKivuSDKProxyAdVideo(*params);
                });
            });
    });
}

void KivuSDK::ReportAdAction(const char* typeKey)
{
    std::shared_ptr<KivuSDKAdParams> params = adKivuSDKParams;
    KivuSDKRewardAdModel::instance().postKivuSDKActions(
        KivuStr(typeKey), params ? params->adOidKivuSDK.value_or(std::string()) : std::string(),
        params ? params->ivZoneIdKivuSDK.value_or(std::string()) : std::string());
}

#define KIVU_FORWARD(proxyEvent, gameEvent)                                                                           \
    void KivuSDK::proxyEvent()                                                                                        \
    {                                                                                                                 \
        if (auto d = rewardAdKivuSDKDelegate)                                                                         \
            d->gameEvent();                                                                                           \
    }
#define KIVU_FORWARD_ARG(proxyEvent, gameEvent)                                                                       \
    void KivuSDK::proxyEvent(const Value& v)                                                                          \
    {                                                                                                                 \
        if (auto d = rewardAdKivuSDKDelegate)                                                                         \
            d->gameEvent(v);                                                                                          \
    }

KIVU_FORWARD(KivuSDKRewardProxyWillLoad, KivuSDKRewardWillLoad)
KIVU_FORWARD_ARG(KivuSDKRewardAdProxyDidLoadFail, KivuSDKRewardAdDidLoadFail)
KIVU_FORWARD(KivuSDKRewardAdProxyWillShow, KivuSDKRewardAdWillShow)
KIVU_FORWARD_ARG(KivuSDKRewardAdProxyshowFail, KivuSDKRewardAdshowFail)
KIVU_FORWARD(KivuSDKRewardAdProxyStartPlay, KivuSDKRewardAdStartPlay)
KIVU_FORWARD(KivuSDKRewardAdProxyWillLeaveApp, KivuSDKRewardAdWillLeaveApp)
KIVU_FORWARD(KivuSDKRewardAdProxySkip, KivuSDKRewardAdSkip)
KIVU_FORWARD(KivuSDKRewardAdProxyDidEndPlay, KivuSDKRewardAdDidEndPlay)
KIVU_FORWARD(KivuSDKRewardADProxyWillClose, KivuSDKRewardADWillClose)
KIVU_FORWARD(KivuSDKRewardAdProxyDidClose, KivuSDKRewardAdDidClose)
KIVU_FORWARD_ARG(KivuSDKRewardAdProxyDidRewardUserWithReward, KivuSDKRewardAdDidRewardUserWithReward)
KIVU_FORWARD_ARG(KivuSDKRewardAdProxyDontReward, KivuSDKRewardAdDontReward)

// The three reported events: the game first, then the server.
void KivuSDK::KivuSDKRewardAdProxyDidLoad()
{
    if (auto d = rewardAdKivuSDKDelegate)
        d->KivuSDKRewardAdDidLoad();
    ReportAdAction(KivuSDKKey::KivuSDKRequestSucc);
}

void KivuSDK::KivuSDKRewardAdProxyDidShow()
{
    if (auto d = rewardAdKivuSDKDelegate)
        d->KivuSDKRewardAdDidShow();
    ReportAdAction(KivuSDKKey::KivuSDKShowSucc);
}

void KivuSDK::KivuSDKRewardAdProxyDidCilck()
{
    if (auto d = rewardAdKivuSDKDelegate)
        d->KivuSDKRewardAdDidCilck();
    ReportAdAction(KivuSDKKey::KivuSDKClick);
}
