#include "ScriptAPI/Core/QueltEngineConditionYieldInstruction.h"

#include "Platform/ScriptRuntime/ClassDecl.h"
#include "ScriptAPI/Core/QueltEngineTime.h"

namespace sr = scriptruntime;

namespace QueltEngine {

namespace {
constexpr const char* kCondition = "Condition";

sr::Method* AbstractCondition()
{
    for (sr::Method* m : sr::ClassOf<ConditionYieldInstruction>::Get()->methods)
        if (m->name == kCondition)
            return m;
    return nullptr;
}
} // namespace

bool ConditionYieldInstruction::MoveNext()
{
    // Invoke dispatches on the instance's class; exceptions reach the caller.
    sr::Object* boxed = sr::Invoke(AbstractCondition(), this, nullptr, nullptr);
    return boxed != nullptr && *static_cast<bool*>(sr::Unbox(boxed));
}

sr::Method* AbstractKeepWaiting()
{
    for (sr::Method* m : sr::ClassOf<PolledYieldInstruction>::Get()->methods)
        if (m->name == "get_keepWaiting")
            return m;
    return nullptr;
}

bool PolledYieldInstruction::MoveNext()
{
    sr::Object* boxed = sr::Invoke(sr::ClassGetVirtualMethod(klass, AbstractKeepWaiting()), this, nullptr, nullptr);
    return boxed != nullptr && *static_cast<bool*>(sr::Unbox(boxed));
}

WaitForRealtimeSeconds* WaitForRealtimeSeconds::New(float time)
{
    auto* wait = static_cast<WaitForRealtimeSeconds*>(sr::NewObject(sr::ClassOf<WaitForRealtimeSeconds>::Get()));
    wait->waitUntilTime = -1.0f;
    wait->waitTime = time;
    return wait;
}

bool WaitForRealtimeSeconds::get_keepWaiting()
{
    if (waitUntilTime < 0.0f)
        waitUntilTime = Time::get_realtimeSinceStartup() + waitTime;
    const bool wait = Time::get_realtimeSinceStartup() < waitUntilTime;
    if (!wait)
        waitUntilTime = -1.0f;
    return wait;
}

} // namespace QueltEngine

QUELT_SCRIPT_CLASS(QueltEngine::PolledYieldInstruction, "QueltEngine.CoreModule.dll", "QueltEngine", "PolledYieldInstruction")
{
    using P = QueltEngine::PolledYieldInstruction;
    decl.Abstract()
        .Implements("System.Collections", "IEnumerator")
        .RawMethod("get_keepWaiting", {}, sr::TypeRef::Primitive(sr::ElementType::Boolean), nullptr,
                   sr::kMethodAttrPublic | sr::kMethodAttrVirtual | sr::kMethodAttrAbstract)
        .Method<&P::MoveNext>("MoveNext")
        .Method<&P::get_Current>("get_Current")
        .Method<&P::Reset>("Reset");
}
QUELT_SCRIPT_CLASS(QueltEngine::WaitForRealtimeSeconds, "QueltEngine.CoreModule.dll", "QueltEngine", "WaitForRealtimeSeconds")
{
    using W = QueltEngine::WaitForRealtimeSeconds;
    decl.Parent<QueltEngine::PolledYieldInstruction>()
        .Sealed()
        .Field<&W::waitTime>("waitTime", sr::kFieldAttrPrivate)
        .Field<&W::waitUntilTime>("waitUntilTime", sr::kFieldAttrPrivate)
        .Property<&W::get_waitTime, &W::set_waitTime>("waitTime")
        .Method<&W::get_keepWaiting>("get_keepWaiting", {}, sr::kMethodAttrPublic | sr::kMethodAttrVirtual);
}

QUELT_SCRIPT_CLASS(QueltEngine::ConditionYieldInstruction, "QueltEngine.CoreModule.dll", "QueltEngine", "ConditionYieldInstruction")
{
    using C = QueltEngine::ConditionYieldInstruction;
    decl.Abstract()
        .Implements("System.Collections", "IEnumerator")
        .RawMethod(".ctor", {}, sr::TypeRef::Primitive(sr::ElementType::Void),
                   [](const sr::Method*, void*, void**) -> sr::Object* { return nullptr; })
        .RawMethod(QueltEngine::kCondition, {}, sr::TypeRef::Primitive(sr::ElementType::Boolean), nullptr,
                   sr::kMethodAttrPublic | sr::kMethodAttrVirtual | sr::kMethodAttrAbstract)
        .Method<&C::MoveNext>("MoveNext")
        .Method<&C::get_Current>("get_Current")
        .Method<&C::Reset>("Reset");
}
