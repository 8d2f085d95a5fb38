#include "VeloraTestSupport.h"

#include "SDK/Velora/Login/VLKeychainHelper.h"

using platform::Value;

TEST_F(VeloraTest, SessionSurvivesRestartAndNullRemovesTheStoredValue)
{
    auto& g = VLGlobal::global();
    EXPECT_EQ(g.loginState(), 0);
    EXPECT_FALSE(g.loginAccount());
    EXPECT_FALSE(g.loginToken());
    g.setLoginAccount("alice");
    g.setLoginToken("tok-123");
    g.setLoginState(4);
    g.setLoginStyle(2);
    g.setUserInfo(VLUserInfo::fromJSON({{"id", 7}, {"username", "alice"}}));

    Restart();
    EXPECT_EQ(g.loginAccount(), "alice");
    EXPECT_EQ(g.loginToken(), "tok-123");
    EXPECT_EQ(g.loginState(), 4);
    EXPECT_EQ(g.loginStyle(), 2);
    EXPECT_FALSE(g.userInfo()); // records live in memory only

    g.setLoginAccount(std::nullopt);
    g.setLoginToken(std::nullopt);
    Restart();
    EXPECT_FALSE(g.loginAccount());
    EXPECT_FALSE(g.loginToken());
    EXPECT_TRUE(platform::NSUserDefaults::standardUserDefaults().objectForKey(VLLoginAccountKey).is_null());

    for (auto [stored, state, style] : {std::tuple<Value, int, int>{7, 0, 0}, {3, 3, 0}, {"2", 2, 2}, {-1, 0, 0}}) {
        platform::NSUserDefaults::standardUserDefaults().setObject(stored, VLLoginStateKey);
        platform::NSUserDefaults::standardUserDefaults().setObject(stored, VLLoginStyleKey);
        EXPECT_EQ(g.loginState(), state) << stored;
        EXPECT_EQ(g.loginStyle(), style) << stored;
    }
}

TEST_F(VeloraTest, UserDefaultHelpersIgnoreNullsAndKeepOldValues)
{
    VLUserDefault::vl_setObject(Value("1"), std::string("velorasdk.agreement"));
    VLUserDefault::vl_setObject(std::nullopt, std::string("velorasdk.agreement"));
    VLUserDefault::vl_setObject(Value("x"), std::nullopt);
    EXPECT_EQ(VLUserDefault::vl_objectForKey(std::string("velorasdk.agreement")), "1");
    EXPECT_FALSE(VLUserDefault::vl_boolForKey(std::string("vl_userSelectAccountKey")));
    VLUserDefault::vl_setBool(true, std::string("vl_userSelectAccountKey"));
    Restart();
    EXPECT_TRUE(VLUserDefault::vl_boolForKey(std::string("vl_userSelectAccountKey")));
    VLUserDefault::vl_removeObjectForKey(std::string("velorasdk.agreement"));
    EXPECT_TRUE(VLUserDefault::vl_objectForKey(std::string("velorasdk.agreement")).is_null());
    EXPECT_TRUE(VLUserDefault::vl_objectForKey(std::nullopt).is_null());
}

TEST_F(VeloraTest, KeychainKeepsOnePasswordPerAccountBesideTokenAndDeviceId)
{
    EXPECT_TRUE(VLKeychainHelper::accountsForPassword().empty());
    EXPECT_FALSE(VLKeychainHelper::imei());
    VLGlobal::global().setLoginToken("t");
    EXPECT_TRUE(VLKeychainHelper::storedImei("DEVICE"));
    EXPECT_TRUE(VLKeychainHelper::setPassword("p1", "bob"));
    EXPECT_TRUE(VLKeychainHelper::setPassword("p2", "13812345678"));
    EXPECT_TRUE(VLKeychainHelper::setPassword("p3", "bob"));
    Restart();
    EXPECT_EQ(VLKeychainHelper::passwordForAccount("bob"), "p3");
    EXPECT_EQ(VLKeychainHelper::accountsForPassword(), (std::vector<std::string>{"bob", "13812345678"}));
    EXPECT_TRUE(VLKeychainHelper::deletePasswordForAccount("bob"));
    EXPECT_FALSE(VLKeychainHelper::deletePasswordForAccount("bob"));
    EXPECT_EQ(VLKeychainHelper::accountsForPassword(), (std::vector<std::string>{"13812345678"}));
    EXPECT_EQ(VLConfigure::imei(), "DEVICE");
    EXPECT_TRUE(VLKeychainHelper::deleteImei());
    EXPECT_FALSE(VLConfigure::imei());
}

TEST_F(VeloraTest, ConfigurationValuesAndChannelName)
{
    VLConfigure::setGameId("42");
    EXPECT_EQ(VLConfigure::wxPayScheme(), "velorasdk.wePay42");
    EXPECT_EQ(VLConfigure::sdkCallScheme(), "velorasdk.callscheme42");
    VLSettings s;
    s.portalWebDomain = "portal.test";
    VLSettings::set(s);
    EXPECT_EQ(VLConfigure::wxPayH5Refer(), "velorasdk.wePay42.portal.test");
    EXPECT_EQ(VLConfigure::interfaceWindowTag(), 30);
    EXPECT_EQ(VLConfigure::currentVersion(), "3.7.0");
    EXPECT_EQ(VLConfigure::gameVersion(), "2.4.1");

    // Logged in but no user record yet (right after a restart): the bundle decides.
    VLGlobal::global().setLoginState(4);
    EXPECT_EQ(VLConfigure::chanelName(), "cps001");
    std::filesystem::create_directories(home / "App.app" / "WCAppInfo" / "Channel" / "cps777");
    EXPECT_EQ(VLConfigure::chanelName(), "cps777");
    VLGlobal::global().setUserInfo(VLUserInfo::fromJSON({{"cpsName", "cpsUser"}}));
    EXPECT_EQ(VLConfigure::chanelName(), "cpsUser");
    VLGlobal::global().setLoginState(1);
    EXPECT_EQ(VLConfigure::chanelName(), "cps777");
}

TEST(VLUserInfo, MappingDerivedNamesAndMonthCard)
{
    auto u = VLUserInfo::fromJSON({{"id", 12},
                                   {"username", "13812345678"},
                                   {"nicename", ""},
                                   {"isrealname", "1"},
                                   {"vip_expiry_time", "1000"},
                                   {"altaccount", {{"id", "9"}, {"username", "sub"}, {"sign", "S"}}}});
    ASSERT_TRUE(u);
    EXPECT_EQ(u->userId, "12");
    EXPECT_TRUE(u->isrealname);
    ASSERT_TRUE(u->altaccount);
    EXPECT_EQ(u->altaccount->accountId, "9");
    EXPECT_EQ(u->safeNickName(), "138****5678");
    EXPECT_TRUE(u->isMonthcard_vip(999));
    EXPECT_FALSE(u->isMonthcard_vip(1001)); // expired one second ago
    u->vip_expiry_time.clear();
    EXPECT_FALSE(u->isMonthcard_vip(0));
    u->username.clear();
    EXPECT_EQ(u->safeNickName(), "");
    u->nicename = "Nick";
    EXPECT_EQ(u->safeNickName(), "Nick");
    EXPECT_FALSE(VLUserInfo::fromJSON(Value::array()));
    auto game = VLGameBaseInfo::fromJSON({{"id", "g1"}, {"gamename", "Quest"}, {"pic1", "logo.png"}});
    EXPECT_EQ(game->name, "Quest");
}

TEST_F(VeloraTest, LogEntriesOnlyWhileSwitchedOn)
{
    std::vector<std::string> lines;
    VLLogManager::setLogSink([&](const std::string& l) { lines.push_back(l); });
    VLLogManager::customLogWithFunction("f", 3, "hidden");
    EXPECT_TRUE(lines.empty());
    VLLogManager::setLogEnable(true);
    VLLogManager::customLogWithFunction("fn", 12, "a\nb");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "[VeloraSDKLog - begain \n fn[line: 12]（日志输出：）\n\na\nb \n\n VeloraSDKLog - end]");
}

TEST_F(VeloraTest, NotificationsReachObserversUntilUnregistered)
{
    int a = 0, b = 0;
    int ownerA, ownerB;
    VLNotification::registerNotification(VLNotification_defaultAccount_switch, &ownerA, [&](auto&) { ++a; });
    VLNotification::registerNotification(VLNotification_defaultAccount_switch, &ownerB, [&](auto&) { ++b; });
    VLNotification::registerNotification(VLNotification_BindMobile, &ownerA, [&](auto&) { ++a; });
    VLNotification::postNotificationName(VLNotification_defaultAccount_switch);
    VLNotification::unRegisterNotification(VLNotification_defaultAccount_switch, &ownerA);
    VLNotification::postNotificationName(VLNotification_defaultAccount_switch);
    VLNotification::postNotificationName(VLNotification_BindMobile);
    VLNotification::unRegisterAllNotificationObserver(&ownerA);
    VLNotification::unRegisterAllNotificationObserver(&ownerB);
    VLNotification::postNotificationName(VLNotification_BindMobile);
    VLNotification::postNotificationName(VLNotification_defaultAccount_switch);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 2);
}

TEST(VLIMei, UUIDForm)
{
    std::string u = VLIMei::UUID();
    ASSERT_EQ(u.size(), 36u);
    EXPECT_EQ(u[8], '-');
    EXPECT_EQ(u.find_first_of("abcdef"), std::string::npos);
}
