// Script-side classes of the core module that the engine's script bridge
// calls or reads when the scripts are loaded: the stack-trace formatter, the unhandled-exception catcher, the synchronization
// context, the component attributes and the engine's exception class.
#include <string>

#include "Platform/ScriptRuntime/ClassDecl.h"
#include "Platform/ScriptRuntime/Corlib.h"
#include "Platform/ScriptRuntime/Reflection.h"
#include "ScriptAPI/Core/QueltEngineDebug.h"
#include "ScriptAPI/Core/QueltEngineSynchronizationContext.h"

namespace QueltEngine {

using scriptruntime::Object;
using scriptruntime::String;

namespace {
String* NewString(const std::string& text)
{
    return scriptruntime::NewStringUtf8(text.data(), text.size());
}
} // namespace

struct StackTraceUtility : Object {
    static std::string& ProjectFolder()
    {
        static std::string folder;
        return folder;
    }

    // The script frames of the calling thread, innermost first, one per line
    // as "Namespace.Class:Method (parameters)"; the formatter's own frames are left out.
    static String* ExtractStackTrace() { return NewString(Format(scriptruntime::CurrentStackTrace())); }

    static void ExtractStringFromExceptionInternal(Object* exception, String*& message, String*& stackTrace)
    {
        std::string text;
        if (exception != nullptr)
        {
            text = scriptruntime::TypeGetName(&exception->klass->byvalType);
            const std::string own = scriptruntime::ExceptionMessage(exception);
            if (!own.empty())
                text += ": " + own;
        }
        scriptruntime::WriteBarrier(&message, NewString(text));
        scriptruntime::WriteBarrier(&stackTrace, NewString(Format(scriptruntime::ExceptionStackTrace(exception))));
    }

    static void SetProjectFolder(String* folder) { ProjectFolder() = scriptruntime::StringToUtf8(folder); }

    // "  at Ns.Class.Method (args) [0x00000] in <file>:0" -> "Ns.Class:Method (args)".
    static std::string Format(const std::string& runtimeTrace)
    {
        std::string out;
        size_t start = 0;
        while (start < runtimeTrace.size())
        {
            size_t end = runtimeTrace.find('\n', start);
            if (end == std::string::npos)
                end = runtimeTrace.size();
            std::string line = runtimeTrace.substr(start, end - start);
            start = end + 1;
            if (line.rfind("  at ", 0) == 0)
                line.erase(0, 5);
            const size_t location = line.find(" [0x");
            if (location != std::string::npos)
                line.erase(location);
            const size_t open = line.find(" (");
            const size_t dot = line.rfind('.', open);
            if (open == std::string::npos || dot == std::string::npos)
                continue;
            line[dot] = ':';
            if (line.rfind("QueltEngine.StackTraceUtility:", 0) == 0)
                continue;
            out += line;
            out += '\n';
        }
        return out;
    }
};

// Exceptions no script code caught: each of the chain goes to the engine log,
// outermost first, then to the engine's crash handling, which stops the
// process only when called on the main thread.
struct UnhandledExceptionHandler : Object {
    static uint32_t& HandlerHandle()
    {
        static uint32_t handle = 0;
        return handle;
    }

    // Adds the one cached handler to the domain's event (again on every call).
    static void RegisterUECatcher()
    {
        Object* handler = HandlerHandle() ? scriptruntime::GCHandleGetTarget(HandlerHandle()) : nullptr;
        if (handler == nullptr)
        {
            scriptruntime::Method* method = nullptr;
            for (scriptruntime::Method* m : scriptruntime::ClassOf<UnhandledExceptionHandler>::Get()->methods)
                if (m->name == "HandleUnhandledException")
                    method = m;
            handler = scriptruntime::DelegateCreate(scriptruntime::ClassOf<System::UnhandledExceptionEventHandler>::Get(), nullptr, method);
            if (HandlerHandle())
                scriptruntime::GCHandleFree(HandlerHandle());
            HandlerHandle() = scriptruntime::GCHandleNew(handler, false);
        }
        scriptruntime::AppDomainAddUnhandledException(handler);
    }

    static void HandleUnhandledException(Object* sender, Object* args)
    {
        (void)sender;
        if (args == nullptr)
            scriptruntime::Throw("System", "NullReferenceException", "Object reference not set to an instance of an object");
        Object* thrown = static_cast<System::UnhandledExceptionEventArgs*>(args)->_Exception;
        scriptruntime::Class* exceptionClass = scriptruntime::FindClassAnywhere("System", "Exception");
        if (thrown != nullptr && scriptruntime::ClassIsSubclassOf(thrown->klass, exceptionClass, false))
        {
            PrintException(thrown);
            iOSNativeUnhandledExceptionHandler(NewString(scriptruntime::TypeGetName(&thrown->klass->byvalType)),
                                               NewString(scriptruntime::ExceptionMessage(thrown)),
                                               NewString(scriptruntime::ExceptionStackTrace(thrown)));
            return;
        }
        iOSNativeUnhandledExceptionHandler(nullptr, nullptr, nullptr);
    }

    static void PrintException(Object* exception)
    {
        for (Object* e = exception; e != nullptr; e = static_cast<System::Exception*>(e)->_innerException)
            Debug::LogException(e);
    }

    static int32_t iOSNativeUnhandledExceptionHandler(String* type, String* message, String* stackTrace)
    {
        return QUELT_SCRIPT_ICALL(int32_t (*)(String*, String*, String*),
                                  "QueltEngine.UnhandledExceptionHandler::iOSNativeUnhandledExceptionHandler(System.String,System.String,System.String)")(
            type, message, stackTrace);
    }
};

// The script class the engine finds by name; the context itself is the
// engine-side queue of QueltEngineSynchronizationContext.h.
struct QueltSynchronizationContextEntry : Object {};

struct RequireComponent : System::Attribute {
    Object* m_Type0;
    Object* m_Type1;
    Object* m_Type2;
};

struct DisallowMultipleComponent : System::Attribute {};

struct QueltException : System::Exception {};

} // namespace QueltEngine

QUELT_SCRIPT_CLASS(QueltEngine::StackTraceUtility, "QueltEngine.CoreModule.dll", "QueltEngine", "StackTraceUtility")
{
    using S = QueltEngine::StackTraceUtility;
    decl.Method<&S::ExtractStackTrace>("ExtractStackTrace")
        .Method<&S::ExtractStringFromExceptionInternal>("ExtractStringFromExceptionInternal", {"exceptiono", "message", "stackTrace"})
        .Method<&S::SetProjectFolder>("SetProjectFolder", {"folder"});
}
QUELT_SCRIPT_CLASS(QueltEngine::UnhandledExceptionHandler, "QueltEngine.CoreModule.dll", "QueltEngine", "UnhandledExceptionHandler")
{
    using U = QueltEngine::UnhandledExceptionHandler;
    decl.Method<&U::RegisterUECatcher>("RegisterUECatcher")
        .Method<&U::HandleUnhandledException>("HandleUnhandledException", {"sender", "args"}, scriptruntime::kMethodAttrPublic)
        .Method<&U::PrintException>("PrintException", {"exception"})
        .Method<&U::iOSNativeUnhandledExceptionHandler>("iOSNativeUnhandledExceptionHandler",
                                                        {"managedExceptionType", "managedExceptionMessage", "managedExceptionStack"});
}
QUELT_SCRIPT_CLASS(QueltEngine::QueltSynchronizationContextEntry, "QueltEngine.CoreModule.dll", "QueltEngine", "QueltSynchronizationContext")
{
    using C = QueltEngine::QueltSynchronizationContext;
    decl.Method<&C::InitializeSynchronizationContext>("InitializeSynchronizationContext")
        .Method<&C::ExecuteTasks>("ExecuteTasks")
        .Method<&C::ExecutePendingTasks>("ExecutePendingTasks", {"millisecondsTimeout"});
}
QUELT_SCRIPT_CLASS(QueltEngine::RequireComponent, "QueltEngine.CoreModule.dll", "QueltEngine", "RequireComponent")
{
    using R = QueltEngine::RequireComponent;
    decl.Parent<System::Attribute>()
        .Field<&R::m_Type0>("m_Type0")
        .Field<&R::m_Type1>("m_Type1")
        .Field<&R::m_Type2>("m_Type2")
        .Attribute<System::AttributeUsageAttribute>([](System::AttributeUsageAttribute* u) {
            u->m_attributeTarget = 4;
            u->m_allowMultiple = true;
            u->m_inherited = true;
        });
}
QUELT_SCRIPT_CLASS(QueltEngine::DisallowMultipleComponent, "QueltEngine.CoreModule.dll", "QueltEngine", "DisallowMultipleComponent")
{
    // No usage declaration of its own: valid everywhere, inherited.
    decl.Parent<System::Attribute>();
}
QUELT_SCRIPT_CLASS(QueltEngine::QueltException, "QueltEngine.CoreModule.dll", "QueltEngine", "QueltException")
{
    decl.Parent<System::Exception>();
}
