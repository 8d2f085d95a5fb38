#pragma once
// Drives the UI stand-in the way a person would: taps views or points of a
// window, types into text fields, and lets time pass on the main queue's
// clock (a test installs a run loop on a manual clock as the main queue).
#include "Platform/RunLoop/RunLoop.h"
#include "Platform/UIKit/UIWindow.h"

#include <functional>
#include <string>
#include <vector>

namespace platform {

class UITestDriver {
public:
    // Taps the centre of `view`: the touch goes to the view hit there; the
    // first enabled control on the way up gets its touch-up-inside actions,
    // else the first enabled tap recogniser fires. False when the view is not
    // in a visible window or nothing took the tap.
    static bool tap(UIView& view);
    // Taps a point of a window (window coordinates).
    static bool tapAt(UIWindow& window, CGPoint point);
    // Types `text` (UTF-8) at the end of the field, one character at a time,
    // asking its delegate for each and sending editing-changed events.
    static void typeText(UITextField& field, const std::string& text);
    // Deletes the whole text (as one replacement the delegate may refuse).
    static void clearText(UITextField& field);

    // Runs the main queue's due work; returns the number of tasks run.
    static std::size_t drain();
    // Lets `seconds` of main-queue time pass, running everything that falls due.
    static void advance(double seconds);

    // Depth-first search below `root` (root included).
    static std::vector<UIView*> findAll(UIView& root, const std::function<bool(UIView&)>& match);
    static UILabel* findLabel(UIView& root, const std::string& text);
    static UIButton* findButton(UIView& root, const std::string& title);
    // The topmost visible window holding a label or button with the text.
    static UIView* findTextOnScreen(const std::string& text);
    // Taps the link of a text view whose text is `linkText`; false when the
    // view is not in a visible window or has no such link.
    static bool tapLink(UITextView& view, const std::string& linkText);
};

} // namespace platform
