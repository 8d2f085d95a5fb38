#pragma once
// A fresh SDK environment per test: its own home folder (user defaults,
// keychain), an application bundle, a main queue on a manual clock, a reset
// session and configuration.
#include "Platform/Analytics/AdTracking.h"
#include "Platform/Analytics/AnalyticsKit.h"
#include "Platform/Foundation/MainQueue.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSPathUtilities.h"
#include "Platform/Foundation/NSUserDefaults.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Security/Keychain.h"
#include "Platform/UIKit/ProgressHUD.h"
#include "Platform/UIKit/UIWindow.h"
#include "SDK/Velora/Core/VLConfigure.h"
#include "SDK/Velora/Core/VLExtension.h"
#include "SDK/Velora/Core/VLFeature.h"
#include "SDK/Velora/Core/VLSettings.h"
#include "SDK/Velora/Core/VLStores.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

class VeloraTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = std::filesystem::temp_directory_path() / ("quelt-velora-" + platform::NSUUIDString());
        std::filesystem::create_directories(home / "App.app");
        platform::PropertyListWriteFile((home / "App.app" / "Info.plist").string(),
                                        {{"CFBundleShortVersionString", "2.4.1"}, {"CFBundleDisplayName", "Tavra"}},
                                        platform::PropertyListFormat::XML);
        platform::NSBundle::SetMainBundlePath((home / "App.app").string());
        VLResetSDKResourceBundle();
        platform::NSUserDefaults::SetStandardPath((home / "Prefs" / "standard.plist").string());
        platform::Keychain::SetDefaultDirectory((home / "Keychains").string());
        platform::SetMainQueue(&loop);
        platform::UIApplication::sharedApplication().resetForTesting();
        platform::UIScreen::mainScreen().configure({375, 667}, 2);
        platform::UIScreen::mainScreen().safeAreaInsets = {};
        platform::ProgressHUD::clearRecords();
        platform::AnalyticsKit::shared().reset();
        platform::AdTracking::shared().script(platform::AdTracking::Status::Denied, "");
        VLConfigure::setAppId(std::nullopt);
        VLConfigure::setGameId(std::nullopt);
        VLConfigure::setOrientationMask(0);
        VLGlobal::global().setUserInfo(nullptr);
        VLGlobal::global().setGameInfo(nullptr);
        VLFeatureSettingHelper::defaultFeature().setFeature(nullptr);
        VLLogManager::setLogEnable(false);
        VLLogManager::setLogSink(nullptr);
        VLSettings::set(VLSettings{});
    }

    void TearDown() override
    {
        platform::SetMainQueue(nullptr);
        VLLogManager::setLogSink(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(home, ec);
    }

    // Simulates a restart: the stores are read again from their files.
    void Restart()
    {
        platform::NSUserDefaults::ResetStandardUserDefaults();
        platform::Keychain::SetDefaultDirectory((home / "Keychains").string());
        VLGlobal::global().setUserInfo(nullptr);
        VLGlobal::global().setGameInfo(nullptr);
    }

    // Runs the main queue until `done` holds; bounded in wall time, since
    // answers come from other threads.
    bool RunUntil(const std::function<bool()>& done, double seconds = 15)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (loop.RunUntilIdle() == 0) {
                if (std::chrono::steady_clock::now() > end)
                    return false;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        return true;
    }

    std::filesystem::path home;
    platform::ManualClock clock;
    platform::RunLoop loop{clock};
};
