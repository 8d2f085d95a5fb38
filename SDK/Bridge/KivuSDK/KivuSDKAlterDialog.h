#pragma once
// The channel layer's own modal dialog and the server's notice card, drawn
// from plain views. The dialog is a 320-point white card with an optional
// title, an optional message (scrolling beyond 240 points) and one or two
// buttons over a translucent overlay; its result block gets 1 for cancel and
// 2 for confirm. The notice is a 320 x 320 card with a title, a scrolling
// text and one confirm button.
#include "Platform/Foundation/Value.h"
#include "Platform/UIKit/UIView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

// A label whose lines stand `lineSpacing` points apart.
class KivuSDKAdaptiveLabel : public platform::UILabel {
public:
    using platform::UILabel::UILabel;
    double lineSpacing = 0;
    platform::CGSize sizeThatFits(platform::CGSize size) const override;
};

class KivuSDKAlterDialog : public platform::UIView {
public:
    static constexpr int kCancelTag = 1;
    static constexpr int kSureTag = 2;

    static std::shared_ptr<KivuSDKAlterDialog> initKivuSDKAlterDialog(const std::optional<std::string>& title,
                                                                      const std::optional<std::string>& message,
                                                                      const std::optional<std::string>& sureBtn,
                                                                      const std::optional<std::string>& cancleBtn);
    void setResultIndexKivuSDK(std::function<void(int)> block) { resultIndexKivuSDK = std::move(block); }
    // 0 left, 1 centre: the message's alignment. Adds the dialog to the key window.
    void showKivuSDKAlertView(int alignment);
    void creatShowAnimation();
    void buttonKivuSDKEvent(platform::UIButton& button);
    static std::shared_ptr<KivuSDKAdaptiveLabel> GetKivuSDKAdaptiveLable(platform::CGRect frame, const std::string& text,
                                                                          bool isTitle);
    static platform::UIImagePtr imageWithKivuSDKColor(const platform::UIColor& color);

    std::function<void(int)> resultIndexKivuSDK;
    std::shared_ptr<platform::UIView> alertDialogViewKivuSDK;
    std::shared_ptr<platform::UILabel> titleLbInDialogViewKivuSDK;
    std::shared_ptr<platform::UIScrollView> scrollViewInDialogViewKivuSDK;
    std::shared_ptr<platform::UILabel> msgKivuSDKLbl;
    std::shared_ptr<platform::UIButton> sureBtnKivuSDK;
    std::shared_ptr<platform::UIButton> cancleBtnKivuSDK;
    std::shared_ptr<platform::UIView> lineKivuSDKView;
    std::shared_ptr<platform::UIView> verLineKivuSDKView;

    // The show animation as played: start scale, end scale, duration, damping, velocity.
    struct ShowAnimation {
        double fromScale = 1, toScale = 1, duration = 0, damping = 0, velocity = 0;
    } showAnimation;
    // The key window was forced to the light interface style.
    bool forcedLightStyle = false;

private:
    void Build(const std::optional<std::string>& title, const std::optional<std::string>& message,
               const std::optional<std::string>& sureBtn, const std::optional<std::string>& cancleBtn);
};

class KivuSDKNoticeView : public platform::UIView {
public:
    static std::shared_ptr<KivuSDKNoticeView> initKivuSDKNoticeViewWithSize(const platform::Value& notice);
    void showKivuSDKNoticeView(platform::UIView* host);
    void KivuSDKNoticeClosePressed();
    void dismissKivuSDKView(bool animated);
    // The estimated height of the notice text in `font` for a 300-point column.
    static double EstimatedTextHeight(const std::string& text, const platform::UIFont& font);

    platform::UIView* KivuSDKNoticeParent = nullptr;
    std::shared_ptr<platform::UIView> KivuSDKNoticeAlertView;
    std::shared_ptr<platform::UILabel> titleLabel;
    std::shared_ptr<platform::UIScrollView> scrollView;
    std::shared_ptr<platform::UILabel> textLabel;
    std::shared_ptr<platform::UIButton> sureButton;
};
