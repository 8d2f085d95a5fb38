#pragma once
// A platform socket descriptor owned by an object: created with the broken-pipe
// signal suppressed, closed on destruction.
#include <cstdint>

class Socket
{
public:
    Socket(int addressFamily, int socketType, int protocol);
    ~Socket();
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    int GetDescriptor() const { return m_Socket; }
    bool IsValid() const { return m_Socket >= 0; }

private:
    int m_Socket;
    int32_t m_Reserved0 = 0;
    int32_t m_Reserved1 = 0;
};
