#pragma once
// The channel layer's own pages over the game: the privacy consent (and the
// decision kept in the privacy property list), the age-appropriateness icon
// and its notice page, the update prompt and the web pay page. Views are
// built, shown and operated on the main queue.
#include "Platform/Foundation/Value.h"
#include "Platform/UIKit/UIView.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/WebKit/UIWebView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

// Ends the process the way the channel layer does when the player refuses
// the terms: settings are written out first, then the process exits with
// `status`. Tests replace the exit step to read the status.
void KivuSDKTerminate(int status);
void SetKivuSDKTerminateHandlerForTesting(std::function<void(int)> handler);

// Whether `url` is an http or https address (the only ones the pages load).
bool KivuSDKIsWebAddress(const std::string& url);
// Percent-escapes the characters a URL query may not hold; an existing
// escape ("%" and two hex digits) is kept, so an escaped address is not
// escaped twice.
std::string KivuSDKEscapeQueryAddress(const std::string& text);

// The in-app browser pages open in (the system's browser controller here
// records the address it shows).
class KivuSDKInAppBrowser : public platform::UIViewController {
public:
    explicit KivuSDKInAppBrowser(std::string url) : URL(std::move(url)) { title = URL; }
    std::string URL;
};

// --- privacy consent ---
class KivuSDKPrivacyView : public platform::UIView {
public:
    static std::shared_ptr<KivuSDKPrivacyView> initKivuSDKPrivacyViewWithParams(const platform::Value& content,
                                                                                std::function<void()> success,
                                                                                std::function<void()> failed);
    void showKivuSDKPrivacyView(platform::UIView* parent);
    void dismiss();
    void agreeBtKivuSDKClicked();
    void refuseBtKivuSDKClicked();
    // False when the link was handled here (opened in the in-app browser).
    bool textViewShouldInteractWithURL(const std::string& url);

    platform::UIView* KivuSDKPrivacyParent = nullptr;
    std::shared_ptr<platform::UIView> KivuSDKPrivacyAlertView;
    std::shared_ptr<platform::UILabel> bodyKivuSDK;
    std::shared_ptr<platform::UIButton> refuseButtonKivuSDK, agreeButtonKivuSDK;
    // The two links of the body (empty when the body is plain).
    std::string agreementLinkKivuSDK, policyLinkKivuSDK;
    std::function<void()> success, failed;
};

class KivuSDKPrivacyModel {
public:
    using Block = std::function<void(const platform::Value&)>;
    static KivuSDKPrivacyModel& instance();
    void checkKivuSDKPrivacy(const platform::Value* block, Block success, Block failed);
    void saveKivuSDKValueByKey(const std::string& key, const platform::Value& value);
    std::optional<platform::Value> getKivuSDKValueByKey(const std::string& key);
    // Numeric comparison of dotted versions (runs of digits by value).
    static int CompareVersions(const std::string& a, const std::string& b);

    int enableStatusKivuSDK = 0;
    std::string privacyVersionKivuSDK;
    Block successKivuSDK, failedKivuSDK;
};

// --- age-appropriateness tips ---
class AgeTipsIconKivuSDK : public platform::UIView {
public:
    static std::shared_ptr<AgeTipsIconKivuSDK> initKivuSDKSDKAgeTipsIcon(float x, float y, const std::string& iconUrl,
                                                                         const std::string& contentUrl);
    // The centre the icon gets on a screen of width w and height h.
    static platform::CGPoint IconCenter(float x, float y, double w, double h);
    void showAgeTipsPageClickKivuSDK();
    void LoadIconImage();

    std::shared_ptr<platform::UIButton> ageTipsKivuSDKButton;
    std::string contentUrlKivuSDK, iconUrlKivuSDK;
    double kScreenWidthKivuSDK = 0, kScreenHeightKivuSDK = 0;
};

class AgeTipsPageKivuSDK : public platform::UIView {
public:
    static std::shared_ptr<AgeTipsPageKivuSDK> initAgeTipsPageKivuSDKWithParams(const std::string& url,
                                                                               std::function<void()> success);
    void showAgeTipsPageKivuSDK(platform::UIView* parent);
    void agreeBtClicked();
    void dismissAgeTipsPageKivuSDK();

    std::shared_ptr<platform::WKWebView> myViewKivuSDK;
    platform::UIView* KivuSDKAgeFitparent = nullptr;
    std::shared_ptr<platform::UIView> KivuSDKAgeFitalertView;
    std::shared_ptr<platform::UIButton> knownButtonKivuSDK;
    std::function<void()> successKivuSDK;
};

class AgeTipsModelKivuSDK {
public:
    static AgeTipsModelKivuSDK& instance();
    // Shows the icon (and on the first start the notice when asked); the
    // continuation runs when start-up may go on.
    void showKivuSDKSDKAgeTipsIcon(const platform::Value* block, std::function<void()> success);
    void hideKivuSDKSDKAgeTipsIcon();
    std::shared_ptr<AgeTipsIconKivuSDK> ageTipsIconKivuSDK;
    void ResetForTesting() { ageTipsIconKivuSDK.reset(); }
};

// --- update prompt ---
class KivuSDKCheckUpdateView : public platform::UIView {
public:
    static std::shared_ptr<KivuSDKCheckUpdateView> initKivuSDKCheckUpdateViewWithSize(const platform::Value& update);
    void showKivuSDKUpdateView(platform::UIView* parent);
    void dismissKivuSDKView(bool animated);
    void KivuSDKUpdateClosePressed();
    void KivuSDKUpdatePressed();
    // The notes' estimated height (rows of the pieces between "\n").
    static double EstimatedNotesHeight(const std::string& notes, double labelWidth = 300);

    platform::UIView* KivuSDKUpdateParent = nullptr;
    std::shared_ptr<platform::UIView> KivuSDKUpdateAlertView;
    std::shared_ptr<platform::UIButton> KivuSDKUpdateClose, KivuSDKUpdateButton;
    std::string KivuSDKUpdateUrl, KivuSDKUpdateType;
    double notesHeightKivuSDK = 0;
};

// --- web pay page ---
class GoToKivuSDKLoopUp : public platform::UIView, public platform::UIWebViewDelegate {
public:
    using Block = std::function<void(const platform::Value&)>;
    // The payment-app prefixes, known by the MD5 of their first characters,
    // and the download pages; settings of the build.
    struct Settings {
        std::string wechatDigest, alipayDigest, alipayDigest2, fourthDigest;
        std::string wechatDownload, alipayDownload;
    };
    static Settings& settings();

    static std::shared_ptr<GoToKivuSDKLoopUp> initKivuSDKLoopUpWithSize(const platform::Value& iapParam,
                                                                        const std::string& iapInfo, Block cb);
    ~GoToKivuSDKLoopUp() override;
    void showKivuSDKLoopUp(platform::UIView* view);
    void dismissKivuSDKView(bool animated);
    void closePressed();
    void userContentControllerDidReceiveScriptMessage(const std::string& name, const platform::Value& body);
    void webViewWebContentProcessDidTerminate();
    bool webViewShouldStartLoadWithRequest(platform::UIWebView& webView, const std::string& url,
                                           platform::UIWebViewNavigationType type) override;
    static std::string MyMd5(const std::string& text);

    platform::UIView* parentRegchargKivuSDK = nullptr;
    std::shared_ptr<platform::UIView> alertViewRegchargKivuSDK;
    std::shared_ptr<platform::WKWebView> myViewKivuSDK;
    std::shared_ptr<platform::UIButton> closeButtonKivuSDK;
    Block cbRegchargKivuSDK;
    std::string iapInfoKivuSDK;
    platform::Value iapParamKivuSDK;
    // Whether the web content may open windows by itself (it may not).
    bool javaScriptCanOpenWindowsAutomatically = false;

private:
    void HandOff(const std::string& url, int which);
};
