#include "tools/SampleData/FieldKindsScript.h"

using scriptruntime::TypeOf;
using scriptruntime::TypeRef;
using scriptruntime::detail::MemberOffset;

QUELT_SCRIPT_CLASS(QueltSample::FieldKindsMode, "Assembly-CSharp.dll", "QueltSample", "FieldKindsMode") {}
QUELT_SCRIPT_CLASS(QueltSample::FieldKindsPair, "Assembly-CSharp.dll", "QueltSample", "FieldKindsPair")
{
    using P = QueltSample::FieldKindsPair;
    decl.Flags(scriptruntime::kTypeAttrSerializable).Field<&P::count>("count").Field<&P::weight>("weight");
}
QUELT_SCRIPT_CLASS(QueltSample::FieldKindsItem, "Assembly-CSharp.dll", "QueltSample", "FieldKindsItem")
{
    using I = QueltSample::FieldKindsItem;
    decl.Flags(scriptruntime::kTypeAttrSerializable).Field<&I::id>("id").Field<&I::label>("label");
}
QUELT_SCRIPT_CLASS(QueltSample::FieldKinds, "Assembly-CSharp.dll", "QueltSample", "FieldKinds")
{
    using F = QueltSample::FieldKinds;
    decl.Parent<QueltEngine::MonoBehaviour>()
        .Field<&F::flag>("flag")
        .Field<&F::s8>("s8")
        .Field<&F::u8>("u8")
        .Field<&F::s16>("s16")
        .Field<&F::u16>("u16")
        .Field<&F::ch>("ch")
        .Field<&F::i32>("i32")
        .Field<&F::u32>("u32")
        .Field<&F::i64>("i64")
        .Field<&F::u64>("u64")
        .Field<&F::f>("f")
        .Field<&F::d>("d")
        .Field<&F::text>("text")
        .Field("ints", TypeRef::ArrayOf(TypeOf<int32_t>()), scriptruntime::kFieldAttrPublic, MemberOffset(&F::ints))
        .Field("strings", TypeRef::ArrayOf(TypeOf<scriptruntime::String*>()), scriptruntime::kFieldAttrPublic,
               MemberOffset(&F::strings))
        .Field<&F::pair>("pair")
        .Field<&F::item>("item")
        .Field("items", TypeRef::ArrayOf(TypeOf<QueltSample::FieldKindsItem*>()), scriptruntime::kFieldAttrPublic,
               MemberOffset(&F::items))
        .Field<&F::position>("position")
        .Field<&F::rotation>("rotation")
        .Field<&F::bounds>("bounds")
        .Field<&F::color>("color")
        .Field<&F::rect>("rect")
        .Field<&F::mode>("mode")
        .Field<&F::sharedA>("sharedA")
        .FieldAttribute(TypeRef::Named("QueltEngine", "SerializeReference"))
        .Field<&F::sharedB>("sharedB")
        .FieldAttribute(TypeRef::Named("QueltEngine", "SerializeReference"));
}
