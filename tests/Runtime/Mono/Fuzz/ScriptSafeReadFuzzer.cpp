// Fuzz entry for reading a script object's fields through a stored type tree:
// the tree is the one the class declares, the object data is arbitrary bytes.
// Counts must stay bounded by the object's bytes and nothing may be read
// outside them.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Platform/ScriptRuntime/ClassDecl.h"
#include "Runtime/Mono/Serialization/ScriptObjectTransfer.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeTransfer.h"

namespace FuzzSafeScripts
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
    scriptruntime::Array* names;
    int64_t big;
};
} // namespace FuzzSafeScripts

QUELT_SCRIPT_CLASS(FuzzSafeScripts::Inner, "FuzzSafeScripts.dll", "FuzzSafeScripts", "Inner")
{
    decl.Flags(scriptruntime::kTypeAttrSerializable).Field<&FuzzSafeScripts::Inner::a>("a").Field<&FuzzSafeScripts::Inner::b>("b");
}
QUELT_SCRIPT_CLASS(FuzzSafeScripts::Leaf, "FuzzSafeScripts.dll", "FuzzSafeScripts", "Leaf")
{
    decl.Flags(scriptruntime::kTypeAttrSerializable)
        .Field<&FuzzSafeScripts::Leaf::value>("value")
        .Field<&FuzzSafeScripts::Leaf::label>("label");
}
QUELT_SCRIPT_CLASS(FuzzSafeScripts::Record, "FuzzSafeScripts.dll", "FuzzSafeScripts", "Record")
{
    using R = FuzzSafeScripts::Record;
    using scriptruntime::TypeOf;
    using scriptruntime::TypeRef;
    using scriptruntime::detail::MemberOffset;
    constexpr uint16_t kPublic = scriptruntime::kFieldAttrPublic;
    decl.Field<&R::flag>("flag").Field<&R::small>("small").Field<&R::count>("count").Field<&R::text>("text")
        .Field("values", TypeRef::ArrayOf(TypeOf<float>()), kPublic, MemberOffset(&R::values))
        .Field("leaves", TypeRef::ArrayOf(TypeOf<FuzzSafeScripts::Leaf*>()), kPublic, MemberOffset(&R::leaves))
        .Field<&R::inner>("inner")
        .Field<&R::leaf>("leaf")
        .Field("names", TypeRef::ArrayOf(TypeOf<scriptruntime::String*>()), kPublic, MemberOffset(&R::names))
        .Field<&R::big>("big");
}

namespace
{
// The script object's fields inside the stored root node.
struct Root
{
    ScriptingObjectPtr object;
    ScriptingClassPtr klass;
    static const char* GetTypeString() { return "Record"; }
    template<class T>
    void Transfer(T& t) { TransferScriptObject(t, object, klass); }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = false;
    static unsigned runs = 0;
    static TypeTree* tree = nullptr;
    ScriptingClassPtr klass = nullptr;
    if (!started)
    {
        started = true;
        scriptruntime::CreateRootDomain("fuzz");
        scriptruntime::LoadAssembly("FuzzSafeScripts.dll");
        EnsureEngineScriptTransferTraits();
        RegisterBuiltinTypeConverters();
        klass = scriptruntime::ClassOf<FuzzSafeScripts::Record>::Get();
        Root root{Scripting::NewObject(klass), klass};
        tree = new TypeTree();
        TypeTreeTransfer declare(*tree, 0, root.object, size_t(ScriptingClassGetInstanceSize(klass)));
        declare.Transfer(root, "Base");
        std::atexit([] {
            delete tree;
            ForgetScriptTransferTraits();
        });
    }
    klass = scriptruntime::ClassOf<FuzzSafeScripts::Record>::Get();
    Root root{Scripting::NewObject(klass), klass};

    dynamic_array<uint8_t> input;
    input.resize_uninitialized(size);
    if (size)
        std::memcpy(input.data(), data, size);
    MemoryCacheReader cache(input);
    SafeBinaryRead reader;
    reader.InitRead(tree->Root(), 0, input.size(), 0).InitRead(cache, 0, input.size());
    reader.Transfer(root, "Base");
    reader.GetCachedReader().End();
    if (++runs % 64 == 0)
        ScriptingGCCollect();
    return 0;
}
