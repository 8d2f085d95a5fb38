#include "Platform/UIKit/UIView.h"

#include "Platform/Foundation/MainQueue.h"
#include "Platform/UIKit/UIWindow.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace platform {

namespace {
std::mutex g_FactoryMutex;
UIView::LayerFactory g_LayerFactory;
} // namespace

void UIView::SetDefaultLayerFactory(LayerFactory factory)
{
    std::lock_guard<std::mutex> lock(g_FactoryMutex);
    g_LayerFactory = std::move(factory);
}

UIView::UIView(CGRect frame) : m_Frame(frame)
{
    LayerFactory factory;
    {
        std::lock_guard<std::mutex> lock(g_FactoryMutex);
        factory = g_LayerFactory;
    }
    m_Layer = factory ? factory(*this) : nullptr;
    if (!m_Layer)
        m_Layer = std::make_shared<CALayer>();
    m_Layer->frame = frame;
}

UIView::~UIView()
{
    for (auto& v : m_Subviews)
        v->m_Superview = nullptr;
}

void UIView::setFrame(CGRect frame)
{
    if (frame.size != m_Frame.size)
        m_NeedsLayout = true;
    m_Frame = frame;
    m_Layer->frame = frame;
}

void UIView::setCenter(CGPoint c)
{
    CGRect f = m_Frame;
    f.origin = {c.x - f.size.width / 2, c.y - f.size.height / 2};
    setFrame(f);
}

void UIView::addSubview(std::shared_ptr<UIView> view)
{
    insertSubviewAtIndex(std::move(view), m_Subviews.size());
}

void UIView::insertSubviewAtIndex(std::shared_ptr<UIView> view, std::size_t index)
{
    if (!view || view.get() == this)
        return;
    auto keep = view; // the view may be one of ours already
    if (view->m_Superview)
        view->removeFromSuperview();
    index = std::min(index, m_Subviews.size());
    m_Subviews.insert(m_Subviews.begin() + static_cast<std::ptrdiff_t>(index), keep);
    keep->m_Superview = this;
    keep->NotifyMovedToWindow();
    m_NeedsLayout = true;
}

void UIView::bringSubviewToFront(UIView* view)
{
    auto it = std::find_if(m_Subviews.begin(), m_Subviews.end(), [&](const auto& v) { return v.get() == view; });
    if (it == m_Subviews.end())
        return;
    auto keep = *it;
    m_Subviews.erase(it);
    m_Subviews.push_back(keep);
}

void UIView::removeFromSuperview()
{
    UIView* parent = m_Superview;
    if (!parent)
        return;
    auto keep = shared_from_this(); // stay alive until the end of this call
    auto& subs = parent->m_Subviews;
    subs.erase(std::remove_if(subs.begin(), subs.end(), [&](const auto& v) { return v.get() == this; }), subs.end());
    m_Superview = nullptr;
    NotifyMovedToWindow();
}

void UIView::NotifyMovedToWindow()
{
    didMoveToWindow();
    auto subs = m_Subviews;
    for (auto& v : subs)
        v->NotifyMovedToWindow();
}

bool UIView::isDescendantOfView(const UIView* view) const
{
    for (const UIView* v = this; v; v = v->m_Superview)
        if (v == view)
            return true;
    return false;
}

UIView* UIView::viewWithTag(int t)
{
    if (tag == t)
        return this;
    for (auto& v : m_Subviews)
        if (UIView* found = v->viewWithTag(t))
            return found;
    return nullptr;
}

UIWindow* UIView::window() const { return m_Superview ? m_Superview->window() : nullptr; }

void UIView::layoutIfNeeded()
{
    if (m_NeedsLayout) {
        m_NeedsLayout = false;
        layoutSubviews();
    }
    auto subs = m_Subviews;
    for (auto& v : subs)
        v->layoutIfNeeded();
}

void UIView::sizeToFit()
{
    CGRect f = m_Frame;
    f.size = sizeThatFits(f.size);
    setFrame(f);
}

UIEdgeInsets UIView::safeAreaInsets() const
{
    UIWindow* w = window();
    if (!w || w == this)
        return {};
    // Insets of the window that this view's frame overlaps.
    UIEdgeInsets wi = w->safeAreaInsets();
    CGRect f = frameInWindow();
    CGRect wb = w->bounds();
    return {std::max(0.0, wi.top - f.minY()), std::max(0.0, wi.left - f.minX()),
            std::max(0.0, f.maxY() - (wb.maxY() - wi.bottom)), std::max(0.0, f.maxX() - (wb.maxX() - wi.right))};
}

void UIView::addGestureRecognizer(std::shared_ptr<UIGestureRecognizer> recognizer)
{
    if (!recognizer)
        return;
    recognizer->m_View = this;
    m_Recognizers.push_back(std::move(recognizer));
}

UIView* UIView::hitTest(CGPoint point)
{
    if (hidden || alpha < 0.01 || !userInteractionEnabled || !bounds().contains(point))
        return nullptr;
    for (auto it = m_Subviews.rbegin(); it != m_Subviews.rend(); ++it) {
        CGRect f = (*it)->frame();
        if (UIView* hit = (*it)->hitTest({point.x - f.origin.x, point.y - f.origin.y}))
            return hit;
    }
    return this;
}

CGPoint UIView::convertPointToWindow(CGPoint point) const
{
    const UIView* v = this;
    while (v && !dynamic_cast<const UIWindow*>(v)) {
        point.x += v->m_Frame.origin.x;
        point.y += v->m_Frame.origin.y;
        v = v->m_Superview;
    }
    return point;
}

CGRect UIView::frameInWindow() const { return {convertPointToWindow({0, 0}), m_Frame.size}; }

const std::any* UIView::findAssociatedObject(const std::string& key) const
{
    auto it = m_Associated.find(key);
    return it == m_Associated.end() ? nullptr : &it->second;
}

// --- UILabel

namespace {
std::mutex g_LabelHookMutex;
UILabel::TextRectHook g_TextRectHook;
UILabel::DrawTextHook g_DrawTextHook;
} // namespace

void UILabel::ExchangeTextLayout(TextRectHook textRect, DrawTextHook drawText)
{
    std::lock_guard<std::mutex> lock(g_LabelHookMutex);
    g_TextRectHook = std::move(textRect);
    g_DrawTextHook = std::move(drawText);
}

CGRect UILabel::textRectForBounds(CGRect bounds, int lines) const
{
    TextRectHook hook;
    {
        std::lock_guard<std::mutex> lock(g_LabelHookMutex);
        hook = g_TextRectHook;
    }
    return hook ? hook(*this, bounds, lines) : platformTextRectForBounds(bounds, lines);
}

void UILabel::drawTextInRect(CGRect rect)
{
    DrawTextHook hook;
    {
        std::lock_guard<std::mutex> lock(g_LabelHookMutex);
        hook = g_DrawTextHook;
    }
    if (hook)
        hook(*this, rect);
    else
        platformDrawTextInRect(rect);
}

CGRect UILabel::platformTextRectForBounds(CGRect bounds, int lines) const
{
    CGSize limit = {bounds.size.width, lines > 0 ? lines * font.lineHeight() : 0};
    CGRect r = BoundingRectForText(text, {limit.width, limit.height}, font);
    r.size.width = std::min(r.size.width, std::max(0.0, bounds.size.width));
    r.origin = bounds.origin;
    return r;
}

CGRect UILabel::drawnTextRect()
{
    drawTextInRect(bounds());
    return m_LastTextRect;
}

CGSize UILabel::sizeThatFits(CGSize size) const
{
    CGRect big{{0, 0}, {size.width > 0 ? size.width : 1e9, 1e9}};
    return textRectForBounds(big, numberOfLines).size;
}

// --- UIControl, UIButton, UITextField

void UIControl::sendActionsForControlEvents(unsigned events)
{
    auto actions = m_Actions;
    for (auto& [mask, action] : actions)
        if ((mask & events) && action)
            action(*this);
}

UIButton::UIButton() : UIButton(CGRect{}) {}

UIButton::UIButton(CGRect frame) : UIControl(frame), m_TitleLabel(std::make_shared<UILabel>())
{
    m_TitleLabel->textAlignment = NSTextAlignment::Center;
    m_TitleLabel->font = UIFont::systemFontOfSize(15);
    addSubview(m_TitleLabel);
}

unsigned UIButton::CurrentState() const
{
    if (!enabled)
        return UIControlStateDisabled;
    if (selected)
        return UIControlStateSelected;
    if (highlighted)
        return UIControlStateHighlighted;
    return UIControlStateNormal;
}

void UIButton::setTitle(std::optional<std::string> title, unsigned state)
{
    m_Titles[state] = std::move(title);
    if (auto t = currentTitle())
        m_TitleLabel->text = *t;
    else
        m_TitleLabel->text.clear();
}

std::optional<std::string> UIButton::titleForState(unsigned state) const
{
    auto it = m_Titles.find(state);
    if (it != m_Titles.end() && it->second)
        return it->second;
    if (state != UIControlStateNormal)
        return titleForState(UIControlStateNormal);
    return std::nullopt;
}

std::optional<UIColor> UIButton::titleColorForState(unsigned state) const
{
    auto it = m_TitleColors.find(state);
    if (it != m_TitleColors.end())
        return it->second;
    if (state != UIControlStateNormal)
        return titleColorForState(UIControlStateNormal);
    return std::nullopt;
}

UIImagePtr UIButton::imageForState(unsigned state) const
{
    auto it = m_Images.find(state);
    if (it != m_Images.end() && it->second)
        return it->second;
    if (state != UIControlStateNormal)
        return imageForState(UIControlStateNormal);
    return nullptr;
}

UIImagePtr UIButton::backgroundImageForState(unsigned state) const
{
    auto it = m_Backgrounds.find(state);
    if (it != m_Backgrounds.end() && it->second)
        return it->second;
    if (state != UIControlStateNormal)
        return backgroundImageForState(UIControlStateNormal);
    return nullptr;
}

std::optional<std::string> UIButton::currentTitle() const { return titleForState(CurrentState()); }
UIImagePtr UIButton::currentImage() const { return imageForState(CurrentState()); }

bool UITextField::becomeFirstResponder()
{
    if (m_FirstResponder)
        return true;
    m_FirstResponder = true;
    if (delegate)
        delegate->textFieldDidBeginEditing(*this);
    sendActionsForControlEvents(UIControlEventEditingDidBegin);
    return true;
}

bool UITextField::resignFirstResponder()
{
    if (!m_FirstResponder)
        return true;
    m_FirstResponder = false;
    if (delegate)
        delegate->textFieldDidEndEditing(*this);
    sendActionsForControlEvents(UIControlEventEditingDidEnd);
    return true;
}

// --- Refresh controls

void RefreshComponent::beginRefreshing()
{
    if (m_State == State::Refreshing)
        return;
    m_State = State::Refreshing;
    if (m_Handler)
        DispatchMainAsync(m_Handler);
}

void RefreshComponent::endRefreshing()
{
    if (m_State == State::Refreshing || m_State == State::Pulling)
        m_State = State::Idle;
}

void RefreshComponent::endRefreshingWithNoMoreData() { m_State = State::NoMoreData; }

void RefreshComponent::resetNoMoreData()
{
    if (m_State == State::NoMoreData)
        m_State = State::Idle;
}

void RefreshComponent::setImages(State state, std::vector<UIImagePtr> images, double duration)
{
    m_Images[state] = {std::move(images), duration};
}

const std::vector<UIImagePtr>& RefreshComponent::imagesForState(State state) const
{
    static const std::vector<UIImagePtr> none;
    auto it = m_Images.find(state);
    return it == m_Images.end() ? none : it->second.first;
}

double RefreshComponent::durationForState(State state) const
{
    auto it = m_Images.find(state);
    return it == m_Images.end() ? 0.0 : it->second.second;
}

} // namespace platform

namespace platform {

void UIImageView::startAnimating()
{
    if (animationImages.empty())
        return;
    m_Animating = true;
    m_AnimationStart = MainQueue().GetClock().Now();
}

int UIImageView::animationFrameAt(double now) const
{
    if (!m_Animating || animationImages.empty())
        return -1;
    double cycle = animationDuration > 0 ? animationDuration : animationImages.size() / 30.0;
    double elapsed = std::max(0.0, now - m_AnimationStart);
    if (animationRepeatCount > 0 && elapsed >= cycle * animationRepeatCount)
        return -1;
    double inCycle = std::fmod(elapsed, cycle);
    auto index = static_cast<std::size_t>(inCycle / cycle * animationImages.size());
    return static_cast<int>(std::min(index, animationImages.size() - 1));
}

bool UIImageView::isAnimating() const { return animationFrameAt(MainQueue().GetClock().Now()) >= 0; }

} // namespace platform

namespace platform {

bool UITextView::addLink(const std::string& linkText, const std::string& url)
{
    auto at = text.find(linkText);
    if (linkText.empty() || at == std::string::npos)
        return false;
    links.push_back({at, linkText.size(), url});
    return true;
}

bool UITextView::tapLink(const std::string& linkText)
{
    for (const auto& link : links) {
        if (text.compare(link.location, link.length, linkText) != 0)
            continue;
        std::string url = link.url;
        if (!shouldInteractWithURL || shouldInteractWithURL(url))
            openedURLs.push_back(url);
        return true;
    }
    return false;
}

} // namespace platform
