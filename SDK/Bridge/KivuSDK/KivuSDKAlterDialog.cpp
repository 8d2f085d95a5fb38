#include "SDK/Bridge/KivuSDK/KivuSDKAlterDialog.h"

#include "Platform/UIKit/UIWindow.h"
#include "SDK/Bridge/KivuSDK/KivuSDKStringKeys.h"
#include "SDK/Bridge/KivuSDK/KivuSDKStringUtil.h"

#include <algorithm>
#include <cmath>

using namespace platform;

namespace {
constexpr double kCardWidth = 320;
constexpr double kButtonHeight = 40;
constexpr double kMaxMessageHeight = 240;

UIColor Overlay() { return UIColor::colorWithWhite(0.8, 0.6); }
UIColor LineGrey() { return UIColor::colorWithRed(0.72, 0.72, 0.72, 1); }

void RoundCorners(UIView& view, unsigned corners, double radius)
{
    auto mask = std::make_shared<CAShapeLayer>();
    mask->frame = view.bounds();
    mask->path = UIBezierPath::roundedRect(view.bounds(), corners, {radius, radius});
    view.layer().mask = mask;
}

std::shared_ptr<UIButton> MakeButton(CGRect frame, const std::string& title, const UIColor& fill, const UIColor& titleColor,
                                     int tag)
{
    auto button = std::make_shared<UIButton>(frame);
    button->setTitle(title, UIControlStateNormal);
    button->setTitleColor(titleColor, UIControlStateNormal);
    button->setBackgroundImage(KivuSDKAlterDialog::imageWithKivuSDKColor(fill), UIControlStateNormal);
    button->tag = tag;
    return button;
}
} // namespace

CGSize KivuSDKAdaptiveLabel::sizeThatFits(CGSize size) const
{
    CGSize fit = UILabel::sizeThatFits(size);
    double line = font.lineHeight();
    int lines = line > 0 ? static_cast<int>(std::lround(fit.height / line)) : 0;
    if (lines > 1)
        fit.height += lineSpacing * (lines - 1);
    return fit;
}

std::shared_ptr<KivuSDKAdaptiveLabel> KivuSDKAlterDialog::GetKivuSDKAdaptiveLable(CGRect frame, const std::string& text,
                                                                                   bool isTitle)
{
    auto label = std::make_shared<KivuSDKAdaptiveLabel>(frame);
    label->numberOfLines = 0;
    label->textAlignment = NSTextAlignment::Center;
    label->font = isTitle ? UIFont::boldSystemFontOfSize(16) : UIFont::systemFontOfSize(13);
    label->lineSpacing = 3;
    label->text = text;
    label->sizeToFit();
    return label;
}

UIImagePtr KivuSDKAlterDialog::imageWithKivuSDKColor(const UIColor& color)
{
    char desc[96];
    std::snprintf(desc, sizeof desc, "color(%.4f,%.4f,%.4f,%.4f)", color.red(), color.green(), color.blue(), color.alpha());
    return std::make_shared<UIImage>(CGSize{1, 1}, 1.0, desc);
}

std::shared_ptr<KivuSDKAlterDialog> KivuSDKAlterDialog::initKivuSDKAlterDialog(const std::optional<std::string>& title,
                                                                              const std::optional<std::string>& message,
                                                                              const std::optional<std::string>& sureBtn,
                                                                              const std::optional<std::string>& cancleBtn)
{
    auto dialog = std::make_shared<KivuSDKAlterDialog>();
    dialog->Build(title, message, sureBtn, cancleBtn);
    return dialog;
}

void KivuSDKAlterDialog::Build(const std::optional<std::string>& title, const std::optional<std::string>& message,
                               const std::optional<std::string>& sureBtn, const std::optional<std::string>& cancleBtn)
{
    setFrame(UIScreen::mainScreen().bounds());
    backgroundColor = Overlay();

    alertDialogViewKivuSDK = std::make_shared<UIView>(CGRectMake(0, 0, kCardWidth, 0));
    alertDialogViewKivuSDK->backgroundColor = UIColor::whiteColor();
    alertDialogViewKivuSDK->layer().cornerRadius = 10;
    alertDialogViewKivuSDK->clipsToBounds = true;
    addSubview(alertDialogViewKivuSDK);
    UIView& card = *alertDialogViewKivuSDK;

    double below = 0; // bottom of the title, or the card's top without one
    if (title) {
        titleLbInDialogViewKivuSDK = GetKivuSDKAdaptiveLable(CGRectMake(20, 20, 280, 20), *title, true);
        titleLbInDialogViewKivuSDK->textColor = UIColor::blackColor();
        CGRect f = titleLbInDialogViewKivuSDK->frame();
        titleLbInDialogViewKivuSDK->setFrame({{(kCardWidth - f.size.width) / 2, 10}, f.size});
        card.addSubview(titleLbInDialogViewKivuSDK);
        below = titleLbInDialogViewKivuSDK->frame().maxY();
        auto titleLine = std::make_shared<UIView>(CGRectMake(0, below + 5, kCardWidth, 1));
        titleLine->backgroundColor = LineGrey();
        card.addSubview(titleLine);
    }

    double lineTop = below + 10;
    if (message) {
        auto label = GetKivuSDKAdaptiveLable(CGRectMake(10, below + 10, 300, 20), *message, false);
        double h = label->frame().size.height;
        label->setFrame(CGRectMake(0, 0, 310, h));
        msgKivuSDKLbl = label;
        scrollViewInDialogViewKivuSDK = std::make_shared<UIScrollView>(CGRectMake(5, below + 10, 310, std::min(h, kMaxMessageHeight)));
        scrollViewInDialogViewKivuSDK->contentSize = {310, h};
        scrollViewInDialogViewKivuSDK->addSubview(msgKivuSDKLbl);
        card.addSubview(scrollViewInDialogViewKivuSDK);
        lineTop = scrollViewInDialogViewKivuSDK->frame().maxY() + 10;
    }

    lineKivuSDKView = std::make_shared<UIView>(CGRectMake(0, lineTop, kCardWidth, 1));
    lineKivuSDKView->backgroundColor = Overlay();
    card.addSubview(lineKivuSDKView);
    double buttonTop = lineKivuSDKView->frame().maxY();

    const UIColor cancelFill = UIColor::colorWithRed(211 / 255.0, 211 / 255.0, 211 / 255.0, 1);
    const UIColor sureFill = UIColor::colorWithRed(1, 114 / 255.0, 0, 1);
    auto action = [this](UIControl& control) { buttonKivuSDKEvent(static_cast<UIButton&>(control)); };
    if (cancleBtn && sureBtn) {
        cancleBtnKivuSDK = MakeButton(CGRectMake(0, buttonTop, 159, kButtonHeight), *cancleBtn, cancelFill, UIColor::blackColor(), kCancelTag);
        RoundCorners(*cancleBtnKivuSDK, UIRectCornerBottomLeft, 10);
        verLineKivuSDKView = std::make_shared<UIView>(CGRectMake(159, buttonTop, 1, kButtonHeight));
        verLineKivuSDKView->backgroundColor = Overlay();
        card.addSubview(verLineKivuSDKView);
        sureBtnKivuSDK = MakeButton(CGRectMake(160, buttonTop, 160, kButtonHeight), *sureBtn, sureFill, UIColor::whiteColor(), kSureTag);
        RoundCorners(*sureBtnKivuSDK, UIRectCornerBottomRight, 10);
    } else if (cancleBtn) {
        cancleBtnKivuSDK = MakeButton(CGRectMake(0, buttonTop, kCardWidth, kButtonHeight), *cancleBtn, cancelFill, UIColor::blackColor(), kCancelTag);
        RoundCorners(*cancleBtnKivuSDK, UIRectCornerBottomLeft | UIRectCornerBottomRight, 10);
    } else if (sureBtn) {
        sureBtnKivuSDK = MakeButton(CGRectMake(0, buttonTop, kCardWidth, kButtonHeight), *sureBtn, sureFill, UIColor::whiteColor(), kSureTag);
        RoundCorners(*sureBtnKivuSDK, UIRectCornerBottomLeft | UIRectCornerBottomRight, 10);
    }
    for (auto& button : {cancleBtnKivuSDK, sureBtnKivuSDK})
        if (button) {
            button->addTarget(action, UIControlEventTouchUpInside);
            card.addSubview(button);
        }

    double height = cancleBtnKivuSDK ? cancleBtnKivuSDK->frame().maxY()
                    : sureBtnKivuSDK ? sureBtnKivuSDK->frame().maxY()
                                     : lineKivuSDKView->frame().maxY();
    card.setFrame(CGRectMake(0, 0, kCardWidth, height));
    card.setCenter(center());
}

void KivuSDKAlterDialog::showKivuSDKAlertView(int alignment)
{
    if (msgKivuSDKLbl)
        msgKivuSDKLbl->textAlignment = alignment == 1 ? NSTextAlignment::Center : NSTextAlignment::Left;
    if (UIWindow* key = UIApplication::sharedApplication().keyWindow()) {
        key->addSubview(shared_from_this());
        forcedLightStyle = true;
    }
    creatShowAnimation();
}

void KivuSDKAlterDialog::creatShowAnimation()
{
    // The card starts at 90 % and springs back to full size; the stand-in's
    // animations finish at once, so the card ends at its final frame.
    alertDialogViewKivuSDK->setCenter(CGPointMake(bounds().size.width / 2, bounds().size.height / 2));
    showAnimation = {0.9, 1.0, 0.25, 0.8, 1.0};
}

void KivuSDKAlterDialog::buttonKivuSDKEvent(UIButton& button)
{
    // Keep the dialog alive until its result has run and it is removed.
    auto self = shared_from_this();
    if (resultIndexKivuSDK)
        resultIndexKivuSDK(button.tag);
    removeFromSuperview();
}

// --- notice ---

double KivuSDKNoticeView::EstimatedTextHeight(const std::string& text, const UIFont& font)
{
    std::size_t start = 0;
    long lines = 0;
    double lineHeight = 0;
    while (true) {
        std::size_t end = text.find('\n', start);
        std::string piece = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        CGSize size = SizeOfText(piece, font);
        lines += static_cast<long>(std::floor(size.width / 300.0)) + 1;
        lineHeight = size.height;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return std::floor(lineHeight * static_cast<double>(lines + 2));
}

std::shared_ptr<KivuSDKNoticeView> KivuSDKNoticeView::initKivuSDKNoticeViewWithSize(const platform::Value& notice)
{
    auto view = std::make_shared<KivuSDKNoticeView>();
    auto entry = [&](const char* key) -> std::string {
        std::string name = KivuStr(key);
        if (name.empty() || !notice.is_object())
            return {};
        auto it = notice.find(name);
        if (it == notice.end() || it->is_null())
            return {};
        return it->is_string() ? it->get<std::string>() : it->dump();
    };
    std::string title = entry(KivuSDKKey::KivuSDKnoticetitle);
    std::string content = entry(KivuSDKKey::KivuSDKnoticecontent);

    CGRect screen = UIScreen::mainScreen().bounds();
    view->KivuSDKNoticeAlertView = std::make_shared<UIView>(
        CGRectMake((screen.size.width - 320) / 2, (screen.size.height - 320) / 2, 320, 320));
    auto& card = *view->KivuSDKNoticeAlertView;
    card.backgroundColor = UIColor::whiteColor();
    card.layer().cornerRadius = 20;
    view->addSubview(view->KivuSDKNoticeAlertView);

    view->titleLabel = std::make_shared<UILabel>(CGRectMake(0, 10, 320, 30));
    view->titleLabel->textColor = UIColor::blackColor();
    view->titleLabel->textAlignment = NSTextAlignment::Center;
    view->titleLabel->font = UIFont::systemFontOfSize(20);
    view->titleLabel->text = title;
    card.addSubview(view->titleLabel);

    auto line = std::make_shared<UIView>(CGRectMake(0, 50, 320, 1));
    line->backgroundColor = LineGrey();
    card.addSubview(line);

    UIFont font = UIFont::systemFontOfSize(15);
    double height = EstimatedTextHeight(content, font);
    view->textLabel = std::make_shared<UILabel>(CGRectMake(0, 0, 300, height));
    view->textLabel->font = font;
    view->textLabel->textColor = UIColor::blackColor();
    view->textLabel->numberOfLines = 0;
    view->textLabel->text = content;
    view->textLabel->sizeToFit();
    view->scrollView = std::make_shared<UIScrollView>(CGRectMake(10, 60, 300, 210));
    view->scrollView->contentSize = {300, height};
    view->scrollView->addSubview(view->textLabel);
    card.addSubview(view->scrollView);

    view->sureButton = std::make_shared<UIButton>(CGRectMake(0, 280, 320, 40));
    view->sureButton->setTitle(KivuStr(KivuSDKKey::KivuSDKsure), UIControlStateNormal);
    view->sureButton->titleLabel().font = UIFont::systemFontOfSize(18);
    view->sureButton->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    view->sureButton->backgroundColor = UIColor::colorWithRed(1, 0.45, 0, 1);
    RoundCorners(*view->sureButton, UIRectCornerBottomLeft | UIRectCornerBottomRight, 20);
    KivuSDKNoticeView* raw = view.get();
    view->sureButton->addTarget([raw](UIControl&) { raw->KivuSDKNoticeClosePressed(); }, UIControlEventTouchUpInside);
    card.addSubview(view->sureButton);
    return view;
}

void KivuSDKNoticeView::showKivuSDKNoticeView(UIView* host)
{
    if (!host)
        return;
    KivuSDKNoticeParent = host;
    setFrame(host->bounds());
    host->addSubview(shared_from_this());
    host->bringSubviewToFront(this);
}

void KivuSDKNoticeView::KivuSDKNoticeClosePressed() { dismissKivuSDKView(true); }

void KivuSDKNoticeView::dismissKivuSDKView(bool)
{
    auto self = shared_from_this();
    removeFromSuperview();
}
