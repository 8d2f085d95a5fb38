#include "SDK/Velora/UI/VLInterfaceController.h"

#include "Platform/UIKit/UIAnimation.h"
#include "Platform/UIKit/UIScreenExtras.h"
#include "SDK/Velora/Core/VLConfigure.h"
#include "SDK/Velora/Core/VLExtension.h"
#include "SDK/Velora/Core/VLFeature.h"
#include "SDK/Velora/Core/VLStores.h"
#include "SDK/Velora/Login/VLLoginHelper.h"
#include "SDK/Velora/UI/VLInterfaceHelper.h"
#include "SDK/Velora/UI/VLStyle.h"
#include "SDK/Velora/UI/VLUserCentre.h"
#include "SDK/Velora/UI/VLViewExtension.h"

using namespace platform;

namespace {
double S(double v) { return VLScaledLength(v); }

// An image of the SDK bundle; without the bundle a placeholder that still
// names the image, so the choice stays visible.
UIImagePtr SDKImage(const std::string& name)
{
    if (auto image = vl_imagePathForResource(name))
        return image;
    return std::make_shared<UIImage>(CGSize{}, 1.0, name);
}

// The container's own view hands the touches that land on it (beside the
// page and its buttons) to the controller.
class VLInterfaceRootView : public UIView {
public:
    explicit VLInterfaceRootView(VLInterfaceController* owner) : m_Owner(owner) {}
    void touchesBegan(const std::vector<UITouch>& touches) override { m_Owner->touchesBegan(touches); }

private:
    VLInterfaceController* m_Owner;
};
} // namespace

VLInterfaceController::~VLInterfaceController() = default;

long VLInterfaceController::currentInterfaceOrientation() { return DeviceExtras().orientation; }

void VLInterfaceController::loadView()
{
    auto root = std::make_shared<VLInterfaceRootView>(this);
    root->setFrame(UIScreen::mainScreen().bounds());
    setView(root);
}

void VLInterfaceController::viewDidLoad()
{
    UIViewController::viewDidLoad();
    Value stored = VLUserDefault::vl_objectForKey(std::string(VLUserInterfaceHabitKey));
    if (!stored.is_null()) {
        direction = VLUserDefault::vl_boolForKey(std::string(VLUserInterfaceHabitKey)) ? 0 : 1;
    } else {
        direction = 0;
        VLUserDefault::vl_setBool(true, std::string(VLUserInterfaceHabitKey));
    }
    orientation = currentInterfaceOrientation();
    if (VLConfigure::orientationMask() == 24)
        orientation = 3;
    resetSubviews();
}

void VLInterfaceController::viewWillTransitionToSize(CGSize)
{
    orientation = currentInterfaceOrientation();
    UIViewAnimate(0.4, [this] { resetSubviews(); });
}

unsigned VLInterfaceController::supportedInterfaceOrientations() const { return VLConfigure::orientationMask(); }

UIView& VLInterfaceController::topToolView()
{
    if (!m_TopTool) {
        m_TopTool = std::make_shared<UIView>();
        m_TopTool->backgroundColor = vl_themeDarkBgColor();
        m_TopTool->hidden = VLInterfaceHelper::vl_isHorizontalScreenGame();
        m_TopTool->accessibilityIdentifier = "topToolView";
        view().insertSubviewAtIndex(m_TopTool, 0);
    }
    return *m_TopTool;
}

namespace {
// Inserts `control` directly above the tool bar.
void InsertAboveToolBar(UIView& container, UIView& toolBar, std::shared_ptr<UIView> control)
{
    const auto& subs = container.subviews();
    std::size_t index = 0;
    for (std::size_t i = 0; i < subs.size(); ++i)
        if (subs[i].get() == &toolBar)
            index = i + 1;
    container.insertSubviewAtIndex(std::move(control), index);
}
} // namespace

UIButton& VLInterfaceController::serviceButton()
{
    if (!m_Service) {
        UIView& toolBar = topToolView();
        m_Service = std::make_shared<UIButton>();
        m_Service->accessibilityIdentifier = "serviceButton";
        m_Service->setImage(SDKImage("service"), UIControlStateNormal);
        m_Service->titleLabel().font = vl_regularFontOfSize(11);
        m_Service->setTitleColor(vl_themeColor(), UIControlStateNormal);
        if (VLInterfaceHelper::vl_isHorizontalScreenGame()) {
            m_Service->setTitle("客\n服", UIControlStateNormal);
            m_Service->titleLabel().numberOfLines = 2;
            m_Service->backgroundColor = vl_themeDarkBgColor();
            m_Service->setFrame({{0, 0}, {S(36), S(80)}});
            vl_setImagePositionWithType(*m_Service, 2, S(8));
        } else {
            m_Service->setTitle("客服", UIControlStateNormal);
            m_Service->setFrame({{0, 0}, {S(72), S(36)}});
            vl_setImagePositionWithType(*m_Service, 0, S(6));
        }
        m_Service->addTarget([this](UIControl&) { serviceButtonEvent(); }, UIControlEventTouchUpInside);
        InsertAboveToolBar(view(), toolBar, m_Service);
    }
    return *m_Service;
}

UIButton& VLInterfaceController::closeButton()
{
    if (!m_Close) {
        UIView& toolBar = topToolView();
        m_Close = std::make_shared<UIButton>();
        m_Close->accessibilityIdentifier = "closeButton";
        if (VLInterfaceHelper::vl_isHorizontalScreenGame())
            m_Close->setImage(vl_imageResizeTo(SDKImage("close"), {S(36), S(36)}), UIControlStateNormal);
        else
            m_Close->setImage(vl_imageResizeTo(SDKImage("white_close"), {S(15), S(15)}), UIControlStateNormal);
        m_Close->setFrame({{0, 0}, {S(36), S(36)}});
        m_Close->hidden = true;
        m_Close->addTarget([this](UIControl&) { closeButtonEvent(); }, UIControlEventTouchUpInside);
        InsertAboveToolBar(view(), toolBar, m_Close);
    }
    return *m_Close;
}

UIButton& VLInterfaceController::arrowButton()
{
    if (!m_Arrow) {
        m_Arrow = std::make_shared<UIButton>();
        m_Arrow->accessibilityIdentifier = "arrowButton";
        m_Arrow->setFrame({{0, 0}, {S(18), S(28)}});
        m_Arrow->addTarget([this](UIControl&) { arrowButtonEvent(); }, UIControlEventTouchUpInside);
        view().addSubview(m_Arrow);
    }
    return *m_Arrow;
}

void VLInterfaceController::endEditing() { UIViewEndEditing(view()); }

CGRect VLInterfaceController::RootFrame() const
{
    if (VLInterfaceHelper::vl_isHorizontalScreenGame())
        return {{0, 0}, {VLInterfaceHelper::vl_interfaceHorizontalWidth(), VLInterfaceHelper::vl_interfaceHorizontalHeight()}};
    double b = VLInterfaceHelper::vl_isIPhoneXSeries() ? VLInterfaceHelper::vl_safeAreaInsets().bottom : 0;
    return {{0, VLInterfaceHelper::vl_deviceHeight() - VLInterfaceHelper::vl_interfaceVerticalHeight() - b},
            {VLInterfaceHelper::vl_interfaceWidth(), VLInterfaceHelper::vl_interfaceVerticalHeight()}};
}

CGRect VLInterfaceController::PushedFrame() const
{
    if (VLInterfaceHelper::vl_isHorizontalScreenGame())
        return RootFrame();
    return {{0, VLInterfaceHelper::vl_deviceHeight() - VLInterfaceHelper::vl_interfaceVerticalHeight() - S(10)},
            {VLInterfaceHelper::vl_interfaceVerticalWidth(), VLInterfaceHelper::vl_interfaceVerticalHeight()}};
}

void VLInterfaceController::AddPushTransition()
{
    CATransition t;
    t.type = kCATransitionPush;
    t.subtype = direction == 1 ? kCATransitionFromLeft : kCATransitionFromRight;
    t.duration = VLInterfaceHelper::vl_isHorizontalScreenGame() ? 0.6 : 0.4;
    view().layer().addAnimation(t);
}

void VLInterfaceController::setRootView(VLBaseViewPtr page, bool animation)
{
    endEditing();
    bool set = page != nullptr;
    setRootView(std::move(page));
    if (set && animation)
        AddPushTransition();
}

void VLInterfaceController::setRootView(VLBaseViewPtr page)
{
    if (!page)
        return;
    view(); // loads the view and its controls first
    auto old = m_Views;
    for (auto& p : old) {
        p->viewWillDisAppear();
        p->removeFromSuperview();
    }
    m_Views.clear();
    m_RootView = page;
    page->viewWillAppear();
    page->setFrame(RootFrame());
    view().addSubview(page);
    m_Views.push_back(page);
    page->hidden = false;
    page->viewDidAppear();
    resetSubviews();
}

void VLInterfaceController::pushView(VLBaseViewPtr page, bool animated)
{
    if (!page)
        return;
    endEditing();
    page->setFrame(PushedFrame());
    VLBaseViewPtr old = topView();
    if (old) {
        old->viewWillDisAppear();
        old->hidden = true;
    }
    page->hidden = false;
    page->viewWillAppear();
    view().addSubview(page);
    page->viewDidAppear();
    m_Views.push_back(page);
    if (old)
        page->setFrame(old->frame());
    if (animated)
        AddPushTransition();
    resetSubviews();
}

void VLInterfaceController::pushViews(const std::vector<VLBaseViewPtr>& pages, bool animated)
{
    std::vector<VLBaseViewPtr> list;
    for (auto& p : pages)
        if (p)
            list.push_back(p);
    if (list.empty())
        return;
    if (list.size() == 1) {
        pushView(list.front(), animated);
        return;
    }
    VLBaseViewPtr old = topView();
    if (old) {
        old->viewWillDisAppear();
        old->hidden = true;
    }
    for (std::size_t i = 0; i + 1 < list.size(); ++i) {
        auto& p = list[i];
        p->setFrame(PushedFrame());
        p->hidden = true;
        view().addSubview(p);
        if (old)
            p->setFrame(old->frame());
        m_Views.push_back(p);
    }
    pushView(list.back(), animated);
}

void VLInterfaceController::popViewAnimated(bool animated)
{
    endEditing();
    if (m_Views.empty())
        return;
    VLBaseViewPtr top = m_Views.back();
    top->hidden = true;
    top->viewWillDisAppear();
    top->removeFromSuperview();
    m_Views.pop_back();
    if (VLBaseViewPtr now = topView()) {
        now->viewWillAppear();
        now->hidden = false;
        now->viewDidAppear();
    }
    if (animated)
        AddPushTransition();
    resetSubviews();
}

void VLInterfaceController::popToRootViewAnimated(bool animated)
{
    if (m_Views.size() < 2) {
        endEditing();
        return;
    }
    popToView(m_Views.front(), animated);
}

void VLInterfaceController::popToView(const VLBaseViewPtr& page, bool animated)
{
    endEditing();
    auto it = std::find(m_Views.begin(), m_Views.end(), page);
    if (!page || it == m_Views.end())
        return;
    if (page == m_Views.back())
        return; // nothing above it
    VLBaseViewPtr top = m_Views.back();
    top->hidden = true;
    top->viewWillDisAppear();
    top->removeFromSuperview();
    std::size_t keep = static_cast<std::size_t>(it - m_Views.begin()) + 1;
    for (std::size_t i = keep; i < m_Views.size(); ++i)
        m_Views[i]->removeFromSuperview();
    m_Views.resize(keep);
    page->viewWillAppear();
    page->hidden = false;
    page->viewDidAppear();
    if (animated)
        AddPushTransition();
    resetSubviews();
}

void VLInterfaceController::resetSubviews()
{
    VLBaseViewPtr top = topView();
    UIButton& service = serviceButton();
    UIButton& close = closeButton();
    arrowButton();
    if (dynamic_cast<VLNoticeView*>(top.get())) {
        pageType = 2;
        service.hidden = true;
        close.hidden = false;
    } else if (dynamic_cast<VLServicePageView*>(top.get())) {
        pageType = 1;
        service.hidden = true;
        close.hidden = true;
    } else {
        pageType = 0;
        auto feature = VLFeatureSettingHelper::defaultFeature().feature();
        service.hidden = !(feature && feature->service);
        close.hidden = true;
    }
    Layout();
}

void VLInterfaceController::Layout()
{
    VLBaseViewPtr page = topView();
    if (!page || (orientation != 1 && orientation != 3 && orientation != 4))
        return;
    UIButton& service = serviceButton();
    UIButton& close = closeButton();
    UIButton& arrow = arrowButton();
    UIView& tool = topToolView();
    UIButton& ref = pageType == 2 ? close : service;
    const bool left = direction == 0;
    if (orientation == 3 || orientation == 4) {
        double x;
        if (orientation == 4)
            x = left ? 0
                     : VLInterfaceHelper::vl_deviceHeight() - vl_width(*page) -
                           (VLInterfaceHelper::vl_isIPhoneXSeries() ? VLInterfaceHelper::vl_safeAreaInsets().right : 0);
        else
            x = left ? (VLInterfaceHelper::vl_isIPhoneXSeries() ? VLInterfaceHelper::vl_safeAreaInsets().left : 0)
                     : VLInterfaceHelper::vl_deviceHeight() - vl_width(*page);
        setVl_left(*page, x);
        double centre = vl_centerY(*page);
        if (left) {
            setVl_left(service, vl_right(*page));
            setVl_top(service, centre - S(35));
            vl_addRoundedCorners(service, 2 + 8, {S(10), S(10)});
            setVl_left(close, vl_right(*page) + S(10));
            setVl_top(close, centre - S(18));
            setVl_left(arrow, vl_right(ref) + S(20));
            setVl_top(arrow, centre - S(14));
            SetArrowImage("arrow_left");
        } else {
            setVl_right(service, vl_left(*page));
            setVl_top(service, centre - S(35));
            vl_addRoundedCorners(service, 1 + 4, {S(10), S(10)});
            setVl_right(close, vl_left(*page) - S(10));
            setVl_top(close, centre - S(18));
            setVl_right(arrow, vl_left(ref) - S(20));
            setVl_top(arrow, centre - S(14));
            SetArrowImage("arrow_right");
        }
        return;
    }
    // Portrait: the tool bar across the top of the page.
    double w = VLInterfaceHelper::vl_interfaceVerticalWidth();
    setVl_left(*page, left ? 0 : VLInterfaceHelper::vl_deviceWidth() - w);
    vl_addRoundedCorners(*page, left ? 8 : 4, {S(20), S(20)});
    tool.setFrame({{vl_left(*page), vl_top(*page) - S(40)}, {w, S(40)}});
    vl_addRoundedCorners(tool, left ? 2 : 1, {S(20), S(20)});
    if (left) {
        setVl_right(service, vl_right(tool) - S(20));
        setVl_centerY(service, vl_centerY(tool));
        setVl_left(close, S(10));
        setVl_centerY(close, vl_centerY(tool));
        setVl_left(arrow, vl_right(*page) + S(20));
        setVl_top(arrow, vl_top(*page) + S(60));
        SetArrowImage("arrow_left");
    } else {
        setVl_left(service, vl_left(tool) + S(20));
        setVl_centerY(service, vl_centerY(tool));
        setVl_right(close, vl_right(tool) - S(10));
        setVl_centerY(close, vl_centerY(tool));
        setVl_right(arrow, vl_left(*page) - S(20));
        setVl_top(arrow, vl_top(*page) + S(60));
        SetArrowImage("arrow_right");
    }
}

void VLInterfaceController::SetArrowImage(const char* name)
{
    // Read from the resource bundle only when the side changes, not on every
    // layout pass.
    if (m_ArrowImage == name)
        return;
    m_ArrowImage = name;
    arrowButton().setImage(SDKImage(name), UIControlStateNormal);
}

void VLInterfaceController::serviceButtonEvent() { pushView(std::make_shared<VLServicePageView>(), true); }

void VLInterfaceController::closeButtonEvent()
{
    if (auto* notice = dynamic_cast<VLNoticeView*>(topView().get()))
        VLLoginHelper::processLoginWithSelectAccount(notice->altaccount);
}

void VLInterfaceController::arrowButtonEvent()
{
    direction = direction == 0 ? 1 : 0;
    VLUserDefault::vl_setBool(direction == 0, std::string(VLUserInterfaceHabitKey));
    UIViewTransition(view(), 0.6, UIViewAnimationOptionTransitionCrossDissolve, [this] { resetSubviews(); });
}

VLBaseInputAccessoryView::VLBaseInputAccessoryView(CGRect frame) : UIView(frame) { setupUI(); }

void VLBaseInputAccessoryView::setupUI()
{
    m_Label = std::make_shared<UILabel>();
    addSubview(m_Label);
}

void VLBaseInputAccessoryView::setText(const std::string& text, const std::string& subText)
{
    m_Label->text = text + "  " + subText;
    m_Label->font = UIFont::systemFontOfSize(13, UIFontWeight::Medium);
    m_Label->textAlignment = NSTextAlignment::Center;
    std::size_t at = text.empty() ? std::string::npos : m_Label->text.find(text);
    emphasisLocation = at;
    emphasisLength = at == std::string::npos ? 0 : text.size();
}
