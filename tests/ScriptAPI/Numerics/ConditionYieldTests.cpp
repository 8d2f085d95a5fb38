// Yield instructions that wait on a condition, stepped the way a coroutine
// steps any enumerator it waits on (SetupCoroutine.InvokeMoveNext).
#include "NumericsFixture.h"

#include "ScriptAPI/Core/QueltEngineConditionYieldInstruction.h"

namespace sr = scriptruntime;
namespace QE = QueltEngine;

namespace ConditionYieldScripts
{
// Waits for `remaining` steps; a negative count raises from the condition.
struct Countdown : QE::ConditionYieldInstruction
{
    int32_t remaining;
    bool Condition()
    {
        if (remaining < 0)
            sr::Throw("System", "InvalidOperationException", "countdown broken");
        if (remaining == 0)
            return false;
        --remaining;
        return true;
    }
};
} // namespace ConditionYieldScripts

QUELT_SCRIPT_CLASS(ConditionYieldScripts::Countdown, "Assembly-CSharp.dll", "Game", "Countdown")
{
    using C = ConditionYieldScripts::Countdown;
    decl.Parent<QE::ConditionYieldInstruction>().Field<&C::remaining>("remaining").Method<&C::Condition>("Condition");
}

namespace
{
ConditionYieldScripts::Countdown* NewCountdown(int32_t remaining)
{
    sr::LoadAssembly("Assembly-CSharp.dll");
    auto* countdown = static_cast<ConditionYieldScripts::Countdown*>(sr::NewObject(sr::ClassOf<ConditionYieldScripts::Countdown>::Get()));
    countdown->remaining = remaining;
    return countdown;
}

bool Step(sr::Object* enumerator)
{
    bool result = false;
    QE::SetupCoroutine::InvokeMoveNext(enumerator, &result);
    return result;
}

// An IEnumerator member through interface dispatch on the instance's class.
sr::Object* CallEnumerator(sr::Object* self, const char* name)
{
    sr::Class* iface = sr::FindClassAnywhere("System.Collections", "IEnumerator");
    for (sr::Method* m : iface->methods)
        if (m->name == name)
            return sr::Invoke(sr::ClassGetVirtualMethod(self->klass, m), self, nullptr, nullptr);
    ADD_FAILURE() << name;
    return nullptr;
}
} // namespace

TEST_F(NumericsTest, ConditionInstructionsKeepACoroutineWaitingWhileTheConditionHolds)
{
    for (int32_t waits : {0, 1, 3})
    {
        auto* countdown = NewCountdown(waits);
        ASSERT_NE(countdown, nullptr);
        std::vector<bool> steps;
        for (int i = 0; i < waits + 2; ++i)
            steps.push_back(Step(countdown));
        std::vector<bool> expected(size_t(waits), true);
        expected.insert(expected.end(), {false, false});
        EXPECT_EQ(steps, expected) << waits;
        // Current is always null; Reset changes nothing.
        EXPECT_EQ(CallEnumerator(countdown, "get_Current"), nullptr);
        CallEnumerator(countdown, "Reset");
        EXPECT_FALSE(Step(countdown));
    }

    // The condition's exception reaches the coroutine that steps it.
    auto* broken = NewCountdown(-1);
    const RaisedException raised = Raised([&] { Step(broken); });
    EXPECT_EQ(raised.type, "System.InvalidOperationException");
    EXPECT_EQ(raised.message, "countdown broken");
}

namespace
{
double g_FakeRealtime = 0.0;
float FakeRealtime() { return static_cast<float>(g_FakeRealtime); }
} // namespace

// Polled the way the coroutine steps it, against a scripted real-time clock
// standing under the exact signature text Time's getter resolves.
TEST_F(NumericsTest, WaitForRealtimeSecondsStartsAWaitOnItsFirstPollAndGoesIdleWhenDone)
{
    sr::AddInternalCall("QueltEngine.Time::get_realtimeSinceStartup()", reinterpret_cast<const void*>(&FakeRealtime));
    QE::WaitForRealtimeSeconds* wait = QE::WaitForRealtimeSeconds::New(0.5f);
    struct Poll { double now; bool keep; };
    const Poll polls[] = {{10.0, true}, {10.3, true}, {10.6, false}, {11.0, true}};
    for (const Poll& p : polls) {
        g_FakeRealtime = p.now;
        EXPECT_EQ(Step(wait), p.keep) << p.now;
    }
    wait->set_waitTime(100.0f);
    g_FakeRealtime = 11.6;
    EXPECT_FALSE(Step(wait)) << "a changed waitTime applies from the next wait";
    EXPECT_TRUE(Step(wait));

    for (float span : {0.0f, -1.0f}) {
        QE::WaitForRealtimeSeconds* none = QE::WaitForRealtimeSeconds::New(span);
        EXPECT_FALSE(Step(none)) << span;
        EXPECT_EQ(none->waitUntilTime, -1.0f);
    }
}
