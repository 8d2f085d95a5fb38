#include "ScriptAPI/Core/QueltEngineDebug.h"

#include "Platform/ScriptRuntime/Reflection.h"
#include "ScriptAPI/Core/QueltEngineCore.h"
#include "ScriptAPI/Core/ScriptText.h"

#include <cstring>

namespace sr = scriptruntime;

namespace QueltEngine {

namespace {
constexpr const char* kNullText = "Null";
constexpr const char* kAssertionFailed = "Assertion failed";
constexpr const char* kAssertionFailedDefault = "Assertion failed. Value was False";

sr::Array* OneElementArray(sr::Object* value)
{
    sr::Array* args = sr::NewArray(sr::FindClassAnywhere("System", "Object"), 1);
    sr::WriteBarrier(sr::ArrayElements(args), value);
    return args;
}

String* PlainFormat()
{
    static uint32_t handle = 0;
    sr::Object* format = handle ? sr::GCHandleGetTarget(handle) : nullptr;
    if (format == nullptr) {
        format = QueltString("{0}");
        if (handle)
            sr::GCHandleFree(handle);
        handle = sr::GCHandleNew(format, false);
    }
    return static_cast<String*>(format);
}

sr::Method* InterfaceMethod(const char* name)
{
    sr::Class* iface = sr::ClassOf<IScriptLogHandler>::Get();
    for (sr::Method* m : iface->methods)
        if (m->name == name)
            return m;
    return nullptr;
}

// The handler's implementation of an interface operation: by signature, else
// by name and parameter count (implementations may name the parameters'
// classes more loosely than the interface).
sr::Method* Implementation(sr::Class* klass, sr::Method* operation)
{
    sr::Method* m = sr::ClassGetVirtualMethod(klass, operation);
    if (m != nullptr && m->body != nullptr)
        return m;
    for (sr::Class* c = klass; c != nullptr; c = c->parent)
        for (sr::Method* candidate : c->methods)
            if (candidate->body && !(candidate->flags & sr::kMethodAttrStatic) && candidate->name == operation->name &&
                candidate->params.size() == operation->params.size())
                return candidate;
    return m;
}

void CheckHandler(sr::Object* handler)
{
    if (handler == nullptr)
        sr::Throw("System", "NullReferenceException", "Object reference not set to an instance of an object");
}

bool IsDefaultHandler(sr::Object* handler)
{
    return handler != nullptr && handler->klass == sr::ClassOf<DebugLogHandler>::Get();
}
} // namespace

// ---------------------------------------------------------------------------

void LogHandlerCalls::LogFormat(sr::Object* handler, LogType type, sr::Object* context, String* format, Array* args)
{
    CheckHandler(handler);
    if (IsDefaultHandler(handler)) {
        static_cast<DebugLogHandler*>(handler)->LogFormat(type, context, format, args);
        return;
    }
    static sr::Method* method = InterfaceMethod("LogFormat");
    int32_t typeValue = static_cast<int32_t>(type);
    void* callArgs[] = {&typeValue, context, format, args};
    sr::Invoke(Implementation(handler->klass, method), handler, callArgs, nullptr);
}

void LogHandlerCalls::LogException(sr::Object* handler, sr::Object* exception, sr::Object* context)
{
    CheckHandler(handler);
    if (IsDefaultHandler(handler)) {
        static_cast<DebugLogHandler*>(handler)->LogException(exception, context);
        return;
    }
    static sr::Method* method = InterfaceMethod("LogException");
    void* callArgs[] = {exception, context};
    sr::Invoke(Implementation(handler->klass, method), handler, callArgs, nullptr);
}

// ---------------------------------------------------------------------------

void DebugLogHandler::Internal_Log(LogType level, LogOption options, String* msg, sr::Object* obj)
{
    QUELT_SCRIPT_ICALL(void (*)(LogType, LogOption, String*, sr::Object*), "QueltEngine.DebugLogHandler::Internal_Log")(level, options, msg, obj);
}

void DebugLogHandler::Internal_LogException(sr::Object* exception, sr::Object* obj)
{
    QUELT_SCRIPT_ICALL(void (*)(sr::Object*, sr::Object*), "QueltEngine.DebugLogHandler::Internal_LogException")(exception, obj);
}

void DebugLogHandler::LogFormat(LogType logType, sr::Object* context, String* format, Array* args)
{
    LogFormatWithOptions(logType, LogOption::None, context, format, args);
}

void DebugLogHandler::LogFormatWithOptions(LogType logType, LogOption options, sr::Object* context, String* format, Array* args)
{
    // The logger's own "{0}" with one string argument needs no formatting pass.
    String* text;
    if (format == PlainFormat() && args != nullptr && args->maxLength == 1) {
        sr::Object* only = static_cast<sr::Object**>(sr::ArrayElements(args))[0];
        text = only == nullptr || only->klass == sr::FindClassAnywhere("System", "String")
                   ? static_cast<String*>(only ? only : ScriptText::NewString(""))
                   : ScriptText::NewString(ScriptText::ObjectToText(only));
    } else {
        text = ScriptText::NewString(ScriptText::Format(format, args));
    }
    Internal_Log(logType, options, text, context);
}

void DebugLogHandler::LogException(sr::Object* exception, sr::Object* context)
{
    if (exception == nullptr)
        sr::Raise(sr::NewArgumentNullException("exception"));
    Internal_LogException(exception, context);
}

// ---------------------------------------------------------------------------

ScriptLogger* ScriptLogger::New(sr::Object* handler)
{
    auto* logger = static_cast<ScriptLogger*>(sr::NewObject(sr::ClassOf<ScriptLogger>::Get()));
    sr::WriteBarrier(&logger->m_LogHandler, handler);
    logger->m_LogEnabled = true;
    logger->m_FilterLogType = LogType::Log;
    return logger;
}

bool ScriptLogger::IsLogTypeAllowed(LogType logType)
{
    if (!m_LogEnabled)
        return false;
    if (logType == LogType::Exception)
        return true;
    if (m_FilterLogType != LogType::Exception)
        return static_cast<int32_t>(logType) <= static_cast<int32_t>(m_FilterLogType);
    return false;
}

String* ScriptLogger::GetString(sr::Object* message)
{
    if (message == nullptr)
        return QueltString(kNullText);
    if (message->klass == sr::FindClassAnywhere("System", "String"))
        return static_cast<String*>(message);
    return ScriptText::NewString(ScriptText::ObjectToText(message));
}

void ScriptLogger::Log(LogType logType, sr::Object* message)
{
    if (IsLogTypeAllowed(logType))
        LogHandlerCalls::LogFormat(m_LogHandler, logType, nullptr, PlainFormat(), OneElementArray(GetString(message)));
}

void ScriptLogger::LogWithContext(LogType logType, sr::Object* message, sr::Object* context)
{
    if (IsLogTypeAllowed(logType))
        LogHandlerCalls::LogFormat(m_LogHandler, logType, context, PlainFormat(), OneElementArray(GetString(message)));
}

void ScriptLogger::LogFormat(LogType logType, String* format, Array* args)
{
    if (IsLogTypeAllowed(logType))
        LogHandlerCalls::LogFormat(m_LogHandler, logType, nullptr, format, args);
}

void ScriptLogger::LogFormatWithContext(LogType logType, sr::Object* context, String* format, Array* args)
{
    if (IsLogTypeAllowed(logType))
        LogHandlerCalls::LogFormat(m_LogHandler, logType, context, format, args);
}

void ScriptLogger::LogException(sr::Object* exception, sr::Object* context)
{
    if (m_LogEnabled)
        LogHandlerCalls::LogException(m_LogHandler, exception, context);
}

// ---------------------------------------------------------------------------

ScriptLogger* Debug::s_Logger = nullptr;

ScriptLogger* Debug::get_queltLogger()
{
    // Made on first use and kept (a static field, so the collector keeps it).
    if (s_Logger == nullptr)
        sr::WriteBarrier(&s_Logger, ScriptLogger::New(sr::NewObject(sr::ClassOf<DebugLogHandler>::Get())));
    return s_Logger;
}

void Debug::Log(sr::Object* message) { get_queltLogger()->Log(LogType::Log, message); }
void Debug::LogContext(sr::Object* message, sr::Object* context) { get_queltLogger()->LogWithContext(LogType::Log, message, context); }
void Debug::LogFormat(String* format, Array* args) { get_queltLogger()->LogFormat(LogType::Log, format, args); }
void Debug::LogFormatContext(sr::Object* context, String* format, Array* args) { get_queltLogger()->LogFormatWithContext(LogType::Log, context, format, args); }
void Debug::LogError(sr::Object* message) { get_queltLogger()->Log(LogType::Error, message); }
void Debug::LogErrorContext(sr::Object* message, sr::Object* context) { get_queltLogger()->LogWithContext(LogType::Error, message, context); }
void Debug::LogErrorFormat(String* format, Array* args) { get_queltLogger()->LogFormat(LogType::Error, format, args); }
void Debug::LogErrorFormatContext(sr::Object* context, String* format, Array* args) { get_queltLogger()->LogFormatWithContext(LogType::Error, context, format, args); }
void Debug::LogWarning(sr::Object* message) { get_queltLogger()->Log(LogType::Warning, message); }
void Debug::LogWarningContext(sr::Object* message, sr::Object* context) { get_queltLogger()->LogWithContext(LogType::Warning, message, context); }
void Debug::LogWarningFormat(String* format, Array* args) { get_queltLogger()->LogFormat(LogType::Warning, format, args); }
void Debug::LogWarningFormatContext(sr::Object* context, String* format, Array* args) { get_queltLogger()->LogFormatWithContext(LogType::Warning, context, format, args); }
void Debug::LogAssertion(sr::Object* message) { get_queltLogger()->Log(LogType::Assert, message); }
void Debug::LogAssertionContext(sr::Object* message, sr::Object* context) { get_queltLogger()->LogWithContext(LogType::Assert, message, context); }
void Debug::LogAssertionFormat(String* format, Array* args) { get_queltLogger()->LogFormat(LogType::Assert, format, args); }
void Debug::LogAssertionFormatContext(sr::Object* context, String* format, Array* args) { get_queltLogger()->LogFormatWithContext(LogType::Assert, context, format, args); }
void Debug::LogException(sr::Object* exception) { get_queltLogger()->LogException(exception, nullptr); }
void Debug::LogExceptionContext(sr::Object* exception, sr::Object* context) { get_queltLogger()->LogException(exception, context); }

void Debug::LogFormatWithOptions(LogType logType, LogOption options, sr::Object* context, String* format, Array* args)
{
    ScriptLogger* logger = get_queltLogger();
    if (IsDefaultHandler(logger->m_LogHandler))
        static_cast<DebugLogHandler*>(logger->m_LogHandler)->LogFormatWithOptions(logType, options, context, format, args);
    else
        logger->LogFormatWithContext(logType, context, format, args);
}

void Debug::Assert(bool condition)
{
    if (!condition)
        get_queltLogger()->Log(LogType::Assert, QueltString(kAssertionFailed));
}
void Debug::AssertContext(bool condition, sr::Object* context)
{
    if (!condition)
        get_queltLogger()->LogWithContext(LogType::Assert, QueltString(kAssertionFailed), context);
}
void Debug::AssertMessage(bool condition, sr::Object* message)
{
    if (!condition)
        get_queltLogger()->Log(LogType::Assert, message);
}
void Debug::AssertMessageContext(bool condition, sr::Object* message, sr::Object* context)
{
    if (!condition)
        get_queltLogger()->LogWithContext(LogType::Assert, message, context);
}
void Debug::AssertFormat(bool condition, String* format, Array* args)
{
    if (!condition)
        get_queltLogger()->LogFormat(LogType::Assert, format, args);
}
void Debug::AssertFormatContext(bool condition, sr::Object* context, String* format, Array* args)
{
    if (!condition)
        LogHandlerCalls::LogFormat(get_queltLogger(), LogType::Assert, context, format, args);
}

bool Debug::CallOverridenDebugHandler(sr::Object* exception, sr::Object* obj)
{
    ScriptLogger* logger = get_queltLogger();
    if (IsDefaultHandler(logger->m_LogHandler))
        return false;
    logger->LogException(exception, obj);
    return true;
}

void Debug::DrawLine(Vector3 start, Vector3 end, Color color, float duration, bool depthTest)
{
    QUELT_SCRIPT_ICALL(void (*)(Vector3*, Vector3*, Color*, float, bool), "QueltEngine.Debug::DrawLine_Injected")(&start, &end, &color, duration,
                                                                                                              depthTest);
}
void Debug::DrawRay(Vector3 start, Vector3 dir, Color color, float duration, bool depthTest)
{
    DrawLine(start, Vector3{start.x + dir.x, start.y + dir.y, start.z + dir.z}, color, duration, depthTest);
}
void Debug::Break() { QUELT_SCRIPT_ICALL(void (*)(), "QueltEngine.Debug::Break")(); }
void Debug::DebugBreak() { QUELT_SCRIPT_ICALL(void (*)(), "QueltEngine.Debug::DebugBreak")(); }
void Debug::ClearDeveloperConsole() { QUELT_SCRIPT_ICALL(void (*)(), "QueltEngine.Debug::ClearDeveloperConsole")(); }
bool Debug::get_developerConsoleVisible() { return QUELT_SCRIPT_ICALL(bool (*)(), "QueltEngine.Debug::get_developerConsoleVisible")(); }
void Debug::set_developerConsoleVisible(bool value) { QUELT_SCRIPT_ICALL(void (*)(bool), "QueltEngine.Debug::set_developerConsoleVisible")(value); }
bool Debug::get_isDebugBuild() { return QUELT_SCRIPT_ICALL(bool (*)(), "QueltEngine.Debug::get_isDebugBuild")(); }
void Debug::OpenConsoleFile() { QUELT_SCRIPT_ICALL(void (*)(), "QueltEngine.Debug::OpenConsoleFile")(); }
void Debug::GetDiagnosticSwitches(sr::Object* list) { QUELT_SCRIPT_ICALL(void (*)(sr::Object*), "QueltEngine.Debug::GetDiagnosticSwitches")(list); }
sr::Object* Debug::GetDiagnosticSwitch(String* name)
{
    return QUELT_SCRIPT_ICALL(sr::Object* (*)(String*), "QueltEngine.Debug::GetDiagnosticSwitch")(name);
}
void Debug::SetDiagnosticSwitch(String* name, sr::Object* value, bool setPersistent)
{
    QUELT_SCRIPT_ICALL(void (*)(String*, sr::Object*, bool), "QueltEngine.Debug::SetDiagnosticSwitch")(name, value, setPersistent);
}

// ---------------------------------------------------------------------------

ScriptAssertionException* ScriptAssertionException::New(String* message, String* userMessage)
{
    sr::Image* core = sr::FindImage("QueltEngine.CoreModule.dll");
    auto* e = static_cast<ScriptAssertionException*>(sr::NewObject(sr::ClassFromName(core, "QueltEngine", "ScriptAssertionException")));
    // The message a catcher reads: the failure, then the caller's own text on a line of its own.
    std::string text = sr::StringToUtf8(message);
    if (userMessage != nullptr)
        text += "\n" + sr::StringToUtf8(userMessage);
    sr::WriteBarrier(&e->_message, ScriptText::NewString(text));
    sr::WriteBarrier(&e->m_UserMessage, userMessage);
    return e;
}

bool ScriptAssert::raiseExceptions = true;

void ScriptAssert::Fail(String* message, String* userMessage)
{
    if (raiseExceptions)
        sr::Raise(ScriptAssertionException::New(message, userMessage));
    std::string text = message ? sr::StringToUtf8(message) : std::string(kAssertionFailedDefault);
    if (userMessage != nullptr)
        text = sr::StringToUtf8(userMessage) + "\n" + text;
    Debug::LogAssertion(ScriptText::NewString(text));
}

String* ScriptAssert::GetEqualityMessage(sr::Object* actual, sr::Object* expected, bool expectEqual)
{
    const std::string first = std::string("Values are ") + (expectEqual ? "not equal." : "equal.");
    const std::string detail = "Expected: " + ScriptText::ObjectToText(actual) + " " + (expectEqual ? "==" : "!=") + " " +
                               ScriptText::ObjectToText(expected);
    return ScriptText::NewString("Assertion failure. " + first + "\n" + detail);
}

void ScriptAssert::AreEqualObjects(sr::Object* actual, sr::Object* expected, String* message)
{
    // Engine objects compare as the script side sees them: destroyed ones equal null.
    auto* a = static_cast<QueltEngine::Object*>(actual);
    auto* b = static_cast<QueltEngine::Object*>(expected);
    const bool equal = (QueltEngine::Object::IsNull(a) && QueltEngine::Object::IsNull(b)) || a == b;
    if (!equal)
        Fail(GetEqualityMessage(actual, expected, true), message);
}

void ScriptAssert::AreEqualInts(int32_t expected, int32_t actual)
{
    if (expected == actual)
        return;
    sr::Class* i4 = sr::PrimitiveClass(sr::ElementType::I4);
    Fail(GetEqualityMessage(sr::Box(i4, &actual), sr::Box(i4, &expected), true), nullptr);
}

// ---------------------------------------------------------------------------

void QueltLogWriter::WriteStringToQueltLog(String* s)
{
    // Console text goes out piece by piece, as written; a null piece prints nothing.
    if (s == nullptr)
        return;
    QUELT_SCRIPT_ICALL(void (*)(String*), "QueltEngine.QueltLogWriter::WriteStringToQueltLogImpl")(s);
}

namespace Profiling {
void Profiler::BeginSample(String* name) { BeginSampleWithTarget(name, nullptr); }
void Profiler::BeginSampleWithTarget(String* name, sr::Object* targetObject)
{
    QUELT_SCRIPT_ICALL(void (*)(String*, sr::Object*), "QueltEngine.Profiling.Profiler::BeginSampleImpl")(name, targetObject);
}
void Profiler::EndSample() { QUELT_SCRIPT_ICALL(void (*)(), "QueltEngine.Profiling.Profiler::EndSample")(); }
int64_t Profiler::GetTotalAllocatedMemoryLong()
{
    return QUELT_SCRIPT_ICALL(int64_t (*)(), "QueltEngine.Profiling.Profiler::GetTotalAllocatedMemoryLong")();
}
} // namespace Profiling

namespace Diagnostics {
void Utils::ForceCrash(int32_t crashCategory)
{
    QUELT_SCRIPT_ICALL(void (*)(int32_t), "QueltEngine.Diagnostics.Utils::ForceCrash")(crashCategory);
}
} // namespace Diagnostics

} // namespace QueltEngine

using scriptruntime::TypeRef;
namespace {
constexpr const char* kCore = "QueltEngine.CoreModule.dll";
constexpr uint16_t kAbstract = scriptruntime::kMethodAttrPublic | scriptruntime::kMethodAttrVirtual | scriptruntime::kMethodAttrAbstract;
constexpr uint16_t kVirtual = scriptruntime::kMethodAttrPublic | scriptruntime::kMethodAttrVirtual;
TypeRef ObjectType() { return TypeRef::Primitive(scriptruntime::ElementType::Object); }
TypeRef LogTypeRef() { return scriptruntime::TypeOf<QueltEngine::LogType>(); }
TypeRef StringType() { return TypeRef::Primitive(scriptruntime::ElementType::String); }
TypeRef ObjectArray() { return TypeRef::ArrayOf(ObjectType()); }
TypeRef VoidType() { return TypeRef::Primitive(scriptruntime::ElementType::Void); }
} // namespace

QUELT_SCRIPT_CLASS(QueltEngine::LogType, kCore, "QueltEngine", "LogType") {}
QUELT_SCRIPT_CLASS(QueltEngine::LogOption, kCore, "QueltEngine", "LogOption") {}
QUELT_SCRIPT_CLASS(QueltEngine::Color, kCore, "QueltEngine", "Color")
{
    using C = QueltEngine::Color;
    decl.Field<&C::r>("r").Field<&C::g>("g").Field<&C::b>("b").Field<&C::a>("a");
}
QUELT_SCRIPT_CLASS(QueltEngine::IScriptLogHandler, kCore, "QueltEngine", "IScriptLogHandler")
{
    decl.Interface()
        .RawMethod("LogFormat", {LogTypeRef(), ObjectType(), StringType(), ObjectArray()}, VoidType(), nullptr, kAbstract)
        .RawMethod("LogException", {TypeRef::Named("System", "Exception"), ObjectType()}, VoidType(), nullptr, kAbstract);
}
QUELT_SCRIPT_CLASS(QueltEngine::IScriptLogger, kCore, "QueltEngine", "IScriptLogger")
{
    decl.Interface().Implements(TypeRef{scriptruntime::ElementType::Class, [] { return scriptruntime::ClassOf<QueltEngine::IScriptLogHandler>::Get(); }});
}
QUELT_SCRIPT_CLASS(QueltEngine::DebugLogHandler, kCore, "QueltEngine", "DebugLogHandler")
{
    using H = QueltEngine::DebugLogHandler;
    decl.Sealed()
        .Implements("QueltEngine", "IScriptLogHandler")
        .Method<&H::LogFormat>("LogFormat", {"logType", "context", "format", "args"}, kVirtual)
        .Method<&H::LogFormatWithOptions>("LogFormat", {"logType", "logOptions", "context", "format", "args"})
        .Method<&H::LogException>("LogException", {"exception", "context"}, kVirtual)
        .Method<&H::Internal_Log>("Internal_Log", {"level", "options", "msg", "obj"})
        .Method<&H::Internal_LogException>("Internal_LogException", {"exception", "obj"});
}
QUELT_SCRIPT_CLASS(QueltEngine::ScriptLogger, kCore, "QueltEngine", "ScriptLogger")
{
    using L = QueltEngine::ScriptLogger;
    decl.Implements("QueltEngine", "IScriptLogger")
        .Field<&L::m_LogHandler>("<logHandler>k__BackingField", scriptruntime::kFieldAttrPrivate)
        .Field<&L::m_LogEnabled>("<logEnabled>k__BackingField", scriptruntime::kFieldAttrPrivate)
        .Field<&L::m_FilterLogType>("<filterLogType>k__BackingField", scriptruntime::kFieldAttrPrivate)
        .Property<&L::get_logHandler, &L::set_logHandler>("logHandler")
        .Property<&L::get_logEnabled, &L::set_logEnabled>("logEnabled")
        .Property<&L::get_filterLogType, &L::set_filterLogType>("filterLogType")
        .Method<&L::IsLogTypeAllowed>("IsLogTypeAllowed", {"logType"})
        .Method<&L::GetString>("GetString", {"message"})
        .Method<&L::Log>("Log", {"logType", "message"})
        .Method<&L::LogWithContext>("Log", {"logType", "message", "context"})
        .Method<&L::LogFormat>("LogFormat", {"logType", "format", "args"})
        .Method<&L::LogFormatWithContext>("LogFormat", {"logType", "context", "format", "args"}, kVirtual)
        .Method<&L::LogException>("LogException", {"exception", "context"}, kVirtual);
}
QUELT_SCRIPT_CLASS(QueltEngine::Debug, kCore, "QueltEngine", "Debug")
{
    using D = QueltEngine::Debug;
    decl.Sealed()
        .StaticField("s_Logger", &D::s_Logger, scriptruntime::kFieldAttrPrivate)
        .Method<&D::get_queltLogger>("get_queltLogger")
        .Method<&D::get_logger>("get_logger")
        .Method<&D::Log>("Log", {"message"})
        .Method<&D::LogContext>("Log", {"message", "context"})
        .Method<&D::LogFormat>("LogFormat", {"format", "args"})
        .Method<&D::LogFormatContext>("LogFormat", {"context", "format", "args"})
        .Method<&D::LogError>("LogError", {"message"})
        .Method<&D::LogErrorContext>("LogError", {"message", "context"})
        .Method<&D::LogErrorFormat>("LogErrorFormat", {"format", "args"})
        .Method<&D::LogErrorFormatContext>("LogErrorFormat", {"context", "format", "args"})
        .Method<&D::LogWarning>("LogWarning", {"message"})
        .Method<&D::LogWarningContext>("LogWarning", {"message", "context"})
        .Method<&D::LogWarningFormat>("LogWarningFormat", {"format", "args"})
        .Method<&D::LogWarningFormatContext>("LogWarningFormat", {"context", "format", "args"})
        .Method<&D::LogAssertion>("LogAssertion", {"message"})
        .Method<&D::LogAssertionContext>("LogAssertion", {"message", "context"})
        .Method<&D::LogAssertionFormat>("LogAssertionFormat", {"format", "args"})
        .Method<&D::LogAssertionFormatContext>("LogAssertionFormat", {"context", "format", "args"})
        .Method<&D::LogException>("LogException", {"exception"})
        .Method<&D::LogExceptionContext>("LogException", {"exception", "context"})
        .Method<&D::LogFormatWithOptions>("LogFormat", {"logType", "logOptions", "context", "format", "args"})
        .Method<&D::Assert>("Assert", {"condition"})
        .Method<&D::AssertContext>("Assert", {"condition", "context"})
        .Method<&D::AssertMessage>("Assert", {"condition", "message"})
        .Method<&D::AssertMessageContext>("Assert", {"condition", "message", "context"})
        .Method<&D::AssertFormat>("AssertFormat", {"condition", "format", "args"})
        .Method<&D::AssertFormatContext>("AssertFormat", {"condition", "context", "format", "args"})
        .Method<&D::CallOverridenDebugHandler>("CallOverridenDebugHandler", {"exception", "obj"})
        .Method<&D::DrawLine>("DrawLine", {"start", "end", "color", "duration", "depthTest"})
        .Method<&D::DrawRay>("DrawRay", {"start", "dir", "color", "duration", "depthTest"})
        .Method<&D::Break>("Break")
        .Method<&D::DebugBreak>("DebugBreak")
        .Method<&D::ClearDeveloperConsole>("ClearDeveloperConsole")
        .Property<&D::get_developerConsoleVisible, &D::set_developerConsoleVisible>("developerConsoleVisible")
        .ReadOnlyProperty<&D::get_isDebugBuild>("isDebugBuild")
        .Method<&D::OpenConsoleFile>("OpenConsoleFile")
        .Method<&D::GetDiagnosticSwitches>("GetDiagnosticSwitches", {"list"})
        .Method<&D::GetDiagnosticSwitch>("GetDiagnosticSwitch", {"name"})
        .Method<&D::SetDiagnosticSwitch>("SetDiagnosticSwitch", {"name", "value", "setPersistent"});
}
QUELT_SCRIPT_CLASS(QueltEngine::ScriptAssertionException, kCore, "QueltEngine", "ScriptAssertionException")
{
    decl.Parent<System::Exception>().Field<&QueltEngine::ScriptAssertionException::m_UserMessage>("m_UserMessage",
                                                                                                  scriptruntime::kFieldAttrPrivate);
}
QUELT_SCRIPT_CLASS(QueltEngine::ScriptAssert, kCore, "QueltEngine", "ScriptAssert")
{
    using A = QueltEngine::ScriptAssert;
    decl.StaticField("raiseExceptions", &A::raiseExceptions)
        .Method<&A::Fail>("Fail", {"message", "userMessage"})
        .Method<&A::AreEqualObjects>("AreEqual", {"actual", "expected", "message"})
        .Method<&A::AreEqualInts>("AreEqual", {"expected", "actual"});
}
QUELT_SCRIPT_CLASS(QueltEngine::QueltLogWriter, kCore, "QueltEngine", "QueltLogWriter")
{
    decl.Method<&QueltEngine::QueltLogWriter::WriteStringToQueltLog>("WriteStringToQueltLog", {"s"});
}
QUELT_SCRIPT_CLASS(QueltEngine::Profiling::Profiler, kCore, "QueltEngine.Profiling", "Profiler")
{
    using P = QueltEngine::Profiling::Profiler;
    decl.Sealed()
        .Method<&P::BeginSample>("BeginSample", {"name"})
        .Method<&P::BeginSampleWithTarget>("BeginSample", {"name", "targetObject"})
        .Method<&P::EndSample>("EndSample")
        .Method<&P::GetTotalAllocatedMemoryLong>("GetTotalAllocatedMemoryLong");
}
QUELT_SCRIPT_CLASS(QueltEngine::Diagnostics::Utils, kCore, "QueltEngine.Diagnostics", "Utils")
{
    decl.Method<&QueltEngine::Diagnostics::Utils::ForceCrash>("ForceCrash", {"crashCategory"});
}
