#include "Runtime/Utilities/SystemTime.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

uint64_t GetCurrentTimeTicks()
{
    timeval tv;
    gettimeofday(&tv, nullptr);
    return uint64_t(tv.tv_sec) * 10000000ULL + uint64_t(tv.tv_usec) * 10ULL + kTicksAtUnixEpoch;
}

bool GetRandomBytes(void* buffer, size_t size)
{
    int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        fd = open("/dev/random", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    size_t got = 0;
    unsigned char* out = static_cast<unsigned char*>(buffer);
    while (got < size)
    {
        ssize_t n = read(fd, out + got, size - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += size_t(n);
    }
    close(fd);
    return got == size;
}
