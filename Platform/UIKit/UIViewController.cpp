#include "Platform/UIKit/UIViewController.h"

#include "Platform/Foundation/MainQueue.h"
#include "Platform/UIKit/UIWindow.h"

#include <algorithm>

namespace platform {

UIViewController::~UIViewController()
{
    if (m_View && m_View->m_ViewController == this)
        m_View->m_ViewController = nullptr;
}

void UIViewController::loadView() { setView(std::make_shared<UIView>(UIScreen::mainScreen().bounds())); }

void UIViewController::setView(std::shared_ptr<UIView> view)
{
    m_View = std::move(view);
    if (m_View)
        m_View->m_ViewController = this;
}

UIView& UIViewController::view() { return *viewPtr(); }

std::shared_ptr<UIView> UIViewController::viewPtr()
{
    if (!m_View) {
        loadView();
        if (!m_View)
            setView(std::make_shared<UIView>(UIScreen::mainScreen().bounds()));
        viewDidLoad();
    }
    return m_View;
}

void UIViewController::presentViewController(std::shared_ptr<UIViewController> controller, bool animated,
                                             std::function<void()> completion)
{
    if (!controller || m_Presented)
        return;
    m_Presented = controller;
    controller->m_Presenting = this;
    // The presented view covers this controller's window.
    if (UIWindow* w = view().window()) {
        auto v = controller->viewPtr();
        v->setFrame(w->bounds());
        w->addSubview(v);
    }
    controller->viewWillAppear(animated);
    controller->viewDidAppear(animated);
    if (completion)
        DispatchMainAsync(std::move(completion));
}

void UIViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion)
{
    UIViewController* owner = m_Presented ? this : m_Presenting;
    if (!owner || !owner->m_Presented) {
        if (completion)
            DispatchMainAsync(std::move(completion));
        return;
    }
    auto presented = owner->m_Presented;
    presented->viewWillDisappear(animated);
    if (presented->isViewLoaded())
        presented->view().removeFromSuperview();
    presented->viewDidDisappear(animated);
    presented->m_Presenting = nullptr;
    owner->m_Presented.reset();
    if (completion)
        DispatchMainAsync(std::move(completion));
}

void UIViewController::addChildViewController(std::shared_ptr<UIViewController> child)
{
    if (!child || child.get() == this)
        return;
    child->removeFromParentViewController();
    child->m_Parent = this;
    m_Children.push_back(std::move(child));
}

void UIViewController::removeFromParentViewController()
{
    if (!m_Parent)
        return;
    auto& kids = m_Parent->m_Children;
    UIViewController* parent = m_Parent;
    m_Parent = nullptr;
    auto keep = shared_from_this();
    kids.erase(std::remove_if(kids.begin(), kids.end(), [&](const auto& c) { return c.get() == this; }), kids.end());
    (void)parent;
}

std::shared_ptr<UIAlertController> UIAlertController::alertControllerWithTitle(std::string title,
                                                                               std::string message,
                                                                               UIAlertControllerStyle style)
{
    auto alert = std::make_shared<UIAlertController>();
    alert->title = std::move(title);
    alert->message = std::move(message);
    alert->preferredStyle = style;
    return alert;
}

bool UIAlertController::tapActionWithTitle(const std::string& t)
{
    for (const auto& action : m_Actions)
        if (action.title == t && action.enabled) {
            UIAlertAction copy = action;
            auto keep = std::static_pointer_cast<UIAlertController>(shared_from_this());
            dismissViewControllerAnimated(true);
            if (copy.handler)
                copy.handler(copy);
            return true;
        }
    return false;
}

} // namespace platform
