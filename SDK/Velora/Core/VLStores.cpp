#include "SDK/Velora/Core/VLStores.h"

#include "Platform/Analytics/AdTracking.h"
#include "Platform/Foundation/NSPathUtilities.h"
#include "Platform/Foundation/NSUserDefaults.h"
#include "Platform/UIKit/UIWindow.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <vector>

using platform::NSUserDefaults;
using platform::Value;

void VLUserDefault::vl_setObject(const std::optional<Value>& object, const std::optional<std::string>& key,
                                 bool synchronize)
{
    if (!object || object->is_null() || !key)
        return;
    auto& d = NSUserDefaults::standardUserDefaults();
    d.setObject(*object, *key);
    if (synchronize)
        d.synchronize();
}

Value VLUserDefault::vl_objectForKey(const std::optional<std::string>& key)
{
    if (!key)
        return Value();
    return NSUserDefaults::standardUserDefaults().objectForKey(*key);
}

void VLUserDefault::vl_removeObjectForKey(const std::optional<std::string>& key, bool synchronize)
{
    if (!key)
        return;
    auto& d = NSUserDefaults::standardUserDefaults();
    d.removeObjectForKey(*key);
    if (synchronize)
        d.synchronize();
}

bool VLUserDefault::vl_boolForKey(const std::optional<std::string>& key)
{
    if (!key)
        return false;
    return NSUserDefaults::standardUserDefaults().boolForKey(*key);
}

void VLUserDefault::vl_setBool(bool value, const std::optional<std::string>& key, bool synchronize)
{
    if (!key)
        return;
    auto& d = NSUserDefaults::standardUserDefaults();
    d.setBool(value, *key);
    if (synchronize)
        d.synchronize();
}

// --- Notifications

namespace {
struct Registration {
    std::string name;
    const void* observer;
    platform::NotificationCenter::ObserverId id;
};
std::mutex g_RegMutex;
std::vector<Registration> g_Registrations;
} // namespace

void VLNotification::registerNotification(const std::string& name, const void* observer, Handler handler,
                                          const void* object)
{
    auto id = platform::NotificationCenter::Default().AddObserver(name, object, std::move(handler));
    std::lock_guard<std::mutex> lock(g_RegMutex);
    g_Registrations.push_back({name, observer, id});
}

void VLNotification::unRegisterNotification(const std::string& name, const void* observer)
{
    std::vector<platform::NotificationCenter::ObserverId> ids;
    {
        std::lock_guard<std::mutex> lock(g_RegMutex);
        std::erase_if(g_Registrations, [&](const Registration& r) {
            if (r.name == name && r.observer == observer) {
                ids.push_back(r.id);
                return true;
            }
            return false;
        });
    }
    for (auto id : ids)
        platform::NotificationCenter::Default().RemoveObserver(id);
}

void VLNotification::unRegisterAllNotificationObserver(const void* observer)
{
    std::vector<platform::NotificationCenter::ObserverId> ids;
    {
        std::lock_guard<std::mutex> lock(g_RegMutex);
        std::erase_if(g_Registrations, [&](const Registration& r) {
            if (r.observer == observer) {
                ids.push_back(r.id);
                return true;
            }
            return false;
        });
    }
    for (auto id : ids)
        platform::NotificationCenter::Default().RemoveObserver(id);
}

void VLNotification::postNotificationName(const std::string& name, const void* object,
                                          std::map<std::string, std::any> userInfo)
{
    platform::NotificationCenter::Default().Post(name, object, std::move(userInfo));
}

// --- Log

namespace {
std::atomic<bool> g_LogEnabled{false};
std::mutex g_SinkMutex;
std::function<void(const std::string&)> g_Sink;
} // namespace

void VLLogManager::setLogEnable(bool enable) { g_LogEnabled.store(enable); }
bool VLLogManager::getLogEnable() { return g_LogEnabled.load(); }

void VLLogManager::setLogSink(std::function<void(const std::string&)> sink)
{
    std::lock_guard<std::mutex> lock(g_SinkMutex);
    g_Sink = std::move(sink);
}

void VLLogManager::customLogWithFunction(const char* function, int lineNumber, const std::string& message)
{
    if (!g_LogEnabled.load())
        return;
    std::string entry = "[VeloraSDKLog - begain \n " + std::string(function ? function : "") +
                        "[line: " + std::to_string(lineNumber) + "]（日志输出：）\n\n" + message +
                        " \n\n VeloraSDKLog - end]";
    std::function<void(const std::string&)> sink;
    {
        std::lock_guard<std::mutex> lock(g_SinkMutex);
        sink = g_Sink;
    }
    if (sink)
        sink(entry);
    else
        std::fprintf(stderr, "%s\n", entry.c_str());
}

// --- Device and identifiers

std::string VLDevice::machine() { return platform::UIDevice::currentDevice().machine(); }
std::string VLDevice::systemName() { return platform::UIDevice::currentDevice().systemName; }
std::string VLDevice::systemVersion() { return platform::UIDevice::currentDevice().systemVersion; }

std::string VLIMei::UUID() { return platform::NSUUIDString(); }

void VLIMei::getIDFAStringCompletionHandler(std::function<void(const std::string&)> completion)
{
    platform::AdTracking::shared().requestTrackingAuthorization(
        [completion = std::move(completion)](platform::AdTracking::Status status) {
            if (!completion)
                return;
            if (status != platform::AdTracking::Status::Authorized) {
                completion("");
                return;
            }
            std::string idfa = platform::AdTracking::shared().advertisingIdentifier();
            std::string stripped;
            for (char c : idfa)
                if (c != '-' && c != '0')
                    stripped.push_back(c);
            completion(stripped.empty() ? std::string() : idfa);
        });
}
