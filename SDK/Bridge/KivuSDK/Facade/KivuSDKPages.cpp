#include "SDK/Bridge/KivuSDK/Facade/KivuSDKPages.h"

#include "Platform/Foundation/MainQueue.h"
#include "Platform/Foundation/NSPathUtilities.h"
#include "Platform/Foundation/NSUserDefaults.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/UIKit/UIImage.h"
#include "Platform/URLSession/NSURLSession.h"
#include "Platform/UIKit/CALayer.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIFont.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindow.h"
#include "SDK/Bridge/BridgeConsole.h"
#include "SDK/Bridge/KivuSDK/Facade/KivuSDKFacadeKeys.h"
#include "SDK/Bridge/KivuSDK/KivuSDKAlterDialog.h"
#include "SDK/Bridge/KivuSDK/KivuSDKAnswer.h"
#include "SDK/Bridge/KivuSDK/KivuSDKBranch.h"
#include "SDK/Bridge/KivuSDK/KivuSDKServer.h"
#include "SDK/Bridge/KivuSDK/KivuSDKStringUtil.h"
#include "SDK/Bridge/KivuSDK/KivuSDKUtils.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <mutex>

using platform::CGRectMake;
using platform::UIButton;
using platform::UIColor;
using platform::UIFont;
using platform::UILabel;
using platform::UIView;
using platform::Value;
namespace ka = kivuanswer;

namespace {

std::mutex g_TerminateMutex;
std::function<void(int)> g_TerminateHandler;

const UIColor kOrange = UIColor::colorWithRed(1, 0.45, 0, 1);
const UIColor kGrey = UIColor::colorWithWhite(0.83, 1);

platform::CGRect CardFrame(double w, double h)
{
    platform::CGRect screen = platform::UIScreen::mainScreen().bounds();
    return CGRectMake((screen.size.width - w) / 2, (screen.size.height - h) / 2, w, h);
}

std::shared_ptr<UIView> MakeCard(UIView& overlay, double w = 320, double h = 320)
{
    auto card = std::make_shared<UIView>(CardFrame(w, h));
    card->backgroundColor = UIColor::whiteColor();
    card->layer().cornerRadius = 20;
    overlay.addSubview(card);
    overlay.bringSubviewToFront(card.get());
    return card;
}

std::shared_ptr<UIButton> MakeButton(platform::CGRect frame, const std::string& title, UIColor titleColor,
                                     UIColor background, unsigned corners, std::function<void()> action)
{
    auto b = std::make_shared<UIButton>(frame);
    b->setTitle(title, 0);
    b->setTitleColor(titleColor, 0);
    b->titleLabel().font = UIFont::systemFontOfSize(18);
    b->backgroundColor = background;
    auto mask = std::make_shared<platform::CAShapeLayer>();
    mask->path = platform::UIBezierPath::roundedRect(b->bounds(), corners, {20, 20});
    b->layer().mask = mask;
    b->addTarget([action = std::move(action)](platform::UIControl&) { action(); }, platform::UIControlEventTouchUpInside);
    return b;
}

std::shared_ptr<UILabel> MakeTitle(const std::string& text)
{
    auto l = std::make_shared<UILabel>(CGRectMake(0, 10, 320, 30));
    l->text = text;
    l->textColor = UIColor::blackColor();
    l->textAlignment = platform::NSTextAlignment::Center;
    l->font = UIFont::systemFontOfSize(20);
    return l;
}

std::shared_ptr<UIView> MakeSeparator()
{
    auto line = std::make_shared<UIView>(CGRectMake(0, 50, 320, 1));
    line->backgroundColor = UIColor::colorWithWhite(0.72, 1);
    return line;
}

std::string DocumentsPath(const std::string& name) { return platform::NSHomeDirectory() + "/Documents/" + name; }

Value ReadList(const std::string& path)
{
    auto dict = platform::PropertyListFromFile(path);
    return dict && dict->is_object() ? *dict : Value::object();
}

void WriteList(const std::string& path, const Value& dict)
{
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    if (!platform::PropertyListWriteFile(path, dict, platform::PropertyListFormat::XML))
        ztbridge::ConsoleLog("KivuSDK property list write failed");
}

UIView* BranchView() { return KivuSDKCurrentView(); }

platform::UIViewController* BranchController()
{
    KivuSDKBranch* branch = KivuSDKBranch::getSharedInstance();
    return branch ? branch->getKivuSDKCurrentViewController() : nullptr;
}

// Loads `url` in `web` when it is a web address; anything else is refused with a log line.
void LoadWebPage(platform::WKWebView& web, const std::string& url)
{
    std::string address = KivuSDKEscapeQueryAddress(url);
    if (!KivuSDKIsWebAddress(address)) {
        ztbridge::ConsoleLog("KivuSDK refused to load a page that is no web address");
        return;
    }
    web.loadRequest(address);
}

} // namespace

void KivuSDKTerminate(int status)
{
    platform::NSUserDefaults::standardUserDefaults().synchronize();
    std::function<void(int)> handler;
    {
        std::lock_guard<std::mutex> lock(g_TerminateMutex);
        handler = g_TerminateHandler;
    }
    if (handler) {
        handler(status);
        return;
    }
    std::exit(status);
}

void SetKivuSDKTerminateHandlerForTesting(std::function<void(int)> handler)
{
    std::lock_guard<std::mutex> lock(g_TerminateMutex);
    g_TerminateHandler = std::move(handler);
}

bool KivuSDKIsWebAddress(const std::string& url)
{
    auto colon = url.find(':');
    if (colon == std::string::npos)
        return false;
    std::string scheme = url.substr(0, colon);
    for (char& c : scheme)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return (scheme == "http" || scheme == "https") && url.compare(colon, 3, "://") == 0 && url.size() > colon + 3;
}

std::string KivuSDKEscapeQueryAddress(const std::string& text)
{
    static const std::string allowed = "!$&'()*+,-./:;=?@_~";
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (std::isalnum(c) || allowed.find(static_cast<char>(c)) != std::string::npos) {
            out += static_cast<char>(c);
        } else if (c == '%' && i + 2 < text.size() &&
                   std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
                   std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += '%';
        } else {
            static const char* hex = "0123456789ABCDEF";
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// --- privacy consent ---

std::shared_ptr<KivuSDKPrivacyView> KivuSDKPrivacyView::initKivuSDKPrivacyViewWithParams(const Value& content,
                                                                                        std::function<void()> success,
                                                                                        std::function<void()> failed)
{
    auto view = std::make_shared<KivuSDKPrivacyView>();
    view->success = std::move(success);
    view->failed = std::move(failed);
    view->userInteractionEnabled = true;
    view->KivuSDKPrivacyAlertView = MakeCard(*view);
    auto& card = *view->KivuSDKPrivacyAlertView;
    card.addSubview(MakeTitle(KivuStr(KivuSDKKey::KivuSDKSMYTK)));
    card.addSubview(MakeSeparator());

    std::string body = ka::Text(ka::Entry(content, KivuSDKKey::KivuSDKprivacycontent));
    view->bodyKivuSDK = std::make_shared<UILabel>(CGRectMake(10, 61, 300, 210));
    view->bodyKivuSDK->text = body;
    view->bodyKivuSDK->numberOfLines = 0;
    view->bodyKivuSDK->font = UIFont::systemFontOfSize(15);
    card.addSubview(view->bodyKivuSDK);
    const std::string agent = KivuStr(KivuSDKKey::KivuSDKUserAgent);
    const std::string policy = KivuStr(KivuSDKKey::KivuSDKPrivacyPolicy);
    if (!agent.empty() && !policy.empty() && body.find(agent) != std::string::npos &&
        body.find(policy) != std::string::npos) {
        view->agreementLinkKivuSDK = KivuStr(KivuSDKKey::KivuSDKyhxyScheme) +
                                     ka::Text(ka::Entry(content, KivuSDKKey::KivuSDKagreementurl));
        view->policyLinkKivuSDK =
            KivuStr(KivuSDKKey::KivuSDKyszcScheme) + ka::Text(ka::Entry(content, KivuSDKKey::KivuSDKpolicyurl));
    }
    std::weak_ptr<KivuSDKPrivacyView> weak = view;
    view->refuseButtonKivuSDK = MakeButton(CGRectMake(0, 281, 160, 40), KivuStr(KivuSDKKey::KivuSDKsRefuse),
                                           UIColor::blackColor(), kGrey, platform::UIRectCornerBottomLeft, [weak] {
                                               if (auto v = weak.lock())
                                                   v->refuseBtKivuSDKClicked();
                                           });
    view->agreeButtonKivuSDK = MakeButton(CGRectMake(160, 281, 160, 40), KivuStr(KivuSDKKey::KivuSDKsAgree),
                                          UIColor::whiteColor(), kOrange, platform::UIRectCornerBottomRight, [weak] {
                                              if (auto v = weak.lock())
                                                  v->agreeBtKivuSDKClicked();
                                          });
    card.addSubview(view->refuseButtonKivuSDK);
    card.addSubview(view->agreeButtonKivuSDK);
    return view;
}

void KivuSDKPrivacyView::showKivuSDKPrivacyView(UIView* parent)
{
    if (!parent)
        return;
    KivuSDKPrivacyParent = parent;
    setFrame(parent->bounds());
    parent->addSubview(shared_from_this());
    parent->bringSubviewToFront(this);
}

void KivuSDKPrivacyView::dismiss() { removeFromSuperview(); }

void KivuSDKPrivacyView::agreeBtKivuSDKClicked()
{
    auto keep = shared_from_this();
    if (success)
        success();
    dismiss();
}

void KivuSDKPrivacyView::refuseBtKivuSDKClicked()
{
    auto dialog = KivuSDKAlterDialog::initKivuSDKAlterDialog(
        KivuStr(KivuSDKKey::KivuSDKsWarning), KivuStr(KivuSDKKey::KivuSDKsSmtkMessage),
        KivuStr(KivuSDKKey::KivuSDKsExitGame), KivuStr(KivuSDKKey::KivuSDKBack));
    std::weak_ptr<UIView> weak = shared_from_this();
    dialog->setResultIndexKivuSDK([weak](int tag) {
        auto self = std::static_pointer_cast<KivuSDKPrivacyView>(weak.lock());
        if (!self || tag != KivuSDKAlterDialog::kSureTag)
            return;
        if (self->failed)
            self->failed();
        self->dismiss();
    });
    dialog->showKivuSDKAlertView(1);
}

bool KivuSDKPrivacyView::textViewShouldInteractWithURL(const std::string& url)
{
    const std::string agreement = KivuStr(KivuSDKKey::KivuSDKyhxyScheme);
    const std::string policy = KivuStr(KivuSDKKey::KivuSDKyszcScheme);
    std::string head = url.substr(0, 7);
    if (url.size() < 7 || (head != agreement && head != policy))
        return true;
    std::string target = url.substr(7);
    // The in-app browser shows web pages only.
    if (!KivuSDKIsWebAddress(target)) {
        ztbridge::ConsoleLog("KivuSDK link is no web address");
        return false;
    }
    if (auto* controller = BranchController()) {
        auto browser = std::make_shared<KivuSDKInAppBrowser>(target);
        controller->presentViewController(browser, true);
    }
    return false;
}

KivuSDKPrivacyModel& KivuSDKPrivacyModel::instance()
{
    static KivuSDKPrivacyModel* model = new KivuSDKPrivacyModel();
    return *model;
}

void KivuSDKPrivacyModel::saveKivuSDKValueByKey(const std::string& key, const Value& value)
{
    YMModelKivuSDK::instance().saveKivuSDKValueByKey(key, value);
}

std::optional<Value> KivuSDKPrivacyModel::getKivuSDKValueByKey(const std::string& key)
{
    return YMModelKivuSDK::instance().getKivuSDKValueByKey(key);
}

int KivuSDKPrivacyModel::CompareVersions(const std::string& a, const std::string& b)
{
    std::size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        bool da = i < a.size() && std::isdigit(static_cast<unsigned char>(a[i]));
        bool db = j < b.size() && std::isdigit(static_cast<unsigned char>(b[j]));
        if (da && db) {
            std::size_t ie = i, je = j;
            while (ie < a.size() && a[ie] == '0')
                ++ie;
            while (je < b.size() && b[je] == '0')
                ++je;
            std::size_t ae = ie, be = je;
            while (ae < a.size() && std::isdigit(static_cast<unsigned char>(a[ae])))
                ++ae;
            while (be < b.size() && std::isdigit(static_cast<unsigned char>(b[be])))
                ++be;
            if (ae - ie != be - je)
                return ae - ie < be - je ? -1 : 1;
            int c = a.compare(ie, ae - ie, b, je, be - je);
            if (c != 0)
                return c < 0 ? -1 : 1;
            i = ae;
            j = be;
            continue;
        }
        if (i >= a.size())
            return -1;
        if (j >= b.size())
            return 1;
        if (a[i] != b[j])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]) ? -1 : 1;
        ++i;
        ++j;
    }
    return 0;
}

void KivuSDKPrivacyModel::checkKivuSDKPrivacy(const Value* block, Block success, Block failed)
{
    successKivuSDK = std::move(success);
    failedKivuSDK = std::move(failed);
    const std::string versionKey = KivuStr(KivuSDKKey::KivuSDKiosversion);
    auto storedVersion = getKivuSDKValueByKey(KivuStr(KivuSDKKey::KivuSDKPrivacyVersion));
    privacyVersionKivuSDK = storedVersion ? ka::Text(&*storedVersion) : std::string();
    auto accept = [this, versionKey](const std::string& version) {
        if (successKivuSDK)
            successKivuSDK(Value{{versionKey, version}});
    };
    if (!block || !ka::BoolValue(ka::Entry(block, KivuSDKKey::KivuSDKsuccess))) {
        accept("14.5");
        return;
    }
    const Value* content = ka::Entry(block, KivuSDKKey::KivuSDKdata);
    Value data = content && content->is_object() ? *content : Value::object();
    enableStatusKivuSDK = static_cast<int>(ka::IntValue(ka::Entry(data, KivuSDKKey::KivuSDKenablestatus)).value_or(0));
    std::string version = ka::Text(ka::Entry(data, KivuSDKKey::KivuSDKiosversion));
    if (version.empty())
        version = "14.5";
    auto status = getKivuSDKValueByKey(KivuStr(KivuSDKKey::KivuSDKPrivacyStatus));
    const std::string agreed = KivuStr(KivuSDKKey::KivuSDKAgree2);
    bool accepted = status && ka::Text(&*status) == agreed;
    bool show = false;
    if (!accepted) {
        show = enableStatusKivuSDK == 1;
    } else {
        std::string stored = privacyVersionKivuSDK.empty() ? "1.0.0" : privacyVersionKivuSDK;
        std::string offered = ka::Text(ka::Entry(data, KivuSDKKey::KivuSDK2privacyversion));
        show = CompareVersions(offered, stored) > 0 && enableStatusKivuSDK == 1;
    }
    if (!show) {
        accept(version);
        return;
    }
    platform::DispatchMainAsync([this, data, version, versionKey] {
        auto view = KivuSDKPrivacyView::initKivuSDKPrivacyViewWithParams(
            data,
            [this, data, version, versionKey] {
                saveKivuSDKValueByKey(KivuStr(KivuSDKKey::KivuSDKPrivacyStatus), KivuStr(KivuSDKKey::KivuSDKAgree2));
                saveKivuSDKValueByKey(KivuStr(KivuSDKKey::KivuSDKPrivacyVersion),
                                      ka::Text(ka::Entry(data, KivuSDKKey::KivuSDK2privacyversion)));
                if (successKivuSDK)
                    successKivuSDK(Value{{versionKey, version}});
            },
            [this, version, versionKey] {
                saveKivuSDKValueByKey(KivuStr(KivuSDKKey::KivuSDKPrivacyStatus), KivuStr(KivuSDKKey::KivuSDKRefuse));
                if (failedKivuSDK)
                    failedKivuSDK(Value{{versionKey, version}});
            });
        UIView* parent = BranchView();
        if (!parent) {
            // Nowhere to ask: start-up waits, as it does while the dialog is up.
            ztbridge::ConsoleLog("KivuSDK no view for the privacy dialog");
            return;
        }
        view->showKivuSDKPrivacyView(parent);
    });
}

// --- age-appropriateness tips ---

platform::CGPoint AgeTipsIconKivuSDK::IconCenter(float x, float y, double w, double h)
{
    float xc = (static_cast<float>(w) - 49.0f) * x + 24.5f;
    float yc = (static_cast<float>(h) - 63.0f) * y + 31.5f;
    return {std::trunc(xc), std::trunc(yc)};
}

std::shared_ptr<AgeTipsIconKivuSDK> AgeTipsIconKivuSDK::initKivuSDKSDKAgeTipsIcon(float x, float y,
                                                                                 const std::string& iconUrl,
                                                                                 const std::string& contentUrl)
{
    auto icon = std::make_shared<AgeTipsIconKivuSDK>();
    platform::CGRect screen = platform::UIScreen::mainScreen().bounds();
    icon->kScreenWidthKivuSDK = screen.size.width;
    icon->kScreenHeightKivuSDK = screen.size.height;
    icon->iconUrlKivuSDK = iconUrl;
    icon->contentUrlKivuSDK = contentUrl;
    icon->setFrame(CGRectMake(0, 0, 49, 63));
    icon->setCenter(IconCenter(x, y, screen.size.width, screen.size.height));
    icon->ageTipsKivuSDKButton = std::make_shared<UIButton>(CGRectMake(0, 0, 49, 63));
    std::weak_ptr<UIView> weak = icon;
    icon->ageTipsKivuSDKButton->addTarget(
        [weak](platform::UIControl&) {
            if (auto self = std::static_pointer_cast<AgeTipsIconKivuSDK>(weak.lock()))
                self->showAgeTipsPageClickKivuSDK();
        },
        platform::UIControlEventTouchUpInside);
    icon->addSubview(icon->ageTipsKivuSDKButton);
    icon->LoadIconImage();
    return icon;
}

void AgeTipsIconKivuSDK::LoadIconImage()
{
    // Fetched off the main queue; until it arrives (or when it cannot be
    // fetched) the icon is an empty tappable area.
    if (!KivuSDKIsWebAddress(iconUrlKivuSDK))
        return;
    std::weak_ptr<UIView> weak = shared_from_this();
    platform::NSMutableURLRequest request(iconUrlKivuSDK);
    request.setTimeoutInterval(20);
    auto task = platform::NSURLSession::sharedSession().dataTaskWithRequest(
        request, [weak](std::optional<std::string> data, std::shared_ptr<platform::NSHTTPURLResponse> response,
                        platform::NSErrorPtr error) {
            if (error || !data || !response || response->statusCode / 100 != 2)
                return;
            // The image stand-in reads a PNG from a file.
            std::string path = platform::NSHomeDirectory() + "/Library/Caches/KivuSDKAgeTipsIcon-" +
                               platform::NSUUIDString() + ".png";
            std::error_code ec;
            std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
            platform::UIImagePtr image;
            if (platform::WriteFileAtomically(path, *data))
                image = platform::UIImage::imageWithContentsOfFile(path);
            std::filesystem::remove(path, ec);
            if (!image)
                return;
            platform::DispatchMainAsync([weak, image] {
                if (auto self = std::static_pointer_cast<AgeTipsIconKivuSDK>(weak.lock()))
                    self->ageTipsKivuSDKButton->setImage(image, 0);
            });
        });
    task->resume();
}

void AgeTipsIconKivuSDK::showAgeTipsPageClickKivuSDK()
{
    std::string url = contentUrlKivuSDK;
    platform::DispatchMainAsync([url] {
        auto page = AgeTipsPageKivuSDK::initAgeTipsPageKivuSDKWithParams(url, [] {});
        page->showAgeTipsPageKivuSDK(BranchView());
    });
}

std::shared_ptr<AgeTipsPageKivuSDK> AgeTipsPageKivuSDK::initAgeTipsPageKivuSDKWithParams(const std::string& url,
                                                                                       std::function<void()> success)
{
    auto page = std::make_shared<AgeTipsPageKivuSDK>();
    page->successKivuSDK = std::move(success);
    page->KivuSDKAgeFitalertView = MakeCard(*page);
    page->myViewKivuSDK = std::make_shared<platform::WKWebView>(CGRectMake(10, 10, 300, 270));
    page->KivuSDKAgeFitalertView->addSubview(page->myViewKivuSDK);
    LoadWebPage(*page->myViewKivuSDK, url);
    std::weak_ptr<UIView> weak = page;
    page->knownButtonKivuSDK = MakeButton(CGRectMake(0, 280, 320, 40), KivuStr(KivuSDKKey::KivuSDKiknown),
                                          UIColor::whiteColor(), kOrange,
                                          platform::UIRectCornerBottomLeft | platform::UIRectCornerBottomRight, [weak] {
                                              if (auto p = std::static_pointer_cast<AgeTipsPageKivuSDK>(weak.lock()))
                                                  p->agreeBtClicked();
                                          });
    page->KivuSDKAgeFitalertView->addSubview(page->knownButtonKivuSDK);
    return page;
}

void AgeTipsPageKivuSDK::showAgeTipsPageKivuSDK(UIView* parent)
{
    if (!parent) {
        ztbridge::ConsoleLog("KivuSDK no view for the age tips page");
        if (successKivuSDK)
            successKivuSDK();
        return;
    }
    KivuSDKAgeFitparent = parent;
    setFrame(parent->bounds());
    parent->addSubview(shared_from_this());
    parent->bringSubviewToFront(this);
}

void AgeTipsPageKivuSDK::agreeBtClicked() { dismissAgeTipsPageKivuSDK(); }

void AgeTipsPageKivuSDK::dismissAgeTipsPageKivuSDK()
{
    auto keep = shared_from_this();
    if (successKivuSDK)
        successKivuSDK();
    removeFromSuperview();
}

AgeTipsModelKivuSDK& AgeTipsModelKivuSDK::instance()
{
    static AgeTipsModelKivuSDK* model = new AgeTipsModelKivuSDK();
    return *model;
}

void AgeTipsModelKivuSDK::showKivuSDKSDKAgeTipsIcon(const Value* block, std::function<void()> success)
{
    auto done = [success] {
        if (success)
            success();
    };
    if (!block || !ka::BoolValue(ka::Entry(block, KivuSDKKey::KivuSDKsuccess))) {
        done();
        return;
    }
    const Value* content = ka::Entry(block, KivuSDKKey::KivuSDKdata);
    Value data = content && content->is_object() ? *content : Value::object();
    auto number = [&](const char* key) {
        const Value* v = ka::Entry(data, key);
        if (v && v->is_number())
            return v->get<float>();
        if (v && v->is_string())
            return std::strtof(v->get<std::string>().c_str(), nullptr);
        return 0.0f;
    };
    float x = number(KivuSDKKey::KivuSDKpos_x), y = number(KivuSDKKey::KivuSDKpos_y);
    std::string iconUrl = ka::Text(ka::Entry(data, KivuSDKKey::KivuSDKicon));
    std::string pageUrl = ka::Text(ka::Entry(data, KivuSDKKey::KivuSDKcontent_url));
    bool first = ka::BoolValue(ka::Entry(data, KivuSDKKey::KivuSDKenable_aat_first));
    platform::DispatchMainAsync([this, x, y, iconUrl, pageUrl, first, done] {
        if (!ageTipsIconKivuSDK)
            ageTipsIconKivuSDK = AgeTipsIconKivuSDK::initKivuSDKSDKAgeTipsIcon(x, y, iconUrl, pageUrl);
        if (UIView* view = BranchView()) {
            view->addSubview(ageTipsIconKivuSDK);
            view->bringSubviewToFront(ageTipsIconKivuSDK.get());
        }
        ageTipsIconKivuSDK->hidden = false;
        const std::string path = DocumentsPath(KivuStr(KivuSDKKey::KivuSDKagetips_plist));
        const std::string statusKey = KivuStr(KivuSDKKey::KivuSDKInstallStatus);
        const std::string installed = KivuStr(KivuSDKKey::KivuSDKInstalled);
        Value list = ReadList(path);
        auto it = list.find(statusKey);
        if (it != list.end() && ka::Text(&*it) == installed) {
            done();
            return;
        }
        list[statusKey] = installed;
        WriteList(path, list);
        if (!first) {
            done();
            return;
        }
        auto page = AgeTipsPageKivuSDK::initAgeTipsPageKivuSDKWithParams(pageUrl, done);
        page->showAgeTipsPageKivuSDK(BranchView());
    });
}

void AgeTipsModelKivuSDK::hideKivuSDKSDKAgeTipsIcon()
{
    if (ageTipsIconKivuSDK)
        ageTipsIconKivuSDK->removeFromSuperview();
}

// --- update prompt ---

double KivuSDKCheckUpdateView::EstimatedNotesHeight(const std::string& notes, double)
{
    return KivuSDKNoticeView::EstimatedTextHeight(notes, UIFont::systemFontOfSize(15));
}

std::shared_ptr<KivuSDKCheckUpdateView> KivuSDKCheckUpdateView::initKivuSDKCheckUpdateViewWithSize(const Value& update)
{
    auto view = std::make_shared<KivuSDKCheckUpdateView>();
    view->KivuSDKUpdateUrl = ka::Text(ka::Entry(update, KivuSDKKey::KivuSDKupdateurl));
    const Value* type = ka::Entry(update, KivuSDKKey::KivuSDKtype);
    view->KivuSDKUpdateType = type ? ka::Text(type) : std::string("(null)");
    view->KivuSDKUpdateAlertView = MakeCard(*view);
    auto& card = *view->KivuSDKUpdateAlertView;
    card.addSubview(MakeTitle(ka::Text(ka::Entry(update, KivuSDKKey::KivuSDKtitle))));
    card.addSubview(MakeSeparator());
    std::string notes = ka::Text(ka::Entry(update, KivuSDKKey::KivuSDKcontent));
    view->notesHeightKivuSDK = EstimatedNotesHeight(notes);
    auto scroll = std::make_shared<platform::UIScrollView>(CGRectMake(10, 61, 300, 210));
    auto label = std::make_shared<UILabel>(CGRectMake(0, 0, 300, view->notesHeightKivuSDK));
    label->numberOfLines = 0;
    label->font = UIFont::systemFontOfSize(15);
    label->text = notes;
    label->sizeToFit();
    scroll->addSubview(label);
    scroll->contentSize = {300, view->notesHeightKivuSDK};
    card.addSubview(scroll);
    std::weak_ptr<UIView> weak = view;
    auto self = [weak] { return std::static_pointer_cast<KivuSDKCheckUpdateView>(weak.lock()); };
    if (view->KivuSDKUpdateType == "1") {
        view->KivuSDKUpdateClose =
            MakeButton(CGRectMake(0, 281, 160, 40), KivuStr(KivuSDKKey::KivuSDKclose), UIColor::blackColor(), kGrey,
                       platform::UIRectCornerBottomLeft, [self] {
                           if (auto v = self())
                               v->KivuSDKUpdateClosePressed();
                       });
        view->KivuSDKUpdateButton =
            MakeButton(CGRectMake(160, 281, 160, 40), KivuStr(KivuSDKKey::KivuSDKUpdateNow), UIColor::whiteColor(),
                       kOrange, platform::UIRectCornerBottomRight, [self] {
                           if (auto v = self())
                               v->KivuSDKUpdatePressed();
                       });
        card.addSubview(view->KivuSDKUpdateClose);
    } else {
        view->KivuSDKUpdateButton =
            MakeButton(CGRectMake(0, 281, 320, 40), KivuStr(KivuSDKKey::KivuSDKUpdateNow), UIColor::whiteColor(),
                       kOrange, platform::UIRectCornerBottomLeft | platform::UIRectCornerBottomRight, [self] {
                           if (auto v = self())
                               v->KivuSDKUpdatePressed();
                       });
    }
    card.addSubview(view->KivuSDKUpdateButton);
    return view;
}

void KivuSDKCheckUpdateView::showKivuSDKUpdateView(UIView* parent)
{
    if (!parent)
        return;
    KivuSDKUpdateParent = parent;
    setFrame(parent->bounds());
    parent->addSubview(shared_from_this());
    parent->bringSubviewToFront(this);
}

void KivuSDKCheckUpdateView::dismissKivuSDKView(bool) { removeFromSuperview(); }

void KivuSDKCheckUpdateView::KivuSDKUpdateClosePressed() { dismissKivuSDKView(true); }

void KivuSDKCheckUpdateView::KivuSDKUpdatePressed()
{
    auto keep = shared_from_this();
    platform::UIApplication::sharedApplication().openURL(KivuSDKUpdateUrl);
    if (KivuSDKUpdateType == "1")
        dismissKivuSDKView(true);
}

// --- web pay page ---

GoToKivuSDKLoopUp::Settings& GoToKivuSDKLoopUp::settings()
{
    static Settings s{MyMd5("weixin://"), MyMd5("alipay://"), MyMd5("alipays://"), std::string(),
                      "https://weixin.qq.com/", "https://mobile.alipay.com/index.htm"};
    return s;
}

std::string GoToKivuSDKLoopUp::MyMd5(const std::string& text) { return KivuSDKUtils::KivuSDKMd5(text); }

std::shared_ptr<GoToKivuSDKLoopUp> GoToKivuSDKLoopUp::initKivuSDKLoopUpWithSize(const Value& iapParam,
                                                                              const std::string& iapInfo, Block cb)
{
    auto page = std::make_shared<GoToKivuSDKLoopUp>();
    platform::UIWindow* key = platform::UIApplication::sharedApplication().keyWindow();
    page->setFrame(key ? key->bounds() : platform::UIScreen::mainScreen().bounds());
    page->cbRegchargKivuSDK = std::move(cb);
    page->iapInfoKivuSDK = iapInfo;
    page->iapParamKivuSDK = iapParam;
    platform::CGRect screen = platform::UIScreen::mainScreen().bounds();
    double W = screen.size.width, H = screen.size.height;
    platform::CGRect content = CGRectMake(0, 0, W, H);
    if (KivuSDKDeviceInfo::isIPhoneNotchScreenKivuSDK())
        content = KivuSDKUtils::getSharedInstance().getKivuSDKInfoPlist_Landscape() ? CGRectMake(34, 0, W - 68, H)
                                                                                    : CGRectMake(0, 34, W, H - 34);
    page->alertViewRegchargKivuSDK = std::make_shared<UIView>(content);
    page->addSubview(page->alertViewRegchargKivuSDK);
    page->bringSubviewToFront(page->alertViewRegchargKivuSDK.get());
    auto& box = *page->alertViewRegchargKivuSDK;
    auto background = std::make_shared<platform::UIImageView>();
    background->setFrame(CGRectMake(0, 0, content.size.width, content.size.height));
    background->backgroundColor = UIColor::whiteColor();
    box.addSubview(background);
    auto bar = std::make_shared<platform::UIImageView>();
    bar->setFrame(CGRectMake(0, 0, content.size.width, 40));
    bar->accessibilityIdentifier = "KivuSDK.bundle/KivuSDK_title.png";
    box.addSubview(bar);
    auto title = std::make_shared<UILabel>(CGRectMake((content.size.width - 200) / 2, 0, 200, 40));
    title->text = KivuStr(KivuSDKKey::KivuSDKGameCenter);
    title->textColor = UIColor::whiteColor();
    title->font = UIFont::systemFontOfSize(24);
    title->textAlignment = platform::NSTextAlignment::Center;
    box.addSubview(title);
    page->closeButtonKivuSDK = std::make_shared<UIButton>(CGRectMake(content.size.width - 32 - 25, 7, 25, 25));
    page->closeButtonKivuSDK->accessibilityIdentifier = "KivuSDK.bundle/KivuSDK_notice_close.png";
    std::weak_ptr<UIView> weak = page;
    page->closeButtonKivuSDK->addTarget(
        [weak](platform::UIControl&) {
            if (auto p = std::static_pointer_cast<GoToKivuSDKLoopUp>(weak.lock()))
                p->closePressed();
        },
        platform::UIControlEventTouchUpInside);
    box.addSubview(page->closeButtonKivuSDK);
    box.bringSubviewToFront(page->closeButtonKivuSDK.get());

    page->myViewKivuSDK =
        std::make_shared<platform::WKWebView>(CGRectMake(0, 40, content.size.width, content.size.height - 40));
    page->myViewKivuSDK->delegate = page.get();
    page->myViewKivuSDK->addScriptMessageHandler("closeJHWebView", [weak](const Value& body) {
        if (auto p = std::static_pointer_cast<GoToKivuSDKLoopUp>(weak.lock()))
            p->userContentControllerDidReceiveScriptMessage("closeJHWebView", body);
    });
    box.addSubview(page->myViewKivuSDK);
    const Value* address = ka::Entry(iapParam, KivuSDKKey::KivuSDKPath);
    LoadWebPage(*page->myViewKivuSDK, address ? ka::Text(address) : std::string());
    return page;
}

GoToKivuSDKLoopUp::~GoToKivuSDKLoopUp()
{
    if (myViewKivuSDK)
        myViewKivuSDK->delegate = nullptr;
}

void GoToKivuSDKLoopUp::showKivuSDKLoopUp(UIView*)
{
    platform::UIWindow* key = platform::UIApplication::sharedApplication().keyWindow();
    if (!key)
        return;
    key->addSubview(shared_from_this());
    key->bringSubviewToFront(this);
}

void GoToKivuSDKLoopUp::dismissKivuSDKView(bool) { removeFromSuperview(); }

void GoToKivuSDKLoopUp::closePressed()
{
    ztbridge::ConsoleLog("KivuSDK closePressed");
    auto keep = std::static_pointer_cast<GoToKivuSDKLoopUp>(shared_from_this());
    Block cb = cbRegchargKivuSDK;
    KivuSDKUtils::getSharedInstance().doKivuSDKCheckFunctionSuccess(iapInfoKivuSDK, [cb](const Value& answer) {
        const std::string code = KivuStr(KivuSDKKey::KivuSDKcode), msg = KivuStr(KivuSDKKey::KivuSDKmsg);
        const Value* c = ka::Entry(answer, KivuSDKKey::KivuSDKcode);
        bool paid = c && c->is_string() && c->get<std::string>() == "0";
        Value result = paid ? Value{{code, "0"}, {msg, KivuStr(KivuSDKKey::KivuSDKPaySuccess)}}
                            : Value{{code, "1"}, {msg, KivuStr(KivuSDKKey::KivuSDKPayFail)}};
        if (cb)
            cb(result);
    });
    dismissKivuSDKView(true);
}

void GoToKivuSDKLoopUp::userContentControllerDidReceiveScriptMessage(const std::string& name, const Value& body)
{
    ztbridge::ConsoleLog("KivuSDK script message " + name + ": " + (body.is_string() ? body.get<std::string>() : body.dump()));
    if (name == "closeJHWebView")
        closePressed();
}

void GoToKivuSDKLoopUp::webViewWebContentProcessDidTerminate()
{
    if (myViewKivuSDK)
        myViewKivuSDK->reload();
}

bool GoToKivuSDKLoopUp::webViewShouldStartLoadWithRequest(platform::UIWebView&, const std::string& url,
                                                          platform::UIWebViewNavigationType)
{
    ztbridge::ConsoleLog("KivuSDK navigation " + url);
    const Settings& s = settings();
    auto matches = [&](std::size_t n, const std::string& digest) {
        return !digest.empty() && url.size() >= n && MyMd5(url.substr(0, n)) == digest;
    };
    int which = matches(9, s.wechatDigest) ? 1
                : matches(9, s.alipayDigest) ? 2
                : matches(10, s.alipayDigest2) ? 2
                : matches(5, s.fourthDigest) ? 4
                                             : 0;
    if (which) {
        std::weak_ptr<UIView> weak = shared_from_this();
        platform::DispatchMainAsync([weak, url, which] {
            if (auto p = std::static_pointer_cast<GoToKivuSDKLoopUp>(weak.lock()))
                p->HandOff(url, which);
            else
                platform::UIApplication::sharedApplication().canOpenURL(url) &&
                    platform::UIApplication::sharedApplication().openURL(url);
        });
        return false;
    }
    return KivuSDKIsWebAddress(url);
}

void GoToKivuSDKLoopUp::HandOff(const std::string& url, int which)
{
    auto& app = platform::UIApplication::sharedApplication();
    if (app.canOpenURL(url)) {
        app.openURL(url);
        return;
    }
    if (which == 4) {
        // Only an installed application may receive this address.
        ztbridge::ConsoleLog("KivuSDK no application opens the payment address");
        return;
    }
    bool wechat = which == 1;
    auto dialog = KivuSDKAlterDialog::initKivuSDKAlterDialog(
        KivuStr(KivuSDKKey::KivuSDKsWarning),
        LanguageKivuSDK(wechat ? "未检测到微信客户端，请安装后重试" : "未检测到支付宝客户端，请安装后重试"),
        LanguageKivuSDK("立即安装"), KivuStr(KivuSDKKey::KivuSDKCancel));
    std::string download = wechat ? settings().wechatDownload : settings().alipayDownload;
    dialog->setResultIndexKivuSDK([download](int tag) {
        if (tag == KivuSDKAlterDialog::kSureTag && !download.empty())
            platform::UIApplication::sharedApplication().openURL(download);
    });
    dialog->showKivuSDKAlertView(1);
}
