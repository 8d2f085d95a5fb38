#include "Platform/WebKit/UIWebView.h"

#include "Platform/Foundation/MainQueue.h"

namespace platform {

bool UIWebView::Navigate(const std::string& url, UIWebViewNavigationType type)
{
    if (delegate && !delegate->webViewShouldStartLoadWithRequest(*this, url, type))
        return false;
    m_Loads.push_back(url);
    m_Current = url;
    return true;
}

void UIWebView::loadRequest(const std::string& url) { Navigate(url, UIWebViewNavigationType::Other); }

void UIWebView::reload() { ++m_Reloads; }

std::string UIWebView::stringByEvaluatingJavaScriptFromString(const std::string& script)
{
    m_Scripts.push_back(script);
    return m_Evaluator ? m_Evaluator(script) : std::string();
}

void UIWebView::evaluateJavaScript(const std::string& script, std::function<void(const std::string&)> completion)
{
    std::string result = stringByEvaluatingJavaScriptFromString(script);
    if (completion)
        DispatchMainAsync([completion = std::move(completion), result] { completion(result); });
}

void UIWebView::addScriptMessageHandler(const std::string& name, std::function<void(const Value&)> handler)
{
    m_Handlers[name] = std::move(handler);
}

void UIWebView::removeScriptMessageHandler(const std::string& name) { m_Handlers.erase(name); }

bool UIWebView::injectNavigation(const std::string& url, UIWebViewNavigationType type) { return Navigate(url, type); }

bool UIWebView::injectScriptMessage(const std::string& name, const Value& body)
{
    auto it = m_Handlers.find(name);
    if (it == m_Handlers.end() || !it->second)
        return false;
    auto handler = it->second;
    handler(body);
    return true;
}

void UIWebView::injectNavigationFinished()
{
    if (navigationDelegate)
        navigationDelegate->didFinishNavigation(*this);
}

bool UIWebView::injectNavigationAction(const WKNavigationAction& action)
{
    if (navigationDelegate && !navigationDelegate->decidePolicyForNavigationAction(*this, action))
        return false;
    if (!action.targetsMainFrame) {
        if (!uiDelegate)
            return false;
        UIWebView* created = uiDelegate->createWebViewForNavigationAction(*this, action);
        if (created && created != this)
            created->Navigate(action.url, UIWebViewNavigationType::LinkClicked);
        return m_Current == action.url;
    }
    return Navigate(action.url, UIWebViewNavigationType::LinkClicked);
}

void UIWebView::injectTitle(const std::string& newTitle)
{
    title = newTitle;
    if (titleObserver)
        titleObserver(title);
}

void UIWebView::injectAlertPanel(const std::string& message, std::function<void()> completion)
{
    if (uiDelegate)
        uiDelegate->runJavaScriptAlertPanel(*this, message, std::move(completion));
    else if (completion)
        completion();
}

void UIWebView::injectConfirmPanel(const std::string& message, std::function<void(bool)> completion)
{
    if (uiDelegate)
        uiDelegate->runJavaScriptConfirmPanel(*this, message, std::move(completion));
    else if (completion)
        completion(false);
}

} // namespace platform
