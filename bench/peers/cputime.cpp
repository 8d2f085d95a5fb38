// cputime LOG COMMAND [ARGS...]
//   Runs the command with its standard output and error sent to LOG, then
//   prints the CPU seconds (user + system, all its threads) the kernel counted
//   for it. Exits with the command's status (128 + signal when a signal ended it).
// cputime --between FIRST LAST LOG COMMAND [ARGS...]
//   Runs the command with its output read line by line (and copied to LOG),
//   reads the process's CPU clock when a line equal to FIRST appears and again
//   at a line equal to LAST, ends the command and prints the difference in
//   seconds. Start-up and shut-down are left out of the figure this way.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
int Fail(const char* what)
{
    std::fprintf(stderr, "cputime: %s: %s\n", what, std::strerror(errno));
    return 2;
}

// Starts the command with its standard output and error on `out`.
pid_t Start(char** command, int out)
{
    const pid_t pid = fork();
    if (pid == 0)
    {
        dup2(out, 1);
        dup2(out, 2);
        execvp(command[0], command);
        std::fprintf(stderr, "cputime: cannot run %s: %s\n", command[0], std::strerror(errno));
        _exit(127);
    }
    return pid;
}

int StatusOf(int status)
{
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int WholeRun(const char* logPath, char** command)
{
    const int log = open(logPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (log < 0)
        return Fail(logPath);
    const pid_t pid = Start(command, log);
    if (pid < 0)
        return Fail("fork");
    close(log);
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0)
        if (errno != EINTR)
            return Fail("wait");
    const double seconds = double(usage.ru_utime.tv_sec) + double(usage.ru_utime.tv_usec) / 1e6 +
                           double(usage.ru_stime.tv_sec) + double(usage.ru_stime.tv_usec) / 1e6;
    std::printf("%.6f\n", seconds);
    return StatusOf(status);
}

bool ReadCpuClock(clockid_t clock, double& seconds)
{
    timespec now{};
    if (clock_gettime(clock, &now) != 0)
        return false;
    seconds = double(now.tv_sec) + double(now.tv_nsec) / 1e9;
    return true;
}

int BetweenLines(const std::string& first, const std::string& last, const char* logPath, char** command)
{
    FILE* log = std::fopen(logPath, "we");
    if (log == nullptr)
        return Fail(logPath);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return Fail("pipe");
    const pid_t pid = Start(command, fds[1]);
    if (pid < 0)
        return Fail("fork");
    close(fds[1]);
    clockid_t clock{};
    const bool haveClock = clock_getcpuclockid(pid, &clock) == 0;
    FILE* in = fdopen(fds[0], "r");
    char* line = nullptr;
    size_t capacity = 0;
    double start = 0, end = 0;
    bool started = false, ended = false, clockFailed = !haveClock;
    for (ssize_t n; !ended && (n = getline(&line, &capacity, in)) > 0;)
    {
        std::string text(line, size_t(n));
        std::fputs(text.c_str(), log);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        if (!started && text == first)
        {
            started = true;
            clockFailed = clockFailed || !ReadCpuClock(clock, start);
        }
        else if (started && text == last)
        {
            ended = true;
            clockFailed = clockFailed || !ReadCpuClock(clock, end);
        }
    }
    std::free(line);
    kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    std::fclose(in);
    std::fclose(log);
    if (!ended || clockFailed)
    {
        std::fprintf(stderr, "cputime: %s\n",
                     clockFailed ? "cannot read the command's CPU clock"
                                 : ("the command ended before printing \"" + (started ? last : first) + "\"").c_str());
        return 1;
    }
    std::printf("%.6f\n", end - start);
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc >= 6 && std::strcmp(argv[1], "--between") == 0)
        return BetweenLines(argv[2], argv[3], argv[4], argv + 5);
    if (argc >= 3 && std::strcmp(argv[1], "--between") != 0)
        return WholeRun(argv[1], argv + 2);
    std::fprintf(stderr, "usage: cputime LOG COMMAND [ARGS...]\n"
                         "       cputime --between FIRST LAST LOG COMMAND [ARGS...]\n");
    return 2;
}
