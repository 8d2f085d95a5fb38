// Process entry of the player: runs the main run loop until the application
// quits or the process is asked to stop (SIGINT / SIGTERM).
#include "Platform/RunLoop/RunLoop.h"
#include "Platform/RunLoop/Timer.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <pthread.h>
#include <string>
#include <thread>

namespace {

// Signals are taken by one thread with sigwait, so stopping the loop happens
// outside signal-handler context.
std::thread StartSignalWatcher(platform::RunLoop& loop, sigset_t set)
{
    return std::thread([&loop, set] {
        pthread_setname_np(pthread_self(), "SignalWatcher");
        int sig = 0;
        if (sigwait(&set, &sig) == 0 && sig != SIGUSR2) {
            std::printf("-> received signal %d, stopping\n", sig);
            std::fflush(stdout);
        }
        loop.Stop();
    });
}

} // namespace

int main(int argc, char** argv)
{
    std::string bundle;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-bundle") == 0 && i + 1 < argc)
            bundle = argv[++i];

    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGUSR2); // used to release the watcher on a normal exit
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    platform::RunLoop& loop = platform::RunLoop::Main();
    std::thread watcher = StartSignalWatcher(loop, set);

    std::printf("-> player started, bundle '%s'\n", bundle.c_str());
    std::fflush(stdout);

    platform::DisplayLink displayLink(loop, [](platform::DisplayLink&) {});
    loop.Run();
    displayLink.Invalidate();

    pthread_kill(watcher.native_handle(), SIGUSR2);
    watcher.join();
    std::printf("-> player stopped\n");
    return 0;
}
