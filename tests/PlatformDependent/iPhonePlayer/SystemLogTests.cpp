// Console lines reach the system log through the host's console hook: a local
// datagram server stands in for the log daemon.
#include "PlatformDependent/iPhonePlayer/LibEntryPoint.h"
#include "PlatformDependent/iPhonePlayer/SystemLog.h"

#include "Runtime/Logging/LogAssert.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
class LogServer
{
public:
    explicit LogServer(const std::string& path)
    {
        m_Fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
        m_Bound = m_Fd >= 0 && bind(m_Fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    }
    ~LogServer()
    {
        if (m_Fd >= 0)
            close(m_Fd);
    }
    bool Bound() const { return m_Bound; }

    // The next datagram, or nothing within the wait.
    std::optional<std::string> Receive(int waitMs)
    {
        pollfd p{m_Fd, POLLIN, 0};
        if (poll(&p, 1, waitMs) != 1)
            return std::nullopt;
        char buffer[4096];
        const ssize_t n = recv(m_Fd, buffer, sizeof(buffer), 0);
        if (n < 0)
            return std::nullopt;
        return std::string(buffer, size_t(n));
    }

private:
    int m_Fd = -1;
    bool m_Bound = false;
};

class SystemLog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Folder = std::filesystem::temp_directory_path() / ("quelt_syslog_" + std::to_string(getpid()));
        std::filesystem::create_directories(m_Folder);
        m_Socket = (m_Folder / "log").string();
    }
    void TearDown() override
    {
        SetConsoleHook(nullptr);
        SystemLogSetSocketPath("/dev/log");
        std::filesystem::remove_all(m_Folder);
    }

    // The hook the player installs when no debugger is attached.
    void InstallHook(const std::string& socketPath)
    {
        SystemLogSetSocketPath(socketPath);
        HostPreparePlatform();
    }

    std::filesystem::path m_Folder;
    std::string m_Socket;
};

void ExpectLine(const std::optional<std::string>& received, const std::string& message)
{
    ASSERT_TRUE(received.has_value()) << "no line for: " << message;
    EXPECT_EQ(received->rfind("<13>", 0), 0u) << *received; // user facility, notice level
    EXPECT_NE(received->find(std::string(program_invocation_short_name) + ": "), std::string::npos) << *received;
    EXPECT_TRUE(received->size() >= message.size() &&
                received->compare(received->size() - message.size(), message.size(), message) == 0)
        << *received;
}
} // namespace

TEST_F(SystemLog, ConsoleLinesTravelOverTheConnectionOpenedForTheFirstLine)
{
    auto first = std::make_unique<LogServer>(m_Socket);
    ASSERT_TRUE(first->Bound());
    InstallHook(m_Socket);
    ConsolePrintf("first line %d\n", 1);
    ExpectLine(first->Receive(5000), "first line 1\n");

    // A second server now owns the path: a hook that connected per line would
    // reach it, the connection made for the first line still reaches the first.
    std::filesystem::remove(m_Socket);
    LogServer second(m_Socket);
    ASSERT_TRUE(second.Bound());
    ConsolePrintf("second %s\n", "line");
    ConsolePrintf("third line\n");
    ExpectLine(first->Receive(5000), "second line\n");
    ExpectLine(first->Receive(5000), "third line\n");
    EXPECT_FALSE(second.Receive(100).has_value());
}

TEST_F(SystemLog, WithoutALogServerLinesAreLeftOutAndNoLaterConnectIsTried)
{
    InstallHook(m_Socket); // nothing listens there yet
    ConsolePrintf("left out\n");
    LogServer late(m_Socket);
    ASSERT_TRUE(late.Bound());
    ConsolePrintf("also left out\n");
    EXPECT_FALSE(late.Receive(100).has_value());

    // Pointing the log at a path again connects once more.
    SystemLogSetSocketPath(m_Socket);
    ConsolePrintf("delivered\n");
    ExpectLine(late.Receive(5000), "delivered\n");
}
