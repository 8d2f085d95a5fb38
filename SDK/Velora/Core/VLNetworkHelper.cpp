#include "SDK/Velora/Core/VLNetworkHelper.h"

#include "SDK/Velora/Core/VLExtension.h"
#include "SDK/Velora/Core/VLSettings.h"
#include "SDK/Velora/Core/VLStores.h"
#include "SDK/Velora/UI/VLHUD.h"
#include "SDK/Velora/UI/VLInterfaceHelper.h"

#include <algorithm>
#include <cctype>
#include <climits>

using platform::Value;

std::string VLNetworkHelper::urlForPath(const std::string& path) { return VLSettings::current().baseURL + path; }

namespace {
bool IsSecretKey(std::string key)
{
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* marker : {"token", "sig", "sign", "password", "pwd", "smscode", "id_card", "idcard"})
        if (key.find(marker) != std::string::npos)
            return true;
    return false;
}

Value Mask(const Value& v)
{
    if (v.is_object()) {
        Value out = Value::object();
        for (auto it = v.begin(); it != v.end(); ++it)
            out[it.key()] = (IsSecretKey(it.key()) && !it.value().is_structured()) ? Value("***") : Mask(it.value());
        return out;
    }
    if (v.is_array()) {
        Value out = Value::array();
        for (const auto& e : v)
            out.push_back(Mask(e));
        return out;
    }
    return v;
}

std::int32_t ClampCode(long long v)
{
    return static_cast<std::int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}
} // namespace

std::string VLNetworkHelper::maskedForLog(const Value& answer) { return Mask(answer).dump(); }

VLTaskPtr VLNetworkHelper::POST(const std::string& path, const Value& parameters, bool encode, VLAnswerHandler success,
                                VLFailureHandler failure)
{
    return VLNetwork::POST(
        urlForPath(path), parameters, encode,
        [path, success](const Value& answer) {
            if (answer.is_object() && VLLogManager::getLogEnable())
                VLLog("请求地址：" + path + " \n响应数据：" + maskedForLog(answer));
            commonSuccessDataWithObject(answer, success);
        },
        [path, failure](const platform::NSErrorPtr& error) {
            if (VLLogManager::getLogEnable())
                VLLog("请求地址：" + path + " \n请求错误信息：errorCode:" + std::to_string(error->code()) +
                      " errorDescription:" + error->localizedDescription());
            commonFailureWithFailure(error, failure);
        });
}

void VLNetworkHelper::commonSuccessDataWithObject(const Value& answer, const VLAnswerHandler& handler)
{
    if (!answer.is_object()) {
        vl_hide();
        vl_showError("返回数据不符合json格式", VLInterfaceHelper::vl_topVisibleWindow());
        if (handler)
            handler(false, 201, "返回数据不符合json格式", answer, Value::object());
        return;
    }
    std::int32_t code = 201;
    if (auto it = answer.find("code"); it != answer.end() && !it->is_null())
        code = ClampCode(VLIntegerValue(*it));
    Value data = Value::object();
    if (auto it = answer.find("data"); it != answer.end() && !it->is_null())
        data = *it;
    std::string message = "未获取到提示信息";
    if (auto it = answer.find("msg"); it != answer.end() && !it->is_null())
        message = VLTextValue(*it); // a non-text message is shown as its text form
    if (code == 200) {
        if (handler)
            handler(true, 200, message, answer, data);
        return;
    }
    vl_hide();
    vl_showWarn(message, VLInterfaceHelper::vl_topVisibleWindow());
    if (handler)
        handler(false, code, message, answer, data);
}

void VLNetworkHelper::commonFailureWithFailure(const platform::NSErrorPtr& error, const VLFailureHandler& handler)
{
    vl_hide();
    if (!error || error->code() != platform::NSURLErrorCancelled)
        vl_showError("请求失败！", VLInterfaceHelper::vl_topVisibleWindow());
    if (handler)
        handler(error);
}
