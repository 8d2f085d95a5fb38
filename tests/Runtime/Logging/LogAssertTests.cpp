#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Allocator/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
struct Line
{
    int level;
    std::string text;
};

std::vector<Line> g_Lines;
bool g_HookAllowsPrint = false;

bool CaptureHook(int level, const char* format, va_list args)
{
    char buffer[8192];
    vsnprintf(buffer, sizeof(buffer), format, args);
    g_Lines.push_back({ level, buffer });
    return g_HookAllowsPrint;
}

struct Received
{
    std::string message, stripped, full;
    LogType type;
    bool isMainThread;
};
std::vector<Received> g_Received;

void RecordingCallback(const LogEntry& entry, LogType type, bool isMainThread)
{
    g_Received.push_back({ entry.message, entry.strippedStacktrace ? entry.strippedStacktrace : "<null>",
        entry.stacktrace ? entry.stacktrace : "<null>", type, isMainThread });
}

void NestingCallback(const LogEntry& entry, LogType, bool)
{
    // Logs from inside the callback: printed, never forwarded.
    DebugStringToFile("inner", "inner.cpp", 2, kLog);
}

class LogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Lines.clear();
        g_Received.clear();
        g_HookAllowsPrint = false;
        ResetStackTraceLogTypes();
        SetConsoleHook(CaptureHook);
        SetStackTraceProvider(nullptr);
        RegisterLogCallback(RecordingCallback);
    }
    void TearDown() override
    {
        UnregisterLogCallback(RecordingCallback);
        UnregisterLogCallback(NestingCallback);
        SetConsoleHook(nullptr);
        SetStackTraceProvider(nullptr);
        ResetStackTraceLogTypes();
    }
};

LogEntry MakeEntry(const char* message, uint32_t mode, const char* file = "src/Foo.cpp", int line = 42)
{
    LogEntry e;
    e.message = message;
    e.file = file;
    e.line = line;
    e.mode = mode;
    return e;
}
} // namespace

TEST_F(LogTest, ErrorWithoutProviderPrintsLocationAndForwardsEmptyTraces)
{
    WriteLogEntry(MakeEntry("boom", kError));
    ASSERT_EQ(g_Lines.size(), 1u);
    EXPECT_EQ(g_Lines[0].level, 0);
    EXPECT_EQ(g_Lines[0].text, "boom\n \n(Filename: src/Foo.cpp Line: 42)\n\n");
    ASSERT_EQ(g_Received.size(), 1u);
    EXPECT_EQ(g_Received[0].type, LogType_Error);
    EXPECT_EQ(g_Received[0].stripped, "");
    EXPECT_EQ(g_Received[0].full, "");
}

TEST_F(LogTest, ModeTable)
{
    struct Case
    {
        uint32_t mode;
        LogType type;
        int level;
        const char* printed;
    } cases[] = {
        { kLog, LogType_Log, 3, "msg\n" },
        { kScriptingWarning | kDontExtractStacktrace, LogType_Warning, 2, "msg\n \n(Filename: f.cpp Line: 7)\n\n" },
        { kScriptCompileWarning, LogType_Warning, 0, "msg\n \n(Filename: f.cpp Line: 7)\n\n" },
        { kScriptingException | kError, LogType_Exception, 0, "msg\n \n(Filename: f.cpp Line: 7)\n\n" },
        { kDontExtractStacktrace | kError, LogType_Error, 0, "msg\n" },
        { kScriptingAssertion, LogType_Assert, 1, "msg\n \n(Filename: f.cpp Line: 7)\n\n" },
    };
    for (const Case& c : cases)
    {
        g_Lines.clear();
        g_Received.clear();
        WriteLogEntry(MakeEntry("msg", c.mode, "f.cpp", 7));
        SCOPED_TRACE(c.mode);
        ASSERT_EQ(g_Lines.size(), 1u);
        EXPECT_EQ(g_Lines[0].level, c.level);
        EXPECT_EQ(g_Lines[0].text, c.printed);
        ASSERT_EQ(g_Received.size(), 1u);
        EXPECT_EQ(g_Received[0].type, c.type);
    }
}

TEST_F(LogTest, PostprocessedEntryIsOutputUntouched)
{
    LogEntry e = MakeEntry("one line", kError | kStacktraceIsPostprocessed);
    e.stacktrace = nullptr;
    e.strippedStacktrace = nullptr;
    WriteLogEntry(e);
    ASSERT_EQ(g_Lines.size(), 1u);
    EXPECT_EQ(g_Lines[0].text, "one line (Filename: src/Foo.cpp Line: 42)\n");

    g_Lines.clear();
    e.stacktrace = "frame A\nframe B";
    WriteLogEntry(e);
    EXPECT_EQ(g_Lines[0].text, "one line\nframe A\nframe B \n(Filename: src/Foo.cpp Line: 42)\n\n");
}

TEST_F(LogTest, FullPolicyAndScriptOnlyProvider)
{
    SetAllStackTraceLogTypes(StackTraceLogType_Full);
    WriteLogEntry(MakeEntry("m", kLog));
    ASSERT_EQ(g_Received.size(), 1u);
    EXPECT_EQ(g_Received[0].full, "Stacktrace is not supported on this platform.");
    EXPECT_EQ(g_Received[0].stripped, "Stacktrace is not supported on this platform.");

    SetAllStackTraceLogTypes(StackTraceLogType_ScriptOnly);
    SetStackTraceProvider([](const core::string& message, core::string& stripped, core::string& full, core::string& file,
                              int* line, int*, uint32_t, int32_t) {
        full = "trace of " + message;
        stripped = "short";
        file = "Assets/Script.cs";
        *line = 9;
    });
    g_Lines.clear();
    g_Received.clear();
    WriteLogEntry(MakeEntry("x", kError));
    EXPECT_EQ(g_Received[0].full, "trace of x");
    EXPECT_EQ(g_Received[0].stripped, "short");
    EXPECT_EQ(g_Lines[0].text, "x\ntrace of x \n(Filename: Assets/Script.cs Line: 9)\n\n");
}

TEST_F(LogTest, StackTracePolicyForcing)
{
    ForceStackTraceLogType(LogType_Log, StackTraceLogType_Full);
    SetAllStackTraceLogTypes(StackTraceLogType_None);
    EXPECT_EQ(GetStackTraceLogType(LogType_Log), StackTraceLogType_Full);
    for (int t : { 0, 1, 2, 4, 5 })
        EXPECT_EQ(GetStackTraceLogType(t), StackTraceLogType_None);
    SetStackTraceLogType(LogType_Log, StackTraceLogType_None);
    EXPECT_EQ(GetStackTraceLogType(LogType_Log), StackTraceLogType_Full);
}

TEST_F(LogTest, NestedLoggingIsPrintedButNotForwardedAndThirdLevelDropped)
{
    RegisterLogCallback(NestingCallback);
    // The hook logs once more from inside the inner entry: third level on this thread.
    SetConsoleHook([](int level, const char* format, va_list args) {
        char buffer[1024];
        vsnprintf(buffer, sizeof(buffer), format, args);
        g_Lines.push_back({ level, buffer });
        if (std::string(buffer).rfind("inner", 0) == 0)
            DebugStringToFile("third", "t.cpp", 3, kLog);
        return false;
    });
    WriteLogEntry(MakeEntry("outer", kLog));
    // The recording callback saw only the outer entry.
    ASSERT_EQ(g_Received.size(), 1u);
    EXPECT_EQ(g_Received[0].message, "outer");
    ASSERT_EQ(g_Lines.size(), 2u);
    EXPECT_EQ(g_Lines[0].text, "inner\n");
    EXPECT_EQ(g_Lines[1].text, "outer\n");
}

TEST_F(LogTest, UnforwardedEntryReachesNoCallback)
{
    LogEntry e = MakeEntry("quiet", kLog);
    e.forwardToCallbacks = false;
    WriteLogEntry(e);
    EXPECT_TRUE(g_Received.empty());
    EXPECT_EQ(g_Lines.size(), 1u);
}

TEST_F(LogTest, ConsolePrintLongText)
{
    ConsolePrintLongText("a\r\n\r\nb\r\n", -1);
    ASSERT_EQ(g_Lines.size(), 2u);
    EXPECT_EQ(g_Lines[0].text, "a\n");
    EXPECT_EQ(g_Lines[1].text, "b\n");
    EXPECT_EQ(g_Lines[0].level, 5);

    g_Lines.clear();
    std::string longLine(3000, 'z');
    ConsolePrintLongText(longLine.c_str(), -1);
    ASSERT_EQ(g_Lines.size(), 3u);
    EXPECT_EQ(g_Lines[0].text.size(), 1024u);
    EXPECT_EQ(g_Lines[1].text.size(), 1024u);
    EXPECT_EQ(g_Lines[2].text.size(), 955u);
}

TEST_F(LogTest, ScriptLogModeFlags)
{
    EXPECT_EQ(ScriptLogModeFlags(7, false), 0x200000u);
    EXPECT_EQ(ScriptLogModeFlags(-1, false), 0x200000u);
    EXPECT_EQ(ScriptLogModeFlags(0, true), 0x40100u);
    EXPECT_EQ(ScriptLogModeFlags(3, false), 0x400u);
    EXPECT_EQ(ScriptLogModeFlags(4, false), 0x20000u);
}

TEST_F(LogTest, OpenConsoleFileLogsError)
{
    OpenConsoleFile();
    ASSERT_EQ(g_Received.size(), 1u);
    EXPECT_EQ(g_Received[0].message, "Opening Console File is not supported on this platform.");
    EXPECT_EQ(g_Received[0].type, LogType_Error);
}

TEST_F(LogTest, HookDecliningKeepsLineOffStdout)
{
    testing::internal::CaptureStdout();
    ConsolePrintf("hidden %d\n", 1);
    g_HookAllowsPrint = true;
    ConsolePrintf("shown %d\n", 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "shown 2\n");
}

namespace
{
CallbackArray<int>* s_Array = nullptr;
std::vector<int> s_Order;
void FirstCallback(int) { s_Order.push_back(1); }
void SelfRemovingCallback(int)
{
    s_Order.push_back(2);
    s_Array->Unregister(SelfRemovingCallback);
}
void LastCallback(int) { s_Order.push_back(3); }
void AddedDuringPass(int) { s_Order.push_back(4); }
void AddingCallback(int)
{
    s_Order.push_back(5);
    s_Array->Unregister(AddingCallback);
    s_Array->Register(AddedDuringPass);
}
} // namespace

TEST_F(LogTest, CallbackRemovingItselfDuringInvocationIsCompactedAfterThePass)
{
    CallbackArray<int> array;
    s_Array = &array;
    s_Order.clear();
    array.Register(FirstCallback);
    array.Register(SelfRemovingCallback);
    array.Register(LastCallback);
    array.Invoke(0);
    EXPECT_EQ(s_Order, (std::vector<int>{ 1, 2, 3 }));
    EXPECT_EQ(array.GetNumRegistered(), 2u);
    s_Order.clear();
    array.Invoke(0);
    EXPECT_EQ(s_Order, (std::vector<int>{ 1, 3 }));

    // An entry added during a pass is called in the same pass.
    array.Register(AddingCallback);
    s_Order.clear();
    array.Invoke(0);
    EXPECT_EQ(s_Order, (std::vector<int>{ 1, 3, 5, 4 }));
    EXPECT_EQ(array.GetNumRegistered(), 3u);
}

TEST_F(LogTest, SameFunctionDifferentUserDataUnregistersOnlyOne)
{
    CallbackArray<int> array;
    static int sum = 0;
    sum = 0;
    void (*f)(const void*, int) = [](const void* ud, int v) { sum += *static_cast<const int*>(ud) * v; };
    static const int one = 1, ten = 10;
    array.Register(f, &one);
    array.Register(f, &ten);
    array.Unregister(f, &one);
    array.Invoke(2);
    EXPECT_EQ(sum, 20);
    EXPECT_EQ(array.GetNumRegistered(), 1u);
}

TEST(LogDeathTest, FatalEntryRaisesTrapAfterOutput)
{
    EXPECT_EXIT(
        {
            SetConsoleHook(nullptr);
            DebugStringToFile("fatal now", "f.cpp", 1, kError | kFatal);
        },
        ::testing::KilledBySignal(SIGTRAP), "");
}

TEST(LogDeathTest, CallbackArrayOverflowIsFatal)
{
    EXPECT_EXIT(
        {
            static CallbackArray<int> array;
            for (int i = 0; i < 129; ++i)
                array.Register(+[](int) {});
        },
        ::testing::KilledBySignal(SIGTRAP), "");
}

TEST_F(LogTest, LogOnceLogsEachMessageOnceUntilCleared)
{
    ExecuteInitializations(); // creates the once-only store
    LogOnce("once", kLog, 1);
    LogOnce("once", kLog, 1);
    LogOnce("once", kLog, 2);
    LogOnce("once", kError, 1);
    EXPECT_EQ(g_Received.size(), 3u);
    ClearLogOnceStore();
    LogOnce("once", kLog, 1);
    EXPECT_EQ(g_Received.size(), 4u);
    ExecuteCleanup();
    // Without the store every message is logged.
    LogOnce("once", kLog, 1);
    LogOnce("once", kLog, 1);
    EXPECT_EQ(g_Received.size(), 6u);
}

#include <atomic>
#include <thread>

namespace
{
std::atomic<int> g_ConcurrentSeen{ 0 };
void CountingCallback(const LogEntry&, LogType, bool isMainThread)
{
    if (!isMainThread)
        ++g_ConcurrentSeen;
}
bool QuietHook(int, const char*, va_list) { return false; }
} // namespace

TEST(LogConcurrency, ThreadsLogWhileCallbacksComeAndGo)
{
    SetConsoleHook(QuietHook);
    g_ConcurrentSeen = 0;
    std::atomic<bool> stop{ false };
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([&] {
            for (int i = 0; i < 300; ++i)
                DebugStringToFile("from a worker", "w.cpp", i, i % 2 ? kError : kLog);
        });
    for (int i = 0; i < 200; ++i)
    {
        RegisterLogCallback(CountingCallback);
        UnregisterLogCallback(CountingCallback);
    }
    RegisterLogCallback(CountingCallback);
    for (auto& w : writers)
        w.join();
    UnregisterLogCallback(CountingCallback);
    SetConsoleHook(nullptr);
    EXPECT_LE(g_ConcurrentSeen.load(), 1200);
    EXPECT_EQ(GetGlobalCallbacks().logMessage.GetNumRegistered(), 0u);
}

namespace
{
CallbackArray<int> g_NestedList;
std::vector<std::string> g_NestedTrace;
void NestedFirst(int depth)
{
    g_NestedTrace.push_back("first@" + std::to_string(depth));
    if (depth == 0)
    {
        g_NestedList.Unregister(NestedFirst); // blanked while both passes run
        g_NestedList.Invoke(1);
    }
}
void NestedSecond(int depth) { g_NestedTrace.push_back("second@" + std::to_string(depth)); }
void NestedThird(int depth) { g_NestedTrace.push_back("third@" + std::to_string(depth)); }
} // namespace

TEST(CallbackArray, ReentrantInvokeCompactsOnlyWhenTheOuterPassEnds)
{
    g_NestedList.Register(NestedFirst);
    g_NestedList.Register(NestedSecond);
    g_NestedList.Register(NestedThird);
    g_NestedList.Invoke(0);
    // The inner pass skips the blanked entry; the outer pass still reaches
    // every later entry exactly once.
    EXPECT_EQ(g_NestedTrace, (std::vector<std::string>{"first@0", "second@1", "third@1", "second@0", "third@0"}));
    EXPECT_FALSE(g_NestedList.IsInvoking());
    EXPECT_EQ(g_NestedList.GetNumRegistered(), 2u);
}
