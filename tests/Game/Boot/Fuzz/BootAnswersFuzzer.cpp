// Outside answers start-up reads: native SDK answers through the adapters
// (first byte picks the operation), launch-service answers and server-list
// answers. None may crash; each ends in a value, a box or a log line.
#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "Game/Assets/MessageBox.h"
#include "Game/Assets/ResourceManager.h"
#include "Game/Bridge/NativeMessageQueue.h"
#include "Game/Boot/LaunchFlow.h"
#include "Game/Boot/SdkManager.h"
#include "Game/Boot/StartupPanel.h"
#include "Game/Core/GameLog.h"

namespace {
void Ignore(const char*, const char*) {}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = [] {
        game::GameLog::SetSink([](game::LogLevel, const std::string&) {});
        game::ZTNativeBridgeManager::SetNativeEntry(&Ignore);
        game::AppActions::quit = [] {};
        game::AppActions::openUrl = [](const std::string&) {};
        game::SdkSettings::Instance()->channelMode = 2;
        return true;
    }();
    (void)ready;
    static game::MessageBox box("", game::Position3{}); // the live start-up box
    if (size == 0)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    static const char* const names[] = {"SdkInit", "Login", "Logout", "Pay", "ExitGame", "GetDeviceInfo",
                                        "GetDeviceStatus", "GetNetWorkChanged", "QueryChannelState",
                                        "SdkLogoutEvent"};
    const uint8_t pick = data[0] % 12;
    if (pick < 10)
    {
        game::SdkManager& sdk = game::SdkManager::Instance();
        sdk.loggedIn = false;
        sdk.Init();
        sdk.Login();
        sdk.QueryChannelState();
        sdk.WatchNetwork([](int32_t) {});
        sdk.GetDeviceStatus([](std::optional<game::DeviceStatus>) {});
        game::NativeMessageQueue::Main().QueueSendMessage(
            "ZTNativeBridgeManager", "OnNativeCall",
            nlohmann::json{{"funcName", names[pick]}, {"strData", text}}.dump(-1, ' ', false,
                                                                              nlohmann::json::error_handler_t::replace));
        game::NativeMessageQueue::Main().ProcessMessages();
    }
    else if (pick == 10)
    {
        const game::LaunchFlow::LaunchAnswer answer = game::LaunchFlow::ParseLaunchAnswer(text);
        if (!answer.storeUrl.empty())
            game::AppActions::OpenURL(answer.storeUrl);
    }
    else
    {
        (void)game::startup::ServerDirectory::ParseAnswer(text);
    }
    return 0;
}
