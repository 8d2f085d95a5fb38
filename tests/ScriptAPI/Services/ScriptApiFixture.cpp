#include "ScriptApiFixture.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/EngineRegistration.h"
#include "tests/Runtime/Scripting/TestScriptingManager.h"

namespace
{
std::mutex g_Mutex;

using FixtureScriptingManager = TestScriptingManager;
} // namespace

static std::vector<LoggedEntry> g_Entries;
static std::string g_Console;

namespace
{
void CaptureEntry(const LogEntry& e, LogType, bool mainThread)
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    g_Entries.push_back({ e.message ? e.message : "", e.stacktrace ? e.stacktrace : "", e.file ? e.file : "", e.line, e.mode,
                          e.instanceID, mainThread });
}

bool CaptureConsole(int, const char* format, va_list args)
{
    char buffer[4096];
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    std::lock_guard<std::mutex> lock(g_Mutex);
    g_Console += buffer;
    return false;
}
} // namespace

std::vector<LoggedEntry>& ScriptApiTest::Log() { return g_Entries; }
std::string& ScriptApiTest::Console() { return g_Console; }

std::vector<std::string> ScriptApiTest::Messages()
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    std::vector<std::string> out;
    for (const LoggedEntry& e : g_Entries)
        out.push_back(e.message);
    return out;
}

void ScriptApiTest::SetUp()
{
    SetConsoleHook(&CaptureConsole);
    InitializeObjectModel();
    scriptruntime::CreateRootDomain("script-api-test");
    auto* manager = new FixtureScriptingManager();
    manager->AddSlot("QueltEngine.dll", scriptruntime::LoadAssembly("QueltEngine.dll"), 0);
    manager->AddSlot("QueltEngine.CoreModule.dll", scriptruntime::LoadAssembly("QueltEngine.CoreModule.dll"), 2);
    scripts = manager;
    RegisterInternalCalls();
    GetCoreScriptingClasses();
    RegisterLogCallback(&CaptureEntry);
    g_Entries.clear();
    g_Console.clear();
}

void ScriptApiTest::TearDown()
{
    UnregisterLogCallback(&CaptureEntry);
    // Script objects still unreachable run their finalisers (operations give
    // up their references) before the runtime goes.
    scriptruntime::GCCollectAndFinalize();
    CleanupCoreScriptingClasses();
    delete scripts;
    scriptruntime::Shutdown();
    CleanupObjectModel();
    SetConsoleHook(nullptr);
}

std::pair<std::string, std::string> Raised(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const scriptruntime::ManagedException& e)
    {
        return { scriptruntime::TypeGetName(&e.Get()->klass->byvalType), scriptruntime::ExceptionMessage(e.Get()) };
    }
    return {};
}

scriptruntime::Array* ObjectArray(std::initializer_list<scriptruntime::Object*> items)
{
    scriptruntime::Array* a = scriptruntime::NewArray(scriptruntime::FindClassAnywhere("System", "Object"), items.size());
    size_t i = 0;
    for (scriptruntime::Object* item : items)
        scriptruntime::WriteBarrier(static_cast<scriptruntime::Object**>(scriptruntime::ArrayElements(a)) + i++, item);
    return a;
}

scriptruntime::Object* BoxInt(int32_t value)
{
    return scriptruntime::Box(scriptruntime::PrimitiveClass(scriptruntime::ElementType::I4), &value);
}
