#pragma once
// Animations, editing, the keyboard and popups of the UI stand-in. Nothing
// moves on screen: a block animation applies its changes at once and records
// its duration and curve; its completion runs on the main queue once the
// duration has passed. Transitions are recorded with their kind. The fake
// keyboard posts the will-show and will-hide notifications a real one would.
#include "Platform/UIKit/UIWindow.h"

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {

enum UIViewAnimationOptions : unsigned {
    UIViewAnimationOptionCurveEaseInOut = 0,
    UIViewAnimationOptionTransitionCrossDissolve = 5u << 20,
    UIViewAnimationOptionTransitionFlipFromLeft = 1u << 20,
    UIViewAnimationOptionTransitionFlipFromRight = 2u << 20,
};

struct UIViewAnimationRecord {
    std::string kind; // "animate" or the transition's name ("crossDissolve")
    UIView* view = nullptr; // the transition's view; null for block animations
    double duration = 0;
    double delay = 0;
    unsigned options = 0; // the curve shifted by 16 for keyboard-driven animations
};

// Runs `animations` now (after `delay`, immediately in the record) and
// `completion(true)` on the main queue after delay + duration.
void UIViewAnimate(double duration, double delay, unsigned options, const std::function<void()>& animations,
                   std::function<void(bool)> completion = {});
void UIViewAnimate(double duration, const std::function<void()>& animations,
                   std::function<void(bool)> completion = {});
// A transition of a whole view (cross dissolve, flips).
void UIViewTransition(UIView& view, double duration, unsigned options, const std::function<void()>& animations,
                      std::function<void(bool)> completion = {});
std::vector<UIViewAnimationRecord>& UIViewAnimationRecords();

// Ends editing below `view`: every text field in the subtree that is first
// responder resigns (the keyboard closes).
void UIViewEndEditing(UIView& view);
// The first responder text field in the subtree, or null.
UITextField* UIViewFindFirstResponder(UIView& view);

inline constexpr const char* UIKeyboardWillShowNotification = "UIKeyboardWillShowNotification";
inline constexpr const char* UIKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
inline constexpr const char* UIKeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";           // CGRect
inline constexpr const char* UIKeyboardAnimationDurationUserInfoKey = "UIKeyboardAnimationDurationUserInfoKey"; // double
inline constexpr const char* UIKeyboardAnimationCurveUserInfoKey = "UIKeyboardAnimationCurveUserInfoKey";   // int

// The fake keyboard (tests): posts the notifications with the end frame,
// duration and curve in the user information.
class UIKeyboard {
public:
    static void willShow(CGRect endFrame, double duration = 0.25, int curve = 7);
    static void willHide(CGRect endFrame, double duration = 0.25, int curve = 7);
};

// A popup package's controller: shows a content view centred in a container
// view over a dimmed backdrop. Style 5 brings the view in by fading from
// alpha 0 while scaling up from half size (recorded as the presentation).
class PopupController : public std::enable_shared_from_this<PopupController> {
public:
    // The view is given `size` unless it is zero (then it keeps its own).
    static std::shared_ptr<PopupController> popupControllerWithView(std::shared_ptr<UIView> view, CGSize size);

    int presentationStyle = 0;
    bool dismissOnMaskTouched = true;
    bool followKeyboard = false;
    double maskAlpha = 0.3;

    void showInView(UIView& container, std::function<void()> completion = {});
    void dismiss();
    bool isPresenting() const { return m_Presenting; }
    UIView& contentView() { return *m_View; }
    std::shared_ptr<UIView> contentViewPtr() const { return m_View; }
    // The dimmed backdrop while shown (tap it to dismiss when allowed).
    UIView* maskView() const { return m_Mask.get(); }

    // Every popup currently shown, oldest first (tests).
    static std::vector<std::shared_ptr<PopupController>> presented();

private:
    void KeyboardChanged(bool shown, CGRect endFrame);
    std::shared_ptr<UIView> m_View;
    std::shared_ptr<UIView> m_Mask;
    bool m_Presenting = false;
    std::uint64_t m_KeyboardShowObserver = 0;
    std::uint64_t m_KeyboardHideObserver = 0;
};

} // namespace platform
