#include "FuzzScriptRecord.h"

#include <cstdlib>

#include "Platform/ScriptRuntime/ClassDecl.h"
#include "Runtime/Mono/Serialization/ScriptObjectTransfer.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingTestSupport.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "ScriptAPI/Core/QueltEngineCore.h"

namespace FuzzScripts
{
struct Inner
{
    int32_t a;
    float b;
};
struct Leaf : scriptruntime::Object
{
    int32_t value;
    scriptruntime::String* label;
};
struct Record : scriptruntime::Object
{
    bool flag;
    int16_t small;
    int32_t count;
    scriptruntime::String* text;
    scriptruntime::Array* values;
    scriptruntime::Array* leaves;
    Inner inner;
    Leaf* leaf;
    scriptruntime::Array* inners;
    scriptruntime::Array* names;
    int64_t big;
    // [SerializeReference]: ids in the fields, the objects in the references section.
    Leaf* shared;
    scriptruntime::Array* sharedList;
};
} // namespace FuzzScripts

QUELT_SCRIPT_CLASS(FuzzScripts::Inner, "FuzzScripts.dll", "FuzzScripts", "Inner")
{
    decl.Flags(scriptruntime::kTypeAttrSerializable).Field<&FuzzScripts::Inner::a>("a").Field<&FuzzScripts::Inner::b>("b");
}
QUELT_SCRIPT_CLASS(FuzzScripts::Leaf, "FuzzScripts.dll", "FuzzScripts", "Leaf")
{
    decl.Flags(scriptruntime::kTypeAttrSerializable).Field<&FuzzScripts::Leaf::value>("value").Field<&FuzzScripts::Leaf::label>("label");
}
QUELT_SCRIPT_CLASS(FuzzScripts::Record, "FuzzScripts.dll", "FuzzScripts", "Record")
{
    using R = FuzzScripts::Record;
    using scriptruntime::TypeOf;
    using scriptruntime::TypeRef;
    using scriptruntime::detail::MemberOffset;
    constexpr uint16_t kPublic = scriptruntime::kFieldAttrPublic;
    decl.Field<&R::flag>("flag").Field<&R::small>("small").Field<&R::count>("count").Field<&R::text>("text")
        .Field("values", TypeRef::ArrayOf(TypeOf<float>()), kPublic, MemberOffset(&R::values))
        .Field("leaves", TypeRef::ArrayOf(TypeOf<FuzzScripts::Leaf*>()), kPublic, MemberOffset(&R::leaves))
        .Field<&R::inner>("inner")
        .Field<&R::leaf>("leaf")
        .Field("inners", TypeRef::ArrayOf(TypeOf<FuzzScripts::Inner>()), kPublic, MemberOffset(&R::inners))
        .Field("names", TypeRef::ArrayOf(TypeOf<scriptruntime::String*>()), kPublic, MemberOffset(&R::names))
        .Field<&R::big>("big")
        .Field<&R::shared>("shared")
        .FieldAttribute(TypeRef::Named("QueltEngine", "SerializeReference"))
        .Field("sharedList", TypeRef::ArrayOf(TypeOf<FuzzScripts::Leaf*>()), kPublic, MemberOffset(&R::sharedList))
        .FieldAttribute(TypeRef::Named("QueltEngine", "SerializeReference"));
}

ScriptingClassPtr StartFuzzScriptRuntime()
{
    static bool started = false;
    if (!started)
    {
        started = true;
        scriptruntime::CreateRootDomain("fuzz");
        // Referenced objects are made only of classes of the script manager's assemblies.
        auto* manager = new TestScriptingManager();
        manager->AddSlot("QueltEngine.dll", scriptruntime::LoadAssembly("QueltEngine.dll"), 0);
        manager->AddSlot("QueltEngine.CoreModule.dll", scriptruntime::LoadAssembly("QueltEngine.CoreModule.dll"), 2);
        manager->AddSlot("FuzzScripts.dll", scriptruntime::LoadAssembly("FuzzScripts.dll"), 1);
        GetCoreScriptingClasses();
        EnsureEngineScriptTransferTraits();
        RegisterBuiltinTypeConverters();
        std::atexit([] { ForgetScriptTransferTraits(); });
    }
    return scriptruntime::ClassOf<FuzzScripts::Record>::Get();
}
