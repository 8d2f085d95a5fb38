// Fuzz entry for the texts the scripts report through the bridge: role,
// server and goods data. Byte 0 picks the function, the rest is the data
// text. Any text is stored or read as an object without members, never a
// crash; the guarded values are never absent afterwards.
#include "SDK/Bridge/BridgeConsole.h"
#include "SDK/Bridge/SdkDataManager.h"
#include "SDK/Bridge/ZTBaseSdkProxy.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

int BridgeReportFuzzOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        ztbridge::SetConsoleSink([](const std::string&) {});
        return ZTSdkProxyFactory::SdkProxy() != nullptr;
    }();
    if (!ready || size == 0)
        return 0;
    static const char* kFunctions[] = {"CreateRole", "SelectRole", "LevelUp", "SelectServer", "UpdateUserGoods", "GetDeviceInfo"};
    const char* function = kFunctions[data[0] % 6];
    // The scripts hand C strings: the text ends at the first NUL.
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    ZTCallNative(function, text.c_str());
    auto& m = SdkDataManager::Instance();
    for (const platform::Value& v : {m.RoleId(), m.RoleName(), m.RoleLevel(), m.RoleCreateTime(), m.RoleVipLevel(),
                                     m.RoleGold(), m.ServerId(), m.ServerName()})
        if (v.is_null()) {
            std::fprintf(stderr, "bridge_report_texts: a guarded value is absent\n");
            std::abort();
        }
    return 0;
}
