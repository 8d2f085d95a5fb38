// Fuzz entry for the post-login processing. Byte 0: bit 0 makes the
// messaging login fail, bit 1 picks login style 1 (else 2), bit 2 marks a
// registration; the rest is the answer's data as JSON. Any data maps to a
// record and takes exactly the branch the record calls for: real-name page,
// sub-account page, notice page or entry; entry changes the state and page
// only when the messaging login succeeds. Nothing crashes.
#include "Platform/ChatKit/ChatKit.h"
#include "Platform/Foundation/MainQueue.h"
#include "Platform/Foundation/NSUserDefaults.h"
#include "Platform/RunLoop/Clock.h"
#include "Platform/RunLoop/RunLoop.h"
#include "Platform/Security/Keychain.h"
#include "SDK/Velora/Core/VLConfigure.h"
#include "SDK/Velora/Core/VeloraSDK.h"
#include "SDK/Velora/Login/VLLoginHelper.h"
#include "SDK/Velora/Login/VLLoginPages.h"
#include "SDK/Velora/Login/VLUserController.h"
#include "SDK/Velora/UI/VLInterfaceHelper.h"
#include "SDK/Velora/UI/VLUserCentre.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {
[[noreturn]] void Fail(const char* what, const std::string& text)
{
    std::fprintf(stderr, "sdk_postlogin: %s: %s\n", what, text.c_str());
    std::abort();
}

struct Environment {
    platform::ManualClock clock;
    platform::RunLoop loop{clock};
    std::shared_ptr<VLUserController> container = std::make_shared<VLUserController>();
    Environment()
    {
        auto home = std::filesystem::temp_directory_path() / ("quelt-postlogin-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(home);
        platform::NSUserDefaults::SetStandardPath((home / "standard.plist").string());
        platform::Keychain::SetDefaultDirectory((home / "Keychains").string());
        platform::SetMainQueue(&loop);
        platform::UIScreen::mainScreen().configure({375, 667}, 2);
        auto& window = VeloraSDK::defaultService().interfaceWindow();
        window.setRootViewController(container);
        window.makeKeyAndVisible();
    }
};
} // namespace

int PostLoginFuzzOneInput(const uint8_t* data, size_t size)
{
    static Environment env;
    if (size == 0)
        return 0;
    platform::Value value = platform::Value::parse(std::string(reinterpret_cast<const char*>(data) + 1, size - 1), nullptr, false);
    if (value.is_discarded())
        return 0;
    const bool chatFails = data[0] & 1;
    const std::int64_t style = (data[0] & 2) ? 1 : 2;
    auto& chat = platform::ChatKit::shared();
    chat.reset();
    chat.scriptLoginResult(chatFails ? 6206 : 0, "kit message");
    auto& window = VeloraSDK::defaultService().interfaceWindow();
    window.hidden = false;
    auto start = std::make_shared<VLPhoneLoginView>();
    env.container->setRootView(start, false);
    VLGlobal::global().setLoginState(VLLoginStateRequesting);

    VLLoginHelper::processWithUserInfo(value, "typed", style, data[0] & 4);
    for (int i = 0; i < 4; ++i)
        env.loop.RunUntilIdle();

    auto record = VLUserInfo::fromJSON(value);
    std::string account = record && !record->username.empty() ? record->username : "typed";
    if (VLGlobal::global().loginAccount() != account)
        Fail("stored account", value.dump());
    if (VLGlobal::global().loginStyle() != style)
        Fail("stored style", value.dump());
    auto root = env.container->rootView();
    auto state = VLGlobal::global().loginState();
    bool verified = record && (std::strtol(record->realType.c_str(), nullptr, 10) == 2 || record->isrealname);
    if (!verified) {
        if (!std::dynamic_pointer_cast<VLRealNameView>(root) || state != VLLoginStateRequesting)
            Fail("unverified user not sent to real-name page", value.dump());
        return 0;
    }
    if (!record->altaccount || record->altaccount->username.empty()) {
        if (!std::dynamic_pointer_cast<VLSelectAccountView>(root) || state != VLLoginStateLoggedIn)
            Fail("sub-account page expected", value.dump());
        return 0;
    }
    if (record->noticeStatus) {
        if (!std::dynamic_pointer_cast<VLNoticeView>(root) || state != VLLoginStateLoggedIn)
            Fail("notice page expected", value.dump());
        return 0;
    }
    bool entered = !chatFails && !record->userId.empty() && !record->userSig.empty();
    if (entered != (state == VLLoginStateInGame))
        Fail("entry state", value.dump());
    if (entered ? !std::dynamic_pointer_cast<VLMainPageView>(root) : root != start)
        Fail("entry page", value.dump());
    return 0;
}
