// SdkInit through the channel proxy, the facade's start-up order, the
// privacy consent, the age-appropriateness tips and the update prompt,
// against the test aggregation server.
#include "FacadeTestSupport.h"

#include "Platform/Reachability/Reachability.h"
#include "SDK/Bridge/KivuSDK/KivuSDKAlterDialog.h"
#include "SDK/Bridge/KivuSDK/KivuSDKServer.h"

using aggtest::AggregationServer;
using platform::Value;
using namespace facadetest;

namespace {

const std::string kPrivacyOn =
    R"({"success":1,"data":{"enable_status":1,"ios_version":"14.0","privacy_version":"1.10.0","privacy_content":"请阅读《用户协议》和《隐私政策》","agreement_url":"https://example.com/a","policy_url":"https://example.com/p"}})";
const std::string kAgeFirst =
    R"({"success":1,"data":{"content_url":"https://example.com/age?x=%E5","pos_x":1,"pos_y":0,"enable_aat_first":true}})";

TEST_F(FacadeTest, SdkInitWaitsForTheViewThenRunsEveryStepInOrder)
{
    ScriptStart(kPrivacyOn, kAgeFirst);
    server->answer("api/update",
                   AggregationServer::Json(
                       R"({"success":1,"data":{"update_title":"New","update_content":"a\nb\nc","update_url":"https://example.com/u","update_type":"1"}})"));
    // No host view yet: the wait is a main-loop timer of 0.1 s.
    window->setRootViewController(nullptr);
    Call("SdkInit");
    for (int i = 0; i < 5; ++i) {
        clock.Advance(0.1);
        RunUntil([] { return false; }, 0.02);
    }
    EXPECT_TRUE(server->requestsTo("api/sdkinit").empty());
    window->setRootViewController(root);
    clock.Advance(0.1);
    ASSERT_TRUE(RunUntil([&] { return Find<KivuSDKPrivacyView>() != nullptr; }));
    auto privacy = Find<KivuSDKPrivacyView>();
    EXPECT_EQ(privacy->agreementLinkKivuSDK, "yhxy://https://example.com/a");
    EXPECT_EQ(privacy->policyLinkKivuSDK, "yszc://https://example.com/p");
    // A link opens in the in-app browser; one that is no web page does not.
    EXPECT_FALSE(privacy->textViewShouldInteractWithURL("yhxy://https://example.com/a"));
    auto browser = std::dynamic_pointer_cast<KivuSDKInAppBrowser>(root->presentedViewController());
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->URL, "https://example.com/a");
    root->dismissViewControllerAnimated(false);
    EXPECT_FALSE(privacy->textViewShouldInteractWithURL("yszc://javascript:alert(1)"));
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_TRUE(privacy->textViewShouldInteractWithURL("https://example.com/other"));

    // Nothing after the consent has run yet.
    RunUntil([] { return false; }, 0.1);
    EXPECT_TRUE(server->requestsTo("api/active").empty());
    EXPECT_EQ(velora->count("registerAppId"), 0);
    privacy->agreeButtonKivuSDK->sendActionsForControlEvents(platform::UIControlEventTouchUpInside);

    // First start with the notice flag: icon and notice page; start-up waits for the page.
    ASSERT_TRUE(RunUntil([&] { return Find<AgeTipsPageKivuSDK>() != nullptr; }));
    auto icon = AgeTipsModelKivuSDK::instance().ageTipsIconKivuSDK;
    ASSERT_TRUE(icon);
    EXPECT_TRUE(icon->superview());
    EXPECT_EQ(icon->center().x, 350);
    EXPECT_EQ(icon->center().y, 31);
    auto page = Find<AgeTipsPageKivuSDK>();
    ASSERT_EQ(page->myViewKivuSDK->loads().size(), 1u);
    EXPECT_EQ(page->myViewKivuSDK->loads()[0], "https://example.com/age?x=%E5"); // not escaped twice
    RunUntil([] { return false; }, 0.1);
    EXPECT_TRUE(server->requestsTo("api/active").empty());
    EXPECT_TRUE(AnswersTo("SdkInit").empty());
    page->knownButtonKivuSDK->sendActionsForControlEvents(platform::UIControlEventTouchUpInside);

    ASSERT_TRUE(WaitForAnswers("SdkInit", 1));
    EXPECT_EQ(AnswersTo("SdkInit"), std::vector<std::string>{"true"});
    EXPECT_FALSE(Find<AgeTipsPageKivuSDK>());
    EXPECT_EQ(server->requestsTo("api/sdkinit").size(), 1u);
    EXPECT_TRUE(WaitForRequests("api/active", 1));
    // The branch registered once, with the landscape mask, then its sign-out block.
    EXPECT_EQ(velora->names(), (std::vector<std::string>{"registerAppId", "logEnable", "signoutWithCallBack"}));
    EXPECT_EQ(velora->calls[0].args, (std::vector<std::string>{"app-7", "game-9", "24"}));
    // Consent stored with the offered version.
    auto& model = KivuSDKPrivacyModel::instance();
    EXPECT_EQ(model.getKivuSDKValueByKey("privacy_status"), Value("agreed"));
    EXPECT_EQ(model.getKivuSDKValueByKey("accepted_version"), Value("1.10.0"));
    EXPECT_TRUE(ConsoleHas("initSuccess : " + Value({{"channel_id", "ch-5"},
                                                     {"code", "0"},
                                                     {"cp_server", "cp-77"},
                                                     {"msg", "init ok"}})
                                                  .dump()));

    // The optional update prompt: close removes it.
    ASSERT_TRUE(RunUntil([&] { return Find<KivuSDKCheckUpdateView>() != nullptr; }));
    auto update = Find<KivuSDKCheckUpdateView>();
    ASSERT_TRUE(update->KivuSDKUpdateClose);
    EXPECT_EQ(update->notesHeightKivuSDK, KivuSDKCheckUpdateView::EstimatedNotesHeight("x") / 3 * 5);
    update->KivuSDKUpdateButton->sendActionsForControlEvents(platform::UIControlEventTouchUpInside);
    EXPECT_EQ(platform::UIApplication::sharedApplication().openedURLs().back(), "https://example.com/u");
    EXPECT_FALSE(update->superview());
}

TEST_F(FacadeTest, ForcedUpdateStaysAndMissingTitleShowsNothing)
{
    auto forced = KivuSDKCheckUpdateView::initKivuSDKCheckUpdateViewWithSize(
        {{"title", "New"}, {"content", "x"}, {"update_url", "https://example.com/u"}});
    forced->showKivuSDKUpdateView(window.get());
    EXPECT_FALSE(forced->KivuSDKUpdateClose);
    EXPECT_EQ(forced->KivuSDKUpdateButton->frame().size.width, 320);
    forced->KivuSDKUpdatePressed();
    EXPECT_TRUE(forced->superview());

    ScriptStart();
    server->answer("api/update", AggregationServer::Json(R"({"success":1,"data":{"update_title":""}})"));
    Call("SdkInit");
    ASSERT_TRUE(WaitForAnswers("SdkInit", 1));
    ASSERT_TRUE(WaitForRequests("api/update", 1));
    RunUntil([] { return false; }, 0.2);
    int prompts = 0;
    for (const auto& sub : root->view().subviews())
        prompts += std::dynamic_pointer_cast<KivuSDKCheckUpdateView>(sub) != nullptr;
    EXPECT_EQ(prompts, 0);
}

TEST_F(FacadeTest, RefusingPrivacyEndsTheProcessWithStatusZeroAfterConfirm)
{
    ScriptStart(kPrivacyOn);
    Call("SdkInit");
    ASSERT_TRUE(RunUntil([&] { return Find<KivuSDKPrivacyView>() != nullptr; }));
    auto privacy = Find<KivuSDKPrivacyView>();
    // Refuse, then back: the consent stays up.
    privacy->refuseButtonKivuSDK->sendActionsForControlEvents(platform::UIControlEventTouchUpInside);
    ASSERT_TRUE(TapDialogButton(KivuSDKAlterDialog::kCancelTag));
    EXPECT_TRUE(privacy->superview());
    EXPECT_TRUE(exits.empty());
    // Refuse, then exit: the refusal is stored and the process ends with 0.
    privacy->refuseButtonKivuSDK->sendActionsForControlEvents(platform::UIControlEventTouchUpInside);
    ASSERT_TRUE(TapDialogButton(KivuSDKAlterDialog::kSureTag));
    EXPECT_EQ(exits, std::vector<int>{0});
    EXPECT_FALSE(privacy->superview());
    EXPECT_EQ(KivuSDKPrivacyModel::instance().getKivuSDKValueByKey("privacy_status"), Value("refused"));
    EXPECT_FALSE(KivuSDKPrivacyModel::instance().getKivuSDKValueByKey("accepted_version"));
    RunUntil([] { return false; }, 0.1);
    EXPECT_EQ(velora->count("registerAppId"), 0);
    EXPECT_TRUE(AnswersTo("SdkInit").empty());
}

TEST_F(FacadeTest, PrivacyDecisionTable)
{
    auto& model = KivuSDKPrivacyModel::instance();
    struct Case {
        const char* stored;   // privacy_status, or null
        const char* accepted; // accepted_version, or null
        const char* block;
        bool dialog;
        std::string version;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, false, "14.5"},
        {nullptr, nullptr, R"({"success":0})", false, "14.5"},
        {nullptr, nullptr, R"({"success":1,"data":{"enable_status":0,"privacy_version":"2"}})", false, "14.5"},
        {nullptr, nullptr, R"({"success":1,"data":{"enable_status":1,"ios_version":"15.1"}})", true, "15.1"},
        {"refused", "1.0", R"({"success":1,"data":{"enable_status":1,"privacy_version":"1.0"}})", true, "14.5"},
        {"agreed", nullptr, R"({"success":1,"data":{"enable_status":1,"privacy_version":"1.0.0"}})", false, "14.5"},
        {"agreed", "1.9.0", R"({"success":1,"data":{"enable_status":1,"privacy_version":"1.10.0"}})", true, "14.5"},
        {"agreed", "1.9.0", R"({"success":1,"data":{"enable_status":0,"privacy_version":"1.10.0"}})", false, "14.5"},
        {"agreed", "1.10.0", R"({"success":1,"data":{"enable_status":1,"privacy_version":"1.9.0","ios_version":""}})",
         false, "14.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.block ? c.block : "(none)");
        std::filesystem::remove_all(home / "Documents");
        if (c.stored)
            model.saveKivuSDKValueByKey("privacy_status", c.stored);
        if (c.accepted)
            model.saveKivuSDKValueByKey("accepted_version", c.accepted);
        std::optional<Value> block;
        if (c.block)
            block = Value::parse(c.block);
        int accepted = 0, refused = 0;
        Value result;
        model.checkKivuSDKPrivacy(block ? &*block : nullptr,
                                  [&](const Value& v) {
                                      ++accepted;
                                      result = v;
                                  },
                                  [&](const Value&) { ++refused; });
        RunUntil([] { return false; }, 0.05);
        auto view = Find<KivuSDKPrivacyView>();
        EXPECT_EQ(view != nullptr, c.dialog);
        if (view) {
            EXPECT_EQ(accepted, 0);
            view->agreeBtKivuSDKClicked();
        }
        EXPECT_EQ(accepted, 1);
        EXPECT_EQ(refused, 0);
        EXPECT_EQ(result, Value({{"ios_version", c.version}}));
    }
    EXPECT_GT(KivuSDKPrivacyModel::CompareVersions("1.10.0", "1.9.0"), 0);
    EXPECT_EQ(KivuSDKPrivacyModel::CompareVersions("1.0.0", "1.0.0"), 0);
}

TEST_F(FacadeTest, OfflineStartRunsWhenTheNetworkReturnsAndOnlyOneChainAtATime)
{
    ScriptStart();
    platform::Reachability::SetNetworkStatus(platform::NetworkStatus::NotReachable);
    Call("SdkInit");
    Call("SdkInit"); // a second start while one waits is not a second chain
    RunUntil([] { return false; }, 0.2);
    EXPECT_TRUE(server->requestsTo("api/sdkinit").empty());
    EXPECT_TRUE(ConsoleHas("KivuSDK ======== 2not null"));
    EXPECT_TRUE(ConsoleHas("KivuSDK initialisation already running"));

    platform::Reachability::SetNetworkStatus(platform::NetworkStatus::ReachableViaWiFi);
    ASSERT_TRUE(WaitForAnswers("SdkInit", 1));
    EXPECT_EQ(server->requestsTo("api/sdkinit").size(), 1u);

    // Lost: the alert; back: the chain again, another "true", no second registration.
    platform::Reachability::SetNetworkStatus(platform::NetworkStatus::NotReachable);
    ASSERT_TRUE(RunUntil([&] { return PresentedAlert() != nullptr; }));
    EXPECT_EQ(PresentedAlert()->title, "Network problem");
    EXPECT_TRUE(TapAlertButton("OK"));
    platform::Reachability::SetNetworkStatus(platform::NetworkStatus::ReachableViaWWAN);
    ASSERT_TRUE(WaitForAnswers("SdkInit", 2));
    EXPECT_EQ(AnswersTo("SdkInit"), (std::vector<std::string>{"true", "true"}));
    EXPECT_EQ(server->requestsTo("api/sdkinit").size(), 2u);
    EXPECT_EQ(velora->count("registerAppId"), 1);
    EXPECT_EQ(velora->count("signoutWithCallBack"), 2);
}

TEST_F(FacadeTest, FailedServerInitReportsAfterThreeAndAHalfSecondsAndAnswersNothing)
{
    server->answer("api/sdkinit", {500, "<html/>", "text/html"});
    Call("SdkInit");
    ASSERT_TRUE(RunUntil([&] { return server->requestsTo("api/sdkinit").size() == 2; }));
    RunUntil([] { return false; }, 0.2);
    EXPECT_FALSE(ConsoleHas("initFail : " + Value({{"channel_id", ""},
                                                  {"code", "-2"},
                                                  {"cp_server", ""},
                                                  {"msg", "Timed out"}})
                                               .dump()));
    clock.Advance(3.5);
    RunUntil([] { return false; }, 0.1);
    EXPECT_TRUE(ConsoleHas("initFail : " + Value({{"channel_id", ""},
                                                 {"code", "-2"},
                                                 {"cp_server", ""},
                                                 {"msg", "Timed out"}})
                                              .dump()));
    EXPECT_TRUE(AnswersTo("SdkInit").empty());
    // The chain ended: a new SdkInit starts another.
    ScriptStart();
    Call("SdkInit");
    ASSERT_TRUE(WaitForAnswers("SdkInit", 1));
}

TEST_F(FacadeTest, ChannelInformationWithoutSuccessFailsWithTheServersMessage)
{
    ScriptStart();
    server->answer("api/sdkinit",
                   AggregationServer::Json(InitAnswer("", "", R"({"success":0,"message":"channel closed"})")));
    Call("SdkInit");
    ASSERT_TRUE(RunUntil([&] { return ConsoleHas("initFail : " + Value({{"channel_id", ""},
                                                                       {"code", "-2"},
                                                                       {"cp_server", ""},
                                                                       {"msg", "channel closed"}})
                                                                    .dump()); }));
    EXPECT_TRUE(AnswersTo("SdkInit").empty());
}

TEST_F(FacadeTest, AgeIconPlacementAndFirstStartMarker)
{
    struct Case {
        float x, y;
        double cx, cy;
    } cases[] = {{0.5f, 0.5f, 187, 333}, {1, 0, 350, 31}, {0, 1, 24, 635}, {0, 0, 24, 31}};
    for (const auto& c : cases) {
        auto p = AgeTipsIconKivuSDK::IconCenter(c.x, c.y, 375, 667);
        EXPECT_EQ(p.x, c.cx);
        EXPECT_EQ(p.y, c.cy);
    }
    auto& model = AgeTipsModelKivuSDK::instance();
    model.hideKivuSDKSDKAgeTipsIcon(); // no icon: nothing
    // The icon's image comes from its address, off the main queue.
    const unsigned char png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                 0, 0, 0, 98, 0, 0, 0, 126};
    server->answer("icon.png", {200, std::string(reinterpret_cast<const char*>(png), sizeof png), "image/png"});
    Value off = {{"success", 1},
                 {"data", {{"pos_x", 0.5}, {"pos_y", 0.5}, {"enable_aat_first", false}, {"icon", server->domain(0) + "icon.png"}}}};
    int done = 0;
    model.showKivuSDKSDKAgeTipsIcon(&off, [&] { ++done; });
    ASSERT_TRUE(RunUntil([&] { return done == 1; }));
    EXPECT_FALSE(Find<AgeTipsPageKivuSDK>());
    ASSERT_TRUE(RunUntil([&] { return model.ageTipsIconKivuSDK->ageTipsKivuSDKButton->imageForState(0) != nullptr; }));
    EXPECT_EQ(model.ageTipsIconKivuSDK->ageTipsKivuSDKButton->imageForState(0)->size().width, 98);
    // A later start with the flag set: the marker is written, no notice; the icon keeps its place.
    Value on = Value::parse(R"j({"success":1,"data":{"pos_x":1,"pos_y":1,"enable_aat_first":true,"content_url":"javascript:alert(1)"}})j");
    model.showKivuSDKSDKAgeTipsIcon(&on, [&] { ++done; });
    ASSERT_TRUE(RunUntil([&] { return done == 2; }));
    EXPECT_FALSE(Find<AgeTipsPageKivuSDK>());
    EXPECT_EQ(model.ageTipsIconKivuSDK->center().x, 187);
    // A tap opens the notice; an address that is no web page is not loaded.
    model.ageTipsIconKivuSDK->ageTipsKivuSDKButton->sendActionsForControlEvents(platform::UIControlEventTouchUpInside);
    ASSERT_TRUE(RunUntil([&] { return Find<AgeTipsPageKivuSDK>() != nullptr; }));
    EXPECT_TRUE(Find<AgeTipsPageKivuSDK>()->myViewKivuSDK->loads().empty());
    Value invalid = Value::parse(R"({"success":0})");
    model.showKivuSDKSDKAgeTipsIcon(&invalid, [&] { ++done; });
    EXPECT_EQ(done, 3); // at once, on the caller's thread
}

} // namespace
