#include "Runtime/Network/Sockets.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

#include "Runtime/Logging/LogAssert.h"

namespace
{
void LogSocketError(const char* what)
{
    const int error = errno;
    ErrorStringMsg("Socket: %s, error: %s(%d)", what, std::strerror(error), error);
}
} // namespace

Socket::Socket(int addressFamily, int socketType, int protocol) : m_Socket(::socket(addressFamily, socketType, protocol))
{
    if (m_Socket < 0)
    {
        LogSocketError("unable to create socket");
        return;
    }
#if defined(SO_NOSIGPIPE)
    const int on = 1;
    if (::setsockopt(m_Socket, SOL_SOCKET, SO_NOSIGPIPE, &on, sizeof(on)) != 0)
        LogSocketError("failed to install NOSIGPIPE");
#endif
    // Linux has no per-socket option: writes pass MSG_NOSIGNAL instead.
}

Socket::~Socket()
{
    if (m_Socket >= 0)
        ::close(m_Socket);
}
