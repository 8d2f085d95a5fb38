#include "Runtime/Logging/LogAssert.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Threads/Thread.h"

namespace
{
const char* const kLogTypeNames[LogType_NumLevels] = { "Error", "Assert", "Warning", "Log", "Exception", "Debug" };
const int kInitialEffectivePolicy[LogType_NumLevels] = { 1, 1, 1, 0, 1, 1 };

// Set during start-up and by the script side, read on every entry from any
// thread: relaxed atomics keep those reads well-defined without a lock.
std::atomic<int> g_ForcedPolicy[LogType_NumLevels] = { -1, -1, -1, -1, -1, -1 };
std::atomic<int> g_EffectivePolicy[LogType_NumLevels] = { 1, 1, 1, 0, 1, 1 };

std::atomic<ConsoleHookFunction> g_ConsoleHook{ nullptr };
std::atomic<StackTraceProviderFunction> g_StackTraceProvider{ nullptr };
std::atomic<FILE*> g_ConsoleStream{ nullptr };

// Per-thread depth of log output; entries nested more than two deep on one
// thread are dropped.
thread_local int t_LogNesting = 0;

// Log callbacks are registered on the main thread but invoked on whichever
// thread logs: registration, removal and invocation are serialised so that a
// walk never sees an entry being moved. Recursive, because a callback may
// remove itself while it runs.
std::recursive_mutex& LogCallbackMutex()
{
    static std::recursive_mutex m;
    return m;
}

struct NestingGuard
{
    int depth;
    NestingGuard() { depth = ++t_LogNesting; }
    ~NestingGuard() { --t_LogNesting; }
};

const char kNoStackTraceText[] = "Stacktrace is not supported on this platform.";

bool IsValidType(int type) { return type >= 0 && type < LogType_NumLevels; }
} // namespace

LogType LogTypeFromMode(uint32_t mode)
{
    if (mode & kScriptingException)
        return LogType_Exception;
    if (mode & 0x951)
        return LogType_Error;
    if (mode & 0x200002)
        return LogType_Assert;
    if (mode & 0x1280)
        return LogType_Warning;
    return LogType_Log;
}

int ConsoleLevelFromMode(uint32_t mode)
{
    if (mode & 0x404)
        return 3;
    if (mode & 0x280)
        return 2;
    if (mode & 0x200002)
        return 1;
    return 0;
}

const char* GetLogTypeName(int type)
{
    return IsValidType(type) ? kLogTypeNames[type] : "";
}

void SetConsoleHook(ConsoleHookFunction hook) { g_ConsoleHook = hook; }
void SetStackTraceProvider(StackTraceProviderFunction provider) { g_StackTraceProvider = provider; }

void RegisterLogCallback(LogEntryCallback callback)
{
    std::lock_guard<std::recursive_mutex> lock(LogCallbackMutex());
    GlobalCallbacks& g = GetGlobalCallbacks();
    if (!g.logMessage.IsRegistered(callback))
        g.logMessage.Register(callback);
}

void UnregisterLogCallback(LogEntryCallback callback)
{
    std::lock_guard<std::recursive_mutex> lock(LogCallbackMutex());
    GetGlobalCallbacks().logMessage.Unregister(callback);
}

void ConsoleWrite(const char* format, va_list args)
{
    FILE* stream = g_ConsoleStream.load(std::memory_order_acquire);
    if (stream == nullptr)
    {
        FILE* expected = nullptr;
        g_ConsoleStream.compare_exchange_strong(expected, stdout);
        stream = g_ConsoleStream.load(std::memory_order_acquire);
    }
    vfprintf(stream, format, args);
    fflush(stream);
}

void ConsoleVPrintf(int level, const char* format, va_list args)
{
    if (ConsoleHookFunction hook = g_ConsoleHook.load(std::memory_order_acquire))
    {
        va_list copy;
        va_copy(copy, args);
        bool print = hook(level, format, copy);
        va_end(copy);
        if (!print)
            return;
    }
    ConsoleWrite(format, args);
}

void ConsolePrintf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ConsoleVPrintf(5, format, args);
    va_end(args);
}

#define QUELT_DEFINE_CONSOLE_PRINTER(name, level) \
    void name(const char* format, ...) \
    { \
        va_list args; \
        va_start(args, format); \
        ConsoleVPrintf(level, format, args); \
        va_end(args); \
    }
QUELT_DEFINE_CONSOLE_PRINTER(printf_console_error, 0)
QUELT_DEFINE_CONSOLE_PRINTER(printf_console_assert, 1)
QUELT_DEFINE_CONSOLE_PRINTER(printf_console_warning, 2)
QUELT_DEFINE_CONSOLE_PRINTER(printf_console_log, 3)
#undef QUELT_DEFINE_CONSOLE_PRINTER

void ConsolePrintLongText(const char* text, int maxPieceLength)
{
    if (text == nullptr)
        return;
    size_t maxLength = maxPieceLength < 0 ? 1023 : size_t(maxPieceLength);
    if (maxLength == 0)
        maxLength = 1023;
    char piece[4096];
    const char* p = text;
    while (*p == '\r' || *p == '\n')
        ++p;
    while (*p)
    {
        size_t lineLength = std::strcspn(p, "\r\n");
        size_t n = lineLength < maxLength ? lineLength : maxLength;
        if (n < sizeof(piece))
        {
            std::memcpy(piece, p, n);
            piece[n] = 0;
            ConsolePrintf("%s\n", piece);
        }
        else
        {
            ConsolePrintf("%.*s\n", int(n), p);
        }
        p += n;
        if (n == lineLength)
        {
            while (*p == '\r' || *p == '\n')
                ++p;
        }
    }
}

uint32_t ScriptLogModeFlags(int logType, bool noStackTrace)
{
    uint32_t mode;
    switch (logType)
    {
        case LogType_Error: mode = kScriptingError; break;
        case LogType_Assert: mode = kScriptingAssertion; break;
        case LogType_Warning: mode = kScriptingWarning; break;
        case LogType_Log: mode = kScriptingLog; break;
        case LogType_Exception: mode = kScriptingException; break;
        default: mode = kScriptingAssertion; break;
    }
    if (noStackTrace)
        mode |= kDontExtractStacktrace;
    return mode;
}

void OpenConsoleFile()
{
    DebugStringToFile("Opening Console File is not supported on this platform.", "./Runtime/Logging/LogAssert.cpp", __LINE__, kError);
}

void SetAllStackTraceLogTypes(int policy)
{
    for (int i = 0; i < LogType_NumLevels; ++i)
        {
        int forced = g_ForcedPolicy[i].load();
        g_EffectivePolicy[i] = forced != -1 ? forced : policy;
    }
}

void SetStackTraceLogType(int type, int policy)
{
    if (!IsValidType(type))
        return;
    int forced = g_ForcedPolicy[type].load();
    g_EffectivePolicy[type] = forced != -1 ? forced : policy;
}

void ForceStackTraceLogType(int type, int policy)
{
    if (!IsValidType(type))
        return;
    g_ForcedPolicy[type] = policy;
    if (policy != -1)
        g_EffectivePolicy[type] = policy;
}

int GetStackTraceLogType(int type)
{
    return IsValidType(type) ? g_EffectivePolicy[type].load() : int(StackTraceLogType_None);
}

void ResetStackTraceLogTypes()
{
    for (int i = 0; i < LogType_NumLevels; ++i)
    {
        g_ForcedPolicy[i] = -1;
        g_EffectivePolicy[i] = kInitialEffectivePolicy[i];
    }
}

void WriteLogEntry(const LogEntry& entry)
{
    if (entry.mode & kStacktraceIsPostprocessed)
    {
        DispatchLogEntry(entry);
        return;
    }

    LogEntry copy = entry;
    core::string stripped(kMemLog);
    core::string full(kMemLog);
    core::string file(kMemLog);

    LogType type = LogTypeFromMode(entry.mode);
    int policy = (entry.mode & kDontExtractStacktrace) ? int(StackTraceLogType_None) : g_EffectivePolicy[type].load(std::memory_order_relaxed);
    if (policy == StackTraceLogType_ScriptOnly)
    {
        StackTraceProviderFunction provider = g_StackTraceProvider.load(std::memory_order_acquire);
        if (provider)
        {
            core::string message(entry.message ? entry.message : "", kMemLog);
            file.assign(entry.file ? entry.file : "");
            provider(message, stripped, full, file, &copy.line, &copy.column, entry.mode, entry.instanceID);
            copy.file = file.c_str();
        }
    }
    else if (policy == StackTraceLogType_Full)
    {
        full.assign(kNoStackTraceText, sizeof(kNoStackTraceText) - 1);
        stripped = core::string(full.c_str(), full.size(), kMemLog);
    }

    copy.strippedStacktrace = stripped.c_str();
    copy.stacktrace = full.c_str();
    DispatchLogEntry(copy);
}

void DispatchLogEntry(const LogEntry& entry)
{
    NestingGuard nesting;
    if (nesting.depth > 2)
        return;

    const uint32_t mode = entry.mode;
    const char* message = entry.message ? entry.message : "";
    LogType type = LogTypeFromMode(mode);

    if (nesting.depth == 1 && entry.forwardToCallbacks)
    {
        std::lock_guard<std::recursive_mutex> lock(LogCallbackMutex());
        GlobalCallbacks& g = GetGlobalCallbacks();
        if (g.logMessage.GetNumRegistered() != 0)
            g.logMessage.Invoke(entry, type, CurrentThreadIsMainThread());
    }

    void (*printer)(const char*, ...);
    switch (ConsoleLevelFromMode(mode))
    {
        case 3: printer = printf_console_log; break;
        case 2: printer = printf_console_warning; break;
        case 1: printer = printf_console_assert; break;
        default: printer = printf_console_error; break;
    }

    core::string text(message, kMemLog);
    if (entry.stacktrace != nullptr)
    {
        text.append("\n", 1);
        text.append(entry.stacktrace);
    }

    const bool forcedLocation = (mode & (kScriptingError | kScriptingWarning)) != 0;
    bool withLocation;
    if (mode & kDontExtractStacktrace)
        withLocation = forcedLocation;
    else
        withLocation = g_EffectivePolicy[type] != StackTraceLogType_None || forcedLocation;

    if (withLocation)
    {
        const bool multiLine = entry.stacktrace != nullptr || std::strchr(message, '\n') != nullptr;
        const char* inner = multiLine ? "\n" : "";
        const char* end = multiLine ? "\n\n" : "\n";
        printer("%s %s(Filename: %s Line: %i)%s", text.c_str(), inner, entry.file ? entry.file : "", entry.line, end);
    }
    else
    {
        printer("%s\n", message);
    }

    if (mode & kFatal)
        raise(SIGTRAP);
}

void DebugStringToFile(const char* message, const char* file, int line, uint32_t mode, int32_t instanceID)
{
    LogEntry entry;
    entry.message = message ? message : "";
    entry.file = file ? file : "";
    entry.line = line;
    entry.mode = mode;
    entry.instanceID = instanceID;
    entry.forwardToCallbacks = true;
    WriteLogEntry(entry);
}

void DebugStringToFile(const core::string& message, const char* file, int line, uint32_t mode, int32_t instanceID)
{
    DebugStringToFile(message.c_str(), file, line, mode, instanceID);
}

void DebugStringToFileFormat(const char* file, int line, uint32_t mode, int32_t instanceID, const char* format, ...)
{
    char stackBuffer[1024];
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    int needed = vsnprintf(stackBuffer, sizeof(stackBuffer), format, args);
    va_end(args);
    if (needed < 0)
    {
        va_end(copy);
        DebugStringToFile(format, file, line, mode, instanceID);
        return;
    }
    if (size_t(needed) < sizeof(stackBuffer))
    {
        va_end(copy);
        DebugStringToFile(stackBuffer, file, line, mode, instanceID);
        return;
    }
    core::string text(kMemLog);
    text.resize(size_t(needed));
    vsnprintf(text.begin(), size_t(needed) + 1, format, copy);
    va_end(copy);
    DebugStringToFile(text.c_str(), file, line, mode, instanceID);
}
