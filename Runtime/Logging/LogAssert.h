#pragma once
// The engine log: the one road by which engine code, the host layer and the
// script side report errors, assertions, warnings, exceptions and messages.
// A caller fills a LogEntry (usually on its stack) and hands it to
// WriteLogEntry; the helpers below do that for the common cases.

#include <cstdarg>
#include <cstdint>

namespace core { class string; }

enum LogType
{
    LogType_Error = 0,
    LogType_Assert = 1,
    LogType_Warning = 2,
    LogType_Log = 3,
    LogType_Exception = 4,
    LogType_Debug = 5,
    LogType_NumLevels = 6
};

// Bits of LogEntry::mode.
enum LogMessageFlags : uint32_t
{
    kError = 0x1,
    kAssert = 0x2,
    kLog = 0x4,
    kFatal = 0x10,
    kAssetImportError = 0x40,
    kAssetImportWarning = 0x80,
    kScriptingError = 0x100,
    kScriptingWarning = 0x200,
    kScriptingLog = 0x400,
    kScriptCompileError = 0x800,
    kScriptCompileWarning = 0x1000,
    kMayIgnoreLineNumber = 0x4000,
    kScriptingException = 0x20000,
    kDontExtractStacktrace = 0x40000,
    kScriptingAssertion = 0x200000,
    kStacktraceIsPostprocessed = 0x400000,
};

enum StackTraceLogType
{
    StackTraceLogType_None = 0,
    StackTraceLogType_ScriptOnly = 1,
    StackTraceLogType_Full = 2
};

struct LogEntry
{
    const char* message = "";
    const char* secondText = "";
    const char* strippedStacktrace = "";
    const char* stacktrace = "";
    const char* file = "";
    int32_t line = -1;
    int32_t column = -1;
    uint32_t mode = 0;
    int32_t instanceID = 0;
    int32_t identifier = 0;
    uint64_t reserved = 0;
    bool forwardToCallbacks = true;
};

// Console hook: receives each console line with its level (0 error, 1 assert,
// 2 warning, 3 log, 5 plain console text); the line is printed only when it
// returns true.
typedef bool (*ConsoleHookFunction)(int level, const char* format, va_list args);
void SetConsoleHook(ConsoleHookFunction hook);

// Stack-trace provider, installed by the script runtime while it runs.
typedef void (*StackTraceProviderFunction)(const core::string& message, core::string& strippedStackTrace,
    core::string& stackTrace, core::string& file, int* line, int* column, uint32_t mode, int32_t instanceID);
void SetStackTraceProvider(StackTraceProviderFunction provider);

// Log callbacks (entry, log type, is-main-thread), registered in the global
// callback table's log list.
typedef void (*LogEntryCallback)(const LogEntry& entry, LogType type, bool isMainThread);
typedef void (*LogEntryCallbackWithUserData)(const void* userData, const LogEntry& entry, LogType type, bool isMainThread);
void RegisterLogCallback(LogEntryCallback callback);
void UnregisterLogCallback(LogEntryCallback callback);

void WriteLogEntry(const LogEntry& entry);
void DispatchLogEntry(const LogEntry& entry);

LogType LogTypeFromMode(uint32_t mode);
int ConsoleLevelFromMode(uint32_t mode);
const char* GetLogTypeName(int type);

void ConsolePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ConsoleVPrintf(int level, const char* format, va_list args);
void ConsoleWrite(const char* format, va_list args);
void ConsolePrintLongText(const char* text, int maxPieceLength);
void printf_console_error(const char* format, ...) __attribute__((format(printf, 1, 2)));
void printf_console_assert(const char* format, ...) __attribute__((format(printf, 1, 2)));
void printf_console_warning(const char* format, ...) __attribute__((format(printf, 1, 2)));
void printf_console_log(const char* format, ...) __attribute__((format(printf, 1, 2)));

uint32_t ScriptLogModeFlags(int logType, bool noStackTrace);
void OpenConsoleFile();

void SetAllStackTraceLogTypes(int policy);
void SetStackTraceLogType(int type, int policy);
void ForceStackTraceLogType(int type, int policy);
int GetStackTraceLogType(int type);
// Restores the start-up policy table (tests).
void ResetStackTraceLogTypes();

// Helpers: one entry with a message, a source location, a mode and an optional
// context object, forwarded to the log callbacks.
void DebugStringToFile(const char* message, const char* file, int line, uint32_t mode, int32_t instanceID = 0);
void DebugStringToFile(const core::string& message, const char* file, int line, uint32_t mode, int32_t instanceID = 0);
// printf-style form of the helper.
void DebugStringToFileFormat(const char* file, int line, uint32_t mode, int32_t instanceID, const char* format, ...)
    __attribute__((format(printf, 5, 6)));

// Once-only messages (a message with the same mode and context is logged once
// until the store is cleared).
void LogOnce(const char* message, uint32_t mode, int32_t instanceID);
void ClearLogOnceStore();

#define QUELT_LOG_AT(mode, instanceID, ...) DebugStringToFileFormat(__FILE__, __LINE__, (mode), (instanceID), __VA_ARGS__)

#define ErrorString(message) DebugStringToFile((message), __FILE__, __LINE__, kError)
#define ErrorStringObject(message, instanceID) DebugStringToFile((message), __FILE__, __LINE__, kError, (instanceID))
#define ErrorStringMsg(...) QUELT_LOG_AT(kError, 0, __VA_ARGS__)
#define WarningString(message) DebugStringToFile((message), __FILE__, __LINE__, kScriptingWarning)
#define WarningStringObject(message, instanceID) DebugStringToFile((message), __FILE__, __LINE__, kScriptingWarning, (instanceID))
#define WarningStringMsg(...) QUELT_LOG_AT(kScriptingWarning, 0, __VA_ARGS__)
#define LogString(message) DebugStringToFile((message), __FILE__, __LINE__, kLog)
#define LogStringMsg(...) QUELT_LOG_AT(kLog, 0, __VA_ARGS__)
#define AssertString(message) DebugStringToFile((message), __FILE__, __LINE__, kAssert)
#define AssertMsg(condition, ...) do { if (!(condition)) QUELT_LOG_AT(kAssert, 0, __VA_ARGS__); } while (0)
#define FatalErrorString(message) DebugStringToFile((message), __FILE__, __LINE__, kError | kFatal)
#define FatalErrorMsg(...) QUELT_LOG_AT(kError | kFatal, 0, __VA_ARGS__)
#define printf_console ConsolePrintf
