#include "SDK/Bridge/ZTSdkProxyUtility.h"

#include "Platform/Analytics/AdTracking.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/UIKit/UIScreenExtras.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindow.h"

#include <cstdlib>

using platform::Value;

void ZTSdkProxyUtility::ApplicationQuit() { std::exit(0); }

namespace {
std::string InfoText(const char* key)
{
    Value v = platform::NSBundle::mainBundle().objectForInfoDictionaryKey(key);
    return v.is_string() ? v.get<std::string>() : (v.is_null() ? std::string() : ZTSdkProxyUtility::stringValue(v));
}
} // namespace

std::string ZTSdkProxyUtility::GetVersion() { return InfoText("CFBundleShortVersionString"); }
std::string ZTSdkProxyUtility::GetBundleVersion() { return InfoText("CFBundleVersion"); }

std::string ZTSdkProxyUtility::GetDeviceId()
{
    std::string idfa = GetIDFA();
    return idfa.empty() ? GetIDFV() : idfa;
}

std::string ZTSdkProxyUtility::GetIDFA() { return platform::AdTracking::shared().advertisingIdentifier(); }
std::string ZTSdkProxyUtility::GetIDFV() { return platform::DeviceExtras().identifierForVendor; }

float ZTSdkProxyUtility::GetPrower()
{
    auto& device = platform::DeviceExtras();
    device.batteryMonitoringEnabled = true;
    return device.batteryLevel;
}

std::string ZTSdkProxyUtility::stringValue(const Value& value)
{
    if (value.is_null())
        return {};
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_boolean())
        return value.get<bool>() ? "1" : "0";
    return value.dump(-1, ' ', false, Value::error_handler_t::replace);
}

std::optional<Value> ZTSdkProxyUtility::Json_StringToDic(const std::string& text)
{
    Value v = Value::parse(text, nullptr, false);
    if (v.is_discarded())
        return std::nullopt;
    return v;
}

std::optional<Value> ZTSdkProxyUtility::Json_StringToArr(const std::string& text) { return Json_StringToDic(text); }

std::string ZTSdkProxyUtility::Json_DicToString(const Value& value)
{
    return value.dump(2, ' ', false, Value::error_handler_t::replace);
}

platform::UIView* ZTSdkProxyUtility::getView()
{
    auto* key = platform::UIApplication::sharedApplication().keyWindow();
    if (!key || key->subviews().empty())
        return nullptr;
    return key->subviews().front().get();
}

platform::UIViewController* ZTSdkProxyUtility::getViewController()
{
    auto& app = platform::UIApplication::sharedApplication();
    platform::UIWindow* window = app.keyWindow();
    if (!window || window->windowLevel != platform::UIWindowLevelNormal) {
        for (auto* w : app.windows())
            if (w->windowLevel == platform::UIWindowLevelNormal) {
                window = w;
                break;
            }
    }
    if (!window)
        return nullptr;
    if (!window->subviews().empty())
        if (auto* owner = window->subviews().front()->viewController())
            return owner;
    return window->rootViewController().get();
}
