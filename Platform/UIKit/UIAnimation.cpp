#include "Platform/UIKit/UIAnimation.h"

#include "Platform/Foundation/MainQueue.h"
#include "Platform/RunLoop/NotificationCenter.h"

#include <algorithm>

namespace platform {

std::vector<UIViewAnimationRecord>& UIViewAnimationRecords()
{
    static std::vector<UIViewAnimationRecord> records;
    return records;
}

namespace {
void Finish(double after, std::function<void(bool)> completion)
{
    if (!completion)
        return;
    DispatchMainAfter(std::max(0.0, after), [completion = std::move(completion)] { completion(true); });
}

// Shown popups are kept alive until dismissed, as the popup package does.
std::vector<std::shared_ptr<PopupController>>& Shown()
{
    static std::vector<std::shared_ptr<PopupController>> shown;
    return shown;
}

class PopupMaskView : public UIView {
public:
    explicit PopupMaskView(std::weak_ptr<PopupController> owner) : m_Owner(std::move(owner)) {}
    void touchesBegan(const std::vector<UITouch>& touches) override
    {
        auto owner = m_Owner.lock();
        if (!owner || !owner->dismissOnMaskTouched)
            return;
        for (const UITouch& t : touches)
            if (t.view == this) {
                owner->dismiss();
                return;
            }
    }

private:
    std::weak_ptr<PopupController> m_Owner;
};
} // namespace

void UIViewAnimate(double duration, double delay, unsigned options, const std::function<void()>& animations,
                   std::function<void(bool)> completion)
{
    UIViewAnimationRecords().push_back({"animate", nullptr, duration, delay, options});
    if (animations)
        animations();
    Finish(delay + duration, std::move(completion));
}

void UIViewAnimate(double duration, const std::function<void()>& animations, std::function<void(bool)> completion)
{
    UIViewAnimate(duration, 0, 0, animations, std::move(completion));
}

void UIViewTransition(UIView& view, double duration, unsigned options, const std::function<void()>& animations,
                      std::function<void(bool)> completion)
{
    std::string kind = "transition";
    switch (options & (7u << 20)) {
    case UIViewAnimationOptionTransitionCrossDissolve: kind = "crossDissolve"; break;
    case UIViewAnimationOptionTransitionFlipFromLeft: kind = "flipFromLeft"; break;
    case UIViewAnimationOptionTransitionFlipFromRight: kind = "flipFromRight"; break;
    default: break;
    }
    UIViewAnimationRecords().push_back({kind, &view, duration, 0, options});
    if (animations)
        animations();
    Finish(duration, std::move(completion));
}

void UIViewEndEditing(UIView& view)
{
    if (auto* field = dynamic_cast<UITextField*>(&view); field && field->isFirstResponder())
        field->resignFirstResponder();
    auto subviews = view.subviews();
    for (auto& sub : subviews)
        UIViewEndEditing(*sub);
}

UITextField* UIViewFindFirstResponder(UIView& view)
{
    if (auto* field = dynamic_cast<UITextField*>(&view); field && field->isFirstResponder())
        return field;
    for (auto& sub : view.subviews())
        if (UITextField* found = UIViewFindFirstResponder(*sub))
            return found;
    return nullptr;
}

void UIKeyboard::willShow(CGRect endFrame, double duration, int curve)
{
    NotificationCenter::Default().Post(UIKeyboardWillShowNotification, nullptr,
                                       {{UIKeyboardFrameEndUserInfoKey, endFrame},
                                        {UIKeyboardAnimationDurationUserInfoKey, duration},
                                        {UIKeyboardAnimationCurveUserInfoKey, curve}});
}

void UIKeyboard::willHide(CGRect endFrame, double duration, int curve)
{
    NotificationCenter::Default().Post(UIKeyboardWillHideNotification, nullptr,
                                       {{UIKeyboardFrameEndUserInfoKey, endFrame},
                                        {UIKeyboardAnimationDurationUserInfoKey, duration},
                                        {UIKeyboardAnimationCurveUserInfoKey, curve}});
}

std::shared_ptr<PopupController> PopupController::popupControllerWithView(std::shared_ptr<UIView> view, CGSize size)
{
    auto popup = std::make_shared<PopupController>();
    if (!view)
        view = std::make_shared<UIView>();
    if (size.width != 0 || size.height != 0)
        view->setFrame({view->frame().origin, size});
    popup->m_View = std::move(view);
    return popup;
}

void PopupController::showInView(UIView& container, std::function<void()> completion)
{
    if (m_Presenting)
        return;
    m_Presenting = true;
    m_Mask = std::make_shared<PopupMaskView>(weak_from_this());
    m_Mask->setFrame(container.bounds());
    m_Mask->backgroundColor = UIColor::blackColor();
    m_Mask->alpha = maskAlpha;
    container.addSubview(m_Mask);
    CGSize s = m_View->frame().size;
    m_View->setFrame({{(container.bounds().size.width - s.width) / 2, (container.bounds().size.height - s.height) / 2}, s});
    container.addSubview(m_View);
    if (presentationStyle == 5)
        UIViewAnimationRecords().push_back({"fadeAndScale", m_View.get(), 0.25, 0, 0});
    m_View->alpha = 1.0;
    Shown().push_back(shared_from_this());
    if (followKeyboard) {
        std::weak_ptr<PopupController> weak = weak_from_this();
        auto handler = [weak](bool shown) {
            return [weak, shown](const Notification& n) {
                auto self = weak.lock();
                auto it = n.userInfo.find(UIKeyboardFrameEndUserInfoKey);
                if (self && it != n.userInfo.end())
                    if (const CGRect* r = std::any_cast<CGRect>(&it->second))
                        self->KeyboardChanged(shown, *r);
            };
        };
        m_KeyboardShowObserver = NotificationCenter::Default().AddObserver(UIKeyboardWillShowNotification, nullptr, handler(true));
        m_KeyboardHideObserver = NotificationCenter::Default().AddObserver(UIKeyboardWillHideNotification, nullptr, handler(false));
    }
    if (completion)
        DispatchMainAsync(std::move(completion));
}

void PopupController::KeyboardChanged(bool shown, CGRect endFrame)
{
    UIView* container = m_View->superview();
    if (!container)
        return;
    CGSize s = m_View->frame().size;
    double centreY = container->bounds().size.height / 2;
    if (shown) {
        // Keep the card above the keyboard's top edge.
        double keyboardTop = container->bounds().size.height - endFrame.size.height;
        centreY = std::min(centreY, keyboardTop - s.height / 2);
    }
    m_View->setFrame({{m_View->frame().origin.x, centreY - s.height / 2}, s});
}

void PopupController::dismiss()
{
    if (!m_Presenting)
        return;
    m_Presenting = false;
    auto self = shared_from_this(); // keep alive while the views leave
    if (m_KeyboardShowObserver)
        NotificationCenter::Default().RemoveObserver(m_KeyboardShowObserver);
    if (m_KeyboardHideObserver)
        NotificationCenter::Default().RemoveObserver(m_KeyboardHideObserver);
    m_KeyboardShowObserver = m_KeyboardHideObserver = 0;
    m_View->removeFromSuperview();
    if (m_Mask)
        m_Mask->removeFromSuperview();
    // The tap that dismissed may still be running in one of these views (a
    // button's handler, the backdrop's touch): they are released on the main
    // queue, after it has returned.
    DispatchMainAsync([self, mask = std::move(m_Mask)] {});
    m_Mask.reset();
    auto& shown = Shown();
    shown.erase(std::remove_if(shown.begin(), shown.end(),
                               [&](const std::shared_ptr<PopupController>& p) { return p.get() == this; }),
                shown.end());
}

std::vector<std::shared_ptr<PopupController>> PopupController::presented()
{
    return Shown();
}

} // namespace platform
