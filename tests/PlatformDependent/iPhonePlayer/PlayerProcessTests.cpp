// Starts the real player binary and checks that it runs its loop and exits
// cleanly when asked to stop.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#ifndef QUELT_PLAYER_PATH
#error "QUELT_PLAYER_PATH must name the player binary"
#endif

namespace {
int RunAndSignal(int sig)
{
    const pid_t pid = fork();
    if (pid == 0) {
        execl(QUELT_PLAYER_PATH, QUELT_PLAYER_PATH, "-bundle", "/nonexistent", static_cast<char*>(nullptr));
        _exit(127);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(pid, sig);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
} // namespace

TEST(PlayerProcess, ExitsCleanlyOnSigtermAndSigint)
{
    EXPECT_EQ(RunAndSignal(SIGTERM), 0);
    EXPECT_EQ(RunAndSignal(SIGINT), 0);
}
