#include "ScriptingTestSupport.h"

#include "Platform/ScriptRuntime/Corlib.h"

#include <cstring>

namespace
{
void Capture(const LogEntry& entry, LogType, bool)
{
    Captured().push_back({entry.message ? entry.message : "", entry.secondText ? entry.secondText : "",
        entry.strippedStacktrace ? entry.strippedStacktrace : "", entry.stacktrace ? entry.stacktrace : "", entry.mode, entry.instanceID});
}
} // namespace

std::vector<CapturedEntry>& Captured()
{
    static std::vector<CapturedEntry> entries;
    return entries;
}

int CountCaptured(const std::string& message)
{
    int n = 0;
    for (const auto& e : Captured())
        if (e.message == message)
            ++n;
    return n;
}

namespace TestScripts
{
bool g_DebugHandlerTakes = false;
int g_DebugHandlerCalls = 0;
ScriptingObjectPtr g_DebugHandlerContext = nullptr;
bool g_ExtractThrows = false;
const char* g_ManagedStackTrace = "";
extern std::string g_ProjectFolder;

using scriptruntime::Object;
using scriptruntime::String;

struct EngineObject : Object
{
    void* m_CachedPtr;
};

struct Debug : Object
{
    static bool CallOverridenDebugHandler(Object* exception, Object* context)
    {
        ++g_DebugHandlerCalls;
        g_DebugHandlerContext = context;
        return g_DebugHandlerTakes;
    }
};

struct StackTraceUtility : Object
{
    static String* ExtractStackTrace()
    {
        return scriptruntime::NewStringUtf8(g_ManagedStackTrace, std::strlen(g_ManagedStackTrace));
    }
    static void ExtractStringFromExceptionInternal(Object* exception, String*& message, String*& trace)
    {
        if (g_ExtractThrows)
            scriptruntime::Throw("System", "InvalidOperationException", "broken formatter");
        std::string text = scriptruntime::ExceptionMessage(exception);
        message = scriptruntime::NewStringUtf8(text.data(), text.size());
        std::string t = scriptruntime::ExceptionStackTrace(exception);
        trace = scriptruntime::NewStringUtf8(t.data(), t.size());
    }
    static void SetProjectFolder(String* folder) { g_ProjectFolder = scriptruntime::StringToUtf8(folder); }
};

struct RequireComponent : System::Attribute
{
    Object* m_Type0;
    Object* m_Type1;
    Object* m_Type2;
};

struct DefaultExecutionOrder : System::Attribute
{
    int32_t m_Order;
};
} // namespace TestScripts

QUELT_SCRIPT_CLASS(TestScripts::EngineObject, "QueltEngine.CoreModule.dll", "QueltEngine", "Object")
{
    decl.Field<&TestScripts::EngineObject::m_CachedPtr>("m_CachedPtr");
}
QUELT_SCRIPT_CLASS(TestScripts::Debug, "QueltEngine.CoreModule.dll", "QueltEngine", "Debug")
{
    decl.Method<&TestScripts::Debug::CallOverridenDebugHandler>("CallOverridenDebugHandler", {"exception", "context"});
}
QUELT_SCRIPT_CLASS(TestScripts::StackTraceUtility, "QueltEngine.CoreModule.dll", "QueltEngine", "StackTraceUtility")
{
    decl.Method<&TestScripts::StackTraceUtility::ExtractStackTrace>("ExtractStackTrace")
        .Method<&TestScripts::StackTraceUtility::ExtractStringFromExceptionInternal>("ExtractStringFromExceptionInternal")
        .Method<&TestScripts::StackTraceUtility::SetProjectFolder>("SetProjectFolder");
}
QUELT_SCRIPT_CLASS(TestScripts::RequireComponent, "QueltEngine.CoreModule.dll", "QueltEngine", "RequireComponent")
{
    decl.Parent<System::Attribute>()
        .Field<&TestScripts::RequireComponent::m_Type0>("m_Type0")
        .Field<&TestScripts::RequireComponent::m_Type1>("m_Type1")
        .Field<&TestScripts::RequireComponent::m_Type2>("m_Type2")
        .Attribute<System::AttributeUsageAttribute>([](System::AttributeUsageAttribute* u) {
            u->m_attributeTarget = 4;
            u->m_allowMultiple = true;
            u->m_inherited = true;
        });
}
QUELT_SCRIPT_CLASS(TestScripts::DefaultExecutionOrder, "QueltEngine.CoreModule.dll", "QueltEngine", "DefaultExecutionOrder")
{
    decl.Parent<System::Attribute>()
        .Field<&TestScripts::DefaultExecutionOrder::m_Order>("m_Order")
        .Attribute<System::AttributeUsageAttribute>([](System::AttributeUsageAttribute* u) {
            u->m_attributeTarget = 4;
            u->m_inherited = false;
        });
}
// No usage declaration of its own: valid everywhere, inherited.
QUELT_SCRIPT_METADATA_CLASS("QueltEngine.CoreModule.dll", "QueltEngine", "DisallowMultipleComponent")
{
    decl.Parent("System", "Attribute");
}
QUELT_SCRIPT_METADATA_CLASS("QueltEngine.CoreModule.dll", "QueltEngine", "MonoBehaviour")
{
    decl.Parent("QueltEngine", "Object");
}

namespace TestScripts
{
int g_UECatcherCalls = 0;
int g_SyncContextCalls = 0;
std::string g_ProjectFolder;
struct UnhandledExceptionHandler : scriptruntime::Object
{
    static void RegisterUECatcher() { ++g_UECatcherCalls; }
};
struct QueltSynchronizationContext : scriptruntime::Object
{
    static void InitializeSynchronizationContext() { ++g_SyncContextCalls; }
    static void ExecuteTasks() {}
};
} // namespace TestScripts

QUELT_SCRIPT_CLASS(TestScripts::UnhandledExceptionHandler, "QueltEngine.CoreModule.dll", "QueltEngine", "UnhandledExceptionHandler")
{
    decl.Method<&TestScripts::UnhandledExceptionHandler::RegisterUECatcher>("RegisterUECatcher");
}
QUELT_SCRIPT_CLASS(TestScripts::QueltSynchronizationContext, "QueltEngine.CoreModule.dll", "QueltEngine", "QueltSynchronizationContext")
{
    decl.Method<&TestScripts::QueltSynchronizationContext::InitializeSynchronizationContext>("InitializeSynchronizationContext")
        .Method<&TestScripts::QueltSynchronizationContext::ExecuteTasks>("ExecuteTasks");
}
QUELT_SCRIPT_METADATA_CLASS("QueltEngine.CoreModule.dll", "QueltEngine", "QueltException")
{
    decl.Parent("System", "Exception");
}

// The main engine assembly keeps one class; the rest moved into the core module.
QUELT_SCRIPT_METADATA_CLASS("QueltEngine.dll", "QueltEngine", "ScriptingUtility") {}

void ScriptingTest::SetUp()
{
    scriptruntime::CreateRootDomain("test");
    ScriptingImagePtr main = scriptruntime::LoadAssembly("QueltEngine.dll");
    coreModule = scriptruntime::LoadAssembly("QueltEngine.CoreModule.dll");
    manager = new TestScriptingManager();
    manager->AddSlot("QueltEngine.dll", main, 0);
    manager->AddSlot("QueltEngine.CoreModule.dll", coreModule, 2);
    RegisterLogCallback(&Capture);
    GetCoreScriptingClasses();
    Captured().clear();
    TestScripts::g_DebugHandlerTakes = false;
    TestScripts::g_DebugHandlerCalls = 0;
    TestScripts::g_DebugHandlerContext = nullptr;
    TestScripts::g_ExtractThrows = false;
    TestScripts::g_ManagedStackTrace = "";
}

void ScriptingTest::TearDown()
{
    UnregisterLogCallback(&Capture);
    CleanupCoreScriptingClasses();
    delete manager;
    scriptruntime::Shutdown();
}
