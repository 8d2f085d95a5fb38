// Fuzz entries of the channel road's outside input:
// - FacadeBridgeDataFuzzOneInput: the scripts' data texts of Pay and the role
//   calls, through the channel proxy's dictionaries and the portal branch;
// - FacadeInitAnswerFuzzOneInput: the aggregation server's answers (split at
//   0xFF; the first is the initialization answer with its privacy, age-tips
//   and channel blocks) through the facade's whole start-up;
// - PayNavigationFuzzOneInput: the web pay page's address and the
//   navigations its content starts.
// None may crash; a refusal of the terms is the only way out of start-up.
#include "Platform/Foundation/MainQueue.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSPathUtilities.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/RunLoop/DispatchQueue.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindow.h"
#include "SDK/Bridge/BridgeConsole.h"
#include "SDK/Bridge/KivuSDK/Facade/KivuSDK.h"
#include "SDK/Bridge/KivuSDK/Facade/KivuSDKBranch_Tavra.h"
#include "SDK/Bridge/KivuSDK/Facade/KivuSDKPages.h"
#include "SDK/Bridge/KivuSDK/Facade/SdkProxy_Kivu.h"
#include "SDK/Bridge/KivuSDK/KivuSDKStringUtil.h"
#include "SDK/Bridge/KivuSDK/KivuSDKUtils.h"
#include "SDK/Bridge/SdkDataManager.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

using platform::Value;

namespace {

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "facade fuzz: %s\n", what);
    std::abort();
}

std::mutex g_Mutex;
std::deque<std::string> g_Answers;

void Transport(const std::string&, const std::string&, platform::NSURLSessionDataTask::CompletionHandler completion)
{
    std::string body;
    bool have = false;
    {
        std::lock_guard<std::mutex> lock(g_Mutex);
        if (!g_Answers.empty()) {
            body = std::move(g_Answers.front());
            g_Answers.pop_front();
            have = true;
        }
    }
    if (!have) {
        completion(std::nullopt, nullptr,
                   platform::NSError::errorWithDomain(platform::NSURLErrorDomain, platform::NSURLErrorTimedOut));
        return;
    }
    auto response = std::make_shared<platform::NSHTTPURLResponse>();
    response->statusCode = 200;
    completion(body.empty() ? std::nullopt : std::optional<std::string>(body), response, nullptr);
}

// The table leaves the age icon's address key out, so no input makes the
// icon fetch its image from outside the process.
void WriteTable(const std::string& bundle)
{
    Value table = Value::object();
    for (const char* key :
         {"KivuSDKsuccess", "KivuSDKdata", "KivuSDKmessage", "KivuSDKcode", "KivuSDKmsg", "KivuSDKsign",
          "KivuSDKcpchannelinfo", "KivuSDKCpChannelId", "KivuSDKchannelid", "KivuSDKprivacyinfo",
          "KivuSDKageapproprivatetips", "KivuSDKenablestatus", "KivuSDKiosversion", "KivuSDK2privacyversion",
          "KivuSDKprivacycontent", "KivuSDKagreementurl", "KivuSDKpolicyurl", "KivuSDKPrivacyStatus",
          "KivuSDKPrivacyVersion", "KivuSDKcontent_url", "KivuSDKpos_x", "KivuSDKpos_y",
          "KivuSDKenable_aat_first", "KivuSDKInstallStatus", "KivuSDKtitle", "KivuSDKcontent", "KivuSDKtype",
          "KivuSDKupdateurl", "KivuSDKUpdateTitle", "KivuSDKUpdateContent", "KivuSDKUpdateType", "KivuSDKPath"})
        table[key] = std::string(key).substr(7);
    table["KivuSDKServerUrl1"] = "http://u";
    table["KivuSDKServerUrl2"] = "@example.invalid/";
    table["KivuSDKServerUrl3"] = "@example2.invalid/";
    table["KivuSDKApiDataSdkinit"] = "sdkinit";
    table["KivuSDKfailed"] = "failed";
    table["KivuSDKAgree2"] = "agreed";
    table["KivuSDKInstalled"] = "installed";
    table["KivuSDKprivacyplist"] = "privacy.plist";
    table["KivuSDKagetips.plist"] = "agetips.plist";
    table["KivuSDKUserAgent"] = "<a>";
    table["KivuSDKPrivacyPolicy"] = "<p>";
    table["KivuSDKyhxyScheme"] = "yhxy://";
    table["KivuSDKyszcScheme"] = "yszc://";
    const std::string key = "0123456789abcdef0123456789ABCDEF", iv = "fedcba9876543210";
    KivuSDKTableSettings::set({key, iv});
    auto cipher = KivuSDKStringUtil::AES128operation(0, table.dump(), key, iv);
    std::ofstream f(bundle + "/" + KivuSDKStringUtil::kFileName, std::ios::binary);
    f << cipher.value_or(std::string());
}

struct Environment {
    platform::ManualClock clock;
    platform::RunLoop loop{clock};
    std::string home;
    std::unique_ptr<platform::UIWindow> window;
    int exits = 0;
    Environment()
    {
        ztbridge::SetConsoleSink([](const std::string&) {});
        home = (std::filesystem::temp_directory_path() / ("quelt-fuzz-facade-" + platform::NSUUIDString())).string();
        std::filesystem::create_directories(home + "/App.app");
        std::filesystem::create_directories(home + "/Documents");
        platform::SetHomeDirectory(home);
        platform::PropertyListWriteFile(
            home + "/App.app/Info.plist",
            Value{{"CFBundleShortVersionString", "1.0"},
                  {"KivuSDKParams", {{"ChannelParams", {{"channel_name", "Tavra"}}}, {"KivuSDK_AppSecret", "c2VjcmV0"}}},
                  {"KivuSDKSettings", {{"GameKeyScramble", "0123456789"}}}},
            platform::PropertyListFormat::XML);
        platform::NSBundle::SetMainBundlePath(home + "/App.app");
        WriteTable(home + "/App.app");
        platform::SetMainQueue(&loop);
        KivuSDKUtils::setKivuSDKTransportForTesting(Transport);
        SetKivuSDKTerminateHandlerForTesting([this](int) { ++exits; });
        window = std::make_unique<platform::UIWindow>(platform::CGRectMake(0, 0, 375, 667));
        window->setRootViewController(std::make_shared<platform::UIViewController>());
        window->makeKeyAndVisible();
    }
    void Settle()
    {
        for (int i = 0; i < 8; ++i) {
            clock.Advance(1.0);
            loop.RunUntilIdle();
            platform::DispatchQueue::Global().WaitIdle();
            loop.RunUntilIdle();
        }
    }
};

Environment& Env()
{
    static Environment* env = new Environment();
    return *env;
}

template <class T> std::shared_ptr<T> Find(platform::UIView& in)
{
    for (const auto& sub : in.subviews()) {
        if (auto t = std::dynamic_pointer_cast<T>(sub))
            return t;
        if (auto t = Find<T>(*sub))
            return t;
    }
    return nullptr;
}

} // namespace

int FacadeBridgeDataFuzzOneInput(const uint8_t* data, size_t size)
{
    Env();
    const std::string input(reinterpret_cast<const char*>(data), size);
    Value pay = SdkProxy_Kivu::BuildPayDictionary(input);
    if (!pay.is_object() || !pay["KivuSDK_IOS_PRODUCT_PRICE"].is_string())
        Fail("pay dictionary without a price text");
    for (const auto& [k, v] : pay.items())
        if (!v.is_string())
            Fail("pay dictionary value that is no text");
    ZTBaseSdkProxy base;
    base.saveServerInfo(input);
    base.saveRoleInfo(input, size % 2 == 0);
    Value role = SdkProxy_Kivu::BuildRoleSubmission();
    KivuSDKBranch_Tavra branch;
    branch.doKivuSDKChannelSendGameData("KivuSDK_SUBMIT_ROLE_LEVELUP", role);
    auto parsed = Value::parse(input, nullptr, false);
    if (!parsed.is_discarded())
        branch.doKivuSDKChannelSendGameData("KivuSDK_SUBMIT_ROLE_CREATE", parsed);
    branch.doKivuSDKChannelRegcharg(pay);
    (void)SdkProxy_Kivu::decodeGameKey(input);
    SdkDataManager::Instance().ResetForTesting();
    return 0;
}

int FacadeInitAnswerFuzzOneInput(const uint8_t* data, size_t size)
{
    Environment& env = Env();
    const std::string input(reinterpret_cast<const char*>(data), size);
    {
        std::lock_guard<std::mutex> lock(g_Mutex);
        g_Answers.clear();
        std::size_t start = 0;
        while (start <= input.size()) {
            std::size_t end = input.find('\xff', start);
            g_Answers.push_back(input.substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
    }
    std::filesystem::remove_all(env.home + "/Documents");
    KivuSDKBranch::ResetForTesting();
    KivuSDK::Shared()->initKivuSDK();
    env.Settle();
    // Accept whatever the answers put up, as a player would.
    for (int i = 0; i < 3; ++i) {
        if (auto privacy = Find<KivuSDKPrivacyView>(*env.window))
            privacy->agreeBtKivuSDKClicked();
        if (auto page = Find<AgeTipsPageKivuSDK>(*env.window))
            page->agreeBtClicked();
        if (auto update = Find<KivuSDKCheckUpdateView>(*env.window))
            update->removeFromSuperview();
        env.Settle();
    }
    if (env.exits != 0)
        Fail("start-up ended the process without a refusal");
    KivuSDK::ResetForTesting();
    KivuSDKUtils::getSharedInstance().ResetForTesting();
    KivuSDKUtils::setKivuSDKTransportForTesting(Transport);
    for (const auto& sub : std::vector<std::shared_ptr<platform::UIView>>(env.window->subviews()))
        if (sub.get() != &env.window->rootViewController()->view())
            sub->removeFromSuperview();
    return 0;
}

int PayNavigationFuzzOneInput(const uint8_t* data, size_t size)
{
    Env();
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::size_t cut = input.find('\n');
    std::string address = input.substr(0, cut);
    std::string navigation = cut == std::string::npos ? input : input.substr(cut + 1);
    auto& app = platform::UIApplication::sharedApplication();
    std::size_t opened = app.openedURLs().size();
    auto page = GoToKivuSDKLoopUp::initKivuSDKLoopUpWithSize({{"Path", address}}, "o-1", nullptr);
    for (const auto& load : page->myViewKivuSDK->loads())
        if (!KivuSDKIsWebAddress(load))
            Fail("the page loaded an address that is no web address");
    bool followed = page->myViewKivuSDK->injectNavigation(navigation);
    if (followed && !KivuSDKIsWebAddress(navigation))
        Fail("the page followed a navigation that is no web address");
    Env().loop.RunUntilIdle();
    // No application claims any scheme here: nothing may be handed to the system.
    if (app.openedURLs().size() != opened)
        Fail("an address was opened without an application claiming it");
    for (const auto& sub : std::vector<std::shared_ptr<platform::UIView>>(Env().window->subviews()))
        if (sub.get() != &Env().window->rootViewController()->view())
            sub->removeFromSuperview();
    return 0;
}
