#include <cmath>
#include <functional>
#include <map>

#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/ScriptObjectOperations.h"
#include "ScriptComponentsTestSupport.h"

// Script methods declared as returning System.Collections.IEnumerator.
struct CoroutineResult : scriptruntime::Object
{
};
template<>
struct scriptruntime::ClassOf<CoroutineResult>
{
    static Class*& Slot()
    {
        static Class* k = nullptr;
        return k;
    }
    static Class* Get() { return FindClassAnywhere("System.Collections", "IEnumerator"); }
};

namespace TestScripts
{
using scriptruntime::Object;
typedef std::function<Object*()> Yield;

// An enumerator that logs "<name>:<step>" at each step and "<name>:end" when done.
struct Routine : Object
{
    int32_t id;
    int32_t step;
    Object* current;
    bool MoveNext();
    Object* get_Current() { return current; }
};

struct Program
{
    std::string name;
    std::vector<Yield> yields;
    int throwAt = -1;
};
std::map<int32_t, Program>& Programs()
{
    static std::map<int32_t, Program> programs;
    return programs;
}

Routine* Seq(const std::string& name, std::vector<Yield> yields, int throwAt = -1);

bool Routine::MoveNext()
{
    const Program& p = Programs()[id];
    const int i = step++;
    if (i == p.throwAt)
        scriptruntime::Throw("System", "InvalidOperationException", "routine failed");
    if (static_cast<size_t>(i) < p.yields.size())
    {
        Log().push_back(p.name + ":" + std::to_string(i));
        current = p.yields[static_cast<size_t>(i)]();
        return true;
    }
    Log().push_back(p.name + ":end");
    current = nullptr;
    return false;
}

MonoBehaviour* g_Observed = nullptr;
std::function<void(QueltEngine::MonoBehaviour*)> g_OnUpdate;

struct Runner : QueltEngine::MonoBehaviour
{
    void Update()
    {
        Log().push_back("Update");
        if (g_OnUpdate)
        {
            auto f = g_OnUpdate;
            g_OnUpdate = nullptr;
            f(this);
        }
    }
    void LateUpdate() { Log().push_back("Late"); }
    void OnDisable() { Log().push_back("OnDisable:" + std::to_string(g_Observed ? g_Observed->GetCoroutineCount() : 0)); }
    CoroutineResult* Waiting() { return reinterpret_cast<CoroutineResult*>(Seq("w", {[] { return QueltEngine::WaitForSeconds::New(1.0f); }})); }
    CoroutineResult* Nesting()
    {
        return reinterpret_cast<CoroutineResult*>(
            Seq("n", {[] { return Seq("inner", {[] { return QueltEngine::WaitForSeconds::New(1.0f); }}); }}));
    }
    CoroutineResult* Count(float value)
    {
        Log().push_back("Count:" + std::to_string(value));
        return reinterpret_cast<CoroutineResult*>(Seq("c", {}));
    }
    CoroutineResult* CountInt(int32_t value)
    {
        Log().push_back("CountInt:" + std::to_string(value));
        return reinterpret_cast<CoroutineResult*>(Seq("c", {}));
    }
};

struct FixedRunner : QueltEngine::MonoBehaviour
{
    void FixedUpdate() { Log().push_back("Fixed"); }
};

Routine* Seq(const std::string& name, std::vector<Yield> yields, int throwAt)
{
    static int32_t next = 1;
    const int32_t id = next++;
    Programs()[id] = Program{name, std::move(yields), throwAt};
    Routine* r = static_cast<Routine*>(scriptruntime::NewObject(scriptruntime::ClassOf<Routine>::Get()));
    r->id = id;
    return r;
}
} // namespace TestScripts

QUELT_SCRIPT_CLASS(TestScripts::Routine, "Assembly-CSharp.dll", "Game", "Routine")
{
    using R = TestScripts::Routine;
    decl.Implements("System.Collections", "IEnumerator")
        .Field<&R::id>("id")
        .Field<&R::step>("step")
        .Field<&R::current>("current")
        .Method<&R::MoveNext>("MoveNext")
        .Method<&R::get_Current>("get_Current");
}
QUELT_SCRIPT_CLASS(TestScripts::Runner, "Assembly-CSharp.dll", "Game", "Runner")
{
    using R = TestScripts::Runner;
    decl.Parent<QueltEngine::MonoBehaviour>()
        .Method<&R::Update>("Update")
        .Method<&R::LateUpdate>("LateUpdate")
        .Method<&R::OnDisable>("OnDisable")
        .Method<&R::Waiting>("Waiting")
        .Method<&R::Nesting>("Nesting")
        .Method<&R::Count>("Count", {"value"})
        .Method<&R::CountInt>("CountInt", {"value"});
}
QUELT_SCRIPT_CLASS(TestScripts::FixedRunner, "Assembly-CSharp.dll", "Game", "FixedRunner")
{
    decl.Parent<QueltEngine::MonoBehaviour>().Method<&TestScripts::FixedRunner::FixedUpdate>("FixedUpdate");
}
QUELT_SCRIPT_METADATA_CLASS("Assembly-CSharp.dll", "Game", "NotAnEnumerator") {}

namespace
{
using Strings = std::vector<std::string>;
using TestScripts::Log;
using TestScripts::Seq;
using scriptruntime::Object;

Object* Null()
{
    return nullptr;
}

class TestOperation : public AsyncOperation
{
public:
    explicit TestOperation(MemLabelIdentifier label) : AsyncOperation(label) {}
    bool IsDone() override { return done; }
    float GetProgress() override { return done ? 1.0f : 0.0f; }
    bool done = false;
};

class CoroutineTest : public ScriptComponentsTest
{
protected:
    void SetUp() override
    {
        ScriptComponentsTest::SetUp();
        host = MakeGameObject("host");
        runner = AddScript(host, "Runner");
        script = reinterpret_cast<QueltEngine::MonoBehaviour*>(runner->GetInstance());
        Log().clear();
    }
    void TearDown() override
    {
        TestScripts::g_OnUpdate = nullptr;
        TestScripts::g_Observed = nullptr;
        ScriptComponentsTest::TearDown();
    }
    QueltEngine::Coroutine* Start(Object* routine) { return script->StartCoroutineEnumerator(routine); }
    // The log without the frame methods' own entries.
    static Strings Steps()
    {
        Strings out;
        for (const auto& s : Log())
            if (s != "Update" && s != "Late" && s != "Fixed")
                out.push_back(s);
        return out;
    }

    GameObject* host = nullptr;
    MonoBehaviour* runner = nullptr;
    QueltEngine::MonoBehaviour* script = nullptr;
};

TEST_F(CoroutineTest, YieldNullResumesAtTheNextFramesUpdate)
{
    TestScripts::g_OnUpdate = [](QueltEngine::MonoBehaviour* self) { self->StartCoroutineEnumerator(Seq("r", {&Null})); };
    Frame();
    Frame();
    EXPECT_EQ(Log(), (Strings{"Update", "r:0", "Late", "Update", "r:end", "Late"}));
    EXPECT_EQ(runner->GetCoroutineCount(), 0u);
    EXPECT_EQ(Coroutine::GetLiveCount(), 0);
}

TEST_F(CoroutineTest, EndOfFrameResumesInTheSameFrameAfterLateUpdate)
{
    TestScripts::g_OnUpdate = [](QueltEngine::MonoBehaviour* self) {
        self->StartCoroutineEnumerator(Seq("r", {[] { return QueltEngine::WaitForEndOfFrame::New(); }}));
    };
    Frame();
    EXPECT_EQ(Log(), (Strings{"Update", "r:0", "Late", "r:end"}));
}

TEST_F(CoroutineTest, WaitForSecondsResumesOnTheTimeManagersClock)
{
    const double start = GetTimeManager().GetCurTime();
    double resumed = -1.0;
    Start(Seq("r", {[] { return QueltEngine::WaitForSeconds::New(0.25f); },
                    [&resumed] {
                        resumed = GetTimeManager().GetCurTime();
                        return nullptr;
                    }}));
    for (int i = 0; i < 6; ++i)
        Frame();
    EXPECT_EQ(Steps(), (Strings{"r:0", "r:1", "r:end"}));
    EXPECT_GE(resumed, start + 0.25);
    EXPECT_LT(resumed, start + 0.25 + 0.1 + 1e-6) << "at the first frame that reached the due time";
}

TEST_F(CoroutineTest, NaNWaitLogsAndNeverResumes)
{
    Start(Seq("r", {[] { return QueltEngine::WaitForSeconds::New(std::nanf("")); }}));
    EXPECT_EQ(CountEngineLog("float.NaN has been passed into WaitForSeconds which will result in an infinite wait time."), 1);
    for (int i = 0; i < 4; ++i)
        Frame();
    EXPECT_EQ(Steps(), (Strings{"r:0"}));
    EXPECT_EQ(runner->GetCoroutineCount(), 1u);
}

TEST_F(CoroutineTest, WaitForFixedUpdateResumesAfterAFixedStep)
{
    GameObject* go = MakeGameObject("fixed");
    MonoBehaviour* fixed = AddScript(go, "FixedRunner");
    reinterpret_cast<QueltEngine::MonoBehaviour*>(fixed->GetInstance())
        ->StartCoroutineEnumerator(Seq("r", {[] { return QueltEngine::WaitForFixedUpdate::New(); }}));
    for (int i = 0; i < 3; ++i)
        Frame();
    const auto end = std::find(Log().begin(), Log().end(), "r:end");
    ASSERT_NE(end, Log().end());
    ASSERT_NE(end, Log().begin());
    EXPECT_EQ(*(end - 1), "Fixed");
}

TEST_F(CoroutineTest, NestedEnumerators)
{
    // An inner enumerator that ends in its first step: the outer one goes on next frame.
    Start(Seq("outer", {[] { return Seq("inner", {}); }}));
    EXPECT_EQ(Steps(), (Strings{"outer:0", "inner:end"}));
    Frame();
    EXPECT_EQ(Steps(), (Strings{"outer:0", "inner:end", "outer:end"}));

    // One that runs longer: the outer one goes on in the same call as the inner one's last step.
    Log().clear();
    Start(Seq("outer", {[] { return Seq("inner", {&Null}); }, &Null}));
    EXPECT_EQ(Steps(), (Strings{"outer:0", "inner:0"}));
    Frame();
    EXPECT_EQ(Steps(), (Strings{"outer:0", "inner:0", "inner:end", "outer:1"}));
    Frame();
    EXPECT_EQ(Steps().back(), "outer:end");
}

TEST_F(CoroutineTest, WaitingOnAnotherCoroutine)
{
    QueltEngine::Coroutine* a = Start(Seq("a", {&Null}));
    ASSERT_NE(a, nullptr);
    Start(Seq("b", {[a] { return a; }}));
    Start(Seq("c", {[a] { return a; }}));
    EXPECT_EQ(CountEngineLog("Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine can wait for another coroutine!"),
              1);
    Frame();
    EXPECT_EQ(Steps(), (Strings{"a:0", "b:0", "c:0", "a:end", "b:end"}));
    Frame();
    EXPECT_EQ(Steps().size(), 5u) << "the second waiter never resumes";

    // Waiting on a finished coroutine continues at once.
    Log().clear();
    Start(Seq("d", {[a] { return a; }}));
    EXPECT_EQ(Steps(), (Strings{"d:0", "d:end"}));
}

TEST_F(CoroutineTest, YieldingAnAsynchronousOperation)
{
    TestOperation* op = AsyncOperation::Create<TestOperation>(kMemDefault);
    auto* wrapper = static_cast<QueltEngine::AsyncOperation*>(scriptruntime::NewObject(scriptruntime::ClassOf<QueltEngine::AsyncOperation>::Get()));
    wrapper->m_Ptr = op;
    Start(Seq("r", {[wrapper] { return wrapper; }}));
    EXPECT_EQ(op->GetRefCount(), 2);
    EXPECT_TRUE(op->HasCoroutineCallback());
    // Yielded a second time: refused, and that coroutine goes on next frame.
    Start(Seq("s", {[wrapper] { return wrapper; }}));
    EXPECT_EQ(CountEngineLog("This asynchronous operation is already being yielded from another coroutine. An asynchronous operation can only be "
                             "yielded once."),
              1);
    Frame();
    Frame();
    EXPECT_EQ(Steps(), (Strings{"r:0", "s:0", "s:end"}));

    op->done = true;
    op->InvokeCompletionEvent();
    EXPECT_EQ(Steps().back(), "r:end");
    EXPECT_EQ(op->GetRefCount(), 1);
    EXPECT_EQ(Coroutine::GetLiveCount(), 0);

    // An operation already done: next frame.
    Log().clear();
    Start(Seq("t", {[wrapper] { return wrapper; }}));
    Frame();
    EXPECT_EQ(Steps(), (Strings{"t:0", "t:end"}));
    op->Release();
}

TEST_F(CoroutineTest, StoppingAComponentsCoroutineWaitingOnAnOperation)
{
    TestOperation* op = AsyncOperation::Create<TestOperation>(kMemDefault);
    auto* wrapper = static_cast<QueltEngine::AsyncOperation*>(scriptruntime::NewObject(scriptruntime::ClassOf<QueltEngine::AsyncOperation>::Get()));
    wrapper->m_Ptr = op;
    Start(Seq("r", {[wrapper] { return wrapper; }}));
    script->StopAllCoroutines();
    EXPECT_EQ(runner->GetCoroutineCount(), 0u);
    op->done = true;
    op->InvokeCompletionEvent();
    EXPECT_EQ(Steps(), (Strings{"r:0"})) << "never resumed";
    EXPECT_EQ(Coroutine::GetLiveCount(), 0);
    op->Release();
}

TEST_F(CoroutineTest, StopCoroutineByName)
{
    script->StartCoroutine(QueltString("Waiting"));
    script->StartCoroutine(QueltString("Waiting"));
    EXPECT_EQ(runner->GetCoroutineCount(), 2u);
    script->StopCoroutine(QueltString("Waiting"));
    EXPECT_EQ(runner->GetCoroutineCount(), 0u) << "both waits' continuations were cancelled";
    EXPECT_EQ(Coroutine::GetLiveCount(), 0);

    // Two that wait on nested enumerators: only the older one is stopped.
    Log().clear();
    script->StartCoroutine(QueltString("Nesting"));
    script->StartCoroutine(QueltString("Nesting"));
    script->StopCoroutine(QueltString("Nesting"));
    for (int i = 0; i < 14; ++i)
        Frame();
    int ends = 0;
    for (const auto& s : Log())
        ends += s == "n:end";
    EXPECT_EQ(ends, 1);
}

TEST_F(CoroutineTest, StopByEnumeratorByCoroutineAndAll)
{
    auto wait = [] { return QueltEngine::WaitForSeconds::New(0.2f); };
    Object* byEnumerator = Seq("e", {wait});
    Start(byEnumerator);
    QueltEngine::Coroutine* byCoroutine = Start(Seq("k", {wait}));
    Start(Seq("x", {wait}));
    Start(Seq("y", {[] { return Seq("z", {&Null}); }}));
    EXPECT_EQ(runner->GetCoroutineCount(), 5u);
    script->StopCoroutineEnumerator(byEnumerator);
    EXPECT_EQ(runner->GetCoroutineCount(), 4u);
    script->StopCoroutineCoroutine(byCoroutine);
    EXPECT_EQ(runner->GetCoroutineCount(), 3u);
    EXPECT_EQ(byCoroutine->m_Ptr, nullptr) << "the script-side object forgets the freed record";
    script->StopCoroutineCoroutine(byCoroutine);
    script->StopAllCoroutines();
    EXPECT_EQ(runner->GetCoroutineCount(), 0u);
    EXPECT_EQ(Coroutine::GetLiveCount(), 0);
    Frame();
    Frame();
    Frame();
    EXPECT_EQ(Steps(), (Strings{"e:0", "k:0", "x:0", "y:0", "z:0"}));
}

TEST_F(CoroutineTest, DeactivationStopsCoroutinesBeforeOnDisable)
{
    TestScripts::g_Observed = runner;
    Start(Seq("r", {&Null}));
    EXPECT_EQ(runner->GetCoroutineCount(), 1u);
    host->Deactivate();
    EXPECT_EQ(Log(), (Strings{"r:0", "OnDisable:0"}));

    // An inactive game object starts nothing.
    EXPECT_EQ(Start(Seq("q", {&Null})), nullptr);
    EXPECT_EQ(CountEngineLog("Coroutine couldn't be started because the the game object 'host' is inactive!"), 1);
    EXPECT_EQ(script->StartCoroutine(QueltString("Waiting")), nullptr);
    EXPECT_EQ(CountEngineLog("Coroutine 'Waiting' couldn't be started because the the game object 'host' is inactive!"), 1);
}

TEST_F(CoroutineTest, StartByNameConvertsTheArgument)
{
    auto boxInt = [](int32_t v) { return scriptruntime::Box(scriptruntime::PrimitiveClass(scriptruntime::ElementType::I4), &v); };
    auto boxFloat = [](float v) { return scriptruntime::Box(scriptruntime::PrimitiveClass(scriptruntime::ElementType::R4), &v); };
    script->StartCoroutineWithArgument(QueltString("Count"), boxInt(3));
    script->StartCoroutineWithArgument(QueltString("Count"), QueltString("2.5"));
    script->StartCoroutineWithArgument(QueltString("CountInt"), boxFloat(-7.9f));
    script->StartCoroutineWithArgument(QueltString("CountInt"), boxFloat(std::nanf("")));
    script->StartCoroutineWithArgument(QueltString("CountInt"), boxFloat(1e20f));
    EXPECT_EQ(Log(), (Strings{"Count:3.000000", "c:end", "Count:2.500000", "c:end", "CountInt:-7", "c:end", "CountInt:0", "c:end",
                              "CountInt:2147483647", "c:end"}));

    script->StartCoroutine(QueltString("Count"));
    EXPECT_EQ(CountEngineLog("Failed to call function Count of class Runner\nCalling function Count with no parameters but the function requires 1."), 1);
    EXPECT_EQ(script->StartCoroutine(QueltString("Nope")), nullptr);
    EXPECT_EQ(CountEngineLog("Coroutine 'Nope' couldn't be started!"), 1);
}

TEST_F(CoroutineTest, StartFailuresAndImmediateEnds)
{
    EXPECT_EQ(Start(Seq("r", {})), nullptr) << "ended in its first step";
    EXPECT_EQ(Coroutine::GetLiveCount(), 0);
    EXPECT_EQ(runner->GetCoroutineCount(), 0u);

    Object* notEnumerator = scriptruntime::NewObject(GameClass("NotAnEnumerator"));
    EXPECT_EQ(Start(notEnumerator), nullptr);
    EXPECT_EQ(CountEngineLog("Coroutine couldn't be started!"), 1);

    // An exception in MoveNext is logged and ends the coroutine.
    Log().clear();
    Start(Seq("t", {&Null, &Null}, 1));
    Frame();
    Frame();
    EXPECT_EQ(Steps(), (Strings{"t:0"}));
    EXPECT_TRUE(EngineLogContains("routine failed"));
    EXPECT_EQ(runner->GetCoroutineCount(), 0u);
}

TEST_F(CoroutineTest, DestroyingTheComponentEndsItsCoroutines)
{
    Start(Seq("r", {[] { return QueltEngine::WaitForSeconds::New(0.1f); }}));
    Start(Seq("s", {[] { return Seq("inner", {&Null}); }}));
    Scripting::DestroyObjectChecked(runner);
    EXPECT_EQ(Coroutine::GetLiveCount(), 0);
    Frame();
    Frame();
    EXPECT_EQ(Steps(), (Strings{"r:0", "s:0", "inner:0", "OnDisable:0"}));
    EXPECT_EQ(CountEngineLog("Coroutine continue failure"), 0);
}
} // namespace
