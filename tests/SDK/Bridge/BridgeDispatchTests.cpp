// The native bridge: dispatch by name, answer messages, base proxy defaults,
// bridge data, the factory and the network watcher.
#include "BridgeTestSupport.h"

#include "SDK/Bridge/ZTSdkProxyUtility.h"

using platform::Value;

namespace {

// A channel-like proxy: overrides Login, adds a function with both forms and
// one that only has an answer block, and records what it received.
class RecordingProxy : public ZTBaseSdkProxy {
public:
    const ZTProxyMethodTable& methodTable() const override
    {
        static const ZTProxyMethodTable table{
            &ZTBaseSdkProxy::BaseMethodTable(),
            {{"Both", [](ZTBaseSdkProxy& p, const std::string& d) { static_cast<RecordingProxy&>(p).calls.push_back("Both:" + d); }}},
            {{"Both", [](ZTBaseSdkProxy& p, const std::string& d, ZTAnswerBlock) { static_cast<RecordingProxy&>(p).calls.push_back("Both:callback:" + d); }},
             {"Echo", [](ZTBaseSdkProxy& p, const std::string& d, ZTAnswerBlock cb) {
                  static_cast<RecordingProxy&>(p).kept = cb;
                  cb(d);
              }}},
        };
        return table;
    }
    void Login(const std::string& data, ZTAnswerBlock callback) override
    {
        calls.push_back("Login:" + data);
        callback("false");
    }
    void ShowFloat(const std::string& data) override { calls.push_back("ShowFloat:[" + data + "]"); }

    std::vector<std::string> calls;
    ZTAnswerBlock kept;
};
QUELT_REGISTER_CLASS(ZTBaseSdkProxy, RecordingProxy);

Value Decode(const bridgetest::QueuedMessage& m)
{
    EXPECT_EQ(m.object, "ZTNativeBridgeManager");
    EXPECT_EQ(m.method, "OnNativeCall");
    Value v = Value::parse(m.text, nullptr, false);
    EXPECT_TRUE(v.is_object()) << m.text;
    EXPECT_EQ(v.size(), 2u);
    return v;
}

class BridgeDispatchTest : public BridgeTest {
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        saved = g_ZTSdkProxyClassName;
    }
    void TearDown() override
    {
        g_ZTSdkProxyClassName = saved;
        BridgeTest::TearDown();
    }
    RecordingProxy& UseRecordingProxy()
    {
        g_ZTSdkProxyClassName = "RecordingProxy";
        auto proxy = ZTSdkProxyFactory::SdkProxy();
        EXPECT_TRUE(proxy);
        return static_cast<RecordingProxy&>(*proxy);
    }
    const char* saved = nullptr;
};

TEST_F(BridgeDispatchTest, DispatchesByExactNameOneArgumentFormFirstAndInheritedDefaultsCount)
{
    RecordingProxy& proxy = UseRecordingProxy();
    ZTCallNative("ShowFloat", nullptr);     // null data: the empty text
    ZTCallNative("ShowFloat", "");          // empty data: the empty text
    ZTCallNative("Both", "x");              // both forms: the one-argument form wins
    ZTCallNative("showfloat", "ignored");   // names are case-sensitive
    ZTCallNative("Foo", "{}");              // unknown: nothing
    ZTCallNative(nullptr, "x");             // null name: nothing
    ZTCallNative("", "x");                  // empty name: nothing
    ZTCallNative("\xff\xfe", "x");          // no UTF-8 text: no name
    EXPECT_EQ(proxy.calls, (std::vector<std::string>{"ShowFloat:[]", "ShowFloat:[]", "Both:x"}));
    EXPECT_TRUE(bridgetest::Messages().empty());
    // Every call, the ignored ones too, writes the console line first.
    auto lines = ConsoleLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "xxxxxxxx"), 8);

    // An inherited default: ExitGame is the base's and answers "false".
    ZTCallNative("ExitGame", "anything");
    auto messages = bridgetest::Messages();
    ASSERT_EQ(messages.size(), 1u);
    Value v = Decode(messages[0]);
    EXPECT_EQ(v["funcName"], "ExitGame");
    EXPECT_EQ(v["strData"], "false");
}

TEST_F(BridgeDispatchTest, EveryAnswerBlockCallIsOneMessageWithTheResultUnchanged)
{
    RecordingProxy& proxy = UseRecordingProxy();
    ZTCallNative("Login", "{\"a\":1}");
    const std::vector<std::string> results = {
        "plain", "with \"quotes\"", "back\\slash", "line\nbreak\r\ttab", "非ASCII ✓ 😀", "{\"json\":\"inside\"}", "",
    };
    ZTCallNative("Echo", results[0].c_str());
    for (std::size_t i = 1; i < results.size(); ++i)
        proxy.kept(results[i]);
    // From another thread as well.
    std::thread([&] { proxy.kept("from a worker"); }).join();

    auto messages = bridgetest::Messages();
    ASSERT_EQ(messages.size(), results.size() + 2);
    Value login = Decode(messages[0]);
    EXPECT_EQ(login["funcName"], "Login");
    EXPECT_EQ(login["strData"], "false");
    for (std::size_t i = 0; i < results.size(); ++i) {
        Value v = Decode(messages[i + 1]);
        EXPECT_EQ(v["funcName"], "Echo");
        EXPECT_EQ(v["strData"].get<std::string>(), results[i]);
    }
    EXPECT_EQ(Decode(messages.back())["strData"], "from a worker");
}

TEST_F(BridgeDispatchTest, NoProxyClassMeansNoProxyAndEveryCallIgnoredUntilOneExists)
{
    g_ZTSdkProxyClassName = "NoSuchProxy";
    EXPECT_EQ(ZTSdkProxyFactory::SdkProxy(), nullptr);
    ZTCallNative("ExitGame", "");
    EXPECT_TRUE(bridgetest::Messages().empty());
    // The next call looks again.
    g_ZTSdkProxyClassName = "ZTBaseSdkProxy";
    auto proxy = ZTSdkProxyFactory::SdkProxy();
    ASSERT_TRUE(proxy);
    EXPECT_EQ(ZTSdkProxyFactory::SdkProxy(), proxy);
    EXPECT_EQ(ZTQueltBridgeManager::Instance().queltDelegate(), proxy);
}

TEST_F(BridgeDispatchTest, BaseDefaultsAnswerDeviceInfoStatusAndPasteboard)
{
    ZTSdkProxyFactory::SdkProxy();
    platform::DeviceExtras().identifierForVendor = "VENDOR-ID";
    platform::DeviceExtras().batteryLevel = 0.3f;

    ZTCallNative("GetDeviceInfo", nullptr);
    ZTCallNative("GetDeviceStatus", nullptr);
    ZTCallNative("SetPasteboard", "copied \"text\"");
    ZTCallNative("GetPasteboard", nullptr);
    platform::UIPasteboard::generalPasteboard().setString(std::nullopt);
    ZTCallNative("GetPasteboard", nullptr);

    auto messages = bridgetest::Messages();
    ASSERT_EQ(messages.size(), 4u);
    Value info = Value::parse(Decode(messages[0])["strData"].get<std::string>());
    EXPECT_EQ(info, (Value{{"BundleVersion", "241"}, {"Version", "2.4.1"},
                           {"DeviceId", "00000000-0000-0000-0000-000000000000"}}));
    Value status = Value::parse(Decode(messages[1])["strData"].get<std::string>());
    ASSERT_TRUE(status["Power"].is_number());
    EXPECT_EQ(status["Power"].get<double>(), 0.3);
    EXPECT_TRUE(platform::DeviceExtras().batteryMonitoringEnabled);
    EXPECT_EQ(Decode(messages[2])["strData"], "copied \"text\"");
    EXPECT_EQ(Decode(messages[3])["strData"], ""); // a pasteboard without text answers the empty text
}

TEST_F(BridgeDispatchTest, DeviceIdIsTheAdvertisingIdentifierWheneverTheSystemGivesOne)
{
    platform::DeviceExtras().identifierForVendor = "VENDOR-ID";
    platform::AdTracking::shared().script(platform::AdTracking::Status::Authorized, "AD-ID");
    EXPECT_EQ(ZTSdkProxyUtility::GetDeviceId(), "AD-ID");
    platform::AdTracking::shared().script(platform::AdTracking::Status::Authorized, "");
    EXPECT_EQ(ZTSdkProxyUtility::GetDeviceId(), "VENDOR-ID");
}

TEST_F(BridgeDispatchTest, RoleServerAndGoodsReportsAreStoredAsTheReaderGivesThem)
{
    ZTSdkProxyFactory::SdkProxy();
    auto& data = SdkDataManager::Instance();
    ZTCallNative("CreateRole", R"({"RoleId":"r1","RoleName":"Ann","RoleLevel":3,"RoleCreateTime":"100","RoleVipLevel":1,"RoleGold":50,"CpUid":"cp9","RoleUpdateTime":"200"})");
    EXPECT_EQ(data.RoleId(), "r1");
    EXPECT_EQ(data.RoleLevel(), 3); // a number stays a number
    EXPECT_EQ(data.RoleCreateTime(), "100");
    EXPECT_EQ(data.CpuId(), "cp9");
    EXPECT_TRUE(ConsoleHas("CreateRoleTime is 100"));

    // LevelUp leaves the creation time; SelectRole replaces it.
    ZTCallNative("LevelUp", R"({"RoleId":"r1","RoleLevel":4,"RoleCreateTime":"999"})");
    EXPECT_EQ(data.RoleLevel(), 4);
    EXPECT_EQ(data.RoleCreateTime(), "100");
    EXPECT_EQ(data.RoleName(), ""); // missing member of a guarded property: the empty text
    EXPECT_TRUE(data.RoleUpdateTime().is_null());
    ZTCallNative("SelectRole", R"({"RoleCreateTime":"300"})");
    EXPECT_EQ(data.RoleCreateTime(), "300");

    ClearConsole();
    ZTCallNative("SelectServer", "{}");
    EXPECT_EQ(data.ServerId(), "");
    EXPECT_EQ(data.ServerName(), "");
    auto lines = ConsoleLines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("warning: ", 0) == 0; }), 2);

    ZTCallNative("UpdateUserGoods", R"({"ConsumCoin":10,"ItemName":"Sword","ItemCount":"2"})");
    EXPECT_EQ(data.ConsumCoin(), 10);
    EXPECT_EQ(data.ItemName(), "Sword");
    EXPECT_TRUE(data.RemainBind().is_null()); // plain properties keep absent values
    // A text that is no JSON object reads as an object without members.
    ZTCallNative("SelectServer", "[1,2]");
    ZTCallNative("UpdateUserGoods", "not json");
    EXPECT_TRUE(data.ItemName().is_null());
}

TEST_F(BridgeDispatchTest, OpenUrlOpensOnlyNonEmptyAddressesTheSystemCanOpen)
{
    ZTSdkProxyFactory::SdkProxy();
    auto& app = platform::UIApplication::sharedApplication();
    app.registerOpenableScheme("https");
    ZTCallNative("OpenUrl", "");
    ZTCallNative("OpenUrl", "weird://nothing-answers");
    ZTCallNative("OpenBrowser", "https://example.com/a");
    EXPECT_EQ(app.openedURLs(), (std::vector<std::string>{"https://example.com/a"}));
}

TEST_F(BridgeDispatchTest, OrientationOfTheBaseProxyIsTheRootControllersOrEveryOrientation)
{
    auto proxy = ZTSdkProxyFactory::SdkProxy();
    auto& app = platform::UIApplication::sharedApplication();
    platform::UIWindow window;
    EXPECT_EQ(proxy->applicationSupportedInterfaceOrientationsForWindow(app, &window), 30u);
    EXPECT_EQ(proxy->applicationSupportedInterfaceOrientationsForWindow(app, nullptr), 30u);
    window.setRootViewController(std::make_shared<ZTWebViewController>("about:blank"));
    EXPECT_EQ(proxy->applicationSupportedInterfaceOrientationsForWindow(app, &window), 24u);
}

TEST_F(BridgeDispatchTest, NetworkWatcherAnswersEachChangeOnceThroughTheNewestBlock)
{
    ZTSdkProxyFactory::SdkProxy();
    platform::Reachability::SetNetworkStatus(platform::NetworkStatus::NotReachable);
    ZTCallNative("GetNetWorkChanged", nullptr);
    EXPECT_TRUE(bridgetest::Messages().empty()); // the first answer comes with the monitor's first report
    loop.RunUntilIdle();
    ASSERT_EQ(bridgetest::Messages().size(), 1u);
    EXPECT_EQ(Decode(bridgetest::Messages()[0])["strData"], "0");
    EXPECT_TRUE(ConsoleHas("没有网络连接"));

    // Two more starts, then one change: one answer per change, not one per start.
    ZTCallNative("GetNetWorkChanged", nullptr);
    ZTCallNative("GetNetWorkChanged", nullptr);
    loop.RunUntilIdle();
    bridgetest::ClearMessages();
    platform::Reachability::SetNetworkStatus(platform::NetworkStatus::ReachableViaWiFi);
    loop.RunUntilIdle();
    platform::Reachability::SetNetworkStatus(platform::NetworkStatus::ReachableViaWWAN);
    loop.RunUntilIdle();
    auto messages = bridgetest::Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(Decode(messages[0])["strData"], "2");
    EXPECT_EQ(Decode(messages[1])["strData"], "1");

    // The channel layer's reachability notices never reach the watcher.
    auto channelMonitor = platform::Reachability::reachabilityWithHostName("probe.example");
    channelMonitor->startNotifier();
    bridgetest::ClearMessages();
    loop.RunUntilIdle();
    EXPECT_TRUE(bridgetest::Messages().empty());
}

TEST(DeviceGenarationXXTest, MarketingNamesAndUnknownIdentifiersUnchanged)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"iPhone1,1", "iPhone 2G"}, {"iPhone3,3", "iPhone 4"}, {"iPhone8,4", "iPhone SE"},
        {"iPhone10,6", "iPhone X"}, {"iPad2,5", "iPad Mini 1G"}, {"iPad6,8", "iPad Pro 12.9"},
        {"x86_64", "iPhone Simulator"}, {"iPhone11,2", "iPhone11,2"}, {"", ""},
    };
    for (const auto& [machine, name] : cases)
        EXPECT_EQ(DeviceGenarationXX::NameForMachine(machine), name) << machine;
}

} // namespace
