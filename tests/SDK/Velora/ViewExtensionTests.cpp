#include "VeloraTestSupport.h"

#include "SDK/Velora/UI/VLViewExtension.h"

using namespace platform;

TEST(VLViewExtension, FrameAccessorsKeepWhatTheyDoNotName)
{
    UIView v(CGRectMake(10, 10, 30, 20));
    EXPECT_EQ(vl_bottom(v), 30);
    setVl_right(v, 100);
    EXPECT_EQ(vl_x(v), 70);
    EXPECT_EQ(vl_width(v), 30);
    setVl_bottom(v, 50);
    EXPECT_EQ(vl_top(v), 30);
    setVl_centerX(v, 0);
    EXPECT_EQ(vl_left(v), -15);
    setVl_size(v, {4, 6});
    EXPECT_EQ(v.frame(), CGRectMake(-15, 30, 4, 6));
}

TEST(VLViewExtension, PlainViewsAndLabelsAreGradientBackedAndLabelsHonourInsets)
{
    UIView v;
    EXPECT_TRUE(dynamic_cast<CAGradientLayer*>(&v.layer()));
    EXPECT_FALSE(vl_colors(v));
    vl_clearGradient(v);
    EXPECT_TRUE(vl_colors(v)->empty());
    EXPECT_EQ(vl_endPoint(v), (CGPoint{1, 1}));
    auto g = vl_gradientViewWithColors<UILabel>({UIColor::whiteColor(), UIColor::blackColor()}, std::vector<double>{0, 1},
                                                {0, 0}, {1, 0});
    auto* layer = dynamic_cast<CAGradientLayer*>(&g->layer());
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->colors.size(), 2u);
    EXPECT_EQ(layer->endPoint, (CGPoint{1, 0}));

    UILabel plain(CGRectMake(0, 0, 100, 40));
    plain.text = "ab";
    plain.font = UIFont::systemFontOfSize(10);
    CGRect before = plain.textRectForBounds(plain.bounds(), 1);
    EXPECT_EQ(before, plain.platformTextRectForBounds(plain.bounds(), 1)); // no insets: the label's own layout
    EXPECT_EQ(plain.drawnTextRect(), plain.bounds());

    setVl_edgeInsets(plain, {1.1, 2, 3, 4});
    EXPECT_FLOAT_EQ(vl_edgeInsets(plain).top, 1.1f);
    CGRect r = plain.textRectForBounds(plain.bounds(), 1);
    EXPECT_DOUBLE_EQ(r.size.width, before.size.width + 6);
    EXPECT_DOUBLE_EQ(r.size.height, before.size.height + vl_edgeInsets(plain).top + 3);
    EXPECT_EQ(plain.drawnTextRect().origin.x, 2);
}

TEST(VLViewExtension, CornersAndSideLines)
{
    UIView v(CGRectMake(0, 0, 40, 20));
    vl_addRoundedCorners(v, UIRectCornerTopLeft | UIRectCornerTopRight, {8, 8});
    auto mask = std::dynamic_pointer_cast<CAShapeLayer>(v.layer().mask);
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->path.rect, v.bounds());
    EXPECT_EQ(mask->path.corners, 3u);

    vl_borderForColor(v, UIColor::whiteColor(), 0.5, 2 | 4);
    ASSERT_EQ(v.layer().sublayers().size(), 2u);
    auto left = std::dynamic_pointer_cast<CAShapeLayer>(v.layer().sublayers()[0]);
    EXPECT_EQ(left->path.points, (std::vector<CGPoint>{{0, 0}, {0, 20}}));
    EXPECT_EQ(left->name, "vl_bordLayer");
    auto bottom = std::dynamic_pointer_cast<CAShapeLayer>(v.layer().sublayers()[1]);
    EXPECT_EQ(bottom->path.points, (std::vector<CGPoint>{{0, 20}, {40, 20}}));
    vl_borderForColor(v, UIColor::whiteColor(), 0.5, 8); // added once per view
    EXPECT_EQ(v.layer().sublayers().size(), 2u);
    vl_borderForColor(v, UIColor::blackColor(), 2, 0);
    EXPECT_EQ(v.layer().borderWidth, 2);
}

TEST(VLViewExtension, ButtonPlacementTable)
{
    UIButton b(CGRectMake(0, 0, 100, 40));
    b.setImage(std::make_shared<UIImage>(CGSize{20, 10}, 2), UIControlStateNormal);
    vl_setImagePositionWithType(b, 1, 5); // no title: its size counts as zero
    EXPECT_EQ(b.imageEdgeInsets, (UIEdgeInsets{0, 5, 0, -5}));
    EXPECT_EQ(b.titleEdgeInsets, (UIEdgeInsets{0, -25, 0, 25}));
    b.setTitle("abcd", UIControlStateNormal); // 4 x 0.5 em of 15 = 30 wide, 18 high
    vl_setImagePositionWithType(b, 2, 4);
    EXPECT_EQ(b.titleEdgeInsets, (UIEdgeInsets{0, -20, -14, 0}));
    EXPECT_EQ(b.imageEdgeInsets, (UIEdgeInsets{-22, 0, 0, -30}));
    auto before = b.imageEdgeInsets;
    vl_setImagePositionWithType(b, 4, 9);
    EXPECT_EQ(b.imageEdgeInsets, before);

    vl_setEdgeInsetsWithType(b, 1, 9, 2); // any other margin type: bottom right
    EXPECT_EQ(b.imageEdgeInsets, (UIEdgeInsets{13, 38, -13, -38}));
    vl_setEdgeInsetsWithType(b, 0, 0, 0); // title at the top, centred across
    EXPECT_EQ(b.titleEdgeInsets, (UIEdgeInsets{-11, 0, 11, 0}));
}

TEST_F(VeloraTest, ListRefreshControlsAreAddedOnceAndTriggered)
{
    UIScrollView list;
    int pulls = 0, pages = 0;
    vl_addPullToRefreshWithHandler(list, [&] { ++pulls; });
    vl_addPullToRefreshWithHandler(list, [&] { pulls += 100; }); // ignored
    vl_addPagingRefreshWithHandler(list, [&] { ++pages; });
    ASSERT_TRUE(list.refreshHeader && list.refreshFooter);
    EXPECT_TRUE(list.refreshHeader->stateLabelHidden);
    EXPECT_TRUE(list.refreshHeader->lastUpdatedTimeLabelHidden);
    EXPECT_TRUE(list.refreshFooter->backStyle);
    EXPECT_EQ(list.refreshHeader->durationForState(RefreshComponent::State::Refreshing), 1.0);

    list.refreshFooter->beginRefreshing();
    vl_triggerPullToRefresh(list);
    EXPECT_FALSE(list.refreshFooter->isRefreshing()); // the footer ends first
    EXPECT_TRUE(list.refreshHeader->isRefreshing());
    loop.RunUntilIdle();
    EXPECT_EQ(pulls, 1);
    EXPECT_EQ(pages, 1);
    vl_endRefreshingWithNoMoreData(list);
    vl_endPullToRefresh(list);
    EXPECT_FALSE(list.refreshHeader->isRefreshing());
    EXPECT_EQ(list.refreshFooter->state(), RefreshComponent::State::Idle);
}
