#pragma once
// The SDK's extensions of views, labels, buttons and lists: frame accessors,
// corner masks, side lines, label text insets, image and title placement in
// buttons, gradient backgrounds and pull-to-refresh controls. Every plain
// view and label is backed by a gradient layer and every label lays its text
// out through the inset-aware operations; both are installed when the SDK
// library loads.
#include "Platform/UIKit/UIView.h"

#include <functional>
#include <optional>
#include <vector>

// --- Frame accessors
double vl_x(const platform::UIView& v);
double vl_left(const platform::UIView& v);
double vl_y(const platform::UIView& v);
double vl_top(const platform::UIView& v);
double vl_right(const platform::UIView& v);
double vl_bottom(const platform::UIView& v);
double vl_width(const platform::UIView& v);
double vl_height(const platform::UIView& v);
platform::CGSize vl_size(const platform::UIView& v);
double vl_centerX(const platform::UIView& v);
double vl_centerY(const platform::UIView& v);
void setVl_x(platform::UIView& v, double value);
void setVl_left(platform::UIView& v, double value);
void setVl_y(platform::UIView& v, double value);
void setVl_top(platform::UIView& v, double value);
void setVl_right(platform::UIView& v, double value);
void setVl_bottom(platform::UIView& v, double value);
void setVl_width(platform::UIView& v, double value);
void setVl_height(platform::UIView& v, double value);
void setVl_size(platform::UIView& v, platform::CGSize value);
void setVl_centerX(platform::UIView& v, double value);
void setVl_centerY(platform::UIView& v, double value);

// --- Corners and side lines
void vl_addRoundedCorners(platform::UIView& v, unsigned corners, platform::CGSize radii);
void vl_addRoundedCorners(platform::UIView& v, unsigned corners, platform::CGSize radii, platform::CGRect rect);
// Side mask: top 1, bottom 2, left 4, right 8; 0 sets a border all around.
platform::UIView& vl_borderForColor(platform::UIView& v, const platform::UIColor& color, double width, unsigned sides);
std::shared_ptr<platform::CAShapeLayer> vl_addLineOriginPoint(platform::CGPoint from, platform::CGPoint to,
                                                              const platform::UIColor& color, double width);
inline constexpr const char* VLBorderLayerName = "vl_bordLayer";

// --- Label insets (read back in single precision)
platform::UIEdgeInsets vl_edgeInsets(const platform::UILabel& label);
void setVl_edgeInsets(platform::UILabel& label, platform::UIEdgeInsets insets);
platform::CGRect vl_textRectForBounds(const platform::UILabel& label, platform::CGRect bounds, int lines);
void vl_drawTextInRect(platform::UILabel& label, platform::CGRect rect);

// --- Button placement
void vl_setImagePositionWithType(platform::UIButton& b, int type, double spacing);
void vl_setImageUpTitleDownWithSpacing(platform::UIButton& b, double spacing);
void vl_setImageRightTitleLeftWithSpacing(platform::UIButton& b, double spacing);
// content: 0 = the title, anything else = the image.
void vl_setEdgeInsetsWithType(platform::UIButton& b, int content, int marginType, double margin);

// --- Gradients
template <class View = platform::UIView>
std::shared_ptr<View> vl_gradientViewWithColors(const std::vector<platform::UIColor>& colors,
                                                std::optional<std::vector<double>> locations,
                                                platform::CGPoint start, platform::CGPoint end);
void vl_setGradientBackgroundWithColors(platform::UIView& v, const std::vector<platform::UIColor>& colors,
                                        std::optional<std::vector<double>> locations, platform::CGPoint start,
                                        platform::CGPoint end);
void vl_clearGradient(platform::UIView& v);
std::optional<std::vector<platform::UIColor>> vl_colors(const platform::UIView& v);
void setVl_colors(platform::UIView& v, const std::vector<platform::UIColor>& colors);
std::optional<std::vector<double>> vl_locations(const platform::UIView& v);
void setVl_locations(platform::UIView& v, std::optional<std::vector<double>> locations);
platform::CGPoint vl_startPoint(const platform::UIView& v);
void setVl_startPoint(platform::UIView& v, platform::CGPoint p);
platform::CGPoint vl_endPoint(const platform::UIView& v);
void setVl_endPoint(platform::UIView& v, platform::CGPoint p);

// --- Lists
void vl_addPullToRefreshWithHandler(platform::UIScrollView& list, std::function<void()> handler);
void vl_addPagingRefreshWithHandler(platform::UIScrollView& list, std::function<void()> handler);
void vl_triggerPullToRefresh(platform::UIScrollView& list);
void vl_endPullToRefresh(platform::UIScrollView& list);
void vl_endPagingRefresh(platform::UIScrollView& list);
void vl_endRefreshingWithNoMoreData(platform::UIScrollView& list);

template <class View>
std::shared_ptr<View> vl_gradientViewWithColors(const std::vector<platform::UIColor>& colors,
                                                std::optional<std::vector<double>> locations,
                                                platform::CGPoint start, platform::CGPoint end)
{
    auto view = std::make_shared<View>();
    vl_setGradientBackgroundWithColors(*view, colors, std::move(locations), start, end);
    return view;
}
