#include "DirectorTestSupport.h"

#include <cstdarg>
#include <mutex>

#include "Platform/ScriptRuntime/ClassDecl.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "tests/Runtime/Scripting/TestScriptingManager.h"

int TestPlayable::s_Destroyed = 0;

namespace
{
std::mutex g_LogMutex;
std::vector<std::string> g_Logged;
std::vector<BehaviourCall> g_Calls;
std::vector<ProcessCall> g_ProcessCalls;
scriptruntime::Class* g_CallbackClass = nullptr;
scriptruntime::Class* g_SilentClass = nullptr;
TimeManager* g_Time = nullptr;

void Capture(const LogEntry& entry, LogType, bool)
{
    std::lock_guard<std::mutex> lock(g_LogMutex);
    g_Logged.push_back(entry.message ? entry.message : "");
}

using DirectorScriptingManager = TestScriptingManager;

scriptruntime::Object* Record(const scriptruntime::Method* method, void*, void** args)
{
    BehaviourCall call{method->name, FrameData{}, false, *static_cast<HPlayable*>(args[0])};
    if (method->params.size() >= 2)
    {
        call.data = *static_cast<FrameData*>(args[1]);
        call.hasData = true;
    }
    g_Calls.push_back(call);
    return nullptr;
}

scriptruntime::Object* Nothing(const scriptruntime::Method*, void*, void**) { return nullptr; }

class Environment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        SetConsoleHook([](int, const char*, va_list) { return true; });
        scriptruntime::CreateRootDomain("director-test");
        using scriptruntime::ClassDecl;
        using scriptruntime::ElementType;
        using scriptruntime::TypeRef;
        const TypeRef ptr = TypeRef::Primitive(ElementType::I);
        const TypeRef none = TypeRef::Primitive(ElementType::Void);
        std::vector<ClassDecl> d;
        d.emplace_back("QueltEngine.CoreModule.dll", "QueltEngine", "ScriptableObject");
        d.emplace_back("QueltEngine.CoreModule.dll", "QueltEngine.Playables", "Playable");
        d.emplace_back("QueltEngine.CoreModule.dll", "QueltEngine.Playables", "PlayableOutput");
        // The base behaviour declares every callback itself; they must not count.
        ClassDecl& base = d.emplace_back("QueltEngine.CoreModule.dll", "QueltEngine.Playables", "PlayableBehaviour");
        base.Field("baseWeight", TypeRef::Primitive(ElementType::R4));
        for (const char* name : {"PrepareData", "PrepareFrame", "ProcessFrame", "OnPlayableDestroy", "OnPlayableCreate",
                                 "OnBehaviourDelay", "OnBehaviourPlay", "OnBehaviourPause", "OnGraphStart", "OnGraphStop"})
            base.RawMethod(name, {ptr}, none, &Nothing);
        ClassDecl& vec = d.emplace_back("Assembly-CSharp.dll", "Tests", "Vec2");
        vec.ValueType(8);
        vec.Field("x", TypeRef::Primitive(ElementType::R4), scriptruntime::kFieldAttrPublic, 16);
        vec.Field("y", TypeRef::Primitive(ElementType::R4), scriptruntime::kFieldAttrPublic, 20);
        ClassDecl& holder = d.emplace_back("Assembly-CSharp.dll", "Tests", "Holder");
        holder.Field("x", TypeRef::Primitive(ElementType::R4));
        ClassDecl& cb = d.emplace_back("Assembly-CSharp.dll", "Tests", "CallbackBehaviour");
        cb.Parent("QueltEngine.Playables", "PlayableBehaviour");
        cb.Field("speed", TypeRef::Primitive(ElementType::R4));
        cb.Field("amount", TypeRef::Primitive(ElementType::R8));
        cb.Field("active", TypeRef::Primitive(ElementType::Boolean));
        cb.Field("count", TypeRef::Primitive(ElementType::I4));
        cb.Field("offset", TypeRef::Named("Tests", "Vec2", true));
        cb.Field("target", TypeRef::Named("Tests", "Holder"));
        for (const char* name : {"PrepareData", "PrepareFrame", "OnBehaviourDelay", "OnBehaviourPlay", "OnBehaviourPause"})
            cb.RawMethod(name, {ptr, ptr}, none, &Record);
        cb.RawMethod("ProcessFrame", {ptr, ptr, TypeRef::Primitive(ElementType::Object)}, none, &Record);
        for (const char* name : {"OnGraphStart", "OnGraphStop", "OnPlayableDestroy"})
            cb.RawMethod(name, {ptr}, none, &Record);
        ClassDecl& silent = d.emplace_back("Assembly-CSharp.dll", "Tests", "SilentBehaviour");
        silent.Parent("QueltEngine.Playables", "PlayableBehaviour");
        std::vector<scriptruntime::Class*> classes = scriptruntime::DeclareClasses(std::move(d));
        g_CallbackClass = classes[6];
        g_SilentClass = classes[7];
        auto* manager = new DirectorScriptingManager();
        manager->AddSlot("QueltEngine.dll", nullptr, 0);
        manager->AddSlot("QueltEngine.CoreModule.dll", scriptruntime::LoadAssembly("QueltEngine.CoreModule.dll"), 2);
        m_Manager = manager;
        GetCoreScriptingClasses();
        RegisterLogCallback(&Capture);
        InitializeObjectModel();
        g_Time = Object::Produce<TimeManager>();
        SetManagerInContext(kTimeManager, g_Time);
    }
    void TearDown() override
    {
        UnregisterLogCallback(&Capture);
        SetManagerInContext(kTimeManager, nullptr);
        Object::Delete(g_Time);
        CleanupObjectModel();
        CleanupCoreScriptingClasses();
        delete m_Manager;
        scriptruntime::Shutdown();
        SetConsoleHook(nullptr);
    }

private:
    ScriptingManager* m_Manager = nullptr;
};

const ::testing::Environment* const g_Environment = ::testing::AddGlobalTestEnvironment(new Environment);
} // namespace

std::vector<BehaviourCall>& BehaviourCalls() { return g_Calls; }
std::vector<std::string> BehaviourCallNames()
{
    std::vector<std::string> names;
    for (const BehaviourCall& c : g_Calls)
        names.push_back(c.method);
    return names;
}
TimeManager& TestTimeManager() { return *g_Time; }
ScriptingClassPtr CallbackBehaviourClass() { return g_CallbackClass; }
ScriptingClassPtr SilentBehaviourClass() { return g_SilentClass; }
ScriptingObjectPtr NewBehaviour(ScriptingClassPtr klass) { return Scripting::NewObject(klass); }

int CountLogged(const std::string& message)
{
    std::lock_guard<std::mutex> lock(g_LogMutex);
    int n = 0;
    for (const std::string& m : g_Logged)
        n += m == message ? 1 : 0;
    return n;
}

void ClearLogged()
{
    std::lock_guard<std::mutex> lock(g_LogMutex);
    g_Logged.clear();
}

std::vector<ProcessCall>& ProcessCalls() { return g_ProcessCalls; }
void ProcessCallbackA(PlayableOutput* const*, size_t count) { g_ProcessCalls.push_back({1, count}); }
void ProcessCallbackB(PlayableOutput* const*, size_t count) { g_ProcessCalls.push_back({2, count}); }

void DirectorTest::SetUp()
{
    ClearLogged();
    g_Calls.clear();
    g_ProcessCalls.clear();
    TestPlayable::s_Destroyed = 0;
}

void DirectorTest::TearDown() { DestroyDirectorManager(); }

PlayableGraph* DirectorTest::NewGraph(TestOutput** output)
{
    PlayableGraph* graph = manager().CreateGraph("test");
    TestOutput* o = new TestOutput(graph);
    graph->AddOutput(o);
    if (output)
        *output = o;
    return graph;
}
