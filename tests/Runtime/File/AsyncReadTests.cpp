#include "FileTestSupport.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/File/OpenFileCache.h"

namespace
{
std::vector<std::string> g_Messages;
void Collect(const LogEntry& e, LogType, bool) { g_Messages.push_back(e.message); }
bool Silence(int, const char*, va_list) { return false; }

struct LogCapture
{
    LogCapture()
    {
        g_Messages.clear();
        SetConsoleHook(Silence);
        RegisterLogCallback(Collect);
    }
    ~LogCapture()
    {
        UnregisterLogCallback(Collect);
        SetConsoleHook(nullptr);
    }
};
} // namespace

class OpenFileCacheTest : public TempDirTest
{
};

TEST_F(OpenFileCacheTest, LeastRecentlyUsedSlotIsReplaced)
{
    for (int i = 0; i < 11; ++i)
        WriteText(std::to_string(i).c_str(), "x");
    OpenFileCache cache;
    for (int i = 0; i < 10; ++i)
        ASSERT_NE(cache.OpenFile(Path(std::to_string(i).c_str())), nullptr);
    // Touching path 0 again protects it; path 1 becomes the victim.
    File* zero = cache.OpenFile(Path("0"));
    EXPECT_EQ(cache.OpenFile(Path("0")), zero);
    ASSERT_NE(cache.OpenFile(Path("10")), nullptr);
    EXPECT_EQ(cache.GetSlotPath(1), Path("10"));
    EXPECT_EQ(cache.GetSlotPath(0), Path("0"));

    cache.CloseFile(Path("not cached"));
    cache.CloseFile(Path("0"));
    EXPECT_EQ(cache.GetSlotStamp(0), 0u);
    cache.CloseAll();
    for (int i = 0; i < OpenFileCache::kCacheSize; ++i)
        EXPECT_EQ(cache.GetSlotStamp(i), 0u);
}

TEST_F(OpenFileCacheTest, FailedOpenLeavesSlotFreeAndLogsEachAttempt)
{
    LogCapture capture;
    OpenFileCache cache;
    EXPECT_EQ(cache.OpenFile(Path("missing")), nullptr);
    EXPECT_EQ(cache.OpenFile(Path("missing")), nullptr);
    ASSERT_EQ(g_Messages.size(), 2u);
    EXPECT_EQ(g_Messages[0], "Could not open file " + std::string(Path("missing").c_str()) + " for read");
    EXPECT_EQ(cache.GetSlotStamp(0), 0u);
    EXPECT_TRUE(cache.GetSlotPath(0).empty());
}

class AsyncReadTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        std::string data;
        for (int i = 0; i < 100; ++i)
            data.push_back(char('A' + i % 26));
        WriteText("data", data);
    }
};

namespace
{
std::mutex g_OrderMutex;
std::condition_variable g_OrderCv;
std::vector<int> g_Order;
bool g_GateOpen = false;
std::atomic<int> g_Done{ 0 };

void RecordOrder(AsyncReadRequest* r, int32_t status)
{
    std::unique_lock<std::mutex> lock(g_OrderMutex);
    g_Order.push_back(int(reinterpret_cast<intptr_t>(r->userData)));
    if (g_Order.size() == 1)
    {
        g_OrderCv.notify_all();
        g_OrderCv.wait(lock, [] { return g_GateOpen; });
    }
    r->status.store(status);
    ++g_Done;
}
} // namespace

TEST_F(AsyncReadTest, HighPriorityOvertakesWaitingNormalRequests)
{
    AsyncReadManagerThreaded manager;
    char buffers[5][4];
    AsyncReadRequest requests[5];
    g_Order.clear();
    g_GateOpen = false;
    g_Done = 0;
    for (int i = 0; i < 5; ++i)
    {
        requests[i].path = Path("data");
        requests[i].buffer = buffers[i];
        requests[i].size = 4;
        requests[i].offset = uint64_t(i);
        requests[i].callback = RecordOrder;
        requests[i].userData = reinterpret_cast<void*>(intptr_t(i));
    }
    requests[4].highPriority = true;
    manager.Request(&requests[0]);
    {
        // The worker holds request 0 in its callback until the gate opens.
        std::unique_lock<std::mutex> lock(g_OrderMutex);
        g_OrderCv.wait(lock, [] { return !g_Order.empty(); });
    }
    manager.Request(&requests[1]);
    manager.Request(&requests[2]);
    manager.Request(&requests[3]);
    manager.Request(&requests[4]);
    {
        std::lock_guard<std::mutex> lock(g_OrderMutex);
        g_GateOpen = true;
    }
    g_OrderCv.notify_all();
    while (g_Done.load() < 5)
        Thread::YieldThread();
    EXPECT_EQ(g_Order, (std::vector<int>{ 0, 4, 1, 2, 3 }));
    EXPECT_EQ(std::string(buffers[4], 4), "EFGH");
    EXPECT_EQ(requests[2].status.load(), kAsyncReadComplete);
}

TEST_F(AsyncReadTest, MultiRangeCancelledAndMissing)
{
    LogCapture capture;
    AsyncReadManagerThreaded manager;
    char first[10] = {}, second[10] = {};
    AsyncReadCommand commands[2] = { { first, 0, 10 }, { second, 95, 10 } };
    AsyncReadRequest multi;
    multi.path = Path("data");
    multi.commands = commands;
    multi.commandCount = 2;
    AsyncReadRequest cancelled;
    cancelled.path = Path("does-not-exist");
    cancelled.cancelled = 1;
    char one[1];
    AsyncReadRequest missing;
    missing.path = Path("gone");
    missing.buffer = one;
    missing.size = 1;
    manager.Request(&multi);
    manager.Request(&cancelled);
    manager.Request(&missing);
    while (multi.status.load() == kAsyncReadInProgress || cancelled.status.load() == kAsyncReadInProgress ||
           missing.status.load() == kAsyncReadInProgress)
        Thread::YieldThread();
    EXPECT_EQ(multi.status.load(), kAsyncReadFailed);
    EXPECT_EQ(std::string(first, 10), "ABCDEFGHIJ");
    EXPECT_EQ(cancelled.status.load(), kAsyncReadFailed);
    EXPECT_EQ(missing.status.load(), kAsyncReadFailed);
    // The cancelled request opened no file: only the missing one was reported.
    ASSERT_EQ(g_Messages.size(), 1u);
    EXPECT_NE(g_Messages[0].find("gone for read"), std::string::npos);
}

TEST_F(AsyncReadTest, SyncRequestAndCloseCachedFile)
{
    LogCapture capture;
    AsyncReadManagerThreaded manager;
    char buffer[3];
    AsyncReadRequest r;
    r.path = Path("data");
    r.buffer = buffer;
    r.size = 3;
    r.offset = 25;
    manager.SyncRequest(&r);
    EXPECT_EQ(r.status.load(), kAsyncReadComplete);
    EXPECT_EQ(std::string(buffer, 3), "ZAB");
    manager.CloseCachedFile(Path("data"));

    AsyncReadRequest missing;
    missing.path = Path("none");
    missing.buffer = buffer;
    missing.size = 1;
    manager.SyncRequest(&missing);
    EXPECT_EQ(missing.status.load(), kAsyncReadFailed);
    ASSERT_EQ(g_Messages.size(), 1u);
    EXPECT_EQ(g_Messages[0].rfind("Could not open file ", 0), 0u);
}

TEST_F(AsyncReadTest, GlobalManagerLifecycle)
{
    EXPECT_EQ(AsyncReadManagerThreaded::Get(), nullptr);
    AsyncReadManagerThreaded::Create();
    ASSERT_NE(AsyncReadManagerThreaded::Get(), nullptr);
    EXPECT_TRUE(AsyncReadManagerThreaded::Get()->IsRunning());
    char buffer[2];
    AsyncReadRequest r;
    r.path = Path("data");
    r.buffer = buffer;
    r.size = 2;
    AsyncReadManagerThreaded::Get()->Request(&r);
    AsyncReadManagerThreaded::Destroy();
    // Whether it was read before shutdown or not, the request has a final status.
    EXPECT_NE(r.status.load(), kAsyncReadInProgress);
    EXPECT_EQ(AsyncReadManagerThreaded::Get(), nullptr);
}

#include "Runtime/File/StreamedResource.h"

TEST(StreamedResource, EqualityNeedsAllThreeFields)
{
    StreamedResource a, b;
    a.m_Source = "a.resS";
    b.m_Source = "b.resS";
    a.m_Offset = b.m_Offset = 16;
    a.m_Size = b.m_Size = 32;
    EXPECT_NE(a, b);
    b.m_Source = "a.resS";
    EXPECT_EQ(a, b);
    b.m_Size = 33;
    EXPECT_NE(a, b);
}
