// Screen manager, device and system queries, player preferences and the
// asset-catalog file system.
#include "HostTestFixture.h"

#include "PlatformDependent/iPhonePlayer/AssetCatalogFileSystem.h"
#include "PlatformDependent/iPhonePlayer/DisplayManager.h"
#include "PlatformDependent/iPhonePlayer/HostEngineServices.h"
#include "PlatformDependent/iPhonePlayer/LibEntryPoint.h"
#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "PlatformDependent/iPhonePlayer/iPhoneDeviceInfo.h"

#include "Platform/Foundation/NSUserDefaults.h"
#include "Platform/Foundation/PropertyList.h"

#include <cstring>

TEST_F(HostTest, ScreenManagerReconcilesRequestsOrientationsAndCutouts)
{
    ScreenManagerIPhone& sm = GetScreenManager();
    EXPECT_EQ(SetSystemSizeAndOrientation(1125, 2436, 1), 1);
    sm.RequestResolution(1920, 1080, 1, 60);
    EXPECT_EQ(GetScreenState().requestedWidth, 1080);
    EXPECT_EQ(GetScreenState().requestedHeight, 1920);
    sm.RequestResolution(0, 0, 1, 60);
    EXPECT_EQ(SetSystemSizeAndOrientation(2436, 1125, 1), 3); // landscape pixels with a portrait report
    const float x = 250, y = 2346, w = 625, h = 90;
    SetCutoutRects(&x, &y, &w, &h, 1);
    std::vector<ScreenRect> cutouts;
    sm.GetCutouts(cutouts);
    ASSERT_EQ(cutouts.size(), 1u);
    EXPECT_EQ(cutouts[0], (ScreenRect{0, 250, 90, 625}));

    sm.SetSleepTimeout(-1);
    EXPECT_EQ(sm.GetSleepTimeout(), -1);
    sm.SetSleepTimeout(30);
    EXPECT_EQ(sm.GetSleepTimeout(), 15);

    // Two pause latches in one frame deliver one message.
    LatchPlatformEvent(kLatchApplicationPaused);
    LatchPlatformEvent(kLatchApplicationPaused);
    DeliverPlatformEvents();
    DeliverPlatformEvents();
    EXPECT_EQ(CountLog("SendMessageToEveryone OnApplicationPause 1"), 1);

    testing::internal::CaptureStdout();
    sm.SetScreenOrientation(2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n");
}

TEST_F(HostTest, VersionFlagsCompareNumerically)
{
    EXPECT_EQ(HostCompareVersions("10.3", "9.1"), 1);
    EXPECT_EQ(HostCompareVersions("9.0.1", "9.1"), -1);
    EXPECT_EQ(HostCompareVersions("11.0", "11"), 0);
    HostSetOSVersionFlags("10.2.1");
    EXPECT_TRUE(HostOSVersionAtLeast(kHostOS_10_2));
    EXPECT_FALSE(HostOSVersionAtLeast(kHostOS_10_3));
    EXPECT_EQ(GetScreenMaximumFramesPerSecond(), 30); // no maximum rate before 10.3
    HostSetOSVersionFlags("16.0");
    EXPECT_EQ(GetScreenMaximumFramesPerSecond(), 60);
}

TEST_F(HostTest, DeviceGenerationDpiAndLanguageTables)
{
    struct Model
    {
        const char* model;
        int generation;
        float dpi;
    };
    const Model models[] = {{"iPhone10,3", 39, 458}, {"iPad7,4", 36, 264}, {"iPad8,12", 10002, 264},
                            {"iPod9,1", 10003, 326}, {"x86_64", 0, 0},      {"iPhone12,1", 48, 326},
                            {"iPhone5,3", 17, 326},  {"iPhone5", 10001, 326}};
    for (const Model& m : models)
    {
        EXPECT_EQ(DeviceGenerationFromModel(m.model), m.generation) << m.model;
        EXPECT_EQ(ScreenDPIForGeneration(m.generation), m.dpi) << m.model;
    }
    HostSetDeviceModelForTesting("iPhone10,3");
    EXPECT_EQ(HostAllowedOrientationMask(), 26);
    HostSetDeviceModelForTesting("iPad7,4");
    EXPECT_TRUE(HostStylusCapable());
    HostSetDeviceModelForTesting(nullptr);

    struct Language
    {
        const char* text;
        int value;
    };
    const Language languages[] = {{"zh-Hant-TW", 41}, {"zh-Hans-CN", 40}, {"pt-BR", 28}, {"hr", 31}, {"ga", 42}, {nullptr, 42}};
    for (const Language& l : languages)
        EXPECT_EQ(SystemLanguageFromPreferred(l.text), l.value) << (l.text ? l.text : "null");
}

TEST_F(HostTest, SystemQueriesAndTheMemoryFallbackAboveFourGigabytes)
{
    EXPECT_EQ(OSVersionNumberFromText("12.4.1"), 120401);
    EXPECT_EQ(OSVersionNumberFromText("13.3"), 130300);
    EXPECT_EQ(GraphicsMemoryMBFromPhysical(4096), 1024);
    EXPECT_EQ(GraphicsMemoryMBFromPhysical(2800), 1024);
    // 6 GiB in 16 KiB pages: a 32-bit product would wrap to 2 GiB.
    EXPECT_EQ(PhysicalMemoryMBFromPages(100000, 200000, 50000, 43216, 16384), 6144);
    EXPECT_EQ(PhysicalMemoryMBFromBytes(8ull << 30), 8192);
    EXPECT_GT(GetPhysicalMemoryMB(), 0);
    EXPECT_EQ(GetProcessorFrequencyMHz(), 0);
    EXPECT_TRUE(SupportsAudio());

    EXPECT_EQ(GetApplicationVersion(), GetPlayerSettings().bundleVersion.c_str()); // no Info.plist version
    EXPECT_EQ(InstallModeFromProvisioningProfile(nullptr), 1);
    const std::string adhoc = "junk<plist version=\"1.0\"><dict><key>ProvisionedDevices</key><array><string>a</string></array>"
                              "<key>Entitlements</key><dict><key>get-task-allow</key><false/></dict></dict></plist>junk";
    EXPECT_EQ(InstallModeFromProvisioningProfile(&adhoc), 3);
    const std::string enterprise = "<plist><dict><key>ProvisionsAllDevices</key><true/></dict></plist>";
    EXPECT_EQ(InstallModeFromProvisioningProfile(&enterprise), 4);
    EXPECT_EQ(GetInstallerName(), "Apple Store");
}

TEST_F(HostTest, PlayerPrefsKeyRuleKindsAndSettingsBundleDefaults)
{
    platform::Value root = {{"PreferenceSpecifiers",
                             {{{"Type", "PSGroupSpecifier"}, {"Title", "Group"}},
                              {{"Key", "volume"}, {"DefaultValue", 5}},
                              {{"Key", "sound"}, {"DefaultValue", true}},
                              {{"Type", "PSChildPaneSpecifier"}, {"File", "Child"}}}}};
    platform::Value child = {{"PreferenceSpecifiers",
                              {{{"Type", "PSChildPaneSpecifier"}, {"File", "Root"}}, // a cycle is not followed
                               {{"Key", "nested"}, {"DefaultValue", "deep"}}}}};
    WriteFile("Settings.bundle/Root.plist", platform::PropertyListToData(root, platform::PropertyListFormat::XML));
    WriteFile("Settings.bundle/Child.plist", platform::PropertyListToData(child, platform::PropertyListFormat::XML));
    RegisterSettingsBundleDefaults();
    EXPECT_EQ(PlayerPrefsGetInt("volume", 0), 5);
    EXPECT_TRUE(PlayerPrefsHasKey("volume"));
    EXPECT_EQ(PlayerPrefsGetInt("sound", 7), 1);
    EXPECT_EQ(PlayerPrefsGetString("nested"), "deep");

    PlayerPrefsSetInt("user@name", 3);
    EXPECT_EQ(PlayerPrefsGetInt("user_name", 0), 3);
    EXPECT_EQ(PlayerPrefsGetFloat("user@name", -1.0f), -1.0f); // an integer is not a float
    PlayerPrefsSetFloat("f", 2.5f);
    EXPECT_EQ(PlayerPrefsGetInt("f", 9), 9);
    EXPECT_FLOAT_EQ(PlayerPrefsGetFloat("f"), 2.5f);
    PlayerPrefsDeleteAll();
    EXPECT_FALSE(PlayerPrefsHasKey("user@name"));
    EXPECT_EQ(PlayerPrefsGetInt("volume", 0), 5); // registered defaults stay
    PlayerPrefsSetString("s", "text");
    PlayerPrefsSync();
    platform::NSUserDefaults::ResetStandardUserDefaults();
    EXPECT_EQ(PlayerPrefsGetString("s"), "text");
}

TEST_F(HostTest, AssetCatalogOpensReadsAndSeeksDataAssets)
{
    WriteFile("Assets/config.bin", "abcd");
    AssetCatalogFileSystemHandler handler("res:");
    EXPECT_EQ(handler.RelativePath("res:/config.bin"), "config.bin");
    EXPECT_EQ(handler.RelativePath("res:config.bin"), "config.bin");
    EXPECT_TRUE(handler.Handles("res:x"));
    EXPECT_FALSE(handler.Handles("/res:x"));
    EXPECT_STREQ(handler.GetName(), "AssetCatalog");

    FileSystemEntry entry("res:/config.bin");
    EXPECT_FALSE(handler.Open(&entry, kFileOpenWrite, 0));
    ASSERT_TRUE(handler.Open(&entry, kFileOpenRead, 0));
    char buffer[8] = {};
    uint64_t n = 0;
    EXPECT_TRUE(handler.ReadAt(&entry, 1, 8, buffer, &n));
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(std::string(buffer, 3), "bcd");
    EXPECT_TRUE(handler.Read(&entry, 2, buffer, &n)); // at the end: success with 0
    EXPECT_EQ(n, 0u);
    EXPECT_TRUE(handler.Seek(&entry, 0, kFileSeekEnd));
    EXPECT_EQ(handler.GetPosition(&entry), 4);
    EXPECT_FALSE(handler.Seek(&entry, 10, kFileSeekEnd));
    EXPECT_TRUE(handler.Seek(&entry, 3, 7)); // any other origin: position 0
    EXPECT_EQ(handler.GetPosition(&entry), 0);
    EXPECT_TRUE(handler.Close(&entry));
    EXPECT_FALSE(handler.Close(&entry));

    // Mounted under "res:" by the engine start, gone after shutdown.
    EngineEarlyStart();
    HostStartEngine(m_Bundle.c_str());
    FileSystemHandler* mounted = GetFileSystem().FindHandler("res:config.bin");
    ASSERT_NE(mounted, nullptr);
    EXPECT_STREQ(mounted->GetName(), "AssetCatalog");
    HostShutdown();
    EXPECT_EQ(GetHostStartupState().assetCatalogHandler, nullptr);

    FileSystemEntry outside("res:../Data/boot.config");
    WriteFile("Data/boot.config", "x=1");
    EXPECT_FALSE(handler.Exists(&outside));
    FileSystemEntry missing("res:nothing");
    EXPECT_EQ(handler.Size(&missing), 0u);
}
