#pragma once
// A fresh bridge environment per test: its own home folder (keychain,
// Documents), an application bundle with an Info.plist, a main queue on a
// manual clock, the bridge singletons reset, the console captured, and the
// messages the bridge queues for the scene recorded (this binary provides
// QueueSendMessage and the host's GetRootViewController).
#include "Platform/Analytics/AdTracking.h"
#include "Platform/Foundation/MainQueue.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSPathUtilities.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Pasteboard/UIPasteboard.h"
#include "Platform/Reachability/Reachability.h"
#include "Platform/Security/Keychain.h"
#include "Platform/UIKit/ProgressHUD.h"
#include "Platform/UIKit/UIScreenExtras.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindow.h"
#include "SDK/Bridge/BridgeConsole.h"
#include "SDK/Bridge/IOSNetWork.h"
#include "SDK/Bridge/KivuSDK/KivuSDKBranch.h"
#include "SDK/Bridge/KivuSDK/KivuSDKStringUtil.h"
#include "SDK/Bridge/KivuSDK/KivuSDKUtils.h"
#include "SDK/Bridge/SdkDataManager.h"
#include "SDK/Bridge/ULiteWebView.h"
#include "SDK/Bridge/ZTBaseSdkProxy.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace bridgetest {

struct QueuedMessage {
    std::string object, method, text;
};

// Every QueueSendMessage call of this process, in call order.
std::vector<QueuedMessage> Messages();
void ClearMessages();
// The root view controller GetRootViewController answers (null: none).
void SetRootViewController(platform::UIViewController* controller);

// Test cipher settings of the string table (the product has none built in).
inline const std::string kTableKey = "0123456789abcdef0123456789ABCDEF";
inline const std::string kTableIV = "fedcba9876543210";

// Runs the openssl command line; its standard output, or null on failure.
std::optional<std::string> RunCommand(const std::string& command);
// Writes `plain` enciphered by `openssl enc -aes-256-cbc` with the key and vector.
bool WriteTableWithOpenSSL(const std::string& path, const std::string& plain, const std::string& key = kTableKey,
                           const std::string& iv = kTableIV);
// MD5 of the text's bytes by `openssl dgst -md5`.
std::string OpenSSLMd5(const std::string& text);

// A full table with every key the tested Parts use.
platform::Value DefaultTable();

} // namespace bridgetest

class BridgeTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the string table enciphered with the test key into the bundle.
    void WriteTable(const platform::Value& table);
    void WriteInfo(const platform::Value& info);
    // Runs the main queue until `done` holds (bounded in wall time).
    bool RunUntil(const std::function<bool()>& done, double seconds = 15);
    std::vector<std::string> ConsoleLines();
    bool ConsoleHas(const std::string& line);
    void ClearConsole();

    std::filesystem::path home;
    std::filesystem::path bundle;
    platform::ManualClock clock;
    platform::RunLoop loop{clock};
    std::mutex consoleMutex;
    std::vector<std::string> console;
};
