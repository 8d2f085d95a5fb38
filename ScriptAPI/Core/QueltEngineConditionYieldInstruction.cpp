#include "ScriptAPI/Core/QueltEngineConditionYieldInstruction.h"

#include "Platform/ScriptRuntime/ClassDecl.h"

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

} // namespace QueltEngine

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
