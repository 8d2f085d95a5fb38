#include "SDK/Velora/Login/VLUserController.h"

#include "Platform/UIKit/UIAnimation.h"
#include "SDK/Velora/Core/VLConfigure.h"
#include "SDK/Velora/Core/VLStores.h"
#include "SDK/Velora/UI/VLInterfaceHelper.h"

using namespace platform;

VLUserController::~VLUserController() { VLNotification::unRegisterAllNotificationObserver(this); }

void VLUserController::viewDidLoad()
{
    VLInterfaceController::viewDidLoad();
    auto handler = [this](const Notification& n) { keyboardNotification(n); };
    VLNotification::registerNotification(UIKeyboardWillShowNotification, this, handler);
    VLNotification::registerNotification(UIKeyboardWillHideNotification, this, handler);
}

namespace {
template <class T>
T Read(const Notification& n, const char* key, T fallback)
{
    auto it = n.userInfo.find(key);
    if (it == n.userInfo.end())
        return fallback;
    if (const T* v = std::any_cast<T>(&it->second))
        return *v;
    return fallback;
}
} // namespace

void VLUserController::keyboardNotification(const Notification& n)
{
    UIWindow* window = VLInterfaceHelper::vl_interfaceWindow();
    if (!window || window->hidden)
        return;
    double height = Read<CGRect>(n, UIKeyboardFrameEndUserInfoKey, CGRect{}).size.height;
    double duration = Read<double>(n, UIKeyboardAnimationDurationUserInfoKey, 0.0);
    int curve = Read<int>(n, UIKeyboardAnimationCurveUserInfoKey, 0);
    UIView& root = view();
    if (n.name == UIKeyboardWillShowNotification) {
        keyboardShow = true;
        findFirstResponse(root);
        auto object = objectView.lock();
        if (!object || !object->superview())
            return;
        CGPoint origin = object->superview()->convertPointToWindow(object->frame().origin);
        CGPoint rootOrigin = root.convertPointToWindow({0, 0});
        double bottom = (origin.y - rootOrigin.y) + object->frame().size.height;
        double screenHeight = UIScreen::mainScreen().bounds().size.height;
        double keyboardTop = screenHeight - height;
        if (bottom <= keyboardTop)
            return;
        double offset = screenHeight - bottom < 0 ? -height : keyboardTop - bottom;
        auto move = [&root, offset] { root.transform = CGAffineTransformMakeTranslation(0, offset); };
        if (duration > 0)
            UIViewAnimate(duration, 0, static_cast<unsigned>(curve) << 16, move);
        else
            move();
    } else if (n.name == UIKeyboardWillHideNotification) {
        keyboardShow = false;
        auto reset = [&root] { root.transform = CGAffineTransformIdentity(); };
        if (duration > 0)
            UIViewAnimate(duration, 0, static_cast<unsigned>(curve) << 16, reset);
        else
            reset();
    }
}

void VLUserController::findFirstResponse(UIView& v)
{
    for (auto& sub : v.subviews()) {
        if (auto* field = dynamic_cast<UITextField*>(sub.get()); field && field->isFirstResponder())
            objectView = sub;
        if (!sub->subviews().empty())
            findFirstResponse(*sub);
    }
}

void VLUserController::touchesBegan(const std::vector<UITouch>& touches)
{
    if (keyboardShow) {
        endEditing();
        return;
    }
    if (VLGlobal::global().loginState() != VLLoginStateInGame)
        return;
    bool onOwnView = false;
    for (const UITouch& t : touches)
        if (t.view == &view())
            onOwnView = true;
    VLBaseViewPtr top = topView();
    if (!onOwnView || (top && top->isOnShowPage))
        return;
    if (UIWindow* ball = VLInterfaceHelper::vl_suspensionWindow())
        ball->hidden = false;
    if (UIWindow* window = VLInterfaceHelper::vl_interfaceWindow())
        window->hidden = true;
}
