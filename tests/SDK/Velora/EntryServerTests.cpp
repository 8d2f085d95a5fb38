#include "VeloraTestSupport.h"

#include "Platform/ChatKit/ChatKit.h"
#include "Platform/UIKit/UIAnimation.h"
#include "Platform/UIKit/UITestDriver.h"
#include "SDK/Velora/Core/VeloraSDK.h"
#include "SDK/Velora/Login/VLLoginPages.h"
#include "SDK/Velora/Login/VLUserController.h"
#include "SDK/Velora/UI/VLInterfaceHelper.h"
#include "SDK/Velora/UI/VLUserCentre.h"
#include "SDK/Velora/Support/VeloraTestServer.h"

using namespace platform;
using testsupport::VeloraTestServer;

namespace {
class EntryServerTest : public VeloraTest {
protected:
    void SetUp() override
    {
        VeloraTest::SetUp();
        VeloraSDK::resetForTesting();
        ChatKit::shared().reset();
        ASSERT_TRUE(server.ok());
        server.configureSDK();
        game.makeKeyAndVisible();
    }
    void TearDown() override
    {
        for (auto& p : PopupController::presented())
            p->dismiss();
        VeloraSDK::resetForTesting();
        VeloraTestServer::unconfigureSDK();
        VeloraTest::TearDown();
    }
    // Opens the login the way the channel branch does and waits for the first page.
    std::shared_ptr<VLUserController> Open()
    {
        VLUserDefault::vl_setObject(Value("1"), std::string(VLAgreementKey));
        auto before = VLInterfaceHelper::userController() ? VLInterfaceHelper::userController()->rootView() : nullptr;
        VeloraSDK::loadInterfaceWithloginCallBack(nullptr);
        EXPECT_TRUE(RunUntil([&] {
            auto c = VLInterfaceHelper::userController();
            return c && c->rootView() && c->rootView() != before;
        }));
        return VLInterfaceHelper::userController();
    }
    VeloraTestServer server;
    UIWindow game;
};
} // namespace

TEST_F(EntryServerTest, RegistrationStoresTheGameRecordAndSetsKitsUp)
{
    server.answer("v1/ChatTools/gameInfo", Value{{"info", {{"id", "9"}, {"gamename", "Tavra"}, {"pic1", "p.png"}}}});
    VeloraSDK::registerAppId(std::string("a1"), std::string("9"), 24);
    ASSERT_TRUE(RunUntil([] { return VLGlobal::global().gameInfo() != nullptr; }));
    EXPECT_EQ(VLGlobal::global().gameInfo()->name, "Tavra");
    auto sent = server.actions("v1/ChatTools/gameInfo");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_FALSE(sent[0].encrypted);
    EXPECT_EQ(sent[0].params["gameId"], "9");
    EXPECT_EQ(VLConfigure::orientationMask(), 24u);
    EXPECT_TRUE(AnalyticsKit::shared().started());
    EXPECT_EQ(ChatKit::shared().defaultAvatarImage, "vl_suspension_icon");

    // A record without "info", a refused answer and an empty id: no record.
    for (auto [data, code] : std::vector<std::pair<Value, int>>{{Value{{"other", 1}}, 200}, {Value::object(), 500}}) {
        VLGlobal::global().setGameInfo(nullptr);
        server.answer("v1/ChatTools/gameInfo", data, code);
        std::size_t n = server.actions().size();
        VeloraSDK::loadGameBaseInfoWithGameId(std::string("9"));
        ASSERT_TRUE(RunUntil([&] { return server.actions().size() == n + 1; }));
        std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the answer reaches the main queue
        loop.RunUntilIdle();
        EXPECT_FALSE(VLGlobal::global().gameInfo());
    }
    std::size_t n = server.actions().size();
    VeloraSDK::loadGameBaseInfoWithGameId(std::string(""));
    EXPECT_EQ(server.actions().size(), n);
}

TEST_F(EntryServerTest, FirstPageFollowsSwitchesUpdateAndLoginState)
{
    VeloraSDK::registerAppId(std::string("a1"), std::string("9"), 2);
    server.answer("v1/Toolbox/setting", Value{{"open", {{"service", true}}}});
    server.answer("v1/Login/forceUpdate", Value{{"status", 2}, {"version", "2.5"}, {"downUrl", "https://d"}});
    auto c = Open();
    ASSERT_TRUE(c);
    auto update = std::dynamic_pointer_cast<VLGameUpdateView>(c->rootView());
    ASSERT_TRUE(update);
    EXPECT_EQ(update->updateInfo->version, "2.5");
    EXPECT_FALSE(c->serviceButton().hidden); // the server's switch
    EXPECT_FALSE(VLInterfaceHelper::vl_interfaceWindow()->hidden);
    EXPECT_EQ(server.actions("v1/Toolbox/setting").size(), 1u);

    // "Later": the login goes on, and the update page is not offered again.
    update->laterUpdateEvent();
    EXPECT_TRUE(c->isLaterUpdate);
    EXPECT_TRUE(std::dynamic_pointer_cast<VLAccountLoginView>(c->rootView()));
    auto again = Open();
    EXPECT_EQ(again, c); // the same container stays
    EXPECT_TRUE(std::dynamic_pointer_cast<VLPhoneLoginView>(c->rootView()));
    VLGlobal::global().setLoginState(VLLoginStateLoggedIn);
    Open();
    EXPECT_TRUE(std::dynamic_pointer_cast<VLAutoLoginView>(c->rootView()));

    // A failed update check counts as no update.
    c->isLaterUpdate = false;
    server.answer("v1/Login/forceUpdate", Value::object(), 500);
    VLGlobal::global().setLoginState(VLLoginStateSignedOut);
    Open();
    EXPECT_TRUE(std::dynamic_pointer_cast<VLPhoneLoginView>(c->rootView()));
}

TEST_F(EntryServerTest, PlayTimeLimitSignsOutAndSignOutStopsTheTimer)
{
    VeloraSDK::registerAppId(std::string("a1"), std::string("9"), 2);
    auto c = Open();
    std::vector<std::int64_t> codes;
    VeloraSDK::signoutWithCallBack([&](std::int64_t code, const std::string&) { codes.push_back(code); });
    auto user = std::make_shared<VLUserInfo>();
    user->accountUserName = "alt1";
    user->realType = "1";
    user->isrealname = true;
    VLGlobal::global().setUserInfo(user);
    VLGlobal::global().setLoginState(VLLoginStateInGame);
    server.answer("v1/RealName/setTime", Value{{"status", 0}});
    VLNotification::postNotificationName(VLNotification_suspensionWindow_create);
    ASSERT_TRUE(RunUntil([&] { return !codes.empty(); }));
    EXPECT_EQ(VLGlobal::global().loginState(), VLLoginStateSignedOut);
    EXPECT_TRUE(UITestDriver::findTextOnScreen("防沉迷提示"));
    // The regime-1 verified user's end of play was reported once.
    ASSERT_TRUE(RunUntil([&] { return server.actions("v1/RealName/out").size() == 1; }));
    EXPECT_EQ(server.actions("v1/RealName/setTime")[0].params["altAccount"], "alt1");

    // A second ball after a new login is a new window; signing out before its
    // firing reaches the main queue leaves the session unread.
    VLGlobal::global().setUserInfo(user);
    VLGlobal::global().setLoginState(VLLoginStateInGame);
    VeloraSDK::defaultService().showSuspensionWindow();
    auto timer = VeloraSDK::defaultService().suspensionWindow().timer;
    // The firing has happened on its thread, but its main-queue step has not run.
    for (int i = 0; i < 500 && timer->firings() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(timer->firings(), 1u);
    std::size_t before = server.actions("v1/RealName/setTime").size();
    VeloraSDK::signout();
    EXPECT_TRUE(timer->cancelled());
    UITestDriver::drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    UITestDriver::drain();
    EXPECT_EQ(server.actions("v1/RealName/setTime").size(), before);
}
