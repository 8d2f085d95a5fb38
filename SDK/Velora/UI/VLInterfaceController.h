#pragma once
// The page container: a stack of pages of which only the top one is visible,
// standing against the left or right edge (the player's remembered choice),
// with the customer-service, close and side-switch buttons and, in portrait
// games, a tool bar above the page.
#include "Platform/UIKit/UIViewController.h"
#include "SDK/Velora/UI/VLBaseView.h"

#include <memory>
#include <string>
#include <vector>

inline constexpr const char* VLUserInterfaceHabitKey = "vl_userInterfaceHabitKey";

class VLInterfaceController : public platform::UIViewController {
public:
    VLInterfaceController() = default;
    ~VLInterfaceController() override;

    platform::UIButton& arrowButton();
    platform::UIView& topToolView();
    platform::UIButton& serviceButton();
    platform::UIButton& closeButton();

    long direction = 0;   // 0: page on the left, 1: on the right
    long orientation = 0; // 1 portrait, 3 landscape notch left, 4 landscape notch right
    long pageType = 0;    // 0 ordinary, 1 customer service, 2 notice

    VLBaseViewPtr topView() const { return m_Views.empty() ? nullptr : m_Views.back(); }
    VLBaseViewPtr rootView() const { return m_RootView; }
    const std::vector<VLBaseViewPtr>& views() const { return m_Views; }

    void setRootView(VLBaseViewPtr page, bool animation);
    void setRootView(VLBaseViewPtr page);
    void pushView(VLBaseViewPtr page, bool animated);
    void pushViews(const std::vector<VLBaseViewPtr>& pages, bool animated);
    void popViewAnimated(bool animated);
    void popToRootViewAnimated(bool animated);
    void popToView(const VLBaseViewPtr& page, bool animated);
    void resetSubviews();

    void serviceButtonEvent();
    void closeButtonEvent();
    void arrowButtonEvent();

    bool prefersStatusBarHidden() const { return true; }
    unsigned supportedInterfaceOrientations() const override;
    bool shouldAutorotate() const { return true; }
    void loadView() override;
    void viewDidLoad() override;
    void viewWillTransitionToSize(platform::CGSize size);

    // Touches that land on the container's own view (beside the page).
    virtual void touchesBegan(const std::vector<platform::UITouch>& touches) {}

    // The orientation the layout follows, as the platform reports it now.
    static long currentInterfaceOrientation();

protected:
    void endEditing();

private:
    platform::CGRect RootFrame() const;
    platform::CGRect PushedFrame() const;
    void AddPushTransition();
    void Layout();
    void SetArrowImage(const char* name);

    std::shared_ptr<platform::UIButton> m_Arrow, m_Service, m_Close;
    std::shared_ptr<platform::UIView> m_TopTool;
    std::string m_ArrowImage;
    VLBaseViewPtr m_RootView;
    std::vector<VLBaseViewPtr> m_Views;
};

// The keyboard tool bar some pages attach to their text fields: one label.
class VLBaseInputAccessoryView : public platform::UIView {
public:
    explicit VLBaseInputAccessoryView(platform::CGRect frame);
    void setupUI();
    // The label's text is "A  B"; the first occurrence of A is drawn larger in
    // the theme colour (recorded as the emphasised range).
    void setText(const std::string& text, const std::string& subText);
    void setAttributedText(const std::string& text) { m_Label->text = text; }
    platform::UILabel& label() { return *m_Label; }
    // Byte range of the emphasised main text, or npos.
    std::size_t emphasisLocation = std::string::npos;
    std::size_t emphasisLength = 0;

private:
    std::shared_ptr<platform::UILabel> m_Label;
};
