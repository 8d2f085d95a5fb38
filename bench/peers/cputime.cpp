// cputime LOG COMMAND [ARGS...]: runs the command with its standard output and
// error sent to LOG, then prints the CPU seconds (user + system, all its
// threads) the kernel counted for it, in microseconds' precision. Exits with
// the command's status (128 + signal when a signal ended it).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: cputime LOG COMMAND [ARGS...]\n");
        return 2;
    }
    const int log = open(argv[1], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (log < 0)
    {
        std::fprintf(stderr, "cputime: cannot write %s: %s\n", argv[1], std::strerror(errno));
        return 2;
    }
    const pid_t pid = fork();
    if (pid < 0)
    {
        std::fprintf(stderr, "cputime: fork: %s\n", std::strerror(errno));
        return 2;
    }
    if (pid == 0)
    {
        dup2(log, 1);
        dup2(log, 2);
        execvp(argv[2], argv + 2);
        std::fprintf(stderr, "cputime: cannot run %s: %s\n", argv[2], std::strerror(errno));
        _exit(127);
    }
    close(log);
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0)
        if (errno != EINTR)
        {
            std::fprintf(stderr, "cputime: wait: %s\n", std::strerror(errno));
            return 2;
        }
    const double seconds = double(usage.ru_utime.tv_sec) + double(usage.ru_utime.tv_usec) / 1e6 +
                           double(usage.ru_stime.tv_sec) + double(usage.ru_stime.tv_usec) / 1e6;
    std::printf("%.6f\n", seconds);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
