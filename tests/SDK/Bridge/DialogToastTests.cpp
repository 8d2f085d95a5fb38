// The alert dialog, the notice card, the toast and the waiting message.
#include "BridgeTestSupport.h"

#include "Platform/UIKit/UITestDriver.h"
#include "SDK/Bridge/KivuSDK/KivuSDKAlterDialog.h"

using platform::CGRectMake;
using platform::Value;

namespace {

class DialogTest : public BridgeTest {
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        WriteTable(bridgetest::DefaultTable());
        window = std::make_shared<platform::UIWindow>(CGRectMake(0, 0, 375, 667));
        root = std::make_shared<platform::UIViewController>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        BridgeTest::TearDown();
        window.reset();
        root.reset();
    }
    std::shared_ptr<platform::UIWindow> window;
    std::shared_ptr<platform::UIViewController> root;
};

double Line(double size) { return platform::UIFont::systemFontOfSize(size).lineHeight(); }

TEST_F(DialogTest, ButtonLayoutsAndResultTags)
{
    struct Case {
        std::optional<std::string> sure, cancel;
        std::vector<std::pair<int, platform::CGRect>> buttons; // tag, frame relative to the button row
        int tapTag;
    };
    const std::vector<Case> cases = {
        {"OK", "Cancel", {{1, CGRectMake(0, 0, 159, 40)}, {2, CGRectMake(160, 0, 160, 40)}}, 1},
        {"OK", "Cancel", {{1, CGRectMake(0, 0, 159, 40)}, {2, CGRectMake(160, 0, 160, 40)}}, 2},
        {"OK", std::nullopt, {{2, CGRectMake(0, 0, 320, 40)}}, 2},
        {std::nullopt, "Cancel", {{1, CGRectMake(0, 0, 320, 40)}}, 1},
    };
    for (const auto& c : cases) {
        auto dialog = KivuSDKAlterDialog::initKivuSDKAlterDialog("Title", "Short message", c.sure, c.cancel);
        std::vector<int> results;
        dialog->setResultIndexKivuSDK([&](int tag) {
            results.push_back(tag);
            EXPECT_NE(dialog->superview(), nullptr); // the block runs before the dialog goes
        });
        dialog->showKivuSDKAlertView(1);
        EXPECT_EQ(dialog->superview(), window.get());
        EXPECT_EQ(dialog->frame(), platform::UIScreen::mainScreen().bounds());
        EXPECT_EQ(dialog->msgKivuSDKLbl->textAlignment, platform::NSTextAlignment::Center);
        double row = dialog->lineKivuSDKView->frame().maxY();
        for (const auto& [tag, frame] : c.buttons) {
            auto& button = tag == 1 ? dialog->cancleBtnKivuSDK : dialog->sureBtnKivuSDK;
            ASSERT_TRUE(button);
            EXPECT_EQ(button->tag, tag);
            EXPECT_EQ(button->frame(), CGRectMake(frame.origin.x, row, frame.size.width, 40));
            auto mask = std::dynamic_pointer_cast<platform::CAShapeLayer>(button->layer().mask);
            ASSERT_TRUE(mask);
            EXPECT_EQ(mask->path.cornerRadii, (platform::CGSize{10, 10}));
        }
        EXPECT_EQ(static_cast<bool>(dialog->verLineKivuSDKView), c.buttons.size() == 2);
        if (c.sure && !c.cancel) {
            EXPECT_EQ(dialog->sureBtnKivuSDK->backgroundImageForState(0)->source(), "color(1.0000,0.4471,0.0000,1.0000)");
            EXPECT_EQ(dialog->sureBtnKivuSDK->titleColorForState(0), platform::UIColor::whiteColor());
        }
        // The card ends at the last button and sits in the middle.
        auto card = dialog->alertDialogViewKivuSDK->frame();
        EXPECT_EQ(card.size.width, 320);
        EXPECT_EQ(card.size.height, row + 40);
        EXPECT_EQ(card.midX(), 375 / 2.0);
        EXPECT_EQ(card.midY(), 667 / 2.0);
        EXPECT_EQ(dialog->showAnimation.fromScale, 0.9);
        auto& tapped = c.tapTag == 1 ? dialog->cancleBtnKivuSDK : dialog->sureBtnKivuSDK;
        tapped->sendActionsForControlEvents(platform::UIControlEventTouchUpInside);
        EXPECT_EQ(results, (std::vector<int>{c.tapTag}));
        EXPECT_EQ(dialog->superview(), nullptr);
    }
}

TEST_F(DialogTest, TitleAndMessageLayoutWithLongMessagesScrolling)
{
    // With a title: title centred at y 10, message 10 below it.
    auto dialog = KivuSDKAlterDialog::initKivuSDKAlterDialog("Title", "One line", "OK", std::nullopt);
    auto title = dialog->titleLbInDialogViewKivuSDK->frame();
    EXPECT_EQ(title.origin.y, 10);
    EXPECT_EQ(title.midX(), 160);
    EXPECT_EQ(title.size.height, Line(16));
    auto scroll = dialog->scrollViewInDialogViewKivuSDK->frame();
    EXPECT_EQ(scroll, CGRectMake(5, title.maxY() + 10, 310, Line(13)));
    EXPECT_EQ(dialog->lineKivuSDKView->frame().origin.y, scroll.maxY() + 10);

    // Without a title the message starts 10 below the card's top.
    auto untitled = KivuSDKAlterDialog::initKivuSDKAlterDialog(std::nullopt, "One line", "OK", std::nullopt);
    EXPECT_EQ(untitled->titleLbInDialogViewKivuSDK, nullptr);
    EXPECT_EQ(untitled->scrollViewInDialogViewKivuSDK->frame().origin.y, 10);

    // A long message scrolls inside 240 points; its lines stand 3 points apart.
    std::string longText(60 * 20, 'w'); // 20 lines of 60 half-em characters at 13 points
    auto tall = KivuSDKAlterDialog::initKivuSDKAlterDialog("T", longText, "OK", "No");
    double h = tall->msgKivuSDKLbl->frame().size.height;
    EXPECT_GT(h, 240);
    EXPECT_EQ(tall->scrollViewInDialogViewKivuSDK->frame().size.height, 240);
    EXPECT_EQ(tall->scrollViewInDialogViewKivuSDK->contentSize, (platform::CGSize{310, h}));
    int lines = static_cast<int>(std::lround((h + 3) / (Line(13) + 3)));
    EXPECT_DOUBLE_EQ(h, lines * Line(13) + (lines - 1) * 3);
}

TEST_F(DialogTest, NoticeCardLayoutAndConfirm)
{
    auto notice = KivuSDKNoticeView::initKivuSDKNoticeViewWithSize(Value{{"title", "News"}, {"content", "a\nb\nc"}});
    // Three short paragraphs: five line heights.
    platform::UIFont font = platform::UIFont::systemFontOfSize(15);
    double lineHeight = platform::SizeOfText("c", font).height;
    EXPECT_EQ(notice->scrollView->contentSize.height, std::floor(lineHeight * 5));
    EXPECT_EQ(notice->scrollView->frame(), CGRectMake(10, 60, 300, 210));
    EXPECT_EQ(notice->KivuSDKNoticeAlertView->frame(), CGRectMake((375 - 320) / 2.0, (667 - 320) / 2.0, 320, 320));
    EXPECT_EQ(notice->titleLabel->text, "News");
    EXPECT_EQ(notice->sureButton->currentTitle(), "OK");
    EXPECT_EQ(notice->sureButton->frame(), CGRectMake(0, 280, 320, 40));

    notice->showKivuSDKNoticeView(&root->view());
    EXPECT_EQ(notice->superview(), &root->view());
    EXPECT_EQ(root->view().subviews().back().get(), notice.get());
    EXPECT_EQ(notice->frame(), root->view().bounds());
    notice->sureButton->sendActionsForControlEvents(platform::UIControlEventTouchUpInside);
    EXPECT_EQ(notice->superview(), nullptr);

    // A long text scrolls; the card stays 320 x 320.
    auto tall = KivuSDKNoticeView::initKivuSDKNoticeViewWithSize(Value{{"content", std::string(4000, 'x')}});
    EXPECT_GT(tall->scrollView->contentSize.height, 210);
    EXPECT_EQ(tall->KivuSDKNoticeAlertView->frame().size, (platform::CGSize{320, 320}));
}

TEST_F(DialogTest, ToastStaysThreeSecondsAndReusesTheSharedHud)
{
    auto& utils = KivuSDKUtils::getSharedInstance();
    utils.showKivuSDKToastMsg("no view", nullptr);
    loop.RunUntilIdle();
    EXPECT_TRUE(ConsoleHas("KivuSDK view =================== NULL"));
    EXPECT_EQ(utils.processKivuSDK(), nullptr);

    // From a worker thread: shown on the main queue.
    std::thread([&] { utils.showKivuSDKToastMsg("first", &root->view()); }).join();
    loop.RunUntilIdle();
    auto hud = utils.processKivuSDK();
    ASSERT_TRUE(hud);
    EXPECT_EQ(hud->superview(), &root->view());
    EXPECT_EQ(hud->label().text, "first");
    EXPECT_EQ(hud->label().font.pointSize(), 11);
    EXPECT_EQ(hud->mode, platform::ProgressHUD::Mode::CustomView);
    auto image = std::dynamic_pointer_cast<platform::UIImageView>(hud->customView);
    ASSERT_TRUE(image && image->image);
    EXPECT_EQ(image->image->source(), "KivuSDK_checkmark");
    platform::UITestDriver::advance(2.9);
    EXPECT_EQ(hud->superview(), &root->view());
    platform::UITestDriver::advance(0.2);
    EXPECT_EQ(hud->superview(), nullptr);
    EXPECT_EQ(utils.processKivuSDK(), hud); // kept for the next toast

    platform::UIView other(CGRectMake(0, 0, 100, 100));
    auto otherPtr = std::make_shared<platform::UIView>(CGRectMake(0, 0, 100, 100));
    utils.showKivuSDKToastMsg("second", otherPtr.get());
    loop.RunUntilIdle();
    EXPECT_EQ(utils.processKivuSDK(), hud);
    EXPECT_EQ(hud->superview(), otherPtr.get());
    EXPECT_EQ(hud->label().text, "second");
}

TEST_F(DialogTest, WaitingMessageCyclesSixSuffixesUntilHidden)
{
    auto& utils = KivuSDKUtils::getSharedInstance();
    utils.hideKivuSDKNetAccessToastMsg(); // nothing shown: nothing happens
    utils.showKivuSDKNetAccessToastMsg("Waiting", nullptr);
    EXPECT_EQ(utils.processKivuSDK(), nullptr);

    utils.showKivuSDKNetAccessToastMsg("Waiting", &root->view());
    auto hud = utils.processKivuSDK();
    ASSERT_TRUE(hud);
    EXPECT_EQ(hud->label().text, "Waiting");
    std::vector<std::string> seen;
    for (int i = 0; i < 7; ++i) {
        platform::UITestDriver::advance(0.5);
        seen.push_back(hud->label().text);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"Waiting.", "Waiting..", "Waiting...", "Waiting....", "Waiting.....",
                                              "Waiting......", "Waiting."}));
    utils.hideKivuSDKNetAccessToastMsg();
    EXPECT_EQ(utils.processKivuSDK(), nullptr);
    EXPECT_EQ(hud->superview(), nullptr);
    platform::UITestDriver::advance(2);
    EXPECT_EQ(hud->label().text, "Waiting."); // the cycle stopped
    EXPECT_EQ(loop.PendingCount(), 1u);       // only the ten-minute wait is left
}

} // namespace
