// Fuzz entry for reading a script object's fields from a binary stream: any
// bytes must read cleanly (counts bounded by the bytes left, no reads outside
// the buffer), and what was read must write out again.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Platform/ScriptRuntime/ClassDecl.h"
#include "Runtime/Mono/Serialization/ScriptObjectTransfer.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"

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
    int64_t big;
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
        .Field<&R::big>("big");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = false;
    static unsigned runs = 0;
    if (!started)
    {
        started = true;
        scriptruntime::CreateRootDomain("fuzz");
        scriptruntime::LoadAssembly("FuzzScripts.dll");
        EnsureEngineScriptTransferTraits();
        std::atexit([] { ForgetScriptTransferTraits(); });
    }
    ScriptingClassPtr klass = scriptruntime::ClassOf<FuzzScripts::Record>::Get();
    ScriptingObjectPtr object = Scripting::NewObject(klass);

    dynamic_array<uint8_t> input;
    input.resize_uninitialized(size);
    if (size)
        std::memcpy(input.data(), data, size);
    {
        MemoryCacheReader cache(input);
        BinaryReadTransfer read;
        read.GetCachedReader().InitRead(cache, 0, input.size());
        TransferScriptObject(read, object, klass);
        read.GetCachedReader().End();
    }
    dynamic_array<uint8_t> output;
    {
        MemoryCacheWriter cache(output);
        BinaryWriteTransfer write;
        write.GetCachedWriter().InitWrite(cache);
        TransferScriptObject(write, object, klass);
        write.GetCachedWriter().CompleteWriting();
    }
    if (++runs % 64 == 0)
        ScriptingGCCollect();
    return 0;
}
