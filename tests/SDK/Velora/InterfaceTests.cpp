#include "VeloraTestSupport.h"

#include "Platform/UIKit/UITestDriver.h"
#include "SDK/Velora/Login/VLUserController.h"
#include "SDK/Velora/UI/VLHUD.h"
#include "SDK/Velora/UI/VLInterfaceHelper.h"
#include "SDK/Velora/UI/VLStyle.h"

using platform::ProgressHUD;
using platform::UIScreen;
using platform::UIWindow;

TEST_F(VeloraTest, PageSizesFollowScreenAndOrientationMask)
{
    struct Row {
        double w, h;
        unsigned mask;
        double pageW, pageH, ball;
    };
    const Row rows[] = {
        {375, 812, 24, 360, 375, 50},
        {812, 375, 24, 360, 375, 50},  // the current orientation does not matter
        {375, 812, 2, 315, 812 * 0.65, 50},
        {414, 896, 24, 398, 414, 56},
        {414, 896, 26, 414 - 67, 896 * 0.65, 56}, // 26 counts as portrait
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.w << "x" << r.h << " mask " << r.mask);
        UIScreen::mainScreen().configure({r.w, r.h}, 2);
        VLConfigure::setOrientationMask(r.mask);
        EXPECT_EQ(VLInterfaceHelper::vl_isHorizontalScreenGame(), r.mask == 24);
        EXPECT_DOUBLE_EQ(VLInterfaceHelper::vl_interfaceHeight(), r.pageH);
        EXPECT_DOUBLE_EQ(VLInterfaceHelper::vl_suspensionWindowWidth(), r.ball);
        EXPECT_DOUBLE_EQ(VLInterfaceHelper::vl_interfaceWidth(), r.pageW);
    }
    for (unsigned mask : {8u, 16u}) {
        VLConfigure::setOrientationMask(mask);
        EXPECT_TRUE(VLInterfaceHelper::vl_isHorizontalScreenGame());
    }
    VLConfigure::setOrientationMask(30);
    EXPECT_FALSE(VLInterfaceHelper::vl_isHorizontalScreenGame());
    UIScreen::mainScreen().configure({375, 812}, 3);
    EXPECT_EQ(VLScaledLength(-10), -10); // a negative length moves towards zero
}

TEST_F(VeloraTest, WindowsAreFoundByLevelAndTag)
{
    UIWindow game;
    game.makeKeyAndVisible();
    EXPECT_FALSE(VLInterfaceHelper::vl_interfaceWindow());
    EXPECT_FALSE(VLInterfaceHelper::userController());
    EXPECT_EQ(VLInterfaceHelper::vl_topVisibleWindow(), &game);
    EXPECT_EQ(VLInterfaceHelper::vl_gameWindow(), &game);

    UIWindow wrongTag, wrongLevel, sdk, ball;
    wrongTag.windowLevel = VLConfigure::interfaceWindowLevel();
    wrongTag.tag = 31;
    wrongLevel.windowLevel = VLConfigure::suspensionWindowLevel();
    wrongLevel.tag = static_cast<int>(VLConfigure::interfaceWindowTag());
    EXPECT_FALSE(VLInterfaceHelper::vl_interfaceWindow());

    sdk.windowLevel = VLConfigure::interfaceWindowLevel();
    sdk.tag = static_cast<int>(VLConfigure::interfaceWindowTag());
    ball.windowLevel = VLConfigure::suspensionWindowLevel();
    ball.tag = static_cast<int>(VLConfigure::suspensionWindowTag());
    EXPECT_EQ(VLInterfaceHelper::vl_interfaceWindow(), &sdk);
    EXPECT_EQ(VLInterfaceHelper::vl_suspensionWindow(), &ball);
    EXPECT_EQ(VLInterfaceHelper::vl_topVisibleWindow(), &game); // interface window still hidden
    sdk.makeKeyAndVisible();
    EXPECT_EQ(VLInterfaceHelper::vl_topVisibleWindow(), &sdk);
    EXPECT_EQ(VLInterfaceHelper::vl_keyWindow(), &sdk);

    EXPECT_FALSE(VLInterfaceHelper::userController());
    sdk.setRootViewController(std::make_shared<platform::UIViewController>());
    EXPECT_FALSE(VLInterfaceHelper::userController());
    auto controller = std::make_shared<VLUserController>();
    sdk.setRootViewController(controller);
    EXPECT_EQ(VLInterfaceHelper::userController(), controller);

    sdk.hidden = true;
    EXPECT_EQ(VLInterfaceHelper::vl_topVisibleWindow(), &game);
    game.hidden = true;
    EXPECT_EQ(VLInterfaceHelper::vl_topVisibleWindow(), &sdk); // the key window last
}

TEST_F(VeloraTest, NotchedScreensAreKnownByTheirBottomInset)
{
    UIWindow game;
    game.makeKeyAndVisible();
    EXPECT_FALSE(VLInterfaceHelper::vl_isIPhoneXSeries());
    UIScreen::mainScreen().configure({375, 812}, 3);
    UIScreen::mainScreen().safeAreaInsets = {44, 0, 34, 0};
    game.setFrame(UIScreen::mainScreen().bounds());
    EXPECT_TRUE(VLInterfaceHelper::vl_isIPhoneXSeries());
    EXPECT_EQ(VLInterfaceHelper::vl_safeAreaInsets().top, 44);
}

TEST_F(VeloraTest, HudMessagesReplaceEachOtherAndCompleteAfterOneAndAHalfSeconds)
{
    UIWindow game;
    game.makeKeyAndVisible();
    vl_showLoading("", nullptr);
    auto loading = ProgressHUD::HUDForView(game);
    ASSERT_TRUE(loading);
    EXPECT_EQ(loading->mode, ProgressHUD::Mode::Indeterminate);

    int completions = 0;
    vl_showWarn("first", nullptr, [&] { ++completions; });
    vl_showSuccess("second", &game, [&] { ++completions; });
    const auto& recs = ProgressHUD::records();
    ASSERT_EQ(recs.size(), 3u);
    EXPECT_TRUE(recs[0].hidden && recs[0].hiddenAnimated); // the loading HUD went at once, animated
    EXPECT_TRUE(recs[1].hidden);
    EXPECT_FALSE(recs[2].hidden);
    EXPECT_EQ(recs[2].text, "second");
    EXPECT_EQ(recs[2].bezelStyle, ProgressHUD::BezelStyle::SolidColor);
    EXPECT_EQ(recs[2].bezelColor, platform::UIColor::blackColor());
    EXPECT_EQ(recs[2].labelColor, vl_themeColor());
    EXPECT_EQ(recs[2].mode, ProgressHUD::Mode::CustomView);

    platform::UITestDriver::advance(1.4);
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(ProgressHUD::HUDForView(game));
    platform::UITestDriver::advance(0.2);
    EXPECT_EQ(completions, 2); // also the completion of the replaced message
    EXPECT_FALSE(ProgressHUD::HUDForView(game));
    EXPECT_TRUE(game.subviews().empty());

    // vl_hide hides the HUD of the top visible window and no other.
    auto otherPtr = std::make_shared<platform::UIView>();
    game.addSubview(otherPtr);
    vl_showLoading("a", otherPtr.get());
    vl_showLoading("b", nullptr);
    vl_hide();
    EXPECT_FALSE(ProgressHUD::HUDForView(game));
    EXPECT_TRUE(ProgressHUD::HUDForView(*otherPtr));
}

TEST_F(VeloraTest, EmptyViewsCarryImageTitleAndStyle)
{
    auto a = VLEmptyViewHelper::couponEmptyView();
    auto b = VLEmptyViewHelper::discountCouponEmptyView();
    EXPECT_EQ(a->titleText, "暂无代金券");
    EXPECT_EQ(b->titleText, "暂无优惠券");
    EXPECT_EQ(a->detailText, "");
    EXPECT_TRUE(a->ignoreContentInset);
    EXPECT_EQ(a->titleColor, vl_mediumWhiteColor());
    EXPECT_EQ(a->titleFont->pointSize(), 16);
    EXPECT_EQ(VLEmptyViewHelper::normalEmptyView()->titleText, "暂无数据");
}
