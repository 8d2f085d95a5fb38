#include "SDK/Velora/UI/VLAlertView.h"

#include "Platform/UIKit/UIWindow.h"
#include "SDK/Velora/UI/VLInterfaceHelper.h"
#include "SDK/Velora/UI/VLStyle.h"
#include "SDK/Velora/UI/VLViewExtension.h"

#include <algorithm>

using namespace platform;

namespace {
double S(double v) { return VLScaledLength(v); }
// The platform's named colours.
UIColor LightGray() { return UIColor::colorWithWhite(2.0 / 3.0, 1); }
UIColor DarkGray() { return UIColor::colorWithWhite(1.0 / 3.0, 1); }
UIColor SystemBlue() { return UIColor::colorWithRed(0, 122.0 / 255, 1, 1); }
UIColor SystemRed() { return UIColor::colorWithRed(1, 59.0 / 255, 48.0 / 255, 1); }
} // namespace

// --- buttons

VLAlertButton::VLAlertButton(const std::string& title, Handler handler) : buttonClickedBlock(std::move(handler))
{
    titleLabel().font = vl_regularFontOfSize(17);
    setTitleColor(UIColor::blackColor(), UIControlStateNormal);
    setTitleColor(DarkGray(), UIControlStateHighlighted);
    setTitle(title, UIControlStateNormal);
    m_Horizontal = std::make_shared<CALayer>();
    m_Vertical = std::make_shared<CALayer>();
    m_Horizontal->name = "horizontalLine";
    m_Vertical->name = "verticalLine";
    UIColor line = vl_colorWithColor(UIColor::whiteColor(), 0.3);
    m_LineColor = line;
    m_Horizontal->backgroundColor = line;
    m_Vertical->backgroundColor = line;
    layer().addSublayer(m_Horizontal);
    layer().addSublayer(m_Vertical);
    addTarget([this](UIControl&) { handlerClicked(); }, UIControlEventTouchUpInside);
}

std::shared_ptr<VLAlertButton> VLAlertButton::buttonWithTitle(const std::string& title, Handler handler)
{
    return std::make_shared<VLAlertButton>(title, std::move(handler));
}

void VLAlertButton::setLineColor(UIColor color)
{
    m_LineColor = color;
    m_Horizontal->backgroundColor = color;
    m_Vertical->backgroundColor = color;
}

void VLAlertButton::handlerClicked()
{
    if (buttonClickedBlock) {
        auto block = buttonClickedBlock;
        block(*this);
    }
}

void VLAlertButton::layoutSubviews()
{
    double t = lineWidth > 0 ? lineWidth : 1.0 / UIScreen::mainScreen().scale();
    m_Horizontal->frame = {{0, 0}, {frame().size.width, t}};
    m_Vertical->frame = {{0, 0}, {t, frame().size.height}};
}

// --- card

VLAlertView::VLAlertView(const OptText& title, const OptText& message, double constantWidth)
    : VLAlertView(title, message, std::string(), constantWidth)
{
}

VLAlertView::VLAlertView(const OptText& title, const OptText& message, const OptText& inputHolder, double constantWidth)
{
    std::optional<VLAttributedText> attributed;
    if (message && !message->empty())
        attributed = VLAttributedText{*message, LightGray(), vl_regularFontOfSize(18), S(5)};
    Build(title, attributed, inputHolder, nullptr, constantWidth);
}

VLAlertView::VLAlertView(const OptText& title, const std::optional<VLAttributedText>& message,
                         const OptText& inputHolder, std::shared_ptr<UIView> customView, double constantWidth)
{
    Build(title, message, inputHolder, std::move(customView), constantWidth);
}

void VLAlertView::SetSize(CGSize size) { setFrame({frame().origin, size}); }

void VLAlertView::Build(const OptText& title, const std::optional<VLAttributedText>& message,
                        const OptText& inputHolder, std::shared_ptr<UIView> customView, double constantWidth)
{
    backgroundColor = UIColor::blackColor();
    layer().cornerRadius = S(10);
    clipsToBounds = true;
    subOverflyButtonHeight = S(49);
    paddingTop = S(15);
    paddingBottom = S(15);
    paddingLeft = S(20);
    spacing = S(15);
    const double W = constantWidth > 0 ? constantWidth : S(200);
    contentSize = {W, 0};
    const double fitWidth = W - 2 * paddingLeft;
    auto place = [&](UIView& v, CGSize size, double top) {
        v.setFrame({{W / 2 - size.width / 2, top}, size});
    };
    double titleBottom = 0;
    if (title && !title->empty()) {
        m_Title = std::make_shared<UILabel>();
        m_Title->text = *title;
        m_Title->numberOfLines = 0;
        m_Title->textAlignment = NSTextAlignment::Center;
        m_Title->textColor = vl_LightWhiteColor();
        m_Title->font = vl_regularFontOfSize(18);
        place(*m_Title, m_Title->sizeThatFits({fitWidth, 1e9}), paddingTop);
        addSubview(m_Title);
        titleBottom = vl_bottom(*m_Title);
        contentSize.height = titleBottom;
    }
    if (message) {
        m_Message = std::make_shared<UILabel>();
        m_Message->text = message->text;
        m_Message->numberOfLines = 0;
        if (message->color)
            m_Message->textColor = *message->color;
        if (message->font)
            m_Message->font = *message->font;
        place(*m_Message, m_Message->sizeThatFits({fitWidth, 1e9}), titleBottom + spacing);
        addSubview(m_Message);
        contentSize.height = vl_bottom(*m_Message) + spacing;
    }
    if (inputHolder && !inputHolder->empty()) {
        m_Input = std::make_shared<UITextField>();
        m_Input->font = vl_regularFontOfSize(14);
        m_Input->placeholder = *inputHolder;
        m_Input->textColor = vl_LightWhiteColor();
        m_Input->backgroundColor = vl_colorWithColor(LightGray(), 0.2);
        m_Input->layer().cornerRadius = S(4);
        place(*m_Input, {W - 4 * paddingLeft, S(40)}, contentSize.height + spacing);
        addSubview(m_Input);
        contentSize.height = vl_bottom(*m_Input) + spacing;
    }
    if (customView) {
        m_Custom = customView;
        double above = m_Input ? vl_bottom(*m_Input) : m_Message ? vl_bottom(*m_Message) : 0;
        place(*m_Custom, m_Custom->frame().size, above + spacing);
        addSubview(m_Custom);
        contentSize.height = vl_bottom(*m_Custom) + spacing;
    }
    bool noText = (!title || title->empty()) && (!message || message->text.empty());
    SetSize(noText ? CGSize{} : CGSize{W, contentSize.height + paddingBottom});
    m_Background = std::make_shared<UIView>();
    m_Background->backgroundColor = UIColor::clearColor();
    m_Background->setFrame({{0, 0}, {frame().size.width, frame().size.height - paddingBottom}});
    insertSubviewAtIndex(m_Background, 0);
}

void VLAlertView::addAction(const std::shared_ptr<VLAlertButton>& button)
{
    if (!button)
        return;
    const double W = contentSize.width;
    if (!m_Adjoin.empty()) {
        for (auto& b : m_Adjoin)
            b->removeFromSuperview();
        m_Adjoin.clear();
    }
    auto last = m_LastStacked.lock();
    if (last != button) {
        double top = last ? vl_bottom(*last) + button->edgeInsets.top : contentSize.height + button->edgeInsets.top;
        CGSize size{W - button->edgeInsets.left - button->edgeInsets.right, subOverflyButtonHeight};
        button->setFrame({{W / 2 - size.width / 2, top}, size});
    }
    button->verticalLineHidden = true;
    button->verticalLine().backgroundColor = button->lineColor();
    if (button->superview() == this)
        button->removeFromSuperview();
    insertSubviewAtIndex(button, 0);
    SetSize({W, vl_bottom(*button) + button->edgeInsets.bottom});
    m_LastStacked = button;
}

void VLAlertView::adjoinWithLeftAction(const std::shared_ptr<VLAlertButton>& left,
                                       const std::shared_ptr<VLAlertButton>& right)
{
    if (!left || !right)
        return;
    const double W = contentSize.width;
    auto subs = subviews();
    for (auto& v : subs)
        if (dynamic_cast<VLAlertButton*>(v.get()))
            v->removeFromSuperview();
    m_LastStacked.reset();
    left->setFrame({{left->frame().origin.x, contentSize.height + left->edgeInsets.top}, {W / 2, subOverflyButtonHeight}});
    right->setFrame({{vl_right(*left), left->frame().origin.y}, left->frame().size});
    left->verticalLineHidden = true;
    right->verticalLineHidden = false;
    addSubview(left);
    addSubview(right);
    m_Adjoin = {left, right};
    SetSize({W, vl_bottom(*left)});
}

void VLAlertView::clearActions(const std::vector<std::shared_ptr<UIView>>& views)
{
    for (auto& v : views) {
        auto* button = dynamic_cast<VLAlertButton*>(v.get());
        if (!button || button->superview() != this)
            continue;
        m_Adjoin.erase(std::remove(m_Adjoin.begin(), m_Adjoin.end(), v), m_Adjoin.end());
        if (m_LastStacked.lock() == v)
            m_LastStacked.reset();
        v->removeFromSuperview();
    }
}

// --- helper

std::shared_ptr<PopupController> VLAlertHelper::alertWithTitle(const OptText& title, const OptText& message,
                                                               const std::string& confirm, VLPopupHandler confirmHandler)
{
    return alertWithTitle(title, std::nullopt, message, std::nullopt, std::nullopt, std::nullopt, confirm,
                          std::nullopt, nullptr, std::move(confirmHandler));
}

std::shared_ptr<PopupController> VLAlertHelper::alertWithTitle(const OptText& title, const OptText& message,
                                                               const OptText& cancel, const std::string& confirm,
                                                               VLPopupHandler cancelHandler,
                                                               VLPopupHandler confirmHandler)
{
    return alertWithTitle(title, std::nullopt, message, std::nullopt, cancel, std::nullopt, confirm, std::nullopt,
                          std::move(cancelHandler), std::move(confirmHandler));
}

std::shared_ptr<PopupController>
VLAlertHelper::alertWithTitle(const OptText& title, const std::optional<VLTextAttributes>& titleAttributes,
                              const OptText& message, const std::optional<VLTextAttributes>& messageAttributes,
                              const OptText& cancel, const std::optional<VLTextAttributes>& cancelAttributes,
                              const std::string& confirm, const std::optional<VLTextAttributes>& confirmAttributes,
                              VLPopupHandler cancelHandler, VLPopupHandler confirmHandler)
{
    auto card = std::make_shared<VLAlertView>(title, message, S(280));
    auto popup = PopupController::popupControllerWithView(card, card->bounds().size);
    popup->presentationStyle = 5;
    if (card->titleLabel())
        card->titleLabel()->textColor = titleAttributes && titleAttributes->foregroundColor
                                            ? *titleAttributes->foregroundColor
                                            : UIColor::whiteColor();
    if (card->messageLabel() && messageAttributes && messageAttributes->foregroundColor)
        card->messageLabel()->textColor = *messageAttributes->foregroundColor;
    // The buttons hold the popup weakly: the popup owns the card, which owns them.
    std::weak_ptr<PopupController> weak = popup;
    std::shared_ptr<VLAlertButton> cancelButton;
    if (cancel) {
        cancelButton = VLAlertButton::buttonWithTitle(*cancel, [weak, cancelHandler](VLAlertButton&) {
            auto p = weak.lock();
            if (!p)
                return;
            if (cancelHandler)
                cancelHandler(*p);
            else
                p->dismiss();
        });
        cancelButton->setTitleColor(cancelAttributes && cancelAttributes->foregroundColor
                                        ? *cancelAttributes->foregroundColor
                                        : SystemBlue(),
                                    UIControlStateNormal);
        if (cancelAttributes && cancelAttributes->font)
            cancelButton->titleLabel().font = *cancelAttributes->font;
    }
    auto confirmButton = VLAlertButton::buttonWithTitle(confirm, [weak, confirmHandler](VLAlertButton&) {
        auto p = weak.lock();
        if (p && confirmHandler)
            confirmHandler(*p);
    });
    confirmButton->setTitleColor(confirmAttributes && confirmAttributes->foregroundColor
                                     ? *confirmAttributes->foregroundColor
                                     : SystemRed(),
                                 UIControlStateNormal);
    if (confirmAttributes && confirmAttributes->font)
        confirmButton->titleLabel().font = *confirmAttributes->font;
    if (cancelButton)
        card->adjoinWithLeftAction(cancelButton, confirmButton);
    else
        card->addAction(confirmButton);
    // The popup shows the finished card at its final size.
    popup->contentView().setFrame({popup->contentView().frame().origin, card->frame().size});
    return popup;
}
