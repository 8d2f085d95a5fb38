#pragma once
// Version and device information, JSON text conversion and the view
// controller to present on, for the bridge and the proxies.
#include "Platform/Foundation/Value.h"

#include <optional>
#include <string>

namespace platform {
class UIView;
class UIViewController;
} // namespace platform

class ZTSdkProxyUtility {
public:
    [[noreturn]] static void ApplicationQuit();
    static std::string GetVersion();       // Info.plist "CFBundleShortVersionString"
    static std::string GetBundleVersion(); // Info.plist "CFBundleVersion"
    static std::string GetDeviceId();      // the advertising identifier, else the vendor identifier
    static std::string GetIDFA();
    static std::string GetIDFV();
    // Turns battery monitoring on; the level the system reports (0 to 1, -1 unknown).
    static float GetPrower();
    static std::string stringValue(const platform::Value& value);
    // The JSON value of the text (fragments allowed); null when it is no JSON.
    static std::optional<platform::Value> Json_StringToDic(const std::string& text);
    static std::optional<platform::Value> Json_StringToArr(const std::string& text);
    // Pretty-printed UTF-8 JSON text.
    static std::string Json_DicToString(const platform::Value& value);
    static platform::UIView* getView();
    static platform::UIViewController* getViewController();
};
