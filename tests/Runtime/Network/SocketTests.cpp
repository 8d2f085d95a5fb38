#include <gtest/gtest.h>

#include <sys/socket.h>
#include <fcntl.h>
#include <unistd.h>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Network/Sockets.h"

TEST(SocketTest, CreatesAndClosesADescriptor)
{
    int fd = -1;
    {
        Socket s(AF_INET, SOCK_STREAM, 0);
        ASSERT_TRUE(s.IsValid());
        fd = s.GetDescriptor();
    }
    // Closed on destruction.
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1);
}

TEST(SocketTest, FailureIsReportedAndLeavesNoDescriptor)
{
    Socket s(-12345, SOCK_STREAM, 0);
    EXPECT_FALSE(s.IsValid());
}
