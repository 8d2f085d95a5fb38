#pragma once
// The channel road from the scripts' side: the aggregation fixture with the
// portal branch ("Tavra") over a recording Velora SDK entry whose blocks the
// tests fire, the channel proxy as the bridge's proxy, a terminate path that
// records its exit status, and helpers that call ZTCallNative and read what
// the bridge queued for the scene object.
#include "ServerTestSupport.h"

#include "SDK/Bridge/KivuSDK/Facade/KivuSDK.h"
#include "SDK/Bridge/KivuSDK/Facade/KivuSDKBranch_Tavra.h"
#include "SDK/Bridge/KivuSDK/Facade/KivuSDKPages.h"
#include "SDK/Bridge/KivuSDK/Facade/SdkProxy_Kivu.h"
#include "SDK/Bridge/KivuSDK/Facade/VeloraSDKEntry.h"

namespace facadetest {

// Scramble key and secret of these tests: "KivuSDK_AppSecret" is kScrambled,
// which the proxy descrambles to kPlainSecret.
inline const std::string kScrambleKey = "Kz9-Portal";
inline const std::string kPlainSecret = "game-secret-0123456789";
std::string Scramble(const std::string& plain, const std::string& key = kScrambleKey);

class RecordingVelora : public VeloraSDKEntry {
public:
    struct Call {
        std::string name;
        std::vector<std::string> args;
    };
    void registerAppId(const std::string& appId, const std::string& gameId, unsigned mask) override
    {
        calls.push_back({"registerAppId", {appId, gameId, std::to_string(mask)}});
    }
    void logEnable(bool enable) override { calls.push_back({"logEnable", {enable ? "YES" : "NO"}}); }
    void loadInterfaceWithloginCallBack(LoginBlock block) override
    {
        calls.push_back({"loadInterfaceWithloginCallBack", {}});
        login = std::move(block);
    }
    void signoutWithCallBack(SignoutBlock block) override
    {
        calls.push_back({"signoutWithCallBack", {}});
        signoutBlock = std::move(block);
    }
    // The SDK's own sign-out ends in its stored block with -1 and its message.
    void signout() override
    {
        calls.push_back({"signout", {}});
        if (signoutBlock)
            signoutBlock(-1, "账号注销");
    }
    void loadPayPage(const std::string& roleId, const std::string& serverId, const std::string& name,
                     const std::string& desc, const std::string& money, const std::string& attach,
                     PayBlock callBack) override
    {
        calls.push_back({"loadPayPage", {roleId, serverId, name, desc, money, attach}});
        pay = std::move(callBack);
    }
    void uploadRoleInfo(const std::string& roleId, const std::string& roleName, const std::string& roleLevel,
                        const std::string& zoneId, const std::string& zoneName, const std::string& attach,
                        UploadHandler handler) override
    {
        calls.push_back({"uploadRoleInfo", {roleId, roleName, roleLevel, zoneId, zoneName, attach}});
        if (handler)
            handler(200, "ok");
    }
    void applicationOpenURLOptions(platform::UIApplication&, const std::string& url, const platform::Value&) override
    {
        calls.push_back({"applicationOpenURLOptions", {url}});
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const auto& c : calls)
            out.push_back(c.name);
        return out;
    }
    int count(const std::string& name) const
    {
        int n = 0;
        for (const auto& c : calls)
            n += c.name == name;
        return n;
    }
    const Call* last(const std::string& name) const
    {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->name == name)
                return &*it;
        return nullptr;
    }

    std::vector<Call> calls;
    LoginBlock login;
    SignoutBlock signoutBlock;
    PayBlock pay;
};

struct Answer {
    std::string funcName, strData;
};

} // namespace facadetest

class FacadeTest : public ServerTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The scripts' call, as the game makes it.
    void Call(const std::string& name, const std::string& data = "");
    // The answers queued for "ZTNativeBridgeManager"/"OnNativeCall", in order.
    std::vector<facadetest::Answer> Answers();
    std::vector<std::string> AnswersTo(const std::string& funcName);
    bool WaitForAnswers(const std::string& funcName, std::size_t n, double seconds = 15);
    // The init answer with the given blocks (each a JSON text or empty to leave it out).
    static std::string InitAnswer(const std::string& privacy, const std::string& ageTips, const std::string& channel);
    // Scripts every request of a start-up that succeeds (no privacy dialog, no age tips).
    void ScriptStart(const std::string& privacy = "", const std::string& ageTips = "");
    void ScriptLogin();
    // Runs SdkInit to its "true".
    void StartUp();
    // Logs in through the Velora login block; the Login answer's text.
    std::string LogIn();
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
    template <class T> std::shared_ptr<T> Find() { return Find<T>(*window); }

    std::shared_ptr<facadetest::RecordingVelora> velora;
    std::vector<int> exits;
};
