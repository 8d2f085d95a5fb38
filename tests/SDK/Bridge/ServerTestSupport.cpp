#include "ServerTestSupport.h"

#include "Platform/AdServices/AAAttribution.h"
#include "Platform/CoreTelephony/CTTelephonyNetworkInfo.h"
#include "Platform/RunLoop/NotificationCenter.h"
#include "Platform/StoreKit/SKStoreReviewController.h"
#include "SDK/Bridge/KivuSDK/KivuSDKAlterDialog.h"
#include "SDK/Bridge/KivuSDK/KivuSDKSecurity/KivuSDKSecurityUtil.h"

using platform::Value;

// The channel branch of these tests ("Server"): it records real-name
// registration requests and answers them with a scripted text.
class KivuSDKBranch_Server : public KivuSDKBranch {
public:
    void doKivuSDKChannelRealNameRegister(int kind, std::function<void(const Value&)> callback) override
    {
        servertest::RealNameRequests().push_back(kind);
        if (callback)
            callback(Value(servertest::RealNameAnswer()));
    }
};
QUELT_REGISTER_CLASS(KivuSDKBranch, KivuSDKBranch_Server);

namespace servertest {

std::vector<int>& RealNameRequests()
{
    static std::vector<int> kinds;
    return kinds;
}
std::string& RealNameAnswer()
{
    static std::string answer = "success";
    return answer;
}

Value ServerTable(const aggtest::AggregationServer& server)
{
    const std::string prefix = "http://127.0.0.1:";
    Value t = bridgetest::DefaultTable();
    const std::vector<std::pair<const char*, std::string>> entries = {
        {"KivuSDKServerUrl1", "http://u"},
        {"KivuSDKServerUrl2", "@127.0.0.1:" + server.domain(0).substr(prefix.size())},
        {"KivuSDKServerUrl3", "@127.0.0.1:" + server.domain(1).substr(prefix.size())},
        {"KivuSDKApiDataSdkinit", "api/sdkinit"}, {"KivuSDKApiActive", "api/active"}, {"KivuSDKApiHeartlog", "api/heart"},
        {"KivuSDKPlayInfo", KivuSDKSecurityUtil::encodeBase64KivuSDKString("api/playtime")},
        {"KivuSDKApiH5exetime", "api/h5"}, {"KivuSDKApiGetNotice", "api/notice"},
        {"KivuSDKApiGetCpChannel", "api/cpchannel"}, {"KivuSDKChooseServer", "api/role/choose_server"},
        {"KivuSDKChooseRole", "api/role/choose_role"}, {"KivuSDKCreateRole", "api/role/create"},
        {"KivuSDKRoleLogin", "api/role/login"}, {"KivuSDKRoleLevelUp", "api/role/levelup"},
        {"KivuSDKApiAccessToken", "api/oauth/access_token"}, {"KivuSDKApiUserInfo", "api/user/info"},
        {"KivuSDKApiAllowLogin", "api/allow_login"}, {"KivuSDKApiRealAccessToken", "api/oauth/real_access_token"},
        {"KivuSDKApiAuthInfo", "api/auth_info"}, {"KivuSDKApiLogout", "api/oauth/logout"},
        {"KivuSDKApiGetWwlhxh", "api/pay/route"}, {"KivuSDKApiOrderCreate", "api/order/create"},
        {"KivuSDKApizgipakm", "api/pay/product"}, {"KivuSDKApiQueryOrder", "api/order/query"},
        {"KivuSDKApiForceUpdate", "api/update"}, {"KivuSDKApiIosPraiseQuery", "api/praise"},
        {"KivuSDKIvZoneConfig", "api/iv/config"}, {"KivuSDKIvOrdercreate", "api/iv/order"},
        {"KivuSDKIvReportindex", "api/iv/report"}, {"KivuSDKAdURL", server.domain(0) + "ad/report"},
        {"KivuSDKAsaUrl", server.domain(0) + "asa"},
        {"KivuSDKIsFirstOpen", "is_first_open"}, {"KivuSDKuserid", "user_id"}, {"KivuSDKserverid", "server_id"},
        {"KivuSDKservername", "server_name"}, {"KivuSDKroleid", "role_id"}, {"KivuSDKrolename", "role_name"},
        {"KivuSDKRoleLevel", "role_level"}, {"KivuSDKRoleCreateTime", "role_create_time"},
        {"KivuSDKClickId", "click_id"}, {"KivuSDKBeginTime", "begin_time"}, {"KivuSDKJumpTime", "jump_time"},
        {"KivuSDKEndTime", "end_time"}, {"KivuSDKip", "ip"}, {"KivuSDKserverid2", "cp_server"},
        {"KivuSDKCpChannelId", "cp_channel_id"}, {"KivuSDKcpchannelinfo", "cpchannelinfo"},
        {"KivuSDKAccessToken", "access_token"}, {"KivuSDKId", "id"}, {"KivuSDKUserName", "user_name"},
        {"KivuSDKNickName", "nick_name"}, {"KivuSDKSdkUserName", "sdk_username"}, {"KivuSDKSdkNickName", "sdk_nickname"},
        {"KivuSDKAllowLogin", "allow_login"}, {"KivuSDKChannelExtends", "channel_extends"},
        {"KivuSDKTargetPackageId", "target_package_id"}, {"KivuSDKChannelUserid", "channel_userid"},
        {"KivuSDKIsInsert", "is_insert"}, {"KivuSDKBinded", "binded"}, {"KivuSDKAgeFit", "age_fit"},
        {"KivuSDKMessage1", "message1"}, {"KivuSDKCanPlay", "can_play"}, {"KivuSDKNoticeMessage", "notice_message"},
        {"KivuSDKtype", "type"}, {"KivuSDKQuery", "query"}, {"KivuSDKwwlhxh", "route"}, {"KivuSDKwwlhxhName", "route_name"},
        {"KivuSDKoderid", "order_id"}, {"KivuSDKXiaoMiMi", "pay_url"}, {"KivuSDKOrderStatus", "order_status"},
        {"KivuSDKProductId", "product_id"}, {"KivuSDKCpOrderId", "cp_order_id"}, {"KivuSDKMoney", "money"},
        {"KivuSDKUnixName", "product_name"}, {"KivuSDKProductNum", "product_num"}, {"KivuSDKProductDesc", "product_desc"},
        {"KivuSDKExtends", "extends"}, {"KivuSDKzgipakm", "product_ref"}, {"KivuSDKPath", "path"},
        {"KivuSDKcontent", "content"}, {"KivuSDKUpdateContent", "update_content"}, {"KivuSDKtitle", "title"},
        {"KivuSDKUpdateTitle", "update_title"}, {"KivuSDKupdateurl", "update_url"}, {"KivuSDKUpdateType", "update_type"},
        {"KivuSDKUid", "uid"}, {"KivuSDKLoginNum", "login_num"}, {"KivuSDKFirstActiveTime", "first_active_time"},
        {"KivuSDKallow", "allow"}, {"KivuSDKappfirstopentime", "first_open"}, {"KivuSDKlogintimes", "login_times"},
        {"KivuSDKproxyname", "proxy_name"}, {"KivuSDKconfig", "config"}, {"KivuSDKzone_id", "zone_id"},
        {"KivuSDKjuhezoneid", "juhe_zone_id"}, {"KivuSDKdevice", "device"}, {"KivuSDKextinfo1", "ext_info1"},
        {"KivuSDKivzoneid", "iv_zone_id"}, {"KivuSDKrewardcount", "reward_count"}, {"KivuSDKrewardid", "reward_id"},
        {"KivuSDKrewardname", "reward_name"}, {"KivuSDKjuheorderid", "juhe_order_id"},
        {"KivuSDKRequestSucc", "request_succ"}, {"KivuSDKShowSucc", "show_succ"}, {"KivuSDKClick", "click"},
        {"KivuSDKappletoken", "apple_token"}, {"KivuSDKappledata", "apple_data"},
        {"KivuSDKContentTypeTextPlain", "text/plain"}, {"KivuSDKcomcarr", "com.carrier."}, {"KivuSDK460", "460"},
        {"KivuSDKprivacyplist", "KivuSDKPrivacy.plist"}, {"KivuSDKInstallStatus", "install_status"},
        {"KivuSDKInstalled", "installed"}, {"KivuSDKfailed", "failed"}, {"KivuSDKNetTimeout2", "network timeout"},
        {"KivuSDKDataIsNull", "no data"}, {"KivuSDKinitsuccess", "init ok"}, {"KivuSDKLoginSuccess", "login ok"},
        {"KivuSDKLogoutSuccess", "logout ok"}, {"KivuSDKCreateOrderSuccess", "order ok"}, {"KivuSDKsWarning", "Warning"},
        {"KivuSDKSmxz", "Minor notice"}, {"KivuSDKFcmtx", "Anti-addiction"}, {"KivuSDKSmrz", "Verify"},
        {"KivuSDKCancel", "Cancel"}, {"KivuSDKSmrztx", "Real-name"},
    };
    for (const auto& [k, v] : entries)
        t[k] = v;
    return t;
}

} // namespace servertest

using namespace servertest;

void ServerTest::SetUp()
{
    BridgeTest::SetUp();
    server = std::make_unique<aggtest::AggregationServer>(2);
    ASSERT_TRUE(server->ok());
    WriteTable(ServerTable(*server));
    WriteInfo({{"CFBundleShortVersionString", "2.4.1"},
               {"CFBundleVersion", "241"},
               {"CFBundleIdentifier", "com.example.game"},
               {"CFBundleDisplayName", "Game"},
               {"KivuSDKParams", {{"ChannelParams", {{"channel_name", "Server"}}}, {"KivuSDK_GamePackageId", 31}}}});
    KivuSDKUtils::getSharedInstance().KivuSDKSetNewParamsUtils("pkg-1", "app-1", kSecret);
    KivuSDKUtils::getSharedInstance().setKivuSDKDomain(server->domain(0));
    KivuSDKRewardAdModel::instance().ResetForTesting();
    KivuSDKRewardAdProxy::ResetForTesting();
    platform::SKStoreReviewController::resetForTesting();
    platform::AAAttribution::scriptToken(std::nullopt);
    platform::CTTelephonyNetworkInfo::script({});
    platform::UIDevice::currentDevice().systemVersion = "16.0";
    RealNameRequests().clear();
    RealNameAnswer() = "success";

    server->setSecret(kSecret);
    server->setAdSecret(kAdSecret);
    server->setAdPath("ad/report");
    auto app = kAppFields;
    for (const char* path : {"api/active", "api/user/info", "api/allow_login", "api/role/choose_server",
                             "api/role/choose_role", "api/role/create", "api/role/login", "api/role/levelup",
                             "api/oauth/logout", "api/pay/route", "api/order/create", "api/update"})
        server->setUnsigned(path, app);
    auto withExtends = app;
    withExtends.insert("channel_extends");
    server->setUnsigned("api/oauth/access_token", withExtends);
    server->setUnsigned("api/oauth/real_access_token", withExtends);
    auto h5 = app;
    h5.erase("bundle_id");
    server->setUnsigned("api/h5", h5);
    server->setUnsigned("api/heart", {"bundle_id", "sdk_version"});
    server->setUnsigned("api/pay/product", {"bundle_id", "sdk_version"});
    std::set<std::string> shortApp = {"bundle_id", "app_name", "app_version", "app_build", "sdk_version", "channel_version"};
    server->setUnsigned("api/notice", shortApp);
    server->setUnsigned("api/cpchannel", shortApp);
    server->setFixedOrder("api/sdkinit", {"is_first_open", "package_id", "sdk_version", "os_version"});
    server->setFixedOrder("api/order/query", {"package_id", "order_id"});
    server->setFixedOrder("api/iv/config", {"package_id", "zone_id"});
    server->setFixedOrder("api/iv/report", {"juhe_order_id", "package_id", "type", "zone_id"});

    window = std::make_unique<platform::UIWindow>(platform::CGRectMake(0, 0, 375, 667));
    root = std::make_shared<platform::UIViewController>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    logoutObserver = platform::NotificationCenter::Default().AddObserver(
        "KivuSDK_FCM_LOGOUT", nullptr, [this](const platform::Notification&) { ++logoutNotices; });
}

void ServerTest::TearDown()
{
    platform::NotificationCenter::Default().RemoveObserver(logoutObserver);
    // Queued background work (heartbeat rounds, review checks) settles first.
    RunUntil([] { return false; }, 0.1);
    platform::DispatchQueue::Global().WaitIdle();
    KivuSDKUtils::getSharedInstance().ResetForTesting();
    server.reset();
    root.reset();
    window.reset();
    BridgeTest::TearDown();
}

Value ServerTest::Await(const std::function<void(KivuSDKUtils::DictBlock)>& call, double seconds)
{
    auto calls = std::make_shared<int>(0);
    auto result = std::make_shared<Value>();
    call([calls, result](const Value& v) {
        ++*calls;
        *result = v;
    });
    EXPECT_TRUE(RunUntil([calls] { return *calls > 0; }, seconds)) << "no answer";
    RunUntil([] { return false; }, 0.05);
    EXPECT_EQ(*calls, 1);
    return *result;
}

bool ServerTest::WaitForRequests(const std::string& path, std::size_t n, double seconds)
{
    return RunUntil([&] { return server->requestsTo(path).size() >= n; }, seconds);
}

bool ServerTest::TapDialogButton(int tag)
{
    platform::UIWindow* key = platform::UIApplication::sharedApplication().keyWindow();
    if (!key)
        return false;
    for (const auto& sub : key->subviews())
        if (auto dialog = std::dynamic_pointer_cast<KivuSDKAlterDialog>(sub)) {
            auto button = tag == KivuSDKAlterDialog::kSureTag ? dialog->sureBtnKivuSDK : dialog->cancleBtnKivuSDK;
            if (!button)
                return false;
            dialog->buttonKivuSDKEvent(*button);
            return true;
        }
    return false;
}

std::shared_ptr<platform::UIAlertController> ServerTest::PresentedAlert()
{
    return std::dynamic_pointer_cast<platform::UIAlertController>(root->presentedViewController());
}

bool ServerTest::TapAlertButton(const std::string& title)
{
    auto alert = PresentedAlert();
    return alert && alert->tapActionWithTitle(title);
}

void ServerTest::SetLoggedInUser(const std::string& userId)
{
    KivuSDKUtils::getSharedInstance().setKivuSDKUserInfo("player", userId, Value(), "tok-" + userId);
}
