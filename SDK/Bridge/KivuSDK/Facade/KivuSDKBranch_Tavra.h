#pragma once
// The channel branch of the portal ("Tavra"): channel operations become
// calls of the Velora SDK entry, and its login, sign-out and pay blocks come
// back as channel callbacks to the facade.
#include "SDK/Bridge/KivuSDK/KivuSDKBranch.h"

class KivuSDKBranch_Tavra : public KivuSDKBranch {
public:
    std::string serverId, serverName, roleId, roleName, roleLevel;

    std::string getKivuSDKChannelSdkVersion() override { return "3.7.0"; }
    void doKivuSDKChannelInit() override;
    void doKivuSDKChannelLogin() override;
    void doKivuSDKChannelSwitchAccount() override;
    void doKivuSDKChannelLogout() override;
    void doKivuSDKChannelRegcharg(const platform::Value& pay) override;
    void doKivuSDKChannelSendGameData(const std::string& type, const platform::Value& role) override;
    // The portal has no real-name registration of its own: the request is
    // refused at once, so an order or login step waiting for it goes on.
    void doKivuSDKChannelRealNameRegister(int kind, std::function<void(const platform::Value&)> callback) override;
    bool applicationOpenURLOptions(platform::UIApplication& app, const std::string& url,
                                   const platform::Value& options) override;
    unsigned applicationSupportedInterfaceOrientationsForWindow(platform::UIApplication&, platform::UIWindow*) override
    {
        return 26;
    }

private:
    bool m_Registered = false;
};
