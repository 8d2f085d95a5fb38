#include "SDK/Velora/Core/VLRequestHelper.h"

#include "SDK/Velora/Core/VLConfigure.h"
#include "SDK/Velora/Core/VLExtension.h"
#include "SDK/Velora/UI/VLHUD.h"
#include "SDK/Velora/UI/VLInterfaceHelper.h"

using platform::Value;

std::shared_ptr<VLGameUpdateInfo> VLGameUpdateInfo::fromJSON(const Value& data)
{
    auto info = std::make_shared<VLGameUpdateInfo>();
    if (!data.is_object())
        return info;
    if (auto it = data.find("status"); it != data.end())
        info->status = VLIntegerValue(*it);
    info->version = VLModelText(data, "version");
    info->downUrl = VLModelText(data, "downUrl");
    info->updateInfo = VLModelText(data, "updateInfo");
    return info;
}

void VLRequestHelper::uploadUserInfoWithRoleId(const OptText& roleId, const OptText& roleName, const OptText& roleLevel,
                                               const OptText& zoneId, const OptText& zoneName, const OptText& attach,
                                               std::function<void(bool, const std::string&)> handler)
{
    auto reply = [&handler](bool ok, const std::string& message) {
        if (handler)
            handler(ok, message);
    };
    auto user = VLGlobal::global().userInfo();
    std::string userId = user ? user->userId : std::string();
    if (vl_isEmptyString(userId))
        return reply(false, "未获取到账号信息");
    if (!roleId || vl_isEmptyString(*roleId))
        return reply(false, "请填写 roleId");
    if (!roleName || vl_isEmptyString(*roleName))
        return reply(false, "请填写 roleName");
    if (!zoneId || vl_isEmptyString(*zoneId))
        return reply(false, "请填写 zoneId");
    Value params = {{"userId", userId},
                    {"gameId", VLConfigure::gameId().value_or("")},
                    {"roleId", *roleId},
                    {"roleName", *roleName},
                    {"roleLevel", roleLevel.value_or("")},
                    {"zoneId", *zoneId},
                    {"zoneName", zoneName.value_or("")},
                    {"ext", attach.value_or("")}};
    VLNetworkHelper::requestGameSetRoleInfoWithParameters(
        params,
        [handler](bool success, std::int32_t, const std::string& message, const Value&, const Value&) {
            if (handler)
                handler(success, message);
        },
        [handler](const platform::NSErrorPtr&) {
            if (handler)
                handler(false, "请求失败");
        });
}

void VLRequestHelper::checkOrderPayStatusWithOrderNumber(const OptText& orderNumber,
                                                         std::function<void(std::int64_t, const std::string&)> handler)
{
    if (!orderNumber || vl_isEmptyString(*orderNumber)) {
        if (handler)
            handler(-1, "订单号不能为空");
        return;
    }
    auto user = VLGlobal::global().userInfo();
    Value params = {{"userId", user ? user->userId : std::string()}, {"tradeNo", *orderNumber}};
    VLNetworkHelper::requestOrderPayStatusCheckWithParameters(
        params,
        [handler](bool success, std::int32_t, const std::string&, const Value&, const Value& data) {
            if (!handler)
                return;
            if (!success)
                return handler(-1, "订单状态查询失败");
            auto it = data.is_object() ? data.find("payStatus") : data.end();
            if (!data.is_object() || it == data.end())
                return handler(-1, "订单状态查询，返回数据异常");
            std::int64_t status = VLIntegerValueOfText(VLTextValue(*it));
            if (status == 0)
                handler(0, "订单未支付");
            else if (status == 1)
                handler(1, "支付成功");
            else
                handler(status, "支付失败");
        },
        [handler](const platform::NSErrorPtr&) {
            if (handler)
                handler(-1, "订单状态查询，请求失败");
        });
}

void VLRequestHelper::updateGameInfoHandler(std::function<void(std::shared_ptr<VLGameUpdateInfo>)> handler)
{
    Value params = {{"gameId", VLConfigure::gameId().value_or("")},
                    {"deviceType", VLConfigure::deviceType()},
                    {"cpsName", VLConfigure::chanelName()}};
    platform::UIWindow* window = VLInterfaceHelper::vl_topVisibleWindow();
    vl_showLoading("", window);
    // Only this check's own loading HUD is hidden when it ends: the request
    // layer's failure message ("请求失败！", the server's warning) shown just
    // before stays up for the user to read.
    std::weak_ptr<platform::ProgressHUD> loading =
        window ? platform::ProgressHUD::HUDForView(*window) : std::shared_ptr<platform::ProgressHUD>();
    auto hideLoading = [loading] {
        if (auto hud = loading.lock())
            hud->hideAnimated(true);
    };
    VLNetworkHelper::requestGameUpateWithParameters(
        params,
        [handler, hideLoading](bool success, std::int32_t, const std::string&, const Value&, const Value& data) {
            hideLoading();
            if (handler)
                handler(success ? VLGameUpdateInfo::fromJSON(data) : std::make_shared<VLGameUpdateInfo>());
        },
        [handler, hideLoading](const platform::NSErrorPtr&) {
            hideLoading();
            if (handler)
                handler(std::make_shared<VLGameUpdateInfo>());
        });
}

Value VLResetApiMsg::toJSON() const
{
    Value o = Value::object();
    o["resetApiType"] = m_Type;
    o["data"] = m_Data;
    return o;
}

void VLResetApiHelper::resetApiSendGroupSystemTipsWithGroupId(const std::string& groupId, const VLResetApiMsg* apiMsg,
                                                              VLAnswerHandler success, VLFailureHandler failure)
{
    resetApiSendGroupSystemTipsWithGroupIdToUser(groupId, apiMsg, std::nullopt, std::move(success), std::move(failure));
}

void VLResetApiHelper::resetApiSendGroupSystemTipsWithGroupIdToUser(const std::string& groupId,
                                                                    const VLResetApiMsg* apiMsg,
                                                                    const std::optional<std::string>& toUser,
                                                                    VLAnswerHandler success, VLFailureHandler failure)
{
    Value params = {{"groupId", groupId},
                    {"content", apiMsg ? apiMsg->toJSON().dump() : std::string()},
                    {"toUser", toUser.value_or("")}};
    VLNetworkHelper::requestGroupRsetApiWithParameters(params, std::move(success), std::move(failure));
}
