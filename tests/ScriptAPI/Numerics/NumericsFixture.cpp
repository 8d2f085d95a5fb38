#include "NumericsFixture.h"

#include <cstdarg>
#include <mutex>

#include "Platform/ScriptRuntime/Corlib.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/EngineRegistration.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "tests/Runtime/Scripting/TestScriptingManager.h"

namespace
{
std::mutex g_Mutex;
std::vector<std::string> g_Messages;
ScriptingManager* g_Scripts = nullptr;

using FixtureScriptingManager = TestScriptingManager;

void CaptureEntry(const LogEntry& e, LogType, bool)
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    g_Messages.push_back(e.message ? e.message : "");
}
} // namespace

std::vector<std::string>& NumericsTest::Messages() { return g_Messages; }

void NumericsTest::SetUp()
{
    SetConsoleHook([](int, const char*, va_list) { return true; });
    InitializeObjectModel();
    scriptruntime::CreateRootDomain("numerics-test");
    auto* manager = new FixtureScriptingManager();
    manager->AddSlot("QueltEngine.dll", scriptruntime::LoadAssembly("QueltEngine.dll"), 0);
    manager->AddSlot("QueltEngine.CoreModule.dll", scriptruntime::LoadAssembly("QueltEngine.CoreModule.dll"), 2);
    g_Scripts = manager;
    RegisterInternalCalls();
    GetCoreScriptingClasses();
    time = Object::Produce<TimeManager>();
    SetManagerInContext(kTimeManager, time);
    tags = Object::Produce<TagManager>();
    SetManagerInContext(kTagManager, tags);
    RegisterLogCallback(&CaptureEntry);
    g_Messages.clear();
}

void NumericsTest::TearDown()
{
    UnregisterLogCallback(&CaptureEntry);
    scriptruntime::GCCollectAndFinalize();
    SetManagerInContext(kTagManager, nullptr);
    SetManagerInContext(kTimeManager, nullptr);
    Object::Delete(tags);
    Object::Delete(time);
    CleanupCoreScriptingClasses();
    delete g_Scripts;
    scriptruntime::Shutdown();
    CleanupObjectModel();
    SetConsoleHook(nullptr);
}

RaisedException Raised(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const scriptruntime::ManagedException& e)
    {
        RaisedException out{scriptruntime::TypeGetName(&e.Get()->klass->byvalType), scriptruntime::ExceptionMessage(e.Get()), ""};
        if (out.type == "System.ArgumentNullException" || out.type == "System.ArgumentException")
        {
            auto* argument = static_cast<System::ArgumentException*>(e.Get());
            if (argument->_paramName)
                out.parameter = scriptruntime::StringToUtf8(argument->_paramName);
        }
        return out;
    }
    return {};
}
