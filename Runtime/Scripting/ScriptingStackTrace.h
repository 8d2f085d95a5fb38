#pragma once
// Managed stack traces for the engine log: the full trace as the script runtime
// reports it, and a cleaned one without engine and class-library frames,
// wrapper frames and instruction offsets, with short source locations.
#include "Runtime/Scripting/ScriptingApi.h"

struct ManagedExceptionInfo
{
    core::string message{kMemString};
    core::string strippedStackTrace{kMemString};
    core::string stackTrace{kMemString};
    core::string file{kMemString};
    int32_t line = -1;
    int32_t column = -1;
};

// The engine log's stack-trace callback.
void ScriptingStackTraceForLogEntry(const core::string& message, core::string& strippedStackTrace, core::string& stackTrace,
    core::string& file, int* line, int* column, uint32_t mode, int32_t instanceID);
// Cleans a trace; a null text leaves `out` unchanged.
void CleanManagedStackTrace(const char* text, core::string& out);
bool IsEngineFrameLine(const char* line);
void ExtractExceptionInfo(ScriptingExceptionPtr exception, ManagedExceptionInfo& info);

// The local file system's current folder, which the cleaning removes from paths;
// a replacement function serves tests.
typedef core::string (*CurrentDirectoryFunction)();
void SetScriptingCurrentDirectoryFunction(CurrentDirectoryFunction function);
core::string GetScriptingCurrentDirectory();

// The fixed text of the file field of an exception's log entry.
extern const char* const kManagedExceptionFileNotAvailable;
