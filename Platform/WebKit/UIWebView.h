#pragma once
// Stand-in of the web views: nothing is fetched or rendered. A web view
// records the addresses it loads, its reloads and the scripts it is asked to
// evaluate; tests play the page's side by injecting navigations the page
// starts (which go through the navigation delegate like real ones) and
// script messages (delivered to the handler registered under their name).
#include "Platform/Foundation/Value.h"
#include "Platform/UIKit/UIView.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace platform {

enum class UIWebViewNavigationType { LinkClicked, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

class UIWebView;

class UIWebViewDelegate {
public:
    virtual ~UIWebViewDelegate() = default;
    // False keeps the web view where it is.
    virtual bool webViewShouldStartLoadWithRequest(UIWebView& webView, const std::string& url,
                                                   UIWebViewNavigationType type) { return true; }
};

// The newer web view's configuration, kept as set.
struct WKUserScript {
    std::string source;
    int injectionTime = 1; // 0 document start, 1 document end
    bool forMainFrameOnly = true;
};

struct WKWebViewConfiguration {
    double minimumFontSize = 0;
    bool javaScriptEnabled = true;
    bool javaScriptCanOpenWindowsAutomatically = false;
    bool allowsInlineMediaPlayback = false;
    unsigned mediaTypesRequiringUserActionForPlayback = ~0u; // 0: none
    bool allowsPictureInPictureMediaPlayback = true;
    std::string applicationNameForUserAgent;
    std::vector<WKUserScript> userScripts;
    // Names of the script message handlers of the content controller.
    std::vector<std::string> scriptMessageHandlerNames;
};

// A navigation the page asks for: its address and whether it targets the
// main frame (false for links that open a new window).
struct WKNavigationAction {
    std::string url;
    bool targetsMainFrame = true;
};

class WKNavigationDelegate {
public:
    virtual ~WKNavigationDelegate() = default;
    // False cancels the navigation.
    virtual bool decidePolicyForNavigationAction(UIWebView&, const WKNavigationAction&) { return true; }
    virtual void didFinishNavigation(UIWebView&) {}
};

class WKUIDelegate {
public:
    virtual ~WKUIDelegate() = default;
    // A request for a new window; answering null loads nothing new.
    virtual UIWebView* createWebViewForNavigationAction(UIWebView&, const WKNavigationAction&) { return nullptr; }
    virtual void runJavaScriptAlertPanel(UIWebView&, const std::string& message, std::function<void()> completion)
    {
        completion();
    }
    virtual void runJavaScriptConfirmPanel(UIWebView&, const std::string& message, std::function<void(bool)> completion)
    {
        completion(false);
    }
};

class UIWebView : public UIView {
public:
    using UIView::UIView;

    // --- the newer web view's side (configuration, delegates, title) ---
    WKWebViewConfiguration configuration;
    WKNavigationDelegate* navigationDelegate = nullptr; // not owned
    WKUIDelegate* uiDelegate = nullptr;                 // not owned
    bool opaque = true;
    bool allowsBackForwardNavigationGestures = true;
    CGPoint scrollContentOffset;
    std::string title;
    // Called with the new title whenever the page's title changes.
    std::function<void(const std::string&)> titleObserver;

    // The page finished its main navigation (tests).
    void injectNavigationFinished();
    // A navigation action through the navigation delegate and, for a new
    // window, the UI delegate; returns whether the current page changed.
    bool injectNavigationAction(const WKNavigationAction& action);
    void injectTitle(const std::string& newTitle);
    // Script panels; the completion receives the answer.
    void injectAlertPanel(const std::string& message, std::function<void()> completion);
    void injectConfirmPanel(const std::string& message, std::function<void(bool)> completion);

    // Not owned; clear it before the delegate goes away.
    UIWebViewDelegate* delegate = nullptr;

    // Loads an address the app asks for; the delegate is asked first (type Other).
    void loadRequest(const std::string& url);
    void reload();
    // Records the script; answers what the page's scripted evaluator says
    // (the empty text without one).
    std::string stringByEvaluatingJavaScriptFromString(const std::string& script);
    // The asynchronous form; the completion runs on the main queue.
    void evaluateJavaScript(const std::string& script, std::function<void(const std::string&)> completion);
    // Script message handlers of the page's content controller.
    void addScriptMessageHandler(const std::string& name, std::function<void(const Value& body)> handler);
    void removeScriptMessageHandler(const std::string& name);

    // --- the page's side (tests) ---
    // A navigation the page starts; returns whether the web view followed it.
    bool injectNavigation(const std::string& url, UIWebViewNavigationType type = UIWebViewNavigationType::LinkClicked);
    // A message the page posts to a handler; false when none has that name.
    bool injectScriptMessage(const std::string& name, const Value& body);
    void setScriptEvaluator(std::function<std::string(const std::string&)> evaluator) { m_Evaluator = std::move(evaluator); }

    const std::vector<std::string>& loads() const { return m_Loads; }
    const std::vector<std::string>& scripts() const { return m_Scripts; }
    const std::string& currentURL() const { return m_Current; }
    int reloadCount() const { return m_Reloads; }

private:
    bool Navigate(const std::string& url, UIWebViewNavigationType type);

    std::vector<std::string> m_Loads;
    std::vector<std::string> m_Scripts;
    std::string m_Current;
    int m_Reloads = 0;
    std::map<std::string, std::function<void(const Value&)>> m_Handlers;
    std::function<std::string(const std::string&)> m_Evaluator;
};

// The newer web view kind is the same stand-in.
using WKWebView = UIWebView;

} // namespace platform
