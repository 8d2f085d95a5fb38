#pragma once
// Runs the real player binary as a child process on a bundle folder that the
// data builder generated, and collects its exit status and output.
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
#include <vector>

#ifndef QUELT_SAMPLE_BUNDLE_TOOL
#error "QUELT_SAMPLE_BUNDLE_TOOL must name the data builder"
#endif
#ifndef QUELT_PLAYER_PATH
#error "QUELT_PLAYER_PATH must name the player binary"
#endif

namespace playerprocess {

struct PlayerRun {
    int status = -1;   // exit status, 128 + signal when killed, -1 when it had to be stopped
    std::string output; // standard output and standard error, interleaved
};

inline std::string ReadFile(const std::string& path)
{
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
}

inline bool WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return bool(out.flush());
}

// Runs the data builder; an empty description uses its default one.
inline int MakeBundle(const std::string& bundle, const std::string& description = std::string())
{
    std::string command = std::string(QUELT_SAMPLE_BUNDLE_TOOL) + " '" + bundle + "'";
    if (!description.empty())
        command += " '" + description + "'";
    command += " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs the player on `bundle` with the extra arguments. With `sig`, sends it
// once `waitFor` has appeared in the output (bounded by the deadline: start-up
// time varies with the machine's load). A player still running at the
// deadline is killed and reported with status -1.
inline PlayerRun RunPlayer(const std::string& bundle, const std::vector<std::string>& args, int sig = 0,
                           const std::string& waitFor = std::string(),
                           std::chrono::seconds deadline = std::chrono::seconds(60))
{
    static int runs = 0;
    const std::string out = (std::filesystem::temp_directory_path() /
                             ("quelt_player_out_" + std::to_string(getpid()) + "_" + std::to_string(++runs)))
                                .string();
    std::vector<std::string> argv = {QUELT_PLAYER_PATH, "-bundle", bundle};
    argv.insert(argv.end(), args.begin(), args.end());
    const pid_t pid = fork();
    if (pid == 0) {
        FILE* f = std::freopen(out.c_str(), "w", stdout);
        (void)f;
        dup2(fileno(stdout), fileno(stderr));
        setenv("HOME", bundle.c_str(), 1); // the run's user defaults stay in the bundle folder
        std::vector<char*> raw;
        for (std::string& a : argv)
            raw.push_back(a.data());
        raw.push_back(nullptr);
        execv(QUELT_PLAYER_PATH, raw.data());
        _exit(127);
    }
    const auto end = std::chrono::steady_clock::now() + deadline;
    bool signalled = sig == 0;
    int status = 0;
    bool stopped = false;
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (std::chrono::steady_clock::now() >= end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            stopped = true;
            break;
        }
        if (!signalled && ReadFile(out).find(waitFor) != std::string::npos) {
            kill(pid, sig);
            signalled = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    PlayerRun run;
    run.output = ReadFile(out);
    std::filesystem::remove(out);
    run.status = stopped ? -1 : WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

// Every line in order in the output, each after the previous one.
inline void ExpectInOrder(const std::string& output, const std::vector<std::string>& lines)
{
    size_t at = 0;
    for (const std::string& line : lines) {
        const size_t found = output.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing, or out of order: \"" << line << "\"\n" << output;
        at = found + line.size();
    }
}

// Position of `line` in `text` at or after `from`; npos when missing.
inline size_t Find(const std::string& text, const std::string& line, size_t from = 0)
{
    return text.find(line, from);
}

} // namespace playerprocess
