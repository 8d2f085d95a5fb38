#include "SDK/Bridge/ULiteWebView.h"

#include "Platform/Foundation/MainQueue.h"
#include "Platform/NativeMessages/NativeMessageEntry.h"
#include "Platform/UIKit/UIWindow.h"
#include "SDK/Bridge/BridgeConsole.h"
#include "SDK/Bridge/HostServices.h"
#include "SDK/Bridge/ZTSdkProxyUtility.h"

#include <cctype>
#include <cstdio>

namespace {
ULiteWebView* g_WebView = nullptr;
std::shared_ptr<ZTWebViewController> g_Page;
bool g_PagePending = false;

platform::UIView* RootView()
{
    platform::UIViewController* root = HostRootViewController();
    return root ? &root->view() : nullptr;
}
} // namespace

extern "C" {
void ULiteWebViewInit(const char* gameObjectName)
{
    if (g_WebView)
        return;
    g_WebView = new ULiteWebView();
    g_WebView->init(gameObjectName);
}
void ULiteWebViewShow(int top, int bottom, int left, int right)
{
    if (g_WebView)
        g_WebView->show(top, bottom, left, right);
}
void ULiteWebViewLoadUrl(const char* url)
{
    if (g_WebView)
        g_WebView->loadUrl(url);
}
void ULiteWebViewClose()
{
    if (g_WebView)
        g_WebView->close();
}
void ULiteWebViewCallJS(const char* functionName, const char* message)
{
    if (g_WebView)
        g_WebView->callJS(functionName, message);
}
}

ULiteWebView* ULiteWebView::Shared() { return g_WebView; }

void ULiteWebView::ResetForTesting()
{
    if (g_WebView) {
        g_WebView->disposeWebView();
        delete g_WebView;
        g_WebView = nullptr;
    }
}

void ULiteWebView::init(const char* gameObjectName) { m_GameObjectName = gameObjectName ? gameObjectName : ""; }

void ULiteWebView::createWebView()
{
    if (m_WebView)
        return;
    platform::UIView* root = RootView();
    if (!root) {
        ztbridge::ConsoleLog("ULiteWebView: no root view to hold the web view");
        return;
    }
    m_WebView = std::make_shared<platform::UIWebView>(root->frame());
    m_WebView->delegate = this;
    m_WebView->hidden = true;
    root->addSubview(m_WebView);
}

void ULiteWebView::disposeWebView()
{
    if (!m_WebView)
        return;
    m_WebView->delegate = nullptr;
    m_WebView->removeFromSuperview();
    m_WebView.reset();
}

void ULiteWebView::show(int top, int bottom, int left, int right)
{
    createWebView();
    if (!m_WebView)
        return;
    m_WebView->hidden = false;
    platform::UIView* root = RootView();
    platform::CGRect frame = root ? root->frame() : m_WebView->frame();
    double scale = platform::UIScreen::mainScreen().scale();
    if (scale <= 0)
        scale = 1;
    // Insets are pixels; the sums are whole pixels before the division.
    long long horizontal = static_cast<long long>(left) + right;
    long long vertical = static_cast<long long>(top) + bottom;
    m_WebView->setFrame({{frame.origin.x + left / scale, frame.origin.y + top / scale},
                         {frame.size.width - horizontal / scale, frame.size.height - vertical / scale}});
}

void ULiteWebView::loadUrl(const char* url)
{
    createWebView();
    if (!m_WebView)
        return;
    m_WebView->loadRequest(url ? url : "");
    m_WebView->reload();
}

void ULiteWebView::close()
{
    if (!m_WebView)
        return;
    m_WebView->hidden = true;
    disposeWebView();
}

std::string ULiteWebView::JavaScriptStringLiteral(const std::string& text)
{
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                       (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
                // Line and paragraph separators end a string literal in older engines.
                out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
                i += 2;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += "\"";
    return out;
}

std::string ULiteWebView::JavaScriptCall(const std::string& functionName, const std::string& message)
{
    return functionName + "(" + JavaScriptStringLiteral(message) + ")";
}

void ULiteWebView::callJS(const char* functionName, const char* message)
{
    if (!m_WebView)
        return;
    m_WebView->stringByEvaluatingJavaScriptFromString(JavaScriptCall(functionName ? functionName : "", message ? message : ""));
}

std::optional<std::string> ULiteWebView::PageMessage(const std::string& url)
{
    // Only an address whose scheme is ours is a page message; an address of
    // another scheme that merely mentions ours (in a query) is an ordinary page.
    static const std::string prefix = std::string(kScheme) + "://";
    if (url.size() < prefix.size())
        return std::nullopt;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i])
            return std::nullopt;
    return url.substr(prefix.size());
}

bool ULiteWebView::webViewShouldStartLoadWithRequest(platform::UIWebView&, const std::string& url,
                                                     platform::UIWebViewNavigationType)
{
    if (auto message = PageMessage(url)) {
        if (NativeMessageEntryAvailable())
            QueueSendMessage(m_GameObjectName.c_str(), kMethodName, message->c_str());
        else
            ztbridge::ConsoleLog("ULiteWebView: no message queue, page message dropped");
    }
    return true;
}

// --- ZTWebViewController ---

std::shared_ptr<ZTWebViewController> ZTWebViewController::Current() { return g_Page; }

void ZTWebViewController::ResetForTesting()
{
    g_Page.reset();
    g_PagePending = false;
}

void ZTWebViewController::showWeb(const std::string& url)
{
    if (g_Page)
        return;
    g_Page = initWithUrl(url);
    g_PagePending = true;
    platform::DispatchMainAfter(0.1, [] {
        if (!g_Page || !g_PagePending)
            return;
        g_PagePending = false;
        if (auto* presenter = ZTSdkProxyUtility::getViewController())
            presenter->presentViewController(g_Page, false);
    });
}

void ZTWebViewController::viewDidLoad()
{
    platform::UIView& v = view();
    webView = std::make_shared<platform::UIWebView>(v.bounds());
    v.addSubview(webView);
    webView->loadRequest(url);

    closeButton = std::make_shared<platform::UIButton>(platform::CGRectMake(v.bounds().size.width - 60, 20, 40, 40));
    closeButton->setTitle("X", platform::UIControlStateNormal);
    closeButton->titleLabel().font = platform::UIFont::systemFontOfSize(30);
    closeButton->setTitleColor(platform::UIColor::blackColor(), platform::UIControlStateNormal);
    closeButton->backgroundColor = platform::UIColor::colorWithWhite(0.5, 1.0);
    closeButton->addTarget([this](platform::UIControl&) { closeWebView(); }, platform::UIControlEventTouchUpInside);
    v.addSubview(closeButton);
}

void ZTWebViewController::closeWebView()
{
    dismissViewControllerAnimated(true, [] { g_Page.reset(); });
}
