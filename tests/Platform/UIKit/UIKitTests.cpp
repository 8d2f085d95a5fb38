#include "Platform/Foundation/MainQueue.h"
#include "Platform/UIKit/ProgressHUD.h"
#include "Platform/UIKit/UITestDriver.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindow.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {
class UIKitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetMainQueue(&loop);
        UIApplication::sharedApplication().resetForTesting();
        ProgressHUD::clearRecords();
    }
    void TearDown() override { SetMainQueue(nullptr); }
    ManualClock clock;
    RunLoop loop{clock};
};

class RecordingDelegate : public UITextFieldDelegate {
public:
    bool textFieldShouldChangeCharacters(UITextField& f, std::size_t loc, std::size_t len,
                                         const std::string& s) override
    {
        calls.push_back(loc);
        return s != "x"; // refuses "x"
    }
    std::vector<std::size_t> calls;
};
} // namespace

TEST_F(UIKitTest, WindowsAreListedByLevelAndOneIsKey)
{
    UIWindow game, overlay, sdk;
    sdk.windowLevel = UIWindowLevelNormal + 30;
    overlay.windowLevel = UIWindowLevelNormal + 20;
    game.makeKeyAndVisible();
    auto ws = UIApplication::sharedApplication().windows();
    ASSERT_EQ(ws.size(), 3u);
    EXPECT_EQ(ws[0], &game);
    EXPECT_EQ(ws[1], &overlay);
    EXPECT_EQ(ws[2], &sdk);
    EXPECT_TRUE(game.isKeyWindow());
    EXPECT_TRUE(overlay.hidden);
    sdk.makeKeyAndVisible();
    EXPECT_FALSE(game.isKeyWindow());
    EXPECT_EQ(UIApplication::sharedApplication().keyWindow(), &sdk);
    {
        UIWindow temporary;
        EXPECT_EQ(UIApplication::sharedApplication().windows().size(), 4u);
    }
    EXPECT_EQ(UIApplication::sharedApplication().windows().size(), 3u);
}

TEST_F(UIKitTest, TapsReachTheTopmostControlOrRecogniserAndTypingAsksTheDelegate)
{
    UIWindow w(CGRectMake(0, 0, 300, 300));
    w.makeKeyAndVisible();
    auto panel = std::make_shared<UIView>(CGRectMake(10, 10, 200, 200));
    int panelTaps = 0, buttonTaps = 0;
    panel->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>([&](auto&) { ++panelTaps; }));
    auto button = std::make_shared<UIButton>(CGRectMake(20, 20, 50, 30));
    button->setTitle("OK", UIControlStateNormal);
    button->addTarget([&](UIControl&) { ++buttonTaps; }, UIControlEventTouchUpInside);
    panel->addSubview(button);
    w.addSubview(panel);

    EXPECT_TRUE(UITestDriver::tap(*button));
    EXPECT_TRUE(UITestDriver::tapAt(w, {15, 15})); // beside the button, on the panel
    EXPECT_FALSE(UITestDriver::tapAt(w, {250, 250}));
    EXPECT_EQ(buttonTaps, 1);
    EXPECT_EQ(panelTaps, 1);
    EXPECT_EQ(UITestDriver::findButton(w, "OK"), button.get());

    button->enabled = false;
    EXPECT_FALSE(UITestDriver::tap(*button));
    panel->hidden = true;
    EXPECT_FALSE(UITestDriver::tapAt(w, {15, 15}));

    UITextField field;
    RecordingDelegate d;
    field.delegate = &d;
    int changes = 0;
    field.addTarget([&](UIControl&) { ++changes; }, UIControlEventEditingChanged);
    UITestDriver::typeText(field, "a中x😀");
    EXPECT_EQ(field.text, "a中😀");
    EXPECT_EQ(d.calls, (std::vector<std::size_t>{0, 1, 2, 2})); // UTF-16 positions
    EXPECT_EQ(changes, 3);
    EXPECT_TRUE(field.isFirstResponder());
}

TEST_F(UIKitTest, HudRecordsWhatItShowsAndHidesOnTheMainQueueClock)
{
    UIWindow w;
    w.makeKeyAndVisible();
    auto hud = ProgressHUD::showHUDAddedTo(w, true);
    hud->label().text = "saved";
    hud->mode = ProgressHUD::Mode::Text;
    hud->removeFromSuperViewOnHide = true;
    hud->hideAnimatedAfterDelay(true, 1.5);
    EXPECT_EQ(ProgressHUD::HUDForView(w), hud);
    UITestDriver::advance(1.4);
    EXPECT_EQ(ProgressHUD::HUDForView(w), hud);
    UITestDriver::advance(0.2);
    EXPECT_FALSE(ProgressHUD::HUDForView(w));
    EXPECT_TRUE(w.subviews().empty());
    ASSERT_EQ(ProgressHUD::records().size(), 1u);
    const auto& r = ProgressHUD::records()[0];
    EXPECT_EQ(r.text, "saved");
    EXPECT_EQ(r.view, &w);
    EXPECT_TRUE(r.hidden);
    EXPECT_DOUBLE_EQ(r.hiddenAt - r.shownAt, 1.5);
    EXPECT_FALSE(ProgressHUD::hideHUDForView(w, true));
}

TEST_F(UIKitTest, PresentingRunsCompletionOnTheMainQueueAndAlertsDismissOnTap)
{
    UIWindow w;
    w.makeKeyAndVisible();
    auto root = std::make_shared<UIViewController>();
    w.setRootViewController(root);
    auto alert = UIAlertController::alertControllerWithTitle("T", "M", UIAlertControllerStyle::Alert);
    bool handled = false, presented = false;
    alert->addAction({"我已知晓", UIAlertActionStyle::Default, [&](const UIAlertAction&) { handled = true; }});
    root->presentViewController(alert, true, [&] { presented = true; });
    EXPECT_FALSE(presented); // never inside the call
    UITestDriver::drain();
    EXPECT_TRUE(presented);
    EXPECT_EQ(root->presentedViewController(), alert);
    EXPECT_TRUE(alert->view().isDescendantOfView(&w));
    EXPECT_TRUE(alert->tapActionWithTitle("我已知晓"));
    EXPECT_TRUE(handled);
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_FALSE(alert->view().isDescendantOfView(&w));
}
