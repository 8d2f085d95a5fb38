#pragma once
// Web pages of the SDK: the web content view with the SDK's settings and
// scripts, the page with a back button (pushed on the login view controller
// or laid over another view), the overlay with a bottom button, and the
// system's in-app browser and video player as the SDK configures them.
#include "Platform/WebKit/SystemViewers.h"
#include "Platform/WebKit/UIWebView.h"
#include "SDK/Velora/UI/VLBaseView.h"

#include <memory>
#include <string>

class VLWebView;

class VLWebViewDelegate {
public:
    virtual ~VLWebViewDelegate() = default;
    virtual void webViewTitle(VLWebView& webView, const std::string& title) {}
};

// A loading indicator (recorded: turning or not).
class VLActivityIndicator : public platform::UIView {
public:
    bool animating = false;
    std::optional<platform::UIColor> color;
    void startAnimating() { animating = true; }
    void stopAnimating() { animating = false; }
};

// Receives the content's script messages for a VLWebView without keeping it.
class WeakWebViewScriptMessageDelegate {
public:
    explicit WeakWebViewScriptMessageDelegate(std::weak_ptr<VLWebView> delegate) : scriptDelegate(std::move(delegate)) {}
    std::weak_ptr<VLWebView> scriptDelegate;
    void userContentController(const std::string& name, const platform::Value& body);
};

inline constexpr const char* VLScriptMessageHandlerName = "jsToOcNoPrams";

class VLWebView : public VLBaseView, public platform::WKNavigationDelegate, public platform::WKUIDelegate {
public:
    explicit VLWebView(platform::CGRect frame = {});
    ~VLWebView() override;

    platform::UIWebView& webView();
    VLActivityIndicator& indicatorView();
    VLWebViewDelegate* delegate = nullptr; // not owned

    void loadRequest(const std::string& url);
    void showWebView();
    void layoutSubviews() override;
    // Messages of the "jsToOcNoPrams" handler: accepted and ignored.
    void userContentController(const std::string& name, const platform::Value& body) {}

    // Navigation stays on the server's host (the host of the base URL);
    // every other address is refused.
    bool decidePolicyForNavigationAction(platform::UIWebView&, const platform::WKNavigationAction& action) override;
    void didFinishNavigation(platform::UIWebView&) override;
    platform::UIWebView* createWebViewForNavigationAction(platform::UIWebView&,
                                                          const platform::WKNavigationAction& action) override;
    void runJavaScriptAlertPanel(platform::UIWebView&, const std::string& message,
                                 std::function<void()> completion) override;
    void runJavaScriptConfirmPanel(platform::UIWebView&, const std::string& message,
                                   std::function<void(bool)> completion) override;

private:
    std::shared_ptr<platform::UIWebView> m_WebView;
    std::shared_ptr<VLActivityIndicator> m_Indicator;
    std::shared_ptr<WeakWebViewScriptMessageDelegate> m_Forwarder;
};

class VLBackWebView;
class VLBackWebViewDelegate {
public:
    virtual ~VLBackWebViewDelegate() = default;
    virtual void webViewDidTapBack(VLBackWebView& page) = 0;
};

// Shared by the two pages: back button, title label and web content.
class VLTitledWebPage : public VLBaseView, public VLWebViewDelegate {
public:
    const std::string& title() const { return m_Title; }
    void setTitle(const std::string& title);
    platform::UIButton& backButton() { return *m_Back; }
    platform::UILabel& titleLabel() { return *m_TitleLabel; }
    VLWebView& webView() { return *m_Web; }
    void webViewTitle(VLWebView&, const std::string& title) override;
    virtual void backEvent() = 0;
    void layoutSubviews() override { layoutUI(); }
    virtual void layoutUI() = 0;

protected:
    void setupUI();
    void load(const std::string& address);

    std::string m_Title;
    std::shared_ptr<platform::UIButton> m_Back;
    std::shared_ptr<platform::UILabel> m_TitleLabel;
    std::shared_ptr<VLWebView> m_Web;
};

class VLBackWebView : public VLTitledWebPage {
public:
    // The address is percent-encoded for a URL query and loaded (20 s timeout).
    static std::shared_ptr<VLBackWebView> initWithURL(const std::string& address);
    std::weak_ptr<VLBackWebViewDelegate> delegate;
    void backEvent() override;
    void layoutUI() override;
};

class VLButtonWebView : public VLTitledWebPage {
public:
    static std::shared_ptr<VLButtonWebView> initWithURL(const std::string& address);
    void backEvent() override;
    void layoutUI() override;
};

class VLSafariViewController : public platform::SFSafariViewController {
public:
    using platform::SFSafariViewController::SFSafariViewController;
    unsigned supportedInterfaceOrientations() const override { return platform::UIInterfaceOrientationMaskPortrait; }
    bool shouldAutorotate() const override { return false; }
    int preferredInterfaceOrientationForPresentation() const override { return 1; }
    void viewDidLoad() override;
};

class VLPlayerViewController : public platform::AVPlayerViewController {
public:
    bool prefersStatusBarHidden() const override { return true; }
    unsigned supportedInterfaceOrientations() const override;
    bool shouldAutorotate() const override { return true; }
};

// The host of an address ("" when it has none).
std::string VLURLHost(const std::string& url);
