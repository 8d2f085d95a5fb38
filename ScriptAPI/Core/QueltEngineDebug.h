#pragma once
// Script-side logging of the core module: log types and options, the logger
// with its filter, the replaceable log handler (any script class that
// implements QueltEngine.IScriptLogHandler), the default handler that writes
// engine log entries, Debug's entry points, the assertion support, and the
// small static wrappers of the profiler, diagnostics and editor connection.
#include "Platform/ScriptRuntime/ClassDecl.h"
#include "Platform/ScriptRuntime/Corlib.h"

namespace QueltEngine {

using scriptruntime::Array;
using scriptruntime::String;

enum class LogType : int32_t { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };
enum class LogOption : int32_t { None = 0, NoStacktrace = 1 };

struct Vector3;
struct Vector4;
struct Color {
    float r, g, b, a;
    // Arithmetic, named colours, colour spaces and HSV (QueltEngineMath.cpp).
    static Color New(float r, float g, float b, float a) { return Color{r, g, b, a}; }
    static Color New_RGB(float r, float g, float b) { return Color{r, g, b, 1.0f}; }
    static Color get_red();
    static Color get_green();
    static Color get_blue();
    static Color get_white();
    static Color get_black();
    static Color get_yellow();
    static Color get_cyan();
    static Color get_magenta();
    static Color get_gray();
    static Color get_grey();
    static Color get_clear();
    static Color get_transparentBlack();
    static Color op_Addition(Color a, Color b);
    static Color op_Subtraction(Color a, Color b);
    static Color op_Multiply(Color a, Color b);
    static Color op_Multiply(Color a, float b);
    static Color op_Multiply(float b, Color a);
    static Color op_Division(Color a, float b);
    static bool op_Equality(Color lhs, Color rhs);
    static bool op_Inequality(Color lhs, Color rhs) { return !op_Equality(lhs, rhs); }
    bool Equals(Color other) const;
    bool EqualsObject(scriptruntime::Object* other) const;
    int32_t GetHashCode() const;
    static Color Interpolate(Color a, Color b, float t);
    static Color InterpolateUnclamped(Color a, Color b, float t);
    float get_grayLevel() const;
    Color get_linearSpace() const;
    Color get_gammaSpace() const;
    float get_largestChannel() const;
    static Color op_Implicit_FromVector4(Vector4 v);
    float get_Item(int32_t index) const;
    void set_Item(int32_t index, float value);
    static void ToHueSaturationValue(Color rgb, float* h, float* s, float* v);
    static Color FromHueSaturationValue(float h, float s, float v, bool hdr = true);
    // "RGBA(r, g, b, a)" with three decimals, or each channel in the given numeric format.
    String* ToString() const;
    String* ToString(String* format) const;
};

// The interfaces (no fields; calls dispatch on the object's class).
struct IScriptLogHandler : scriptruntime::Object {};
struct IScriptLogger : IScriptLogHandler {};

// Calls an IScriptLogHandler's operations on any implementation.
struct LogHandlerCalls {
    static void LogFormat(scriptruntime::Object* handler, LogType type, scriptruntime::Object* context, String* format, Array* args);
    static void LogException(scriptruntime::Object* handler, scriptruntime::Object* exception, scriptruntime::Object* context);
};

struct DebugLogHandler : scriptruntime::Object {
    void LogFormat(LogType logType, scriptruntime::Object* context, String* format, Array* args);
    void LogFormatWithOptions(LogType logType, LogOption options, scriptruntime::Object* context, String* format, Array* args);
    void LogException(scriptruntime::Object* exception, scriptruntime::Object* context);
    static void Internal_Log(LogType level, LogOption options, String* msg, scriptruntime::Object* obj);
    static void Internal_LogException(scriptruntime::Object* exception, scriptruntime::Object* obj);
};

struct ScriptLogger : scriptruntime::Object {
    scriptruntime::Object* m_LogHandler; // an IScriptLogHandler
    bool m_LogEnabled;
    LogType m_FilterLogType;

    static ScriptLogger* New(scriptruntime::Object* handler);
    scriptruntime::Object* get_logHandler() { return m_LogHandler; }
    void set_logHandler(scriptruntime::Object* handler) { scriptruntime::WriteBarrier(&m_LogHandler, handler); }
    bool get_logEnabled() { return m_LogEnabled; }
    void set_logEnabled(bool enabled) { m_LogEnabled = enabled; }
    LogType get_filterLogType() { return m_FilterLogType; }
    void set_filterLogType(LogType type) { m_FilterLogType = type; }
    bool IsLogTypeAllowed(LogType logType);
    static String* GetString(scriptruntime::Object* message);
    void Log(LogType logType, scriptruntime::Object* message);
    void LogWithContext(LogType logType, scriptruntime::Object* message, scriptruntime::Object* context);
    void LogFormat(LogType logType, String* format, Array* args);
    void LogFormatWithContext(LogType logType, scriptruntime::Object* context, String* format, Array* args);
    void LogException(scriptruntime::Object* exception, scriptruntime::Object* context);
};

struct Debug : scriptruntime::Object {
    static ScriptLogger* s_Logger;

    static ScriptLogger* get_queltLogger();
    static ScriptLogger* get_logger() { return get_queltLogger(); }
    static void Log(scriptruntime::Object* message);
    static void LogContext(scriptruntime::Object* message, scriptruntime::Object* context);
    static void LogFormat(String* format, Array* args);
    static void LogFormatContext(scriptruntime::Object* context, String* format, Array* args);
    static void LogError(scriptruntime::Object* message);
    static void LogErrorContext(scriptruntime::Object* message, scriptruntime::Object* context);
    static void LogErrorFormat(String* format, Array* args);
    static void LogErrorFormatContext(scriptruntime::Object* context, String* format, Array* args);
    static void LogWarning(scriptruntime::Object* message);
    static void LogWarningContext(scriptruntime::Object* message, scriptruntime::Object* context);
    static void LogWarningFormat(String* format, Array* args);
    static void LogWarningFormatContext(scriptruntime::Object* context, String* format, Array* args);
    static void LogAssertion(scriptruntime::Object* message);
    static void LogAssertionContext(scriptruntime::Object* message, scriptruntime::Object* context);
    static void LogAssertionFormat(String* format, Array* args);
    static void LogAssertionFormatContext(scriptruntime::Object* context, String* format, Array* args);
    static void LogException(scriptruntime::Object* exception);
    static void LogExceptionContext(scriptruntime::Object* exception, scriptruntime::Object* context);
    static void LogFormatWithOptions(LogType logType, LogOption options, scriptruntime::Object* context, String* format, Array* args);
    static void Assert(bool condition);
    static void AssertContext(bool condition, scriptruntime::Object* context);
    static void AssertMessage(bool condition, scriptruntime::Object* message);
    static void AssertMessageContext(bool condition, scriptruntime::Object* message, scriptruntime::Object* context);
    static void AssertFormat(bool condition, String* format, Array* args);
    static void AssertFormatContext(bool condition, scriptruntime::Object* context, String* format, Array* args);
    static bool CallOverridenDebugHandler(scriptruntime::Object* exception, scriptruntime::Object* obj);
    static void DrawLine(Vector3 start, Vector3 end, Color color, float duration, bool depthTest);
    static void DrawRay(Vector3 start, Vector3 dir, Color color, float duration, bool depthTest);
    static void Break();
    static void DebugBreak();
    static void ClearDeveloperConsole();
    static bool get_developerConsoleVisible();
    static void set_developerConsoleVisible(bool value);
    static bool get_isDebugBuild();
    static void OpenConsoleFile();
    static void GetDiagnosticSwitches(scriptruntime::Object* list);
    static scriptruntime::Object* GetDiagnosticSwitch(String* name);
    static void SetDiagnosticSwitch(String* name, scriptruntime::Object* value, bool setPersistent);
};

struct ScriptAssertionException : System::Exception {
    String* m_UserMessage;
    static ScriptAssertionException* New(String* message, String* userMessage);
};

struct ScriptAssert : scriptruntime::Object {
    static bool raiseExceptions;
    static void Fail(String* message, String* userMessage);
    static void AreEqualObjects(scriptruntime::Object* actual, scriptruntime::Object* expected, String* message);
    static void AreEqualInts(int32_t expected, int32_t actual);
    static String* GetEqualityMessage(scriptruntime::Object* actual, scriptruntime::Object* expected, bool expectEqual);
};

struct QueltLogWriter : scriptruntime::Object {
    static void WriteStringToQueltLog(String* s);
};

namespace Profiling {
struct Profiler : scriptruntime::Object {
    static void BeginSample(String* name);
    static void BeginSampleWithTarget(String* name, scriptruntime::Object* targetObject);
    static void EndSample();
    static int64_t GetTotalAllocatedMemoryLong();
};
} // namespace Profiling

namespace Diagnostics {
struct Utils : scriptruntime::Object {
    static void ForceCrash(int32_t crashCategory);
};
} // namespace Diagnostics

} // namespace QueltEngine
