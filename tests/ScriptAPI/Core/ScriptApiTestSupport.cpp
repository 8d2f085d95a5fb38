#include "ScriptApiTestSupport.h"

#include <cstdarg>

#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/EngineStartup.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptComponents.h"
#include "Runtime/Mono/ScriptObjectOperations.h"
#include "Runtime/Profiler/TimeSinceStartup.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/EngineRegistration.h"
#include "tests/Runtime/Mono/ScriptComponentWorld.h"

namespace sr = scriptruntime;

namespace scriptapitest
{
namespace
{
double s_Clock = 0.0;
double ManualClock() { return s_Clock; }

std::vector<std::string>& Names()
{
    static std::vector<std::string> names;
    return names;
}
void RecordName(const char* name, const void*) { Names().push_back(name); }
// Before any registration runs: the hook sees every pair.
const bool s_HookInstalled = [] {
    RegisterInternalCallHook(&RecordName);
    return true;
}();

void CaptureLog(const LogEntry& entry, LogType, bool)
{
    Logged().push_back({entry.message ? entry.message : "", entry.mode});
}


class Environment : public ::testing::Environment
{
public:
    void SetUp() override { m_World.Start(&CaptureLog, &ManualClock, true); }
    void TearDown() override { m_World.Stop(); }

private:
    ScriptComponentWorld m_World;
};
::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new Environment());
} // namespace

std::vector<LoggedEntry>& Logged()
{
    static std::vector<LoggedEntry> entries;
    return entries;
}

int CountLogged(const std::string& message)
{
    int n = 0;
    for (const LoggedEntry& e : Logged())
        n += e.message == message;
    return n;
}

const std::vector<std::string>& RegisteredNames() { return Names(); }

void Frame(double seconds)
{
    s_Clock += seconds;
    PlayerLoop();
}

sr::String* Text(const char* utf8) { return QueltString(utf8); }
std::string Utf8(sr::String* s) { return s ? sr::StringToUtf8(s) : std::string("<null>"); }

sr::Object* TypeOf(const char* nameSpace, const char* name)
{
    sr::Class* klass = sr::FindClassAnywhere(nameSpace, name);
    return klass ? sr::ClassGetTypeObject(klass) : nullptr;
}
} // namespace scriptapitest

void ScriptApiTest::SetUp()
{
    scriptapitest::Frame();
    scriptapitest::Frame();
    scriptapitest::Logged().clear();
}

void ScriptApiTest::TearDown()
{
    for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
        if (::Object* o = ::Object::FindLoadedObject(*it))
            Scripting::DestroyObjectChecked(o);
    m_Made.clear();
    GetDelayedCallManager().ClearAll();
    ScriptingGCCollect();
}

QueltEngine::GameObject* ScriptApiTest::NewGameObject(const char* name, QueltEngine::Transform* parent)
{
    QueltEngine::GameObject* go = QueltEngine::GameObject::New(scriptapitest::Text(name));
    if (parent != nullptr)
        go->get_transform()->SetParent(parent, false);
    else
        m_Made.push_back(go->GetInstanceID());
    return go;
}
