// Process entry of the player: prepares the platform, starts the engine
// runtime, then hands over to the application, which creates the delegate by
// the class name held in g_QueltAppControllerClassName and runs the main run
// loop. "-bundle <dir>" names the application bundle (a folder with
// Info.plist and "Data"). SIGINT and SIGTERM end the run loop; the
// application then resigns, enters the background and terminates, and the
// process exits with status 0.
#include "PlatformDependent/iPhonePlayer/LibEntryPoint.h"

#include "Platform/Foundation/MainQueue.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/UIKit/UIApplicationMain.h"
#include "Runtime/Player/PlayerHostHooks.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <pthread.h>
#include <string>
#include <thread>

namespace {

// Stand-in for the script runtime's module registration table, whose address
// the start-up line reports.
const void* const g_RegisteredModules[1] = {nullptr};

// Signals are taken by one thread with sigwait, so stopping the loop happens
// outside signal-handler context.
std::thread StartSignalWatcher(sigset_t set)
{
    return std::thread([set] {
        pthread_setname_np(pthread_self(), "SignalWatcher");
        int sig = 0;
        if (sigwait(&set, &sig) == 0 && sig != SIGUSR2) {
            std::printf("-> received signal %d, stopping\n", sig);
            std::fflush(stdout);
        }
        platform::MainQueue().Stop();
    });
}

} // namespace

int main(int argc, char** argv)
{
    // The engine's file system resolves paths against its own folders, not
    // the working directory, so a relative bundle folder is made absolute here.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-bundle") == 0 && i + 1 < argc) {
            std::error_code ec;
            const std::filesystem::path bundle = std::filesystem::absolute(argv[++i], ec);
            platform::NSBundle::SetMainBundlePath(ec ? std::string(argv[i]) : bundle.lexically_normal().string());
        }

    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGUSR2); // releases the watcher on a normal exit
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread watcher = StartSignalWatcher(set);

    // The engine's own player steps stand behind the host's engine hooks.
    InstallPlayerHostMessageHooks();
    InstallPlayerHostStartHooks();
    HostPreparePlatform();
    HostStartRuntime(argc, const_cast<const char**>(argv));
    HostNSLog("-> registered mono modules %p\n", static_cast<const void*>(g_RegisteredModules));
    g_HostGyroscopeEnabled = true;
    g_HostPreciseStylusLocations = false;
    std::signal(SIGPIPE, SIG_IGN);

    const int status = platform::UIApplicationMain(argc, argv, nullptr, g_QueltAppControllerClassName);
    platform::UIApplicationDriver::DestroyDelegate();

    pthread_kill(watcher.native_handle(), SIGUSR2);
    watcher.join();
    std::printf("-> player stopped\n");
    std::fflush(stdout);
    return status;
}
