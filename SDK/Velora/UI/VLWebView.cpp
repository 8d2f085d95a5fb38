#include "SDK/Velora/UI/VLWebView.h"

#include "Platform/Foundation/MainQueue.h"
#include "Platform/UIKit/UIAnimation.h"
#include "SDK/Velora/Core/VLConfigure.h"
#include "SDK/Velora/Core/VLExtension.h"
#include "SDK/Velora/Core/VLRouteHelper.h"
#include "SDK/Velora/Core/VLSettings.h"
#include "SDK/Velora/Login/VLUserController.h"
#include "SDK/Velora/UI/VLAlertView.h"
#include "SDK/Velora/UI/VLInterfaceHelper.h"
#include "SDK/Velora/UI/VLStyle.h"
#include "SDK/Velora/UI/VLViewExtension.h"

#include <algorithm>
#include <cctype>

using namespace platform;

namespace {
double S(double v) { return VLScaledLength(v); }

const char* kViewportScript =
    "var meta = document.createElement('meta'); meta.setAttribute('name', 'viewport'); "
    "meta.setAttribute('content', 'width=device-width'); "
    "document.getElementsByTagName('head')[0].appendChild(meta);";
const char* kJQueryViewportScript =
    " $('meta[name=description]').remove(); $('head').append( '<meta name=\"viewport\" "
    "content=\"width=device-width, initial-scale=1,user-scalable=no\">' );";
} // namespace

std::string VLURLHost(const std::string& url)
{
    auto scheme = url.find("://");
    if (scheme == std::string::npos)
        return {};
    std::size_t start = scheme + 3;
    std::size_t end = url.find_first_of("/?#", start);
    std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (auto at = authority.rfind('@'); at != std::string::npos)
        authority = authority.substr(at + 1);
    if (auto colon = authority.rfind(':'); colon != std::string::npos && authority.find(']') == std::string::npos)
        authority = authority.substr(0, colon);
    std::transform(authority.begin(), authority.end(), authority.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return authority;
}

void WeakWebViewScriptMessageDelegate::userContentController(const std::string& name, const Value& body)
{
    if (auto target = scriptDelegate.lock())
        target->userContentController(name, body);
}

VLWebView::VLWebView(CGRect frame) : VLBaseView(frame) { backgroundColor = UIColor::clearColor(); }

VLWebView::~VLWebView()
{
    if (m_WebView) {
        m_WebView->titleObserver = nullptr;
        m_WebView->navigationDelegate = nullptr;
        m_WebView->uiDelegate = nullptr;
    }
}

UIWebView& VLWebView::webView()
{
    if (!m_WebView) {
        WKWebViewConfiguration config;
        config.minimumFontSize = 0;
        config.javaScriptEnabled = true;
        // Scripts of the page open no windows by themselves.
        config.javaScriptCanOpenWindowsAutomatically = false;
        config.allowsInlineMediaPlayback = true;
        config.mediaTypesRequiringUserActionForPlayback = 0;
        config.allowsPictureInPictureMediaPlayback = true;
        config.applicationNameForUserAgent = "Tavra手游";
        config.userScripts.push_back({kViewportScript, 1, true});
        config.userScripts.push_back({kJQueryViewportScript, 1, false});
        config.scriptMessageHandlerNames.push_back(VLScriptMessageHandlerName);
        m_WebView = std::make_shared<UIWebView>();
        m_WebView->configuration = config;
        std::weak_ptr<VLWebView> self = std::static_pointer_cast<VLWebView>(shared_from_this());
        m_Forwarder = std::make_shared<WeakWebViewScriptMessageDelegate>(self);
        std::weak_ptr<WeakWebViewScriptMessageDelegate> forwarder = m_Forwarder;
        m_WebView->addScriptMessageHandler(VLScriptMessageHandlerName, [forwarder](const Value& body) {
            if (auto f = forwarder.lock())
                f->userContentController(VLScriptMessageHandlerName, body);
        });
        m_WebView->opaque = false;
        m_WebView->backgroundColor = UIColor::clearColor();
        m_WebView->navigationDelegate = this;
        m_WebView->uiDelegate = this;
        m_WebView->allowsBackForwardNavigationGestures = false;
        m_WebView->hidden = true;
        m_WebView->titleObserver = [this](const std::string& title) {
            if (delegate)
                delegate->webViewTitle(*this, title);
        };
        addSubview(m_WebView);
    }
    return *m_WebView;
}

VLActivityIndicator& VLWebView::indicatorView()
{
    if (!m_Indicator) {
        m_Indicator = std::make_shared<VLActivityIndicator>();
        m_Indicator->setFrame({{0, 0}, {20, 20}});
        m_Indicator->color = vl_themeColor();
        addSubview(m_Indicator);
    }
    return *m_Indicator;
}

void VLWebView::loadRequest(const std::string& url)
{
    indicatorView().startAnimating();
    webView().loadRequest(url);
}

void VLWebView::showWebView()
{
    indicatorView().stopAnimating();
    webView().scrollContentOffset = {0, 0};
    webView().hidden = false;
}

void VLWebView::layoutSubviews()
{
    webView().setFrame(bounds());
    indicatorView().setCenter(webView().center());
}

bool VLWebView::decidePolicyForNavigationAction(UIWebView&, const WKNavigationAction& action)
{
    std::string allowed = VLURLHost(VLSettings::current().baseURL);
    return !allowed.empty() && VLURLHost(action.url) == allowed;
}

void VLWebView::didFinishNavigation(UIWebView& web)
{
    web.evaluateJavaScript("document.getElementsByTagName('body')[0].style.webkitTextFillColor= '#FAAF3B'", nullptr);
    web.evaluateJavaScript("document.body.style.backgroundColor=\"#00000000\"", nullptr);
    std::weak_ptr<VLWebView> self = std::static_pointer_cast<VLWebView>(shared_from_this());
    DispatchMainAfter(0.2, [self] {
        if (auto page = self.lock())
            page->showWebView();
    });
}

UIWebView* VLWebView::createWebViewForNavigationAction(UIWebView& web, const WKNavigationAction& action)
{
    // A new-window link opens in this page (the policy check has run).
    web.loadRequest(action.url);
    return nullptr;
}

void VLWebView::runJavaScriptAlertPanel(UIWebView&, const std::string& message, std::function<void()> completion)
{
    auto shared = std::make_shared<std::function<void()>>(std::move(completion));
    auto popup = VLAlertHelper::alertWithTitle(std::string("提示"), message, "确定", [shared](PopupController& p) {
        p.dismiss();
        if (*shared) {
            auto done = std::move(*shared);
            *shared = nullptr;
            done();
        }
    });
    if (UIWindow* window = VLInterfaceHelper::vl_topVisibleWindow())
        popup->showInView(*window);
    else if (*shared)
        (*shared)();
}

void VLWebView::runJavaScriptConfirmPanel(UIWebView&, const std::string& message, std::function<void(bool)> completion)
{
    auto shared = std::make_shared<std::function<void(bool)>>(std::move(completion));
    auto answer = [shared](bool yes) {
        if (*shared) {
            auto done = std::move(*shared);
            *shared = nullptr;
            done(yes);
        }
    };
    auto popup = VLAlertHelper::alertWithTitle(
        std::string("提示"), message, std::string("取消"), "确定",
        [answer](PopupController& p) {
            p.dismiss();
            answer(false);
        },
        [answer](PopupController& p) {
            p.dismiss();
            answer(true);
        });
    if (UIWindow* window = VLInterfaceHelper::vl_topVisibleWindow())
        popup->showInView(*window);
    else
        answer(false);
}

// --- pages

void VLTitledWebPage::setupUI()
{
    backgroundColor = vl_themeBgColor();
    m_Back = std::make_shared<UIButton>();
    m_Back->addTarget([this](UIControl&) { backEvent(); }, UIControlEventTouchUpInside);
    m_TitleLabel = std::make_shared<UILabel>();
    m_TitleLabel->font = vl_mediumFontOfSize(15);
    m_TitleLabel->textColor = vl_themeColor();
    m_TitleLabel->textAlignment = NSTextAlignment::Center;
    m_Web = std::make_shared<VLWebView>();
    m_Web->delegate = this;
    addSubview(m_Back);
    addSubview(m_TitleLabel);
    addSubview(m_Web);
}

void VLTitledWebPage::load(const std::string& address)
{
    m_Web->loadRequest(VLRouteHelper::encodeQuery(address));
}

void VLTitledWebPage::setTitle(const std::string& title)
{
    m_Title = title;
    m_TitleLabel->text = title;
    setNeedsLayout();
}

void VLTitledWebPage::webViewTitle(VLWebView&, const std::string& title)
{
    if (m_Title.empty()) {
        m_TitleLabel->text = title;
        setNeedsLayout();
    }
}

std::shared_ptr<VLBackWebView> VLBackWebView::initWithURL(const std::string& address)
{
    auto page = std::make_shared<VLBackWebView>();
    page->setupUI();
    page->m_Back->setImage(vl_imagePathForResource("arrow_back"), UIControlStateNormal);
    page->m_Back->backgroundColor = vl_mediumDarkBgColor();
    page->m_Back->layer().cornerRadius = S(15);
    page->m_Back->clipsToBounds = true;
    page->load(address);
    return page;
}

void VLBackWebView::backEvent()
{
    if (auto d = delegate.lock()) {
        d->webViewDidTapBack(*this);
        return;
    }
    if (auto container = VLInterfaceHelper::userController())
        container->popViewAnimated(true);
}

void VLBackWebView::layoutUI()
{
    double W = frame().size.width, H = frame().size.height;
    m_Back->setFrame({{S(20), S(20)}, {S(30), S(30)}});
    CGSize size = m_TitleLabel->sizeThatFits({W, S(30)});
    m_TitleLabel->setFrame({{(W - size.width) * 0.5, vl_centerY(*m_Back) - size.height / 2}, size});
    double top = vl_bottom(*m_Back) + S(20);
    m_Web->setFrame({{0, top}, {W, H - top}});
    m_Web->layoutSubviews();
}

std::shared_ptr<VLButtonWebView> VLButtonWebView::initWithURL(const std::string& address)
{
    auto page = std::make_shared<VLButtonWebView>();
    page->setupUI();
    page->m_Back->backgroundColor = vl_themeColor();
    page->m_Back->setTitle("我知道了", UIControlStateNormal);
    page->m_Back->titleLabel().font = vl_mediumFontOfSize(15);
    page->m_Back->layer().cornerRadius = S(8);
    page->m_Back->clipsToBounds = true;
    page->load(address);
    return page;
}

void VLButtonWebView::backEvent()
{
    auto self = shared_from_this();
    UIViewAnimate(0.33, [this] { alpha = 0; }, [self](bool) { self->removeFromSuperview(); });
}

void VLButtonWebView::layoutUI()
{
    double W = frame().size.width, H = frame().size.height;
    m_Back->setFrame({{S(30), H - S(50)}, {W - S(60), S(40)}});
    CGSize size = m_TitleLabel->sizeThatFits({W, S(30)});
    m_TitleLabel->setFrame({{(W - size.width) * 0.5, S(35) - size.height / 2}, size});
    m_Web->setFrame({{0, S(70)}, {W, H - S(130)}});
    m_Web->layoutSubviews();
}

void VLSafariViewController::viewDidLoad()
{
    SFSafariViewController::viewDidLoad();
    preferredControlTintColor = vl_themeColor();
    dismissButtonStyle = 1;
}

unsigned VLPlayerViewController::supportedInterfaceOrientations() const { return VLConfigure::orientationMask(); }
