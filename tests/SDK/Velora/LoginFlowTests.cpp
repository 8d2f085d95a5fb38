// Post-login processing against the shared Velora test server and the
// messaging stand-in: session storage, the branch to real-name, sub-account,
// notice or direct entry, and the entry into a sub-account.
#include "VeloraLoginTestSupport.h"

#include "Platform/ChatKit/ChatKit.h"
#include "Platform/UIKit/UIAnimation.h"
#include "SDK/Velora/Core/VeloraSDK.h"
#include "SDK/Velora/Login/VLLoginHelper.h"
#include "SDK/Velora/Login/VLLoginPages.h"
#include "SDK/Velora/Login/VLUserController.h"
#include "SDK/Velora/UI/VLInterfaceHelper.h"
#include "SDK/Velora/UI/VLUserCentre.h"
#include "SDK/Velora/Support/VeloraTestServer.h"

#include <optional>
#include <tuple>

using namespace platform;
using testsupport::VeloraTestServer;

namespace {
class LoginFlowTest : public VeloraLoginTest {
protected:
    // Opens the login the way the channel branch does and waits for the first
    // page; the login callback records what the branch receives.
    std::shared_ptr<VLUserController> Open(bool withCallBack = true)
    {
        VLUserDefault::vl_setObject(Value("1"), std::string(VLAgreementKey));
        VLLoginCallBack cb;
        if (withCallBack)
            cb = [this](const std::string& t, const std::string& u, const std::string& s) { RecordEntered(t, u, s); };
        VeloraSDK::loadInterfaceWithloginCallBack(cb);
        EXPECT_TRUE(RunUntil([&] {
            auto c = VLInterfaceHelper::userController();
            return c && c->rootView();
        }));
        VLGlobal::global().setLoginState(VLLoginStateRequesting); // as the login page does
        return VLInterfaceHelper::userController();
    }
    static Value Answer(const std::string& realType, bool isrealname, std::optional<std::string> alt, bool notice,
                        const std::string& token = "tok-1")
    {
        Value data{{"id", "u1"},          {"username", "player1"}, {"userSig", "sig-1"}, {"avatar", "a.png"},
                   {"nicename", "Nick"},  {"isrealname", isrealname}, {"noticeStatus", notice}};
        if (!realType.empty())
            data["realType"] = realType;
        if (!token.empty())
            data["auto_token"] = token;
        if (alt)
            data["altaccount"] = Value{{"id", "7"}, {"username", *alt}, {"login_time", "1700000000"}, {"sign", "s-" + *alt}};
        return data;
    }
    std::size_t ServerCount(const std::string& path)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(300)); // fire-and-forget reports
        loop.RunUntilIdle();
        return server.actions(path).size();
    }
};
} // namespace

TEST_F(LoginFlowTest, AnswerBranchesToRealNameSubAccountNoticeOrEntry)
{
    struct Case {
        const char* name;
        std::string realType;
        bool isrealname;
        std::optional<std::string> alt;
        bool notice;
        enum { RealName, Select, Notice, Entry } expect;
    };
    const std::vector<Case> cases = {
        {"verified-by-type-2", "2", false, "alt1", false, Case::Entry},
        {"type-missing-unverified", "", false, "alt1", false, Case::RealName},
        {"type-1-unverified", "1", false, "alt1", true, Case::RealName},
        {"verified-no-sub-account", "0", true, std::nullopt, false, Case::Select},
        {"empty-sub-account-with-notice", "2", true, "", true, Case::Select},
        {"notice-to-read", "2", true, "alt1", true, Case::Notice},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        entered.clear();
        ChatKit::shared().reset();
        auto container = Open();
        container->isSwitchAccount = true;
        VLLoginHelper::processWithUserInfo(Answer(c.realType, c.isrealname, c.alt, c.notice), "typed", 2);
        Drain();
        auto root = container->rootView();
        switch (c.expect) {
        case Case::RealName: {
            auto page = std::dynamic_pointer_cast<VLRealNameView>(root);
            ASSERT_TRUE(page);
            EXPECT_EQ(page->type(), 1);
            EXPECT_EQ(VLGlobal::global().loginState(), VLLoginStateRequesting);
            EXPECT_TRUE(entered.empty());
            break;
        }
        case Case::Select:
            EXPECT_TRUE(std::dynamic_pointer_cast<VLSelectAccountView>(root));
            EXPECT_EQ(VLGlobal::global().loginState(), VLLoginStateLoggedIn);
            EXPECT_FALSE(container->isSwitchAccount);
            EXPECT_TRUE(entered.empty());
            EXPECT_FALSE(ChatKit::shared().loggedIn());
            break;
        case Case::Notice: {
            auto page = std::dynamic_pointer_cast<VLNoticeView>(root);
            ASSERT_TRUE(page);
            ASSERT_TRUE(page->altaccount);
            EXPECT_EQ(page->altaccount->username, "alt1");
            EXPECT_EQ(VLGlobal::global().loginState(), VLLoginStateLoggedIn);
            EXPECT_TRUE(entered.empty());
            // Closing the notice page enters the sub-account it was opened for.
            container->closeButtonEvent();
            Drain();
            ASSERT_EQ(entered.size(), 1u);
            EXPECT_EQ(entered[0], Entered("1700000000", "alt1", "s-alt1"));
            EXPECT_EQ(VLGlobal::global().loginState(), VLLoginStateInGame);
            break;
        }
        case Case::Entry:
            ASSERT_EQ(entered.size(), 1u);
            EXPECT_EQ(entered[0], Entered("1700000000", "alt1", "s-alt1"));
            EXPECT_EQ(VLGlobal::global().loginState(), VLLoginStateInGame);
            EXPECT_TRUE(std::dynamic_pointer_cast<VLMainPageView>(container->rootView()));
            EXPECT_TRUE(VLInterfaceHelper::vl_interfaceWindow()->hidden);
            EXPECT_EQ(ChatKit::shared().loggedInUser(), "u1");
            EXPECT_EQ(ChatKit::shared().voiceRoomUser(), "u1");
            EXPECT_EQ(ChatKit::shared().selfFaceURL(), "a.png");
            EXPECT_EQ(ChatKit::shared().selfNickName(), "Nick");
            EXPECT_EQ(VLGlobal::global().userInfo()->accountUserName, "alt1");
            // The floating ball is up and a finished login ends the switch.
            ASSERT_TRUE(VeloraSDK::defaultService().hasSuspensionWindow());
            EXPECT_FALSE(VeloraSDK::defaultService().suspensionWindow().hidden);
            EXPECT_FALSE(container->isSwitchAccount);
            break;
        }
        VeloraSDK::resetForTesting();
    }
}

TEST_F(LoginFlowTest, SessionIsStoredAcrossRestartAndMissingTokenIsDeleted)
{
    Open();
    Value data = Answer("2", true, std::nullopt, false, "tok-9");
    data["username"] = "";
    VLLoginHelper::processWithUserInfo(data, "13800001111", 2);
    Drain();
    Restart();
    EXPECT_EQ(VLGlobal::global().loginAccount(), "13800001111");
    EXPECT_EQ(VLGlobal::global().loginStyle(), 2);
    EXPECT_EQ(VLGlobal::global().loginToken(), "tok-9");
    EXPECT_EQ(VLGlobal::global().loginState(), VLLoginStateLoggedIn);

    // The record's user name wins over the typed account; no token deletes it.
    VLLoginHelper::processWithUserInfo(Answer("2", true, std::nullopt, false, ""), "typed", 1);
    Drain();
    Restart();
    EXPECT_EQ(VLGlobal::global().loginAccount(), "player1");
    EXPECT_EQ(VLGlobal::global().loginStyle(), 1);
    EXPECT_EQ(VLGlobal::global().loginToken(), std::nullopt);
}

TEST_F(LoginFlowTest, MessagingFailureShowsTheKitMessageAndChangesNothingElse)
{
    auto container = Open();
    auto before = container->rootView();
    ChatKit::shared().scriptLoginResult(6206, "签名过期");
    VLLoginHelper::processWithUserInfo(Answer("2", true, "alt1", false), "typed", 2);
    Drain();
    EXPECT_TRUE(entered.empty());
    EXPECT_EQ(VLGlobal::global().loginState(), VLLoginStateRequesting);
    EXPECT_EQ(container->rootView(), before);
    EXPECT_FALSE(VLInterfaceHelper::vl_interfaceWindow()->hidden);
    ASSERT_FALSE(ProgressHUD::records().empty());
    EXPECT_EQ(ProgressHUD::records().back().text, "签名过期");
    EXPECT_EQ(ChatKit::shared().voiceRoomLogins(), 0);

    // The user can try again.
    ChatKit::shared().scriptLoginResult(0);
    VLLoginHelper::processLoginWithSelectAccount(VLGlobal::global().userInfo()->altaccount);
    Drain();
    ASSERT_EQ(entered.size(), 1u);
    EXPECT_EQ(VLGlobal::global().loginState(), VLLoginStateInGame);
}

TEST_F(LoginFlowTest, RegistrationAndStartOfPlayReports)
{
    // Registration by phone: register type, ad-attribution event, then login.
    Open();
    VLLoginHelper::processWithUserInfo(Answer("2", false, "alt1", false), "typed", 2, true);
    Drain();
    auto events = AnalyticsKit::shared().events();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2].eventId, "register");
    EXPECT_EQ(events[events.size() - 2].attributes["registerType"], "手机号注册");
    EXPECT_EQ(events.back().eventId, "login");
    ASSERT_EQ(ServerCount("v1/DataStream/report"), 1u);
    EXPECT_EQ(server.actions("v1/DataStream/report")[0].params["event"], "register");
    EXPECT_EQ(ServerCount("v1/RealName/login"), 0u); // realType 2: no start-of-play report

    AnalyticsKit::shared().reset();
    VeloraSDK::resetForTesting();
    Open();
    VLLoginHelper::processWithUserInfo(Answer("2", false, "alt1", false), "typed", 1, true);
    Drain();
    EXPECT_EQ(AnalyticsKit::shared().events().front().attributes["registerType"], "普通注册");

    // Type 1 and verified: the report follows the login callback.
    VeloraSDK::resetForTesting();
    entered.clear();
    Open();
    VLLoginHelper::processWithUserInfo(Answer("1", true, "alt1", false), "typed", 2);
    Drain();
    EXPECT_EQ(entered.size(), 1u);
    EXPECT_EQ(ServerCount("v1/RealName/login"), 1u);

    // Type 1, unverified: the real-name page first; once verified it reports
    // and, 1.5 s later, the login goes on and reports again.
    VeloraSDK::resetForTesting();
    entered.clear();
    auto container = Open();
    VLLoginHelper::processWithUserInfo(Answer("1", false, "alt1", false), "typed", 2);
    Drain();
    auto page = std::dynamic_pointer_cast<VLRealNameView>(container->rootView());
    ASSERT_TRUE(page);
    page->verificationSucceeded("认证成功");
    Drain();
    EXPECT_TRUE(entered.empty());
    clock.Advance(1.5);
    Drain();
    EXPECT_EQ(entered.size(), 1u);
    EXPECT_EQ(ServerCount("v1/RealName/login"), 3u);
}

TEST_F(LoginFlowTest, ContainerWithoutCallBackStillCompletesTheLogin)
{
    auto container = Open(false);
    VLLoginHelper::processWithUserInfo(Answer("1", true, "alt1", false), "typed", 2);
    Drain();
    EXPECT_EQ(VLGlobal::global().loginState(), VLLoginStateInGame);
    EXPECT_TRUE(std::dynamic_pointer_cast<VLMainPageView>(container->rootView()));
    ASSERT_TRUE(VeloraSDK::defaultService().hasSuspensionWindow());
            EXPECT_FALSE(VeloraSDK::defaultService().suspensionWindow().hidden);
    EXPECT_EQ(ServerCount("v1/RealName/login"), 0u);
}
