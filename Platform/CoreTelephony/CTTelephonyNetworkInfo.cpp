#include "Platform/CoreTelephony/CTTelephonyNetworkInfo.h"

#include <thread>

namespace platform {

namespace {
std::mutex g_Mutex;
CTTelephonyNetworkInfo::Script g_Script;
} // namespace

void CTTelephonyNetworkInfo::script(Script script)
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    g_Script = std::move(script);
}

CTTelephonyNetworkInfo::Script CTTelephonyNetworkInfo::current()
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    return g_Script;
}

void CTTelephonyNetworkInfo::Wait()
{
    auto delay = current().delay;
    if (delay.count() > 0)
        std::this_thread::sleep_for(delay);
}

bool CTTelephonyNetworkInfo::respondsToServiceSubscriberCellularProviders() const { return current().perService; }

std::optional<std::map<std::string, CTCarrier>> CTTelephonyNetworkInfo::serviceSubscriberCellularProviders() const
{
    Wait();
    Script s = current();
    if (!s.perService)
        return std::nullopt;
    return s.providers;
}

std::optional<CTCarrier> CTTelephonyNetworkInfo::subscriberCellularProvider() const
{
    Wait();
    return current().single;
}

} // namespace platform
