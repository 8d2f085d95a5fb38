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

class UIWebView : public UIView {
public:
    using UIView::UIView;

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
