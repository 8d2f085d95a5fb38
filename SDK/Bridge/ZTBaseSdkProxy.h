#pragma once
// The SDK proxy: the vocabulary of bridge functions with the default each has
// when no channel proxy overrides it, and the application-delegate callbacks
// the application controller forwards. Bridge functions are found by name in
// a table per proxy class that is searched through its base classes, so a
// channel proxy overrides a default by overriding the virtual method, and
// adds a function by adding a table whose parent is its base's table.
#include "Platform/Foundation/Value.h"
#include "Platform/RunLoop/ClassRegistry.h"
#include "SDK/Bridge/ZTQueltBridgeManager.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace platform {
class UIApplication;
class UIWindow;
} // namespace platform

class ZTBaseSdkProxy;

struct ZTProxyMethodTable {
    using OneArg = std::function<void(ZTBaseSdkProxy&, const std::string& data)>;
    using WithCallback = std::function<void(ZTBaseSdkProxy&, const std::string& data, ZTAnswerBlock callback)>;
    const ZTProxyMethodTable* parent = nullptr;
    std::map<std::string, OneArg, std::less<>> oneArg;             // "Name:"
    std::map<std::string, WithCallback, std::less<>> withCallback; // "Name:callback:"
};

class ZTBaseSdkProxy {
public:
    ZTBaseSdkProxy() = default;
    virtual ~ZTBaseSdkProxy() = default;

    // The table of this class (subclasses return theirs, chained to ours).
    virtual const ZTProxyMethodTable& methodTable() const;
    static const ZTProxyMethodTable& BaseMethodTable();
    // The method of the name in either form, searched through the chain; null when none.
    const ZTProxyMethodTable::OneArg* findOneArgMethod(const std::string& name) const;
    const ZTProxyMethodTable::WithCallback* findCallbackMethod(const std::string& name) const;

    // Bridge functions with an answer block.
    virtual void SdkInit(const std::string& data, ZTAnswerBlock callback) {}
    virtual void Login(const std::string& data, ZTAnswerBlock callback) {}
    virtual void Logout(const std::string& data, ZTAnswerBlock callback) {}
    virtual void Pay(const std::string& data, ZTAnswerBlock callback) {}
    virtual void ExitGame(const std::string& data, ZTAnswerBlock callback);
    virtual void GetDeviceInfo(const std::string& data, ZTAnswerBlock callback);
    virtual void GetDeviceStatus(const std::string& data, ZTAnswerBlock callback);
    virtual void GetNetWorkChanged(const std::string& data, ZTAnswerBlock callback);
    virtual void GetPasteboard(const std::string& data, ZTAnswerBlock callback);

    // Bridge functions without an answer.
    virtual void ShowFloat(const std::string& data) {}
    virtual void HideFloat(const std::string& data) {}
    virtual void SelectServer(const std::string& data);
    virtual void CreateRole(const std::string& data);
    virtual void SelectRole(const std::string& data);
    virtual void EnterGame(const std::string& data) {}
    virtual void LevelUp(const std::string& data);
    virtual void RoleChat(const std::string& data) {}
    virtual void UpdateUserGoods(const std::string& data);
    virtual void OpenUrl(const std::string& data);
    virtual void OpenBrowser(const std::string& data);
    virtual void SetPasteboard(const std::string& data);

    // Storing operations.
    void saveServerInfo(const std::string& json);
    void saveRoleInfo(const std::string& json, bool isCreateRole);
    void saveGoodsInfo(const std::string& json);

    // Application-delegate callbacks (after the engine's own handling).
    virtual unsigned applicationSupportedInterfaceOrientationsForWindow(platform::UIApplication& app,
                                                                        platform::UIWindow* window);
    virtual bool applicationWillFinishLaunchingWithOptions(platform::UIApplication& app, const platform::Value& options) { return true; }
    virtual bool applicationDidFinishLaunchingWithOptions(platform::UIApplication& app, const platform::Value& options) { return true; }
    virtual bool applicationOpenURLOptions(platform::UIApplication& app, const std::string& url, const platform::Value& options) { return true; }
    virtual bool applicationHandleOpenURL(platform::UIApplication& app, const std::string& url) { return true; }
    virtual bool applicationOpenURLSourceApplication(platform::UIApplication& app, const std::string& url,
                                                     const std::string& sourceApplication, const platform::Value& annotation) { return true; }
    virtual void applicationDidReceiveLocalNotification(platform::UIApplication& app, const platform::Value& notification) {}
    virtual void applicationDidReceiveRemoteNotification(platform::UIApplication& app, const platform::Value& userInfo) {}
    virtual void applicationDidRegisterForRemoteNotificationsWithDeviceToken(platform::UIApplication& app, const std::string& token) {}
    virtual void applicationDidFailToRegisterForRemoteNotifications(platform::UIApplication& app, const std::string& error) {}
    virtual void applicationDidEnterBackground(platform::UIApplication& app) {}
    virtual void applicationWillEnterForeground(platform::UIApplication& app) {}
    virtual void applicationDidBecomeActive(platform::UIApplication& app) {}
    virtual void applicationWillResignActive(platform::UIApplication& app) {}
    virtual void applicationDidReceiveMemoryWarning(platform::UIApplication& app) {}
    virtual void applicationWillTerminate(platform::UIApplication& app) {}
    virtual void didReceiveMemoryWarning() {}
};

using ZTSdkProxyRegistry = platform::ClassRegistry<ZTBaseSdkProxy>;

// The name of the proxy class; a proxy class's class-load hook overwrites it
// with its own name before the process entry runs.
extern const char* g_ZTSdkProxyClassName;

class ZTSdkProxyFactory {
public:
    // The one proxy of the process, made on first use from the class name
    // (and made the bridge's delegate); null, and nothing kept, when no class
    // has that name.
    static std::shared_ptr<ZTBaseSdkProxy> SdkProxy();
    // Forgets the proxy (tests).
    static void ResetForTesting();
};
