#include "SDK/Velora/Core/VLSettings.h"

#include <mutex>

namespace {
std::mutex g_Mutex;
VLSettings g_Settings;
} // namespace

VLSettings VLSettings::current()
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    return g_Settings;
}

void VLSettings::set(const VLSettings& settings)
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    g_Settings = settings;
}

void VLSettings::loadFromInfoDictionary(const platform::Value& info)
{
    if (!info.is_object())
        return;
    auto it = info.find("VeloraSDKSettings");
    if (it == info.end() || !it->is_object())
        return;
    const auto& d = *it;
    VLSettings s = current();
    auto text = [&](const char* key, std::string& out) {
        auto f = d.find(key);
        if (f != d.end() && f->is_string())
            out = f->get<std::string>();
    };
    text("BaseURL", s.baseURL);
    text("BodyKey", s.bodyKey);
    text("BodyIV", s.bodyIVHex);
    text("AnalyticsAppKey", s.analyticsAppKey);
    text("PortalWebDomain", s.portalWebDomain);
    text("PortalWebsite", s.portalWebsite);
    text("BoxPrivilegePage", s.boxPrivilegePage);
    text("BoxMonthCardPage", s.boxMonthCardPage);
    if (auto f = d.find("TIMAppId"); f != d.end() && f->is_number_integer())
        s.TIMAppId = static_cast<std::int32_t>(f->get<std::int64_t>());
    if (auto f = d.find("RequestTimeout"); f != d.end() && f->is_number() && f->get<double>() > 0)
        s.requestTimeout = f->get<double>();
    set(s);
}
