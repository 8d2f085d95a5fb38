#include "SDK/Velora/UI/VLViewExtension.h"

#include "Platform/RunLoop/ClassRegistry.h"
#include "SDK/Velora/Core/VLExtension.h"
#include "SDK/Velora/UI/VLStyle.h"

#include <array>
#include <cstdio>

using namespace platform;

// Every plain view and label gets a gradient layer, and labels lay out their
// text through the inset-aware operations: installed once, at load.
QUELT_CLASS_LOAD(VLViewExtension)
{
    UIView::SetDefaultLayerFactory([](const UIView&) { return std::make_shared<CAGradientLayer>(); });
    UILabel::ExchangeTextLayout(
        [](const UILabel& l, CGRect b, int lines) { return vl_textRectForBounds(l, b, lines); },
        [](UILabel& l, CGRect r) { vl_drawTextInRect(l, r); });
}

// --- Frame accessors

double vl_x(const UIView& v) { return v.frame().origin.x; }
double vl_left(const UIView& v) { return v.frame().origin.x; }
double vl_y(const UIView& v) { return v.frame().origin.y; }
double vl_top(const UIView& v) { return v.frame().origin.y; }
double vl_right(const UIView& v) { return v.frame().origin.x + v.frame().size.width; }
double vl_bottom(const UIView& v) { return v.frame().origin.y + v.frame().size.height; }
double vl_width(const UIView& v) { return v.frame().size.width; }
double vl_height(const UIView& v) { return v.frame().size.height; }
CGSize vl_size(const UIView& v) { return v.frame().size; }
double vl_centerX(const UIView& v) { return v.center().x; }
double vl_centerY(const UIView& v) { return v.center().y; }

namespace {
template <class F>
void Edit(UIView& v, F f)
{
    CGRect r = v.frame();
    f(r);
    v.setFrame(r);
}
} // namespace

void setVl_x(UIView& v, double x) { Edit(v, [&](CGRect& r) { r.origin.x = x; }); }
void setVl_left(UIView& v, double x) { setVl_x(v, x); }
void setVl_y(UIView& v, double y) { Edit(v, [&](CGRect& r) { r.origin.y = y; }); }
void setVl_top(UIView& v, double y) { setVl_y(v, y); }
void setVl_right(UIView& v, double right) { Edit(v, [&](CGRect& r) { r.origin.x = right - r.size.width; }); }
void setVl_bottom(UIView& v, double bottom) { Edit(v, [&](CGRect& r) { r.origin.y = bottom - r.size.height; }); }
void setVl_width(UIView& v, double w) { Edit(v, [&](CGRect& r) { r.size.width = w; }); }
void setVl_height(UIView& v, double h) { Edit(v, [&](CGRect& r) { r.size.height = h; }); }
void setVl_size(UIView& v, CGSize s) { Edit(v, [&](CGRect& r) { r.size = s; }); }
void setVl_centerX(UIView& v, double x) { v.setCenter({x, v.center().y}); }
void setVl_centerY(UIView& v, double y) { v.setCenter({v.center().x, y}); }

// --- Corners and lines

void vl_addRoundedCorners(UIView& v, unsigned corners, CGSize radii) { vl_addRoundedCorners(v, corners, radii, v.bounds()); }

void vl_addRoundedCorners(UIView& v, unsigned corners, CGSize radii, CGRect rect)
{
    auto mask = std::make_shared<CAShapeLayer>();
    mask->path = UIBezierPath::roundedRect(rect, corners, radii);
    v.layer().mask = mask;
}

std::shared_ptr<CAShapeLayer> vl_addLineOriginPoint(CGPoint from, CGPoint to, const UIColor& color, double width)
{
    auto line = std::make_shared<CAShapeLayer>();
    line->path = UIBezierPath::line(from, to);
    line->strokeColor = color;
    line->fillColor = UIColor::clearColor();
    line->lineWidth = width;
    line->name = VLBorderLayerName;
    return line;
}

UIView& vl_borderForColor(UIView& v, const UIColor& color, double width, unsigned sides)
{
    if (sides == 0) {
        v.layer().borderWidth = width;
        v.layer().borderColor = color;
        return v;
    }
    for (const auto& sub : v.layer().sublayers())
        if (sub->name == VLBorderLayerName)
            return v; // side lines are added once per view
    double w = v.frame().size.width, h = v.frame().size.height;
    if (sides & 4)
        v.layer().addSublayer(vl_addLineOriginPoint({0, 0}, {0, h}, color, width));
    if (sides & 8)
        v.layer().addSublayer(vl_addLineOriginPoint({w, 0}, {w, h}, color, width));
    if (sides & 1)
        v.layer().addSublayer(vl_addLineOriginPoint({0, 0}, {w, 0}, color, width));
    if (sides & 2)
        v.layer().addSublayer(vl_addLineOriginPoint({0, h}, {w, h}, color, width));
    return v;
}

// --- Label insets

namespace {
constexpr const char* kInsetsKey = "vl_edgeInsets";
}

UIEdgeInsets vl_edgeInsets(const UILabel& label)
{
    const std::any* a = label.findAssociatedObject(kInsetsKey);
    if (!a)
        return {};
    auto v = std::any_cast<std::array<double, 4>>(*a);
    return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]), static_cast<float>(v[3])};
}

void setVl_edgeInsets(UILabel& label, UIEdgeInsets i)
{
    label.associatedObject(kInsetsKey) = std::array<double, 4>{i.top, i.left, i.bottom, i.right};
}

CGRect vl_textRectForBounds(const UILabel& label, CGRect b, int lines)
{
    UIEdgeInsets i = vl_edgeInsets(label);
    CGRect r = label.platformTextRectForBounds(UIEdgeInsetsInsetRect(b, i), lines);
    return {{r.origin.x - i.left, r.origin.y - i.top},
            {r.size.width + (i.left + i.right), r.size.height + (i.top + i.bottom)}};
}

void vl_drawTextInRect(UILabel& label, CGRect rect)
{
    label.platformDrawTextInRect(UIEdgeInsetsInsetRect(rect, vl_edgeInsets(label)));
}

// --- Buttons

namespace {
CGSize ImageSize(const UIButton& b)
{
    auto img = b.imageForState(UIControlStateNormal);
    return img ? img->size() : CGSize{};
}

CGSize TitleSize(const UIButton& b)
{
    auto t = b.titleForState(UIControlStateNormal);
    if (!t || t->empty())
        return {};
    return SizeOfText(*t, b.titleLabel().font);
}
} // namespace

void vl_setImagePositionWithType(UIButton& b, int type, double s)
{
    CGSize is = ImageSize(b), ts = TitleSize(b);
    double iw = is.width, ih = is.height, tw = ts.width, th = ts.height;
    switch (type) {
    case 0:
        b.titleEdgeInsets = {0, s, 0, -s};
        b.imageEdgeInsets = {0, -s, 0, s};
        break;
    case 1:
        b.titleEdgeInsets = {0, -(iw + s), 0, iw + s};
        b.imageEdgeInsets = {0, tw + s, 0, -(tw + s)};
        break;
    case 2:
        b.titleEdgeInsets = {0, -iw, -(ih + s), 0};
        b.imageEdgeInsets = {-(th + s), 0, 0, -tw};
        break;
    case 3:
        b.titleEdgeInsets = {-(ih + s), -iw, 0, 0};
        b.imageEdgeInsets = {0, 0, -(th + s), -tw};
        break;
    default:
        break;
    }
}

void vl_setImageUpTitleDownWithSpacing(UIButton& b, double s) { vl_setImagePositionWithType(b, 2, s); }
void vl_setImageRightTitleLeftWithSpacing(UIButton& b, double s) { vl_setImagePositionWithType(b, 1, s); }

void vl_setEdgeInsetsWithType(UIButton& b, int content, int marginType, double margin)
{
    CGSize cs = content == 0 ? TitleSize(b) : ImageSize(b);
    double H = (b.frame().size.width - cs.width) / 2 - margin;
    double V = (b.frame().size.height - cs.height) / 2 - margin;
    static const int factors[8][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    int t = (marginType >= 0 && marginType < 8) ? marginType : 7;
    double fx = factors[t][0], fy = factors[t][1];
    UIEdgeInsets insets{V * fy, H * fx, -V * fy, -H * fx};
    if (content == 0)
        b.titleEdgeInsets = insets;
    else
        b.imageEdgeInsets = insets;
}

// --- Gradients

namespace {
struct Gradient {
    std::optional<std::vector<UIColor>> colors;
    std::optional<std::vector<double>> locations;
    CGPoint start{0, 0}, end{0, 0};
};
constexpr const char* kGradientKey = "vl_gradient";

Gradient Get(const UIView& v)
{
    const std::any* a = v.findAssociatedObject(kGradientKey);
    return a ? std::any_cast<Gradient>(*a) : Gradient{};
}
template <class F>
void Update(UIView& v, F f)
{
    Gradient g = Get(v);
    f(g);
    v.associatedObject(kGradientKey) = g;
}
CAGradientLayer* Layer(UIView& v) { return dynamic_cast<CAGradientLayer*>(&v.layer()); }
} // namespace

std::optional<std::vector<UIColor>> vl_colors(const UIView& v) { return Get(v).colors; }
void setVl_colors(UIView& v, const std::vector<UIColor>& colors)
{
    Update(v, [&](Gradient& g) { g.colors = colors; });
    if (auto* l = Layer(v))
        l->colors = colors;
}
std::optional<std::vector<double>> vl_locations(const UIView& v) { return Get(v).locations; }
void setVl_locations(UIView& v, std::optional<std::vector<double>> locations)
{
    Update(v, [&](Gradient& g) { g.locations = locations; });
    if (auto* l = Layer(v))
        l->locations = locations;
}
CGPoint vl_startPoint(const UIView& v) { return Get(v).start; }
void setVl_startPoint(UIView& v, CGPoint p)
{
    Update(v, [&](Gradient& g) { g.start = p; });
    if (auto* l = Layer(v))
        l->startPoint = p;
}
CGPoint vl_endPoint(const UIView& v) { return Get(v).end; }
void setVl_endPoint(UIView& v, CGPoint p)
{
    Update(v, [&](Gradient& g) { g.end = p; });
    if (auto* l = Layer(v))
        l->endPoint = p;
}

void vl_setGradientBackgroundWithColors(UIView& v, const std::vector<UIColor>& colors,
                                        std::optional<std::vector<double>> locations, CGPoint start, CGPoint end)
{
    setVl_colors(v, colors);
    setVl_locations(v, std::move(locations));
    setVl_startPoint(v, start);
    setVl_endPoint(v, end);
}

void vl_clearGradient(UIView& v) { vl_setGradientBackgroundWithColors(v, {}, std::nullopt, {0, 0}, {1, 1}); }

// --- Lists

namespace {
std::vector<UIImagePtr> LoadingFrames()
{
    std::vector<UIImagePtr> frames;
    char name[32];
    for (int i = 0; i <= 72; ++i) {
        std::snprintf(name, sizeof name, "loading/loading_%d", i);
        auto img = vl_imagePathForCommonResource(name, "png");
        if (!img)
            continue; // a frame missing from the bundle is left out
        frames.push_back(vl_imageResizeTo(img, {img->size().width * 0.3, img->size().height * 0.3}));
    }
    return frames;
}

void SetFrames(RefreshComponent& c, const std::vector<UIImagePtr>& frames)
{
    c.setImages(RefreshComponent::State::Pulling, frames, 1.0);
    c.setImages(RefreshComponent::State::Refreshing, frames, 1.0);
    c.setImages(RefreshComponent::State::Idle, frames, 1.0);
}
} // namespace

void vl_addPullToRefreshWithHandler(UIScrollView& list, std::function<void()> handler)
{
    if (list.refreshHeader)
        return;
    auto header = std::make_shared<RefreshHeader>(std::move(handler));
    header->lastUpdatedTimeLabelHidden = true;
    header->stateLabelHidden = true;
    header->automaticallyChangeAlpha = true;
    SetFrames(*header, LoadingFrames());
    list.refreshHeader = header;
}

void vl_addPagingRefreshWithHandler(UIScrollView& list, std::function<void()> handler)
{
    if (list.refreshFooter)
        return;
    auto footer = std::make_shared<RefreshFooter>(std::move(handler));
    footer->backStyle = true;
    footer->stateLabelHidden = true;
    footer->automaticallyChangeAlpha = true;
    SetFrames(*footer, LoadingFrames());
    list.refreshFooter = footer;
}

void vl_triggerPullToRefresh(UIScrollView& list)
{
    if (list.refreshFooter)
        list.refreshFooter->endRefreshing();
    if (list.refreshHeader)
        list.refreshHeader->beginRefreshing();
}

void vl_endPullToRefresh(UIScrollView& list)
{
    if (list.refreshHeader)
        list.refreshHeader->endRefreshing();
    if (list.refreshFooter)
        list.refreshFooter->resetNoMoreData();
}

void vl_endPagingRefresh(UIScrollView& list)
{
    if (list.refreshFooter)
        list.refreshFooter->endRefreshing();
}

void vl_endRefreshingWithNoMoreData(UIScrollView& list)
{
    if (list.refreshFooter)
        list.refreshFooter->endRefreshingWithNoMoreData();
}
