// Starts the real player binary on a bundle folder and checks that it runs
// its start-up and life cycle, exits cleanly when asked to stop, and fails
// with status 1 when the engine cannot start.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#ifndef QUELT_SAMPLE_BUNDLE_TOOL
#error "QUELT_SAMPLE_BUNDLE_TOOL must name the data builder"
#endif
#ifndef QUELT_PLAYER_PATH
#error "QUELT_PLAYER_PATH must name the player binary"
#endif

namespace {
struct PlayerRun {
    int status;
    std::string output;
};

std::string ReadFile(const std::string& path)
{
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
}

// Runs the player on `bundle`; unless `sig` is 0, sends it once the player
// has become active (start-up time varies with the machine's load, so this
// waits for the line, bounded, rather than for a fixed time).
PlayerRun RunPlayer(const std::string& bundle, int sig)
{
    const std::string out = std::filesystem::temp_directory_path() / ("quelt_player_out_" + std::to_string(getpid()));
    const pid_t pid = fork();
    if (pid == 0) {
        FILE* f = std::freopen(out.c_str(), "w", stdout);
        (void)f;
        dup2(fileno(stdout), fileno(stderr));
        execl(QUELT_PLAYER_PATH, QUELT_PLAYER_PATH, "-bundle", bundle.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    if (sig != 0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (ReadFile(out).find("-> applicationDidBecomeActive()") == std::string::npos &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        kill(pid, sig);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const std::string text = ReadFile(out);
    std::filesystem::remove(out);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), text};
}

class PlayerProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Bundle = std::filesystem::temp_directory_path() / ("quelt_player_bundle_" + std::to_string(getpid()));
        std::filesystem::remove_all(m_Bundle);
        // The bundle the data builder writes: Info.plist, boot.config and the global managers.
        const std::string command = std::string(QUELT_SAMPLE_BUNDLE_TOOL) + " " + m_Bundle;
        ASSERT_EQ(std::system(command.c_str()), 0);
        setenv("HOME", m_Bundle.c_str(), 1); // user defaults of the run stay in the bundle folder
    }
    void TearDown() override { std::filesystem::remove_all(m_Bundle); }
    std::string m_Bundle;
};
} // namespace

TEST_F(PlayerProcess, ExitsCleanlyOnSigtermAndSigint)
{
    for (int sig : {SIGTERM, SIGINT}) {
        const PlayerRun run = RunPlayer(m_Bundle, sig);
        EXPECT_EQ(run.status, 0) << run.output;
        for (const char* line : {"Built from 'main' branch", "-> applicationDidFinishLaunching()",
                                 "-> applicationDidBecomeActive()", "-> applicationWillTerminate()", "-> player stopped"})
            EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
    }
}

TEST_F(PlayerProcess, MissingDataFolderEndsWithStatusOne)
{
    const PlayerRun run = RunPlayer(m_Bundle + "/nonexistent", 0);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("   engine initialization failed\n"), std::string::npos) << run.output;
}
