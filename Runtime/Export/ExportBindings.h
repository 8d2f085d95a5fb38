#pragma once
// Helpers of the script API's application, debug-log and diagnostics
// internal calls that other engine code and the tests reach directly.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/ScriptingApi.h"

struct GUID;

// Mode flags of a script log entry: the log type's flag (Assert's for a type
// outside 0-4), 0x40000 when option bit 0 (no stack trace) is set, and 0x4000.
uint32_t ScriptLogEntryMode(int32_t logType, int32_t logOptions);

// The script log entry of Debug's internal call: the text, the fixed script
// source location and the context's instance id (main thread only).
void WriteScriptLogEntry(int32_t logType, int32_t logOptions, ScriptingStringPtr message, ScriptingObjectPtr context);

// The build GUID as 32 lowercase hexadecimal digits, each word written least
// significant digit first.
std::string BuildGUIDText(const GUID& guid);

// The engine-log listener that forwards entries to the script side's
// "CallLogCallback"; registered once by SetLogCallbackDefined(true).
void ScriptLogCallbackBridge(const LogEntry& entry, LogType type, bool isMainThread);
void SetLogCallbackDefined(bool defined);
bool IsLogCallbackDefined();

// Opening outside URLs. Only URLs whose scheme is in the allowed list (http
// and https unless changed) reach the host; the host records them and, when
// system launching is switched on, hands the URL as one argument to the
// desktop opener ("xdg-open", started with posix_spawn, never a shell).
void SetOpenURLAllowedSchemes(std::vector<std::string> schemes);
const std::vector<std::string>& GetOpenURLAllowedSchemes();
bool IsOpenURLAllowed(const std::string& url);
void SetOpenURLLaunchesSystemOpener(bool launch);
// Starts the opener program with the URL as its only argument; true when the
// program started. The program is found on PATH ("xdg-open" by default).
bool LaunchWithSystemOpener(const std::string& url, const char* program = "xdg-open");
