#pragma once
// The small web view the game code lays over the engine's view, driven by
// five C functions. A page sends a message by navigating to an address of
// the scheme "ulitewebview"; the text after "ulitewebview://" goes to the
// named scene object's "OnJsCall" through the native-to-scene queue.
// ZTWebViewController is a full-screen page with a close button.
#include "Platform/UIKit/UIViewController.h"
#include "Platform/WebKit/UIWebView.h"

#include <memory>
#include <string>

extern "C" {
void ULiteWebViewInit(const char* gameObjectName);
void ULiteWebViewShow(int top, int bottom, int left, int right);
void ULiteWebViewLoadUrl(const char* url);
void ULiteWebViewClose();
void ULiteWebViewCallJS(const char* functionName, const char* message);
}

class ULiteWebView : public platform::UIWebViewDelegate {
public:
    static constexpr const char* kScheme = "ulitewebview";
    static constexpr const char* kMethodName = "OnJsCall";

    // The one instance, or null before ULiteWebViewInit.
    static ULiteWebView* Shared();

    void init(const char* gameObjectName);
    void createWebView();
    void disposeWebView();
    void show(int top, int bottom, int left, int right);
    void loadUrl(const char* url);
    void close();
    void callJS(const char* functionName, const char* message);
    bool webViewShouldStartLoadWithRequest(platform::UIWebView& webView, const std::string& url,
                                           platform::UIWebViewNavigationType type) override;

    const std::string& gameObjectName() const { return m_GameObjectName; }
    platform::UIWebView* webView() const { return m_WebView.get(); }

    // The message text of a page address, or null when it is no page message.
    static std::optional<std::string> PageMessage(const std::string& url);
    // The JavaScript call `functionName("message")` with the message quoted as
    // a string literal.
    static std::string JavaScriptCall(const std::string& functionName, const std::string& message);
    static std::string JavaScriptStringLiteral(const std::string& text);

    // Drops the instance (tests).
    static void ResetForTesting();

private:
    std::shared_ptr<platform::UIWebView> m_WebView;
    std::string m_GameObjectName;
};

class ZTWebViewController : public platform::UIViewController {
public:
    // Presents a page for the address 0.1 seconds later; nothing while one is shown.
    static void showWeb(const std::string& url);
    static std::shared_ptr<ZTWebViewController> Current();

    explicit ZTWebViewController(std::string url) : url(std::move(url)) {}
    static std::shared_ptr<ZTWebViewController> initWithUrl(const std::string& url)
    {
        return std::make_shared<ZTWebViewController>(url);
    }
    void viewDidLoad() override;
    void closeWebView();
    bool shouldAutorotate() const { return false; }
    unsigned supportedInterfaceOrientations() const override { return platform::UIInterfaceOrientationMaskLandscape; }
    void didReceiveMemoryWarning() {}

    std::string url;
    std::shared_ptr<platform::UIWebView> webView;
    std::shared_ptr<platform::UIButton> closeButton;

    static void ResetForTesting();
};
