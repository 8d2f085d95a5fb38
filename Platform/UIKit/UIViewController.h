#pragma once
// View controllers and alerts of the UI stand-in.
#include "Platform/UIKit/UIView.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class UIViewController : public std::enable_shared_from_this<UIViewController> {
public:
    UIViewController() = default;
    virtual ~UIViewController();

    // The root view, made on first use by loadView then viewDidLoad.
    UIView& view();
    std::shared_ptr<UIView> viewPtr();
    bool isViewLoaded() const { return m_View != nullptr; }

    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) {}
    virtual void viewDidAppear(bool animated) {}
    virtual void viewWillDisappear(bool animated) {}
    virtual void viewDidDisappear(bool animated) {}
    virtual void viewWillLayoutSubviews() {}
    virtual unsigned supportedInterfaceOrientations() const { return UIInterfaceOrientationMaskAll; }

    std::string title;

    // Shows `controller` over this one; the completion runs on the main queue.
    void presentViewController(std::shared_ptr<UIViewController> controller, bool animated,
                               std::function<void()> completion = {});
    // Dismisses what this controller presents (or this one, when presented).
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion = {});
    std::shared_ptr<UIViewController> presentedViewController() const { return m_Presented; }
    UIViewController* presentingViewController() const { return m_Presenting; }

    void addChildViewController(std::shared_ptr<UIViewController> child);
    void removeFromParentViewController();
    const std::vector<std::shared_ptr<UIViewController>>& childViewControllers() const { return m_Children; }
    UIViewController* parentViewController() const { return m_Parent; }

protected:
    void setView(std::shared_ptr<UIView> view);

private:
    std::shared_ptr<UIView> m_View;
    std::shared_ptr<UIViewController> m_Presented;
    UIViewController* m_Presenting = nullptr;
    std::vector<std::shared_ptr<UIViewController>> m_Children;
    UIViewController* m_Parent = nullptr;
};

enum class UIAlertActionStyle { Default, Cancel, Destructive };
enum class UIAlertControllerStyle { ActionSheet, Alert };

struct UIAlertAction {
    std::string title;
    UIAlertActionStyle style = UIAlertActionStyle::Default;
    std::function<void(const UIAlertAction&)> handler;
    bool enabled = true;
};

class UIAlertController : public UIViewController {
public:
    static std::shared_ptr<UIAlertController> alertControllerWithTitle(std::string title, std::string message,
                                                                       UIAlertControllerStyle style);
    std::string message;
    UIAlertControllerStyle preferredStyle = UIAlertControllerStyle::Alert;
    void addAction(UIAlertAction action) { m_Actions.push_back(std::move(action)); }
    const std::vector<UIAlertAction>& actions() const { return m_Actions; }
    // What a tap on the button does: dismiss, then run the action's handler.
    bool tapActionWithTitle(const std::string& title);

private:
    std::vector<UIAlertAction> m_Actions;
};

} // namespace platform
