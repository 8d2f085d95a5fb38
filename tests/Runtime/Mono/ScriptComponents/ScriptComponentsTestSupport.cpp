#include "ScriptComponentsTestSupport.h"

#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/EngineStartup.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptComponents.h"
#include "Runtime/Mono/ScriptObjectOperations.h"
#include "Runtime/Profiler/TimeSinceStartup.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "tests/Runtime/Mono/ScriptComponentWorld.h"

IMPLEMENT_REGISTER_CLASS(Transform, 4, Component, ClassRegistrationOptions().Callbacks(&Transform::InitializeClass, nullptr, nullptr));
IMPLEMENT_REGISTER_CLASS(Light, 108, Behaviour, ClassRegistrationOptions().Module("Core"));

QUELT_SCRIPT_METADATA_CLASS("QueltEngine.CoreModule.dll", "QueltEngine", "Light") { decl.Parent("QueltEngine", "Behaviour"); }

Transform::~Transform()
{
    SetParent(nullptr);
    for (Transform* c : m_Children)
        c->m_Father = nullptr;
}

void Transform::SetParent(Transform* parent)
{
    if (m_Father)
    {
        auto& siblings = m_Father->m_Children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    m_Father = parent;
    if (parent)
        parent->m_Children.push_back(this);
}

void Transform::InitializeClass()
{
    TransformHooks hooks;
    hooks.GetParent = [](Component& t) -> Component* { return static_cast<Transform&>(t).m_Father; };
    hooks.GetChildrenCount = [](Component& t) { return static_cast<Transform&>(t).m_Children.size(); };
    hooks.GetChild = [](Component& t, size_t i) -> Component* { return static_cast<Transform&>(t).m_Children[i]; };
    SetTransformHooks(hooks);
}

namespace TestScripts
{
std::vector<std::string>& Log()
{
    static std::vector<std::string> log;
    return log;
}
} // namespace TestScripts

std::vector<LogEntryCopy>& EngineLog()
{
    static std::vector<LogEntryCopy> log;
    return log;
}

int CountEngineLog(const std::string& message)
{
    int n = 0;
    for (const auto& e : EngineLog())
        if (e.message == message)
            ++n;
    return n;
}

bool EngineLogContains(const std::string& part)
{
    for (const auto& e : EngineLog())
        if (e.message.find(part) != std::string::npos)
            return true;
    return false;
}

namespace
{
double s_Clock = 0.0;
double ManualClock() { return s_Clock; }

void CaptureLog(const LogEntry& entry, LogType, bool)
{
    EngineLog().push_back({entry.message ? entry.message : "", entry.mode, entry.instanceID});
}


class ScriptComponentsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { m_World.Start(&CaptureLog, &ManualClock, false); }
    void TearDown() override { m_World.Stop(); }

private:
    ScriptComponentWorld m_World;
};
::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new ScriptComponentsEnvironment());
} // namespace

void ScriptComponentsTest::SetUp()
{
    // The time manager's first frames after a reset do not advance its clock:
    // every test starts on a running clock, whichever tests ran before it.
    Frame();
    Frame();
    TestScripts::Log().clear();
    EngineLog().clear();
}

void ScriptComponentsTest::TearDown()
{
    DestroyAll();
    GetDelayedCallManager().ClearAll();
    ScriptingGCCollect();
    EXPECT_EQ(Coroutine::GetLiveCount(), 0) << "coroutine records leaked";
}

void ScriptComponentsTest::DestroyAll()
{
    for (auto it = m_Created.rbegin(); it != m_Created.rend(); ++it)
        Scripting::DestroyObjectChecked(Object::FindLoadedObject(*it));
    m_Created.clear();
}

GameObject* ScriptComponentsTest::MakeGameObject(const char* name, bool active, GameObject* parent)
{
    GameObject* go = Object::Produce<GameObject>();
    go->SetName(name);
    Transform* t = Object::Produce<Transform>();
    go->AddComponentInternal(t);
    if (parent)
        t->SetParent(parent->QueryComponent<Transform>());
    if (active)
        go->Activate();
    if (parent == nullptr)
        m_Created.push_back(go->GetInstanceID());
    return go;
}

ScriptingClassPtr ScriptComponentsTest::GameClass(const char* className)
{
    return FindScriptingClass("Assembly-CSharp.dll", "Game", className);
}

MonoBehaviour* ScriptComponentsTest::AddScript(GameObject* go, const char* className, int tag)
{
    ScriptingClassPtr klass = GameClass(className);
    EXPECT_NE(klass, nullptr) << className;
    MonoScript* script = MonoScript::FindByClass(GetRuntimeScriptList(), klass);
    if (script == nullptr)
        script = MonoScript::CreateForClass(klass);
    MonoBehaviour* b = Object::Produce<MonoBehaviour>();
    b->SetScript(script);
    if (ScriptingObjectPtr instance = b->GetInstance())
        if (ScriptingFieldPtr field = ScriptingClassGetField(klass, "tag"))
            *reinterpret_cast<int32_t*>(reinterpret_cast<char*>(instance) + ScriptingFieldGetOffset(field)) = tag;
    if (go)
        go->AddComponentInternal(b);
    else
        m_Created.push_back(b->GetInstanceID());
    return b;
}

void ScriptComponentsTest::Frame(double seconds)
{
    s_Clock += seconds;
    PlayerLoop();
}
