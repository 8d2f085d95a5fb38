// The player's application delegate: the engine's controller with the SDK
// proxy behind it. Its class-load hook makes it the delegate class the
// process entry starts.
#include "SDK/Bridge/ZTQueltAppController.h"

#include "PlatformDependent/iPhonePlayer/LibEntryPoint.h"
#include "PlatformDependent/iPhonePlayer/QueltAppController.h"
#include "SDK/Bridge/HostServices.h"

class ZTQueltAppController : public ZTQueltAppControllerT<QueltAppController> {};

QUELT_REGISTER_CLASS(platform::UIApplicationDelegate, ZTQueltAppController);

QUELT_CLASS_LOAD(ZTQueltAppController) { g_QueltAppControllerClassName = "ZTQueltAppController"; }

platform::UIViewController* GetRootViewController()
{
    QueltAppController* controller = GetAppController();
    return controller ? controller->rootViewController() : nullptr;
}
