#include "BridgeTestSupport.h"

#include "Platform/Foundation/PropertyList.h"
#include "Platform/Security/AESCrypt.h"

#include <cstdio>
#include <fstream>

namespace {
std::mutex g_MessagesMutex;
std::vector<bridgetest::QueuedMessage> g_Messages;
platform::UIViewController* g_Root = nullptr;
} // namespace

extern "C" void QueueSendMessage(const char* objectName, const char* methodName, const char* text)
{
    std::lock_guard<std::mutex> lock(g_MessagesMutex);
    g_Messages.push_back({objectName ? objectName : "", methodName ? methodName : "", text ? text : ""});
}

platform::UIViewController* GetRootViewController() { return g_Root; }

// The channel branch of the tests' Info.plist (channel name "Test").
class KivuSDKBranch_Test : public KivuSDKBranch {
public:
    std::string getKivuSDKChannelSdkVersion() override { return "9.9"; }
};
QUELT_REGISTER_CLASS(KivuSDKBranch, KivuSDKBranch_Test);

namespace bridgetest {

std::vector<QueuedMessage> Messages()
{
    std::lock_guard<std::mutex> lock(g_MessagesMutex);
    return g_Messages;
}

void ClearMessages()
{
    std::lock_guard<std::mutex> lock(g_MessagesMutex);
    g_Messages.clear();
}

void SetRootViewController(platform::UIViewController* controller) { g_Root = controller; }

std::optional<std::string> RunCommand(const std::string& command)
{
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return std::nullopt;
    std::string out;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0)
        out.append(buf, n);
    if (::pclose(pipe) != 0)
        return std::nullopt;
    return out;
}

bool WriteTableWithOpenSSL(const std::string& path, const std::string& plain, const std::string& key, const std::string& iv)
{
    std::string plainPath = path + ".plain";
    {
        std::ofstream f(plainPath, std::ios::binary);
        f << plain;
    }
    std::string cmd = "openssl enc -aes-256-cbc -K " + platform::AESCrypt::HexEncode(key) + " -iv " +
                      platform::AESCrypt::HexEncode(iv) + " -in '" + plainPath + "' -out '" + path + "' 2>/dev/null";
    bool ok = RunCommand(cmd).has_value();
    std::filesystem::remove(plainPath);
    return ok;
}

std::string OpenSSLMd5(const std::string& text)
{
    auto dir = std::filesystem::temp_directory_path() / ("quelt-md5-" + platform::NSUUIDString());
    {
        std::ofstream f(dir, std::ios::binary);
        f << text;
    }
    auto out = RunCommand("openssl dgst -md5 -r '" + dir.string() + "'");
    std::filesystem::remove(dir);
    if (!out)
        return {};
    return out->substr(0, out->find(' '));
}

platform::Value DefaultTable()
{
    return {
        {"KivuSDKcode", "code"}, {"KivuSDKmsg", "msg"}, {"KivuSDKSdkUserid", "sdk_userid"},
        {"KivuSDKSdkToken", "sdk_token"}, {"KivuSDKchannelid", "channel_id"},
        {"KivuSDKChannelUid", "channel_uid"}, {"KivuSDKChannelUsername", "channel_username"},
        {"KivuSDKChannelToken", "channel_token"}, {"KivuSDKChannelDeviceid", "channel_deviceid"},
        {"KivuSDKChannelName", "channel_name"}, {"KivuSDKsuccess", "success"}, {"KivuSDKdata", "data"},
        {"KivuSDKmessage", "message"}, {"KivuSDKsign", "sign"}, {"KivuSDKContentType", "Content-Type"},
        {"KivuSDKContentTypeValue", "application/x-www-form-urlencoded"}, {"KivuSDKSecretError", "missing app secret"},
        {"KivuSDKdevicename", "device_name"}, {"KivuSDKpackage_id", "package_id"}, {"KivuSDKidfa", "idfa"},
        {"KivuSDKidfv", "idfv"}, {"KivuSDKuuid", "uuid"}, {"KivuSDKimei", "imei"}, {"KivuSDKmac", "mac"},
        {"KivuSDKplatform", "platform"}, {"KivuSDKVersion", "os_version"}, {"KivuSDKbundleid", "bundle_id"},
        {"KivuSDKdeviceusername", "device_user"}, {"KivuSDKappname", "app_name"}, {"KivuSDKappversion", "app_version"},
        {"KivuSDKappbuildversion", "app_build"}, {"KivuSDKSdkVersion", "sdk_version"},
        {"KivuSDKChannelVersion", "channel_version"}, {"KivuSDKNetIsp", "isp"}, {"KivuSDKNetStatus", "net"},
        {"KivuSDKIdfaZero", "00000000-0000-0000-0000-000000000000"}, {"KivuSDKAppleUrl", "probe.example"},
        {"KivuSDKWifi", "WIFI"}, {"KivuSDK34G", "4G"}, {"KivuSDKNotReachable", "NONE"}, {"KivuSDKunknown", "UNKNOWN"},
        {"KivuSDKNoCarrier", "no carrier"}, {"KivuSDKCFBundleIdentifier", "CFBundleIdentifier"},
        {"KivuSDKCFBundleDisplayName", "CFBundleDisplayName"},
        {"KivuSDKCFBundleShortVersionString", "CFBundleShortVersionString"}, {"KivuSDKCFBundleVersion", "CFBundleVersion"},
        {"KivuSDK411", "4.1.1"}, {"KivuSDKYYYYMMdd", "yyyyMMdd"}, {"KivuSDKHH", "HH"},
        {"KivuSDKPlistType", ".plist"}, {"KivuSDKInstallLow", "installed"}, {"KivuSDKCheckmark", "KivuSDK_checkmark"},
        {"KivuSDKPoint1", "."}, {"KivuSDKPoint2", ".."}, {"KivuSDKPoint3", "..."}, {"KivuSDKPoint4", "...."},
        {"KivuSDKPoint5", "....."}, {"KivuSDKPoint6", "......"}, {"KivuSDKnoticetitle", "title"},
        {"KivuSDKnoticecontent", "content"}, {"KivuSDKsure", "OK"}, {"KivuSDKAdSecret", "ad-secret-value"},
    };
}

} // namespace bridgetest

void BridgeTest::SetUp()
{
    home = std::filesystem::temp_directory_path() / ("quelt-bridge-" + platform::NSUUIDString());
    bundle = home / "App.app";
    std::filesystem::create_directories(bundle);
    platform::SetHomeDirectory(home.string());
    WriteInfo({{"CFBundleShortVersionString", "2.4.1"},
               {"CFBundleVersion", "241"},
               {"CFBundleIdentifier", "com.example.game"},
               {"CFBundleDisplayName", "Game"}});
    platform::Keychain::SetDefaultDirectory((home / "Keychains").string());
    platform::SetMainQueue(&loop);
    platform::UIApplication::sharedApplication().resetForTesting();
    platform::UIScreen::mainScreen().configure({375, 667}, 2);
    platform::ProgressHUD::clearRecords();
    platform::AdTracking::shared().script(platform::AdTracking::Status::Denied, "00000000-0000-0000-0000-000000000000");
    platform::Reachability::SetNetworkStatus(platform::NetworkStatus::ReachableViaWiFi);
    platform::UIPasteboard::generalPasteboard().setString(std::nullopt);
    platform::DeviceExtras() = platform::UIDeviceExtras{};
    platform::ApplicationExtras() = platform::UIApplicationExtras{};
    KivuSDKTableSettings::set({bridgetest::kTableKey, bridgetest::kTableIV});
    KivuSDKStringUtil::instance().ClearCache();
    KivuSDKUtils::getSharedInstance().ResetForTesting();
    KivuSDKUtils::useSessionConfiguration({});
    KivuSDKBranch::ResetForTesting();
    ZTSdkProxyFactory::ResetForTesting();
    SdkDataManager::Instance().ResetForTesting();
    IOSNetWork::Instance().ResetForTesting();
    ULiteWebView::ResetForTesting();
    ZTWebViewController::ResetForTesting();
    bridgetest::SetRootViewController(nullptr);
    bridgetest::ClearMessages();
    ztbridge::SetConsoleSink([this](const std::string& line) {
        std::lock_guard<std::mutex> lock(consoleMutex);
        console.push_back(line);
    });
}

void BridgeTest::TearDown()
{
    // Let background completions land before the loop goes away.
    RunUntil([] { return false; }, 0.05);
    ULiteWebView::ResetForTesting();
    ZTWebViewController::ResetForTesting();
    IOSNetWork::Instance().ResetForTesting();
    KivuSDKUtils::getSharedInstance().ResetForTesting();
    KivuSDKBranch::ResetForTesting();
    ZTSdkProxyFactory::ResetForTesting();
    bridgetest::SetRootViewController(nullptr);
    platform::UIApplication::sharedApplication().resetForTesting();
    ztbridge::SetConsoleSink(nullptr);
    platform::SetMainQueue(nullptr);
    KivuSDKTableSettings::reset();
    platform::SetHomeDirectory("");
    platform::NSBundle::SetMainBundlePath("");
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
}

void BridgeTest::WriteTable(const platform::Value& table)
{
    ASSERT_TRUE(bridgetest::WriteTableWithOpenSSL((bundle / KivuSDKStringUtil::kFileName).string(), table.dump()));
    KivuSDKStringUtil::instance().ClearCache();
}

void BridgeTest::WriteInfo(const platform::Value& info)
{
    platform::PropertyListWriteFile((bundle / "Info.plist").string(), info, platform::PropertyListFormat::XML);
    platform::NSBundle::SetMainBundlePath(bundle.string());
}

bool BridgeTest::RunUntil(const std::function<bool()>& done, double seconds)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (loop.RunUntilIdle() == 0) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return true;
}

std::vector<std::string> BridgeTest::ConsoleLines()
{
    std::lock_guard<std::mutex> lock(consoleMutex);
    return console;
}

bool BridgeTest::ConsoleHas(const std::string& line)
{
    for (const auto& l : ConsoleLines())
        if (l == line)
            return true;
    return false;
}

void BridgeTest::ClearConsole()
{
    std::lock_guard<std::mutex> lock(consoleMutex);
    console.clear();
}
