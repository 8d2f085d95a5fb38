// Runs the scripted test game server on 127.0.0.1 until interrupted:
//   quelt_test_game_server [loginPort [gamePort]]
// Ports default to ephemeral ones; the chosen ports are printed.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "tools/testgameserver/TestGameServer.h"

namespace {
volatile std::sig_atomic_t g_Stop = 0;
void OnSignal(int) { g_Stop = 1; }
} // namespace

int main(int argc, char** argv)
{
    int loginPort = argc > 1 ? std::atoi(argv[1]) : 0;
    int gamePort = argc > 2 ? std::atoi(argv[2]) : 0;
    if (loginPort < 0 || loginPort > 65535 || gamePort < 0 || gamePort > 65535) {
        std::fprintf(stderr, "ports must be 0 to 65535\n");
        return 2;
    }
    testserver::TestGameServer server({}, loginPort, gamePort);
    if (server.LoginPort() == 0 || server.GamePort() == 0) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1\n");
        return 1;
    }
    std::printf("login %d game %d\n", server.LoginPort(), server.GamePort());
    std::fflush(stdout);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    while (!g_Stop)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return 0;
}
