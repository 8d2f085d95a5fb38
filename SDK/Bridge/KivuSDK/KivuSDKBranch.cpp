#include "SDK/Bridge/KivuSDK/KivuSDKBranch.h"

#include "Platform/Foundation/NSBundle.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindow.h"
#include "SDK/Bridge/BridgeConsole.h"
#include "SDK/Bridge/KivuSDK/KivuSDKStringKeys.h"
#include "SDK/Bridge/KivuSDK/KivuSDKStringUtil.h"
#include "SDK/Bridge/ZTSdkProxyUtility.h"

#include <mutex>

using platform::Value;

namespace {
std::mutex g_BranchMutex;
KivuSDKBranch* g_Branch = nullptr;
} // namespace

KivuSDKBranch* KivuSDKBranch::getSharedInstance()
{
    {
        std::lock_guard<std::mutex> lock(g_BranchMutex);
        if (g_Branch)
            return g_Branch;
    }
    std::string channelName;
    Value params = platform::NSBundle::mainBundle().objectForInfoDictionaryKey("KivuSDKParams");
    std::string nameKey = KivuStr(KivuSDKKey::KivuSDKChannelName);
    if (params.is_object() && !nameKey.empty()) {
        auto channel = params.find("ChannelParams");
        if (channel != params.end() && channel->is_object()) {
            auto name = channel->find(nameKey);
            if (name != channel->end() && name->is_string())
                channelName = name->get<std::string>();
        }
    }
    std::string className = ChannelClassName(channelName);
    ztbridge::ConsoleLog("KivuSDK channelClassName  " + className);
    std::unique_ptr<KivuSDKBranch> made;
    if (!channelName.empty())
        made = KivuSDKBranchRegistry::Instance().Create(className);
    if (!made) {
        ztbridge::ConsoleLog("KivuSDK 2");
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(g_BranchMutex);
    if (!g_Branch)
        g_Branch = made.release();
    ztbridge::ConsoleLog("KivuSDK 1");
    return g_Branch;
}

void KivuSDKBranch::ResetForTesting()
{
    std::lock_guard<std::mutex> lock(g_BranchMutex);
    delete g_Branch;
    g_Branch = nullptr;
}

unsigned KivuSDKBranch::applicationSupportedInterfaceOrientationsForWindow(platform::UIApplication&, platform::UIWindow*)
{
    return platform::UIInterfaceOrientationMaskAll;
}

platform::UIViewController* KivuSDKBranch::getKivuSDKCurrentViewController()
{
    // The same walk as the bridge's presenter: the normal-level window, its
    // first subview's controller or else its root view controller.
    return ZTSdkProxyUtility::getViewController();
}

platform::UIView* KivuSDKBranch::getKivuSDKCurrentView()
{
    platform::UIViewController* controller = getKivuSDKCurrentViewController();
    return controller ? &controller->view() : nullptr;
}

platform::UIView* KivuSDKCurrentView()
{
    KivuSDKBranch* branch = KivuSDKBranch::getSharedInstance();
    return branch ? branch->getKivuSDKCurrentView() : nullptr;
}
