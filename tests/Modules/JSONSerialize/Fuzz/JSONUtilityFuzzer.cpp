// Arbitrary text read into a new script object with every field kind, nested
// arrays and managed references: a refused text must come back as an
// exception, anything else as a filled object, never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Modules/JSONSerialize/Public/JSONScriptTraits.h"
#include "Modules/JSONSerialize/Public/JSONUtility.h"
#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Runtime/Mono/Serialization/ScriptObjectTransfer.h"
#include "Runtime/Scripting/ScriptingTestSupport.h"
#include "ScriptAPI/Core/QueltEngineCore.h"

namespace FuzzJson
{
struct Point
{
    int32_t x;
    float y;
};
struct Node : scriptruntime::Object
{
    int32_t value;
    scriptruntime::String* label;
    Node* next;
    scriptruntime::Array* children;
};
struct Everything : scriptruntime::Object
{
    bool flag;
    int8_t s8;
    uint8_t u8;
    int16_t s16;
    uint16_t u16;
    int32_t i32;
    uint32_t u32;
    int64_t i64;
    uint64_t u64;
    float f;
    double d;
    scriptruntime::String* text;
    scriptruntime::Array* ints;
    scriptruntime::Array* strings;
    Point point;
    scriptruntime::Array* points;
    QueltEngine::Vector3 position;
    QueltEngine::Bounds bounds;
    Node* node;
    scriptruntime::Array* nodes;
    Node* shared;
    scriptruntime::Array* sharedList;
    scriptruntime::Object* engineObject;
};
} // namespace FuzzJson

using scriptruntime::TypeOf;
using scriptruntime::TypeRef;
using scriptruntime::detail::MemberOffset;

QUELT_SCRIPT_CLASS(FuzzJson::Point, "Assembly-CSharp.dll", "FuzzJson", "Point")
{
    decl.Flags(scriptruntime::kTypeAttrSerializable).Field<&FuzzJson::Point::x>("x").Field<&FuzzJson::Point::y>("y");
}
QUELT_SCRIPT_CLASS(FuzzJson::Node, "Assembly-CSharp.dll", "FuzzJson", "Node")
{
    using N = FuzzJson::Node;
    decl.Flags(scriptruntime::kTypeAttrSerializable)
        .Field<&N::value>("value")
        .Field<&N::label>("label")
        .Field<&N::next>("next")
        .FieldAttribute(TypeRef::Named("QueltEngine", "SerializeReference"))
        .Field("children", TypeRef::ArrayOf(TypeOf<FuzzJson::Point>()), scriptruntime::kFieldAttrPublic, MemberOffset(&N::children));
}
QUELT_SCRIPT_CLASS(FuzzJson::Everything, "Assembly-CSharp.dll", "FuzzJson", "Everything")
{
    using E = FuzzJson::Everything;
    const TypeRef reference = TypeRef::Named("QueltEngine", "SerializeReference");
    decl.Field<&E::flag>("flag").Field<&E::s8>("s8").Field<&E::u8>("u8").Field<&E::s16>("s16").Field<&E::u16>("u16")
        .Field<&E::i32>("i32").Field<&E::u32>("u32").Field<&E::i64>("i64").Field<&E::u64>("u64")
        .Field<&E::f>("f").Field<&E::d>("d").Field<&E::text>("text")
        .Field("ints", TypeRef::ArrayOf(TypeOf<int32_t>()), scriptruntime::kFieldAttrPublic, MemberOffset(&E::ints))
        .Field("strings", TypeRef::ArrayOf(TypeOf<scriptruntime::String*>()), scriptruntime::kFieldAttrPublic, MemberOffset(&E::strings))
        .Field<&E::point>("point")
        .Field("points", TypeRef::ArrayOf(TypeOf<FuzzJson::Point>()), scriptruntime::kFieldAttrPublic, MemberOffset(&E::points))
        .Field<&E::position>("position")
        .Field<&E::bounds>("bounds")
        .Field<&E::node>("node")
        .Field("nodes", TypeRef::ArrayOf(TypeOf<FuzzJson::Node*>()), scriptruntime::kFieldAttrPublic, MemberOffset(&E::nodes))
        .Field<&E::shared>("shared")
        .FieldAttribute(reference)
        .Field("sharedList", TypeRef::ArrayOf(TypeOf<FuzzJson::Node*>()), scriptruntime::kFieldAttrPublic, MemberOffset(&E::sharedList))
        .FieldAttribute(reference)
        .Field("engineObject", TypeRef::Named("QueltEngine", "Object"), scriptruntime::kFieldAttrPublic, MemberOffset(&E::engineObject));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    namespace sr = scriptruntime;
    static ScriptingClassPtr klass = [] {
        sr::CreateRootDomain("fuzz");
        auto* manager = new TestScriptingManager();
        manager->AddSlot("QueltEngine.dll", sr::LoadAssembly("QueltEngine.dll"), 0);
        manager->AddSlot("QueltEngine.CoreModule.dll", sr::LoadAssembly("QueltEngine.CoreModule.dll"), 2);
        manager->AddSlot("Assembly-CSharp.dll", sr::LoadAssembly("Assembly-CSharp.dll"), 1);
        GetCoreScriptingClasses();
        // The transfer traits name script classes; they go with the script domain.
        std::atexit(&ForgetScriptTransferTraits);
        return sr::ClassOf<FuzzJson::Everything>::Get();
    }();
    const core::string text(reinterpret_cast<const char*>(data), size);
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr object = JSONUtility::FromJsonInternal(text, nullptr, klass, &exception);
    // A refused text creates nothing; an accepted one can be read again into the same object.
    if (object == nullptr)
        return 0;
    JSONUtility::FromJsonInternal(text, object, nullptr, &exception);
    // Whatever was read is written by the JSON write kind, and that text is
    // always accepted again.
    JSONWrite writer(0);
    TransferScriptObject(writer, object, klass);
    core::string written;
    writer.OutputToString(written);
    exception = nullptr;
    if (JSONUtility::FromJsonInternal(written, nullptr, klass, &exception) == nullptr || exception != nullptr)
        __builtin_trap();
    return 0;
}
