#pragma once
// Shared fixture of start-up's tests: a private preferences file, a quiet
// log that the test can read, fresh start-up state, and the frame pump
// (coroutine host, native answers, start-up clock).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "Game/Assets/AssetPaths.h"
#include "Game/Assets/CoroutineHost.h"
#include "Game/Assets/MessageBox.h"
#include "Game/Bridge/NativeMessageQueue.h"
#include "Game/Boot/StartupServices.h"
#include "Game/Core/EventCenter.h"
#include "Game/Core/GameLog.h"
#include "Game/Core/Prefs/PrefsUtil.h"
#include "Game/Net/Connection/ConnectionServices.h"
#include "Platform/Foundation/NSUserDefaults.h"

namespace boottest {

class BootFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = std::filesystem::temp_directory_path() /
               ("quelt_boot_" + std::to_string(getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "streaming");
        platform::NSUserDefaults::SetStandardPath((root / "prefs.plist").string());
        game::PrefsUtil::DeleteAll();
        game::GameLog::SetSink([this](game::LogLevel, const std::string& line) { log.push_back(line); });
        game::AppEnvironment& app = game::AppEnvironment::Current();
        app.identifier = "game.quelt.test";
        app.version = "1.2.3";
        app.streamingAssetsPath = (root / "streaming").string();
        game::AppActions::quit = [this] { ++quits; };
        game::AppActions::openUrl = [this](const std::string& url) { opened.push_back(url); };
        game::EventCenter::Instance()->Clear();
        game::CoroutineHost::Instance().Clear();
        game::StartupClock::Reset();
        game::AssetCache::Instance().Clear();
        game::AssetCache::Instance().loader = [](const std::string& name, const std::string&) {
            return std::make_shared<game::UIView>(name);
        };
        game::MainHud::Instance().viewLayer.clear();
        game::net::GameData::Instance() = game::net::GameData{};
        game::SceneLoader::Instance().loading = false;
        game::SceneLoader::Instance().loaded.clear();
        game::SceneLoader::Instance().current = nullptr;
        box = std::make_unique<game::MessageBox>("", game::Position3{});
    }
    void TearDown() override
    {
        game::CoroutineHost::Instance().Clear();
        game::NativeMessageQueue::Main().ProcessMessages();
        game::GameLog::SetSink(nullptr);
        game::AppActions::quit = nullptr;
        game::AppActions::openUrl = nullptr;
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    // One frame: native answers, routines, then game time moves on.
    void Frame(double seconds = 0.02)
    {
        game::NativeMessageQueue::Main().ProcessMessages();
        game::CoroutineHost::Instance().Tick();
        game::StartupClock::Advance(seconds);
    }
    // Frames until the condition holds (false after the frame budget).
    template <class F>
    bool FramesUntil(F condition, int frames = 3000)
    {
        for (int i = 0; i < frames; ++i)
        {
            if (condition())
                return true;
            Frame();
            usleep(1000);
        }
        return condition();
    }
    bool Logged(const std::string& part) const
    {
        for (const std::string& line : log)
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }
    game::MessageBox* Box() { return box.get(); }
    std::unique_ptr<game::MessageBox> box;

    std::filesystem::path root;
    std::vector<std::string> log;
    std::vector<std::string> opened;
    int quits = 0;
};

} // namespace boottest
