// Keychain identifiers, the advertising identifier's three paths, version
// comparison, the installed flag, client state and the branch choice.
#include "BridgeTestSupport.h"

#include "SDK/Bridge/KivuSDK/KivuSDKSecurity/KivuSDKKeyChain.h"

#include <fstream>

using platform::Value;

namespace {

class IdentityTest : public BridgeTest {
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        WriteTable(bridgetest::DefaultTable());
    }
    // What a restarted process sees: the client's state is new, the keychain is read from its files.
    void Restart()
    {
        KivuSDKUtils::getSharedInstance().ResetForTesting();
        platform::Keychain::SetDefaultDirectory((home / "Keychains").string());
    }
};

TEST_F(IdentityTest, KeychainIdentifiersSurviveARestartAndKeepTheFirstVendorId)
{
    auto& utils = KivuSDKUtils::getSharedInstance();
    platform::DeviceExtras().identifierForVendor = "VENDOR-1";
    auto idfv = utils.getKivuSDKIdfv();
    auto uuid = utils.getKivuSDKUUID();
    ASSERT_TRUE(idfv && uuid);
    EXPECT_EQ(*idfv, "VENDOR-1");
    EXPECT_EQ(uuid->size(), 36u);
    EXPECT_EQ(utils.getKivuSDKUUID(), uuid);

    Restart();
    platform::DeviceExtras().identifierForVendor = "VENDOR-2";
    EXPECT_EQ(utils.getKivuSDKIdfv(), "VENDOR-1");
    EXPECT_EQ(utils.getKivuSDKUUID(), uuid);

    // Saving twice under one key leaves one item with the second value.
    KivuSDKKeyChain::saveKivuSDKKeychainValue("first", "k");
    KivuSDKKeyChain::saveKivuSDKKeychainValue(Value{{"n", 2}}, "k");
    EXPECT_EQ(KivuSDKKeyChain::readKivuSDKKeychainValue("k"), (Value{{"n", 2}}));
    EXPECT_EQ(platform::Keychain::Default().itemsForService("k").size(), 1u);
    KivuSDKKeyChain::deleteKivuSDKKeychainValue("k");
    EXPECT_EQ(KivuSDKKeyChain::readKivuSDKKeychainValue("k"), std::nullopt);
    // An item whose data is no archive reads as nothing.
    platform::Keychain::Default().setPassword("garbage", "raw", "raw");
    EXPECT_EQ(KivuSDKKeyChain::readKivuSDKKeychainValue("raw"), std::nullopt);
    EXPECT_EQ(KivuSDKKeyChain::getKeychainQuery("k"), (Value{{"class", "genp"}, {"svce", "k"}, {"acct", "k"}, {"pdmn", "ck"}}));
}

TEST_F(IdentityTest, VersionsCompareNumerically)
{
    auto& utils = KivuSDKUtils::getSharedInstance();
    const std::vector<std::tuple<std::string, std::string, bool>> cases = {
        {"14", "14.0", true}, {"15", "14.8", false}, {"14.10", "14.5", false}, {"14.5", "14.10", true},
        {"9", "14", true}, {"14.0", "14.0", true}, {"", "14", true}, {"14.0.1", "14.0", false},
    };
    for (const auto& [version, system, ask] : cases) {
        platform::UIDevice::currentDevice().systemVersion = system;
        EXPECT_EQ(utils.needRequestKivuSDKTrackingAuthorization(version), ask) << version << " on " << system;
    }
    platform::UIDevice::currentDevice().systemVersion = "16.0";
}

TEST_F(IdentityTest, AdvertisingIdentifierThreePaths)
{
    auto& utils = KivuSDKUtils::getSharedInstance();
    auto& tracking = platform::AdTracking::shared();
    const std::string zero = "00000000-0000-0000-0000-000000000000";
    struct Result {
        std::atomic<int> calls{0};
        std::mutex mutex;
        Value value;
    };
    auto run = [&](std::optional<std::string> version) {
        auto result = std::make_shared<Result>();
        utils.initKivuSDKIDFA(version, [result](const Value& v) {
            std::lock_guard<std::mutex> lock(result->mutex);
            result->value = v;
            ++result->calls;
        });
        EXPECT_TRUE(RunUntil([result] { return result->calls.load() > 0; }, 5));
        std::lock_guard<std::mutex> lock(result->mutex);
        EXPECT_EQ(result->calls.load(), 1);
        return result->value;
    };
    platform::UIDevice::currentDevice().systemVersion = "14.0";

    // No version: the identifier is read at once, without asking.
    tracking.script(platform::AdTracking::Status::Authorized, "AD-1");
    int asked = tracking.requestCount();
    EXPECT_EQ(run(std::nullopt), (Value{{"code", "0"}, {"message", "AD-1"}}));
    EXPECT_EQ(run(""), (Value{{"code", "0"}, {"message", "AD-1"}}));
    EXPECT_EQ(tracking.requestCount(), asked);

    // Version not above the system: ask; denied keeps the zero identifier.
    tracking.script(platform::AdTracking::Status::Denied, zero);
    EXPECT_EQ(run("14"), (Value{{"code", "0"}, {"message", zero}}));
    EXPECT_EQ(tracking.requestCount(), asked + 1);
    EXPECT_TRUE(ConsoleHas("KivuSDK 请在设置-隐私-Tracking中允许App请求跟踪"));
    tracking.script(platform::AdTracking::Status::Authorized, "AD-2");
    EXPECT_EQ(run("13.9"), (Value{{"code", "0"}, {"message", "AD-2"}}));
    EXPECT_EQ(utils.getKivuSDKIdfa(), "AD-2");

    // Version above the system: no request; the tracking-enabled flag decides.
    int before = tracking.requestCount();
    EXPECT_EQ(run("15"), (Value{{"code", "0"}, {"message", "AD-2"}}));
    tracking.script(platform::AdTracking::Status::Denied, zero);
    EXPECT_EQ(run("15"), (Value{{"code", "0"}, {"message", zero}}));
    EXPECT_TRUE(ConsoleHas("KivuSDK 请在设置-隐私-广告中打开广告跟踪功能"));
    EXPECT_EQ(tracking.requestCount(), before);
    platform::UIDevice::currentDevice().systemVersion = "16.0";
}

TEST_F(IdentityTest, InstalledFlagIsPerPackageId)
{
    auto& utils = KivuSDKUtils::getSharedInstance();
    utils.KivuSDKSetPackageIdUtils("pkg-a");
    EXPECT_FALSE(utils.checkKivuSDKInstalled());
    utils.saveKivuSDKInstalledFlag();
    EXPECT_TRUE(utils.checkKivuSDKInstalled());
    auto saved = platform::PropertyListFromFile((home / "Documents" / "pkg-a.plist").string());
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, (Value{{"installed", "1"}}));
    utils.KivuSDKSetPackageIdUtils("pkg-b");
    EXPECT_FALSE(utils.checkKivuSDKInstalled());
    // An unreadable flag file means not installed.
    std::filesystem::create_directories(home / "Documents");
    std::ofstream((home / "Documents" / "pkg-b.plist").string()) << "garbage";
    EXPECT_FALSE(utils.checkKivuSDKInstalled());
}

TEST_F(IdentityTest, EnvironmentValuesAndUserInfo)
{
    auto& utils = KivuSDKUtils::getSharedInstance();
    EXPECT_EQ(utils.getKivuSDKBundleId(), "com.example.game");
    EXPECT_EQ(utils.getKivuSDKAppVersion(), "2.4.1");
    EXPECT_EQ(utils.getKivuSDKAppBuildVersion(), "241");
    EXPECT_EQ(utils.getKivuSDKVersion(), "4.1.1");
    EXPECT_EQ(utils.getKivuSDKMac(), "");
    EXPECT_EQ(utils.getKivuSDKNetIsp(), "no carrier");
    const std::vector<std::pair<platform::NetworkStatus, std::string>> nets = {
        {platform::NetworkStatus::NotReachable, "NONE"},
        {platform::NetworkStatus::ReachableViaWiFi, "WIFI"},
        {platform::NetworkStatus::ReachableViaWWAN, "4G"},
    };
    for (const auto& [status, text] : nets) {
        platform::Reachability::SetNetworkStatus(status);
        EXPECT_EQ(utils.getKivuSDKNetworktype(), text);
    }
    std::string stamp = utils.getKivuSDKTimestamp();
    EXPECT_EQ(stamp.find('.'), std::string::npos);
    EXPECT_NEAR(std::stod(stamp), static_cast<double>(std::time(nullptr)), 2);
    EXPECT_EQ(utils.getKivuSDKTimeFormate().size(), 8u);
    long hour = utils.getKivuSDKTimeDay();
    EXPECT_TRUE(hour >= 0 && hour <= 23);

    EXPECT_FALSE(utils.getKivuSDKInfoPlist_Landscape());
    for (const auto& [value, expected] : std::vector<std::pair<Value, bool>>{
             {true, true}, {false, false}, {"YES", true}, {"no", false}, {"1", true}, {0, false}}) {
        WriteInfo({{"KivuSDKParams", {{"KivuSDK_landscape", value}}}});
        EXPECT_EQ(utils.getKivuSDKInfoPlist_Landscape(), expected) << value.dump();
    }

    utils.setKivuSDKUserInfo("ann", 42, nullptr, "tok");
    EXPECT_EQ(utils.KivuSDKUserName(), "ann");
    EXPECT_EQ(utils.getKivuSDKUserId(), "42");
    EXPECT_EQ(utils.KivuSDKPassWord(), std::nullopt);
    EXPECT_EQ(utils.KivuSDKToken(), "tok");
}

TEST_F(IdentityTest, ClientFlagsAreReadSafelyFromBackgroundWork)
{
    auto& utils = KivuSDKUtils::getSharedInstance();
    EXPECT_FALSE(utils.isKivuSDKHearting);
    EXPECT_FALSE(utils.KivuSDKDomain());
    std::atomic<bool> stop{false};
    std::thread heartbeat([&] {
        while (!stop) {
            (void)utils.isKivuSDKHearting.load();
            (void)utils.needSendKivuSDKPlayTime.load();
            (void)utils.getKivuSDKUserId();
        }
    });
    for (int i = 0; i < 1000; ++i) {
        utils.isKivuSDKHearting = i % 2 == 0;
        utils.needSendKivuSDKPlayTime = i % 3 == 0;
        utils.setKivuSDKUserId(std::to_string(i));
    }
    stop = true;
    heartbeat.join();
    EXPECT_EQ(utils.getKivuSDKUserId(), "999");
}

TEST_F(IdentityTest, BranchIsPickedByChannelNameAndLookedUpAgainWhenMissing)
{
    EXPECT_EQ(KivuSDKBranch::getSharedInstance(), nullptr);
    EXPECT_TRUE(ConsoleHas("KivuSDK channelClassName  KivuSDKBranch_"));
    EXPECT_TRUE(ConsoleHas("KivuSDK 2"));
    WriteInfo({{"KivuSDKParams", {{"ChannelParams", {{"channel_name", "Nope"}}}}}});
    EXPECT_EQ(KivuSDKBranch::getSharedInstance(), nullptr);
    EXPECT_TRUE(ConsoleHas("KivuSDK channelClassName  KivuSDKBranch_Nope"));

    WriteInfo({{"KivuSDKParams", {{"ChannelParams", {{"channel_name", "Test"}}}}}});
    KivuSDKBranch* branch = KivuSDKBranch::getSharedInstance();
    ASSERT_NE(branch, nullptr);
    EXPECT_TRUE(ConsoleHas("KivuSDK 1"));
    EXPECT_EQ(KivuSDKBranch::getSharedInstance(), branch);
    EXPECT_EQ(KivuSDKUtils::getSharedInstance().getKivuSDKChannelSdkVersion(), "9.9");
    auto& app = platform::UIApplication::sharedApplication();
    EXPECT_EQ(branch->applicationSupportedInterfaceOrientationsForWindow(app, nullptr), 30u);
    EXPECT_TRUE(branch->applicationOpenURLOptions(app, "x://", Value::object()));
    EXPECT_TRUE(branch->applicationHandleOpenURL(app, "x://"));
}

TEST_F(IdentityTest, CurrentViewControllerOfTheFirstNormalLevelWindow)
{
    WriteInfo({{"KivuSDKParams", {{"ChannelParams", {{"channel_name", "Test"}}}}}});
    KivuSDKBranch* branch = KivuSDKBranch::getSharedInstance();
    ASSERT_NE(branch, nullptr);

    platform::UIWindow game(platform::CGRectMake(0, 0, 375, 667));
    auto root = std::make_shared<platform::UIViewController>();
    game.setRootViewController(root);
    game.makeKeyAndVisible();
    // The first subview is the root's view: the root controller.
    EXPECT_EQ(branch->getKivuSDKCurrentViewController(), root.get());

    // A first subview owned by another controller answers that controller.
    platform::UIWindow other(platform::CGRectMake(0, 0, 375, 667));
    auto otherRoot = std::make_shared<platform::UIViewController>();
    auto owner = std::make_shared<platform::UIViewController>();
    other.addSubview(owner->viewPtr());
    other.setRootViewController(otherRoot);
    other.makeKeyAndVisible();
    EXPECT_EQ(branch->getKivuSDKCurrentViewController(), owner.get());
    EXPECT_EQ(branch->getKivuSDKCurrentView(), &owner->view());

    // A raised key window (an alert) is passed over for the first normal-level window.
    platform::UIWindow alert(platform::CGRectMake(0, 0, 375, 667));
    alert.windowLevel = platform::UIWindowLevelAlert;
    auto alertRoot = std::make_shared<platform::UIViewController>();
    alert.setRootViewController(alertRoot);
    alert.makeKeyAndVisible();
    EXPECT_EQ(branch->getKivuSDKCurrentViewController(), root.get());
}

} // namespace
