// The player's channel: the channel proxy and the portal branch register
// themselves at static initialisation (the proxy's class-load hook makes it
// the proxy the factory creates). sdk_bridge is a static library, so this
// table, built into the player itself, keeps their objects in the link.
#include "SDK/Bridge/KivuSDK/Facade/KivuSDKBranch_Tavra.h"
#include "SDK/Bridge/KivuSDK/Facade/SdkProxy_Kivu.h"
#include "SDK/Bridge/KivuSDK/Facade/VeloraSDKEntry.h"

extern const void* const g_QueltChannelClasses[];
const void* const g_QueltChannelClasses[] = {
    reinterpret_cast<const void*>(&SdkProxy_Kivu::decodeGameKey),
    reinterpret_cast<const void*>(&VeloraSDKEntry::Shared),
};
