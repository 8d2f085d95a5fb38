// Native side of the script classes Debug, DebugLogHandler, QueltLogWriter,
// Profiling.Profiler, Diagnostics.Utils and PlayerConnectionInternal. Script
// log calls end here as one engine log entry each; the debug-drawing,
// developer-console, profiler-sample and editor-connection calls are kept
// but do nothing in a player without those tools.
#include <cstdio>
#include <unistd.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Export/ExportBindings.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Scripting/EngineRegistration.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Threads/Thread.h"

namespace
{
constexpr const char* kScriptLogFile = "./Runtime/Export/Debug/Debug.bindings";
constexpr int kScriptLogLine = 35;

// The context's instance id: only for a live object, and only on the main
// thread (other threads may not touch the object model).
int32_t ContextInstanceID(ScriptingObjectPtr context)
{
    if (context == nullptr)
        return 0;
    ::Object* object = static_cast<::Object*>(ScriptingObjectGetCachedPtr(context));
    if (object == nullptr || !CurrentThreadIsMainThread())
        return 0;
    return object->GetInstanceID();
}
} // namespace

uint32_t ScriptLogEntryMode(int32_t logType, int32_t logOptions)
{
    // A type outside 0-4 (negative ones too, read as unsigned) is an assertion.
    const uint32_t type = static_cast<uint32_t>(logType);
    return ScriptLogModeFlags(type <= LogType_Exception ? static_cast<int>(type) : -1, (logOptions & 1) != 0) | kMayIgnoreLineNumber;
}

void WriteScriptLogEntry(int32_t logType, int32_t logOptions, ScriptingStringPtr message, ScriptingObjectPtr context)
{
    const uint32_t mode = ScriptLogEntryMode(logType, logOptions);
    const core::string text = Scripting::StringToCore(message);
    LogEntry entry;
    entry.message = text.c_str();
    entry.file = kScriptLogFile;
    entry.line = kScriptLogLine;
    entry.mode = mode;
    entry.instanceID = ContextInstanceID(context);
    entry.identifier = 0;
    entry.forwardToCallbacks = true;
    WriteLogEntry(entry);
}

namespace ScriptBindings::QueltEngine
{
struct DebugLogHandler
{
    static void Internal_Log(int32_t logType, int32_t logOptions, ScriptingStringPtr msg, ScriptingObjectPtr obj)
    {
        WriteScriptLogEntry(logType, logOptions, msg, obj);
    }
    // The exception becomes one Exception entry. The script side already chose
    // this handler, so the entry is written directly rather than offered to
    // the script handler again.
    static void Internal_LogException(ScriptingExceptionPtr exception, ScriptingObjectPtr obj)
    {
        Scripting::LogExceptionToEngineLog(exception, ContextInstanceID(obj), nullptr, true);
    }
};

struct QueltLogWriter
{
    static void WriteStringToQueltLogImpl(ScriptingStringPtr s)
    {
        const core::string text = Scripting::StringToCore(s);
        ConsolePrintf("%s", text.c_str());
    }
};

struct ScriptColor
{
    float r, g, b, a;
};
struct ScriptVector3
{
    float x, y, z;
};

// No scene view or editor in a player: drawing and pausing do nothing.
void DebugDrawLine(ScriptVector3*, ScriptVector3*, ScriptColor*, float, bool) {}
void PauseEditor() {}
void DeveloperConsole_OpenConsoleFile()
{
    DebugStringToFile("Opening Console File is not supported on this platform.", "Runtime/Logging/LogAssert", 1066, kError);
}

struct Debug
{
    static void DrawLine_Injected(ScriptVector3* start, ScriptVector3* end, ScriptColor* color, float duration, bool depthTest)
    {
        DebugDrawLine(start, end, color, duration, depthTest);
    }
    static void Break() { PauseEditor(); }
    static void DebugBreak() {}
    // The immediate-mode GUI's developer console is empty in this build, with
    // or without the module.
    static void ClearDeveloperConsole() {}
    static bool get_developerConsoleVisible() { return false; }
    static void set_developerConsoleVisible(bool) {}
    static bool get_isDebugBuild()
    {
        BuildSettings* settings = GetBuildSettingsPtr();
        return settings != nullptr && settings->isDebugBuild;
    }
    static void OpenConsoleFile() { DeveloperConsole_OpenConsoleFile(); }
    static void GetDiagnosticSwitches(ScriptingObjectPtr) {}
    static ScriptingObjectPtr GetDiagnosticSwitch(ScriptingStringPtr) { return nullptr; }
    static void SetDiagnosticSwitch(ScriptingStringPtr, ScriptingObjectPtr, bool) {}
};
} // namespace ScriptBindings::QueltEngine

// This build has no profiler: samples are converted and dropped.
namespace ProfilerBindings
{
void BeginSample(ScriptingStringPtr name, ScriptingObjectPtr)
{
    (void)Scripting::StringToCore(name);
}
void EndSample() {}
} // namespace ProfilerBindings

namespace ScriptBindings::QueltEngine::Profiling
{
struct Profiler
{
    static void BeginSampleImpl(ScriptingStringPtr name, ScriptingObjectPtr target) { ProfilerBindings::BeginSample(name, target); }
    static void EndSample() { ProfilerBindings::EndSample(); }
    static int64_t GetTotalAllocatedMemoryLong() { return static_cast<int64_t>(GetMemoryManager().GetTotalAllocatedMemory()); }
};
} // namespace ScriptBindings::QueltEngine::Profiling

namespace DiagnosticsUtils_Bindings
{
void ForceCrash(int32_t crashCategory)
{
    switch (crashCategory)
    {
    case 0:
        ConsolePrintf("Forcing a crash -- Intentionally Dereferencing NULL pointer\n");
        break;
    case 1:
        DebugStringToFile("Intentionally caused fatal error", "Runtime/Export/Diagnostics/DiagnosticsUtils.bindings", 38,
                          0x8011);
        break;
    case 2:
    case 3:
        break;
    default:
        Scripting::RaiseManagedException(Scripting::CreateArgumentException("Invalid crash type: %d", crashCategory));
    }
    // Every requested crash ends the process at once, after the output is out.
    std::fflush(nullptr);
    _exit(1);
}
} // namespace DiagnosticsUtils_Bindings

// The editor connection: a player without a development tool attached is
// never connected; messages are converted and dropped.
namespace PlayerConnection_Bindings
{
bool IsConnected() { return false; }
void Initialize() {}
void PollInternal() {}
void DisconnectAll() {}
void RegisterInternal(ScriptingStringPtr messageId) { (void)Scripting::StringToCore(messageId); }
void UnregisterInternal(ScriptingStringPtr messageId) { (void)Scripting::StringToCore(messageId); }
void SendMessage(ScriptingStringPtr messageId, ScriptingArrayPtr, int32_t) { (void)Scripting::StringToCore(messageId); }
bool TrySendMessage(ScriptingStringPtr messageId, ScriptingArrayPtr, int32_t)
{
    (void)Scripting::StringToCore(messageId);
    return false;
}
} // namespace PlayerConnection_Bindings

namespace Bound = ScriptBindings::QueltEngine;
QUELT_INTERNAL_CALL("QueltEngine.DebugLogHandler::Internal_Log", &Bound::DebugLogHandler::Internal_Log);
QUELT_INTERNAL_CALL("QueltEngine.DebugLogHandler::Internal_LogException", &Bound::DebugLogHandler::Internal_LogException);
QUELT_INTERNAL_CALL("QueltEngine.QueltLogWriter::WriteStringToQueltLogImpl", &Bound::QueltLogWriter::WriteStringToQueltLogImpl);
QUELT_INTERNAL_CALL("QueltEngine.Debug::DrawLine_Injected", &Bound::Debug::DrawLine_Injected);
QUELT_INTERNAL_CALL("QueltEngine.Debug::Break", &Bound::Debug::Break);
QUELT_INTERNAL_CALL("QueltEngine.Debug::DebugBreak", &Bound::Debug::DebugBreak);
QUELT_INTERNAL_CALL("QueltEngine.Debug::ClearDeveloperConsole", &Bound::Debug::ClearDeveloperConsole);
QUELT_INTERNAL_CALL("QueltEngine.Debug::get_developerConsoleVisible", &Bound::Debug::get_developerConsoleVisible);
QUELT_INTERNAL_CALL("QueltEngine.Debug::set_developerConsoleVisible", &Bound::Debug::set_developerConsoleVisible);
QUELT_INTERNAL_CALL("QueltEngine.Debug::get_isDebugBuild", &Bound::Debug::get_isDebugBuild);
QUELT_INTERNAL_CALL("QueltEngine.Debug::OpenConsoleFile", &Bound::Debug::OpenConsoleFile);
QUELT_INTERNAL_CALL("QueltEngine.Debug::GetDiagnosticSwitches", &Bound::Debug::GetDiagnosticSwitches);
QUELT_INTERNAL_CALL("QueltEngine.Debug::GetDiagnosticSwitch", &Bound::Debug::GetDiagnosticSwitch);
QUELT_INTERNAL_CALL("QueltEngine.Debug::SetDiagnosticSwitch", &Bound::Debug::SetDiagnosticSwitch);
QUELT_INTERNAL_CALL("QueltEngine.Profiling.Profiler::BeginSampleImpl", &Bound::Profiling::Profiler::BeginSampleImpl);
QUELT_INTERNAL_CALL("QueltEngine.Profiling.Profiler::EndSample", &Bound::Profiling::Profiler::EndSample);
QUELT_INTERNAL_CALL("QueltEngine.Profiling.Profiler::GetTotalAllocatedMemoryLong", &Bound::Profiling::Profiler::GetTotalAllocatedMemoryLong);
QUELT_INTERNAL_CALL("QueltEngine.Diagnostics.Utils::ForceCrash", &DiagnosticsUtils_Bindings::ForceCrash);
QUELT_INTERNAL_CALL("QueltEngine.PlayerConnectionInternal::IsConnected", &PlayerConnection_Bindings::IsConnected);
QUELT_INTERNAL_CALL("QueltEngine.PlayerConnectionInternal::Initialize", &PlayerConnection_Bindings::Initialize);
QUELT_INTERNAL_CALL("QueltEngine.PlayerConnectionInternal::PollInternal", &PlayerConnection_Bindings::PollInternal);
QUELT_INTERNAL_CALL("QueltEngine.PlayerConnectionInternal::DisconnectAll", &PlayerConnection_Bindings::DisconnectAll);
QUELT_INTERNAL_CALL("QueltEngine.PlayerConnectionInternal::RegisterInternal", &PlayerConnection_Bindings::RegisterInternal);
QUELT_INTERNAL_CALL("QueltEngine.PlayerConnectionInternal::UnregisterInternal", &PlayerConnection_Bindings::UnregisterInternal);
QUELT_INTERNAL_CALL("QueltEngine.PlayerConnectionInternal::SendMessage", &PlayerConnection_Bindings::SendMessage);
QUELT_INTERNAL_CALL("QueltEngine.PlayerConnectionInternal::TrySendMessage", &PlayerConnection_Bindings::TrySendMessage);
