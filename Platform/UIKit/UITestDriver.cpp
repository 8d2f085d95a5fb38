#include "Platform/UIKit/UITestDriver.h"

#include "Platform/Foundation/MainQueue.h"

namespace platform {

namespace {
std::size_t Utf16Length(const std::string& s)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        n += len == 4 ? 2 : 1;
        i += len;
    }
    return n;
}

bool Deliver(UIView* hit, CGPoint pointInWindow)
{
    if (!hit)
        return false;
    UITouch touch{pointInWindow, hit, 1};
    hit->touchesBegan({touch});
    hit->touchesEnded({touch});
    for (UIView* v = hit; v; v = v->superview()) {
        if (auto* control = dynamic_cast<UIControl*>(v)) {
            if (!control->enabled)
                return false;
            control->sendActionsForControlEvents(UIControlEventTouchUpInside);
            return true;
        }
        for (auto& r : v->gestureRecognizers())
            if (r->enabled && dynamic_cast<UITapGestureRecognizer*>(r.get())) {
                r->locationInWindow = pointInWindow;
                r->fire();
                return true;
            }
    }
    return false;
}
} // namespace

bool UITestDriver::tap(UIView& view)
{
    UIWindow* w = view.window();
    if (!w || w->hidden)
        return false;
    CGRect f = view.frameInWindow();
    CGPoint p{f.midX(), f.midY()};
    UIView* hit = w->hitTest(p);
    // A tap on a view covered by another goes to the one on top, as on a device.
    return Deliver(hit, p);
}

bool UITestDriver::tapAt(UIWindow& window, CGPoint point)
{
    if (window.hidden)
        return false;
    return Deliver(window.hitTest(point), point);
}

void UITestDriver::typeText(UITextField& field, const std::string& text)
{
    field.becomeFirstResponder();
    for (std::size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        std::string ch = text.substr(i, len);
        i += len;
        if (field.delegate &&
            !field.delegate->textFieldShouldChangeCharacters(field, Utf16Length(field.text), 0, ch))
            continue;
        field.text += ch;
        field.sendActionsForControlEvents(UIControlEventEditingChanged);
    }
}

void UITestDriver::clearText(UITextField& field)
{
    if (field.delegate && !field.delegate->textFieldShouldChangeCharacters(field, 0, Utf16Length(field.text), ""))
        return;
    field.text.clear();
    field.sendActionsForControlEvents(UIControlEventEditingChanged);
}

std::size_t UITestDriver::drain() { return MainQueue().RunUntilIdle(); }

bool UITestDriver::tapLink(UITextView& view, const std::string& linkText)
{
    UIWindow* w = view.window();
    if (!w || w->hidden || view.hidden)
        return false;
    return view.tapLink(linkText);
}

void UITestDriver::advance(double seconds) { MainQueue().RunFor(seconds); }

std::vector<UIView*> UITestDriver::findAll(UIView& root, const std::function<bool(UIView&)>& match)
{
    std::vector<UIView*> out;
    std::function<void(UIView&)> walk = [&](UIView& v) {
        if (match(v))
            out.push_back(&v);
        for (auto& s : v.subviews())
            walk(*s);
    };
    walk(root);
    return out;
}

UILabel* UITestDriver::findLabel(UIView& root, const std::string& text)
{
    auto all = findAll(root, [&](UIView& v) {
        auto* l = dynamic_cast<UILabel*>(&v);
        return l && l->text == text;
    });
    return all.empty() ? nullptr : static_cast<UILabel*>(all.front());
}

UIButton* UITestDriver::findButton(UIView& root, const std::string& title)
{
    auto all = findAll(root, [&](UIView& v) {
        auto* b = dynamic_cast<UIButton*>(&v);
        return b && b->currentTitle() == title;
    });
    return all.empty() ? nullptr : static_cast<UIButton*>(all.front());
}

UIView* UITestDriver::findTextOnScreen(const std::string& text)
{
    auto windows = UIApplication::sharedApplication().windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if ((*it)->hidden)
            continue;
        if (UIButton* b = findButton(**it, text))
            return b;
        if (UILabel* l = findLabel(**it, text))
            return l;
    }
    return nullptr;
}

} // namespace platform
