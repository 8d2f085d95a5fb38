// Native answers as the bridge receives them: any text through the message
// queue to OnNativeCall, with callbacks registered for the names that answer.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Game/Bridge/NativeMessageQueue.h"
#include "Game/Bridge/SdkApi.h"
#include "Game/Core/GameLog.h"

namespace {
void Ignore(const char*, const char*) {}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = [] {
        game::GameLog::SetSink([](game::LogLevel, const std::string&) {});
        game::ZTNativeBridgeManager::SetNativeEntry(&Ignore);
        game::SdkApi& sdk = *game::SdkApi::Instance();
        sdk.Login([](std::optional<game::LoginResult>) {});
        sdk.SdkInit([](bool) {});
        sdk.GetDeviceStatus([](std::optional<game::DeviceStatus>) {});
        sdk.GetNetWorkChanged([](int32_t) {});
        sdk.SetEventCallback("SdkLogoutEvent", [](const std::string&) {});
        return true;
    }();
    (void)ready;
    game::NativeMessageQueue::Main().QueueSendMessage("ZTNativeBridgeManager", "OnNativeCall",
                                                      std::string(reinterpret_cast<const char*>(data), size));
    game::NativeMessageQueue::Main().ProcessMessages();
    return 0;
}
