#include "PlatformDependent/iPhonePlayer/SystemLog.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
struct SystemLogConnection
{
    std::mutex mutex;
    std::string path = "/dev/log";
    int fd = -1;
    bool attempted = false;
};

SystemLogConnection& Connection()
{
    static SystemLogConnection connection;
    return connection;
}

// Called with the mutex held. One attempt per socket path.
int ConnectOnce(SystemLogConnection& c)
{
    if (c.attempted)
        return c.fd;
    c.attempted = true;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (c.path.empty() || c.path.size() >= sizeof(address.sun_path))
        return -1;
    std::memcpy(address.sun_path, c.path.c_str(), c.path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
    {
        close(fd);
        return -1;
    }
    c.fd = fd;
    return fd;
}

// The daemon's line: "<priority>Mmm dd hh:mm:ss program: message".
std::string FormatLine(int priority, const char* format, va_list args)
{
    char header[96];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof(stamp), "%h %e %T", &local);
    const int headerLength =
        std::snprintf(header, sizeof(header), "<%d>%s %s: ", priority, stamp, program_invocation_short_name);
    std::string line(header, size_t(headerLength > 0 ? headerLength : 0));

    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length <= 0)
        return line;
    const size_t start = line.size();
    line.resize(start + size_t(length) + 1);
    va_copy(copy, args);
    std::vsnprintf(line.data() + start, size_t(length) + 1, format, copy);
    va_end(copy);
    line.resize(start + size_t(length));
    return line;
}
} // namespace

void SystemLogWrite(int priority, const char* format, va_list args)
{
    SystemLogConnection& c = Connection();
    {
        std::lock_guard<std::mutex> lock(c.mutex);
        if (ConnectOnce(c) < 0)
            return;
    }
    const std::string line = FormatLine(priority, format, args);
    std::lock_guard<std::mutex> lock(c.mutex);
    // A line the daemon does not take is dropped; the connection stays.
    if (c.fd >= 0)
        (void)send(c.fd, line.data(), line.size(), MSG_NOSIGNAL);
}

void SystemLogSetSocketPath(const std::string& path)
{
    SystemLogConnection& c = Connection();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (c.fd >= 0)
        close(c.fd);
    c.fd = -1;
    c.attempted = false;
    c.path = path;
}
