#pragma once
// What the portal branch uses of the Velora SDK's entry: registration, the
// login flow and its block, sign-out and its block, the pay page, the role
// upload and the payment plug-in's URL hand-off. The Velora SDK installs
// its entry here at start (SetShared); until one is installed the branch
// has nobody to talk to and logs so.
#include "Platform/Foundation/Value.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {
class UIApplication;
}

class VeloraSDKEntry {
public:
    // login_time, username, sign of the chosen sub-account.
    using LoginBlock = std::function<void(const std::string&, const std::string&, const std::string&)>;
    using SignoutBlock = std::function<void(int code, const std::string& message)>;
    // status (1 paid), message, Velora order number.
    using PayBlock = std::function<void(int status, const std::string& message, const std::string& orderNumber)>;
    using UploadHandler = std::function<void(int code, const std::string& message)>;

    virtual ~VeloraSDKEntry() = default;
    virtual void registerAppId(const std::string& appId, const std::string& gameId, unsigned orientationMask) = 0;
    virtual void logEnable(bool enable) = 0;
    virtual void loadInterfaceWithloginCallBack(LoginBlock block) = 0;
    virtual void signoutWithCallBack(SignoutBlock block) = 0;
    virtual void signout() = 0;
    virtual void loadPayPage(const std::string& roleId, const std::string& serverId, const std::string& productName,
                             const std::string& productDesc, const std::string& money, const std::string& attach,
                             PayBlock callBack) = 0;
    virtual void uploadRoleInfo(const std::string& roleId, const std::string& roleName, const std::string& roleLevel,
                                const std::string& zoneId, const std::string& zoneName, const std::string& attach,
                                UploadHandler handler) = 0;
    virtual void applicationOpenURLOptions(platform::UIApplication& app, const std::string& url,
                                           const platform::Value& options) = 0;

    static std::shared_ptr<VeloraSDKEntry> Shared();
    static void SetShared(std::shared_ptr<VeloraSDKEntry> entry);
};
