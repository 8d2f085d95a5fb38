// Script fields through the command lists: which fields are chosen, the cache,
// the binary stream layout and its round trip, and the declared type trees.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Platform/ScriptRuntime/ClassDecl.h"
#include "Runtime/Mono/Serialization/ScriptObjectTransfer.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "ScriptAPI/Core/QueltEngineCore.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeTransfer.h"
#include "Runtime/Serialize/TypeTreeCache.h"
#include "Runtime/Scripting/ScriptingTestSupport.h"

using scriptruntime::Array;
using scriptruntime::ClassOf;
using scriptruntime::ElementType;
using scriptruntime::String;
using scriptruntime::TypeRef;
using scriptruntime::TypeOf;
using scriptruntime::detail::MemberOffset;

namespace SerTest
{
struct Inner
{
    int32_t a;
    float b;
};
struct Leaf : scriptruntime::Object
{
    int32_t value;
    String* label;
};
struct AllKinds : scriptruntime::Object
{
    bool flag;
    int8_t s8;
    uint8_t u8;
    int16_t s16;
    uint16_t u16;
    char16_t ch;
    int32_t i32;
    uint32_t u32;
    int64_t i64;
    uint64_t u64;
    float f;
    double d;
    String* text;
    Array* ints;
    Array* strings;
    Inner inner;
    Leaf* leaf;
    Array* leaves;
    Array* inners;
};
struct Layout : scriptruntime::Object
{
    bool a;
    bool b;
    int32_t i;
    int64_t l;
};
struct Picky : scriptruntime::Object
{
    int32_t pub;
    int32_t priv;
    int32_t privSer;
    int32_t readOnly;
    int32_t notSerialized;
    int32_t dotted;
    scriptruntime::Object* dict;
    scriptruntime::Object* callback;
    Picky* self;
    scriptruntime::Object* reference;
};
struct Private : scriptruntime::Object
{
    int32_t hidden;
};
struct CycleB;
struct CycleA : scriptruntime::Object
{
    int32_t n;
    CycleB* b;
};
struct CycleB : scriptruntime::Object
{
    CycleA* a;
};
struct Holder : scriptruntime::Object
{
    CycleA* a;
};
enum class Wide : int64_t
{
};
enum class Narrow : int16_t
{
};
struct EnumHolder : scriptruntime::Object
{
    Wide wide;
    Narrow narrow;
};
int32_t g_StaticField = 0;
} // namespace SerTest

namespace
{
TypeRef ClassRef(scriptruntime::Class* (*get)()) { return TypeRef{ElementType::Class, get}; }
TypeRef Attr(const char* name) { return TypeRef::Named("QueltEngine", name); }
constexpr uint16_t kPrivate = scriptruntime::kFieldAttrPrivate;
} // namespace

QUELT_SCRIPT_CLASS(SerTest::Inner, "Assembly-CSharp.dll", "SerTest", "Inner")
{
    decl.Flags(scriptruntime::kTypeAttrSerializable).Field<&SerTest::Inner::a>("a").Field<&SerTest::Inner::b>("b");
}
QUELT_SCRIPT_CLASS(SerTest::Leaf, "Assembly-CSharp.dll", "SerTest", "Leaf")
{
    decl.Flags(scriptruntime::kTypeAttrSerializable).Field<&SerTest::Leaf::value>("value").Field<&SerTest::Leaf::label>("label");
}
QUELT_SCRIPT_CLASS(SerTest::AllKinds, "Assembly-CSharp.dll", "SerTest", "AllKinds")
{
    using A = SerTest::AllKinds;
    decl.Field<&A::flag>("flag").Field<&A::s8>("s8").Field<&A::u8>("u8").Field<&A::s16>("s16").Field<&A::u16>("u16")
        .Field<&A::ch>("ch").Field<&A::i32>("i32").Field<&A::u32>("u32").Field<&A::i64>("i64").Field<&A::u64>("u64")
        .Field<&A::f>("f").Field<&A::d>("d").Field<&A::text>("text")
        .Field("ints", TypeRef::ArrayOf(TypeOf<int32_t>()), scriptruntime::kFieldAttrPublic, MemberOffset(&A::ints))
        .Field("strings", TypeRef::ArrayOf(TypeOf<String*>()), scriptruntime::kFieldAttrPublic, MemberOffset(&A::strings))
        .Field<&A::inner>("inner")
        .Field<&A::leaf>("leaf")
        .Field("leaves", TypeRef::ArrayOf(TypeOf<SerTest::Leaf*>()), scriptruntime::kFieldAttrPublic, MemberOffset(&A::leaves))
        .Field("inners", TypeRef::ArrayOf(TypeOf<SerTest::Inner>()), scriptruntime::kFieldAttrPublic, MemberOffset(&A::inners));
}
QUELT_SCRIPT_CLASS(SerTest::Layout, "Assembly-CSharp.dll", "SerTest", "Layout")
{
    decl.Field<&SerTest::Layout::a>("a").Field<&SerTest::Layout::b>("b").Field<&SerTest::Layout::i>("i").Field<&SerTest::Layout::l>("l");
}
QUELT_SCRIPT_METADATA_CLASS("Assembly-CSharp.dll", "SerTest", "Callback") { decl.Parent("System", "MulticastDelegate"); }
QUELT_SCRIPT_CLASS(SerTest::Picky, "Assembly-CSharp.dll", "SerTest", "Picky")
{
    using P = SerTest::Picky;
    decl.Field<&P::pub>("pub")
        .Field<&P::priv>("priv", kPrivate)
        .Field<&P::privSer>("privSer", kPrivate)
        .FieldAttribute(Attr("SerializeField"))
        .Field<&P::readOnly>("readOnly", scriptruntime::kFieldAttrPublic | scriptruntime::kFieldAttrInitOnly)
        .Field<&P::notSerialized>("notSerialized", scriptruntime::kFieldAttrPublic | scriptruntime::kFieldAttrNotSerialized)
        .Field<&P::dotted>("<dotted>k.BackingField")
        .Field("dict", TypeRef::Named("System.Collections.Generic", "Dictionary`2"), scriptruntime::kFieldAttrPublic, MemberOffset(&P::dict))
        .Field("callback", TypeRef::Named("SerTest", "Callback"), scriptruntime::kFieldAttrPublic, MemberOffset(&P::callback))
        .Field<&P::self>("self")
        .StaticField("shared", &SerTest::g_StaticField);
}
QUELT_SCRIPT_CLASS(SerTest::Private, "Assembly-CSharp.dll", "SerTest", "Private")
{
    decl.Attribute(Attr("SerializePrivateVariables")).Field<&SerTest::Private::hidden>("hidden", kPrivate);
}
QUELT_SCRIPT_CLASS(SerTest::CycleA, "Assembly-CSharp.dll", "SerTest", "CycleA")
{
    decl.Flags(scriptruntime::kTypeAttrSerializable).Field<&SerTest::CycleA::n>("n").Field<&SerTest::CycleA::b>("b");
}
QUELT_SCRIPT_CLASS(SerTest::CycleB, "Assembly-CSharp.dll", "SerTest", "CycleB")
{
    decl.Flags(scriptruntime::kTypeAttrSerializable).Field<&SerTest::CycleB::a>("a");
}
QUELT_SCRIPT_CLASS(SerTest::Holder, "Assembly-CSharp.dll", "SerTest", "Holder") { decl.Field<&SerTest::Holder::a>("a"); }
QUELT_SCRIPT_CLASS(SerTest::Wide, "Assembly-CSharp.dll", "SerTest", "Wide") {}
QUELT_SCRIPT_CLASS(SerTest::Narrow, "Assembly-CSharp.dll", "SerTest", "Narrow") {}
QUELT_SCRIPT_CLASS(SerTest::EnumHolder, "Assembly-CSharp.dll", "SerTest", "EnumHolder")
{
    decl.Field<&SerTest::EnumHolder::wide>("wide").Field<&SerTest::EnumHolder::narrow>("narrow");
}

namespace
{
class ScriptFieldSerializationTest : public ScriptingTest
{
protected:
    void SetUp() override
    {
        ScriptingTest::SetUp();
        scriptruntime::LoadAssembly("Assembly-CSharp.dll");
        ForgetScriptTransferTraits();
        EnsureEngineScriptTransferTraits();
        RegisterBuiltinNameConversions();
        RegisterBuiltinTypeConverters();
    }
    void TearDown() override
    {
        ForgetScriptTransferTraits();
        ScriptingTest::TearDown();
    }

    template<class T>
    static ScriptingClassPtr Class() { return ClassOf<T>::Get(); }
    template<class T>
    static T* New() { return reinterpret_cast<T*>(Scripting::NewObject(Class<T>())); }

    static std::vector<std::string> FieldNames(ScriptingClassPtr klass, TransferKindKey key = {kScriptTransferBinaryWrite, 0})
    {
        std::vector<std::string> names;
        const SerializationCommandList* list = SerializationCache::FindCommands(SerializationCache::GetEntry(klass), key);
        if (list)
            for (const SerializationCommand& c : list->commands)
                names.push_back(c.data.name ? c.data.name : "<callback>");
        return names;
    }

    template<class T>
    static dynamic_array<uint8_t> Write(T* object)
    {
        dynamic_array<uint8_t> buffer;
        MemoryCacheWriter cache(buffer);
        BinaryWriteTransfer transfer;
        transfer.GetCachedWriter().InitWrite(cache);
        TransferScriptObject(transfer, object, Class<T>());
        transfer.GetCachedWriter().CompleteWriting();
        return buffer;
    }
    template<class T>
    static size_t Read(T* object, const dynamic_array<uint8_t>& buffer)
    {
        MemoryCacheReader cache(buffer);
        BinaryReadTransfer transfer;
        transfer.GetCachedReader().InitRead(cache, 0, buffer.size());
        TransferScriptObject(transfer, object, Class<T>());
        return transfer.GetCachedReader().End();
    }
    static bool LogHas(const std::string& part)
    {
        for (const CapturedEntry& e : Captured())
            if (e.message.find(part) != std::string::npos)
                return true;
        return false;
    }
};

ScriptingArrayPtr IntArray(std::initializer_list<int32_t> values)
{
    ScriptingArrayPtr a = Scripting::NewArray(ScriptingClassFromName(ScriptingGetCorlibImage(), "System", "Int32"), 4, values.size());
    int i = 0;
    for (int32_t v : values)
        *static_cast<int32_t*>(ScriptingArrayElementAddress(a, i++, 4)) = v;
    return a;
}
std::string Text(String* s) { return s ? Scripting::StringToCore(reinterpret_cast<ScriptingStringPtr>(s)).c_str() : "<null>"; }
String* Str(const char* s) { return reinterpret_cast<String*>(Scripting::NewStringUTF8(s)); }
} // namespace

TEST_F(ScriptFieldSerializationTest, FieldSelectionFollowsAttributesFlagsAndTypes)
{
    // Public and [SerializeField] fields only: not readonly, static, not-serialized,
    // dotted names, dictionaries, delegates, or a field of the declaring class itself.
    EXPECT_EQ(FieldNames(Class<SerTest::Picky>()), (std::vector<std::string>{"pub", "privSer"}));
    EXPECT_EQ(FieldNames(Class<SerTest::Private>()), (std::vector<std::string>{"hidden"}));
    EXPECT_FALSE(LogHas("depth limit")) << "a self-typed field is refused without the depth warning";
}

TEST_F(ScriptFieldSerializationTest, DepthLimitWarnsOnceWithTheHierarchyAndKeepsShallowerFields)
{
    const std::vector<std::string> names = FieldNames(Class<SerTest::Holder>());
    int warnings = 0;
    std::string message;
    for (const CapturedEntry& e : Captured())
        if (e.message.find("Serialization depth limit 7 exceeded at 'SerTest::Cycle") == 0)
            ++warnings, message = e.message;
    EXPECT_EQ(warnings, 1) << "one entry build warns once, whatever number of kinds it builds";
    EXPECT_NE(message.find("Serialization hierarchy:\n8: SerTest::Cycle"), std::string::npos) << message;
    EXPECT_NE(message.find("\n0: SerTest::Holder.a\n"), std::string::npos) << message;
    // The chain a, b, a, b, ... stops at depth 8; the int fields above it stay.
    int ints = 0;
    for (const std::string& n : names)
        ints += n == "n";
    EXPECT_EQ(ints, 4);
}

TEST_F(ScriptFieldSerializationTest, SixtyFourBitEnumsAreRefusedAndNarrowEnumsUseTheirIntegerType)
{
    EXPECT_EQ(FieldNames(Class<SerTest::EnumHolder>()), (std::vector<std::string>{"narrow"}));
    EXPECT_TRUE(LogHas("Unsupported enum type 'Wide' used for field 'wide' in class 'EnumHolder'"));
}

TEST_F(ScriptFieldSerializationTest, CacheHandsOutOneEntryPerClassAcrossThreadsAndForgetsOnClear)
{
    ScriptingClassPtr klass = Class<SerTest::AllKinds>();
    std::vector<SerializationCache::CacheEntry*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] { seen[i] = SerializationCache::GetEntry(klass); });
    for (std::thread& t : threads)
        t.join();
    for (SerializationCache::CacheEntry* e : seen)
        EXPECT_EQ(e, seen[0]);
    EXPECT_EQ(SerializationCache::GetEntryCount(), 1u);
    EXPECT_EQ(SerializationCache::GetEntry(nullptr), nullptr);
    // Many classes: the table grows while earlier entries stay found.
    const ScriptingClassPtr others[] = {Class<SerTest::Layout>(), Class<SerTest::Picky>(), Class<SerTest::Private>(),
                                        Class<SerTest::Leaf>(), Class<SerTest::Inner>(), Class<SerTest::Holder>()};
    for (ScriptingClassPtr k : others)
        SerializationCache::GetEntry(k);
    EXPECT_EQ(SerializationCache::GetEntry(klass), seen[0]);
    SerializationCache::Clear();
    EXPECT_EQ(SerializationCache::GetEntryCount(), 0u);
}

TEST_F(ScriptFieldSerializationTest, StreamAlignsAfterSmallValuesFromTheStreamStart)
{
    auto* o = New<SerTest::Layout>();
    o->a = true;
    o->b = true;
    o->i = 0x01020304;
    o->l = 0x1122334455667788;
    const dynamic_array<uint8_t> bytes = Write(o);
    ASSERT_EQ(bytes.size(), 20u) << "two booleans take 8 bytes; the Int64 follows the Int32 without padding to 8";
    const uint8_t expected[] = {1, 0, 0, 0, 1, 0, 0, 0, 4, 3, 2, 1, 0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11};
    EXPECT_EQ(std::memcmp(bytes.data(), expected, sizeof expected), 0);
}

TEST_F(ScriptFieldSerializationTest, EveryFieldKindRoundTrips)
{
    auto* o = New<SerTest::AllKinds>();
    o->flag = true;
    o->s8 = -5;
    o->u8 = 200;
    o->s16 = -300;
    o->u16 = 60000;
    o->ch = u'\u00e9';
    o->i32 = -123456;
    o->u32 = 4000000000u;
    o->i64 = -(int64_t(1) << 40);
    o->u64 = ~uint64_t(0) - 1;
    o->f = 1.5f;
    o->d = -2.25;
    o->text = Str("h\xc3\xa9llo");
    o->ints = reinterpret_cast<Array*>(IntArray({7, 8, 9}));
    o->strings = reinterpret_cast<Array*>(Scripting::NewArray(ScriptingClassFromName(ScriptingGetCorlibImage(), "System", "String"), 8, 2));
    ScriptingArraySetObject(reinterpret_cast<ScriptingArrayPtr>(o->strings), 0, reinterpret_cast<ScriptingObjectPtr>(Str("one")));
    o->inner = {42, 0.25f};
    o->leaf = nullptr; // written as a new instance, which the write stores
    o->leaves = reinterpret_cast<Array*>(Scripting::NewArray(Class<SerTest::Leaf>(), 8, 2));
    auto* leaf = New<SerTest::Leaf>();
    leaf->value = 11;
    leaf->label = Str("eleven");
    ScriptingArraySetObject(reinterpret_cast<ScriptingArrayPtr>(o->leaves), 1, leaf);
    o->inners = reinterpret_cast<Array*>(Scripting::NewArray(Class<SerTest::Inner>(), sizeof(SerTest::Inner), 1));
    *static_cast<SerTest::Inner*>(ScriptingArrayElementAddress(reinterpret_cast<ScriptingArrayPtr>(o->inners), 0, sizeof(SerTest::Inner))) = {3, 4.0f};

    const dynamic_array<uint8_t> bytes = Write(o);
    EXPECT_NE(o->leaf, nullptr) << "writing fills a null nested class field";

    auto* r = New<SerTest::AllKinds>();
    EXPECT_EQ(Read(r, bytes), bytes.size()) << "the read consumes exactly what the write produced";
    EXPECT_EQ(r->flag, true);
    EXPECT_EQ(r->s8, -5);
    EXPECT_EQ(r->u8, 200);
    EXPECT_EQ(r->s16, -300);
    EXPECT_EQ(r->u16, 60000);
    EXPECT_EQ(r->ch, u'\u00e9');
    EXPECT_EQ(r->i32, -123456);
    EXPECT_EQ(r->u32, 4000000000u);
    EXPECT_EQ(r->i64, -(int64_t(1) << 40));
    EXPECT_EQ(r->u64, ~uint64_t(0) - 1);
    EXPECT_EQ(r->f, 1.5f);
    EXPECT_EQ(r->d, -2.25);
    EXPECT_EQ(Text(r->text), "h\xc3\xa9llo");
    ASSERT_NE(r->ints, nullptr);
    ASSERT_EQ(ScriptingArrayLength(reinterpret_cast<ScriptingArrayPtr>(r->ints)), 3);
    EXPECT_EQ(*static_cast<int32_t*>(ScriptingArrayElementAddress(reinterpret_cast<ScriptingArrayPtr>(r->ints), 2, 4)), 9);
    ASSERT_EQ(ScriptingArrayLength(reinterpret_cast<ScriptingArrayPtr>(r->strings)), 2);
    EXPECT_EQ(Text(reinterpret_cast<String*>(ScriptingArrayGetObject(reinterpret_cast<ScriptingArrayPtr>(r->strings), 0))), "one");
    EXPECT_EQ(Text(reinterpret_cast<String*>(ScriptingArrayGetObject(reinterpret_cast<ScriptingArrayPtr>(r->strings), 1))), "")
        << "a null string element comes back empty";
    EXPECT_EQ(r->inner.a, 42);
    EXPECT_EQ(r->inner.b, 0.25f);
    ASSERT_NE(r->leaf, nullptr) << "a null nested class field holds a new instance after the read";
    ASSERT_EQ(ScriptingArrayLength(reinterpret_cast<ScriptingArrayPtr>(r->leaves)), 2);
    auto* readLeaf = reinterpret_cast<SerTest::Leaf*>(ScriptingArrayGetObject(reinterpret_cast<ScriptingArrayPtr>(r->leaves), 1));
    ASSERT_NE(readLeaf, nullptr);
    EXPECT_EQ(readLeaf->value, 11);
    EXPECT_EQ(Text(readLeaf->label), "eleven");
    EXPECT_NE(ScriptingArrayGetObject(reinterpret_cast<ScriptingArrayPtr>(r->leaves), 0), nullptr);
    ASSERT_EQ(ScriptingArrayLength(reinterpret_cast<ScriptingArrayPtr>(r->inners)), 1);
    auto* in = static_cast<SerTest::Inner*>(ScriptingArrayElementAddress(reinterpret_cast<ScriptingArrayPtr>(r->inners), 0, sizeof(SerTest::Inner)));
    EXPECT_EQ(in->a, 3);
    EXPECT_EQ(in->b, 4.0f);

    // Reading again into the same object keeps arrays whose length matches.
    ScriptingArrayPtr ints = reinterpret_cast<ScriptingArrayPtr>(r->ints);
    Read(r, bytes);
    EXPECT_EQ(reinterpret_cast<ScriptingArrayPtr>(r->ints), ints);
}

TEST_F(ScriptFieldSerializationTest, CorruptCountsAreBoundedByTheBytesLeft)
{
    auto* o = New<SerTest::AllKinds>();
    o->ints = reinterpret_cast<Array*>(IntArray({1, 2}));
    dynamic_array<uint8_t> bytes = Write(o);
    // The "ints" count follows 12 numeric fields (48 bytes) and the empty text (4).
    const size_t countAt = 4 * 5 + 4 + 4 + 4 + 8 + 8 + 4 + 8 + 4;
    uint32_t stored;
    std::memcpy(&stored, bytes.data() + countAt, 4);
    ASSERT_EQ(stored, 2u);
    for (uint32_t bad : {0x7fffffffu, 0xffffffffu, uint32_t(bytes.size())})
    {
        dynamic_array<uint8_t> corrupt = bytes;
        std::memcpy(corrupt.data() + countAt, &bad, 4);
        auto* r = New<SerTest::AllKinds>();
        Read(r, corrupt);
        ASSERT_NE(r->ints, nullptr);
        EXPECT_EQ(ScriptingArrayLength(reinterpret_cast<ScriptingArrayPtr>(r->ints)), 0) << bad;
        EXPECT_TRUE(LogHas("does not fit")) << bad;
    }
}

TEST_F(ScriptFieldSerializationTest, TypeTreeDeclaresBuiltinNestedAndCollectionShapes)
{
    auto* o = New<SerTest::AllKinds>();
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0, o, size_t(ScriptingClassGetInstanceSize(Class<SerTest::AllKinds>())));
    transfer.BeginNode("Base", "AllKinds", o, 0);
    TransferScriptObject(transfer, o, Class<SerTest::AllKinds>());
    transfer.EndNode();
    std::vector<std::string> rows;
    for (size_t i = 0; i < tree.NodeCount(); ++i)
    {
        TypeTreeIterator it(&tree, tree.GetData(), i);
        const TypeTreeNode* n = it.GetNode();
        char meta[16];
        std::snprintf(meta, sizeof meta, "%x", n->m_MetaFlag);
        rows.push_back(std::string(n->m_Level, ' ') + it.Type() + " " + it.Name() + " " + std::to_string(n->m_ByteSize) + " " + meta);
    }
    auto has = [&](const std::string& row) { return std::find(rows.begin(), rows.end(), row) != rows.end(); };
    std::string all;
    for (const std::string& r : rows)
        all += r + "\n";
    EXPECT_TRUE(has(" UInt8 flag 1 4100")) << all;
    EXPECT_TRUE(has(" UInt8 u8 1 4000")) << all;
    EXPECT_TRUE(has(" UInt16 ch 2 2004000")) << all;
    EXPECT_TRUE(has(" SInt64 i64 8 0")) << all;
    EXPECT_TRUE(has(" string text -1 8000")) << all;
    EXPECT_TRUE(has(" vector ints -1 8000")) << all;
    EXPECT_TRUE(has("  Array Array -1 4000")) << all;
    EXPECT_TRUE(has("   int data 4 0")) << all;
    EXPECT_TRUE(has(" Inner inner 8 0")) << all;
    EXPECT_TRUE(has("  int a 4 0")) << all;
    EXPECT_TRUE(has(" Leaf leaves -1 8000")) << all;
    EXPECT_TRUE(has("   Leaf data -1 8000")) << all;
    EXPECT_TRUE(has("    string label -1 8000")) << all;
}

namespace
{
// An older stored layout of "AllKinds": fields retyped, some missing.
struct OldInner
{
    int32_t a = 9;
    static const char* GetTypeString() { return "Inner"; }
    template<class T>
    void Transfer(T& t) { t.Transfer(a, "a"); }
};
struct OldLeaf
{
    int32_t value = 0;
    static const char* GetTypeString() { return "Leaf"; }
    template<class T>
    void Transfer(T& t) { t.Transfer(value, "value"); }
};
struct OldAllKinds
{
    int32_t flag = 256;
    int32_t f = 3;
    int64_t i32 = 7;
    int16_t u16 = -1;
    int32_t i64 = -1;
    int32_t text = 12;
    dynamic_array<int16_t> ints;
    OldInner inner;
    dynamic_array<OldLeaf> leaves;
    int32_t u8 = 5;
    static const char* GetTypeString() { return "AllKinds"; }
    template<class T>
    void Transfer(T& t)
    {
        t.Transfer(flag, "flag");
        t.Transfer(f, "f");
        t.Transfer(i32, "i32");
        t.Transfer(u16, "u16");
        t.Align();
        t.Transfer(i64, "i64");
        t.Transfer(text, "text");
        t.Transfer(ints, "ints");
        t.Transfer(inner, "inner");
        t.TransferWithTypeString(leaves, "leaves", "Leaf");
        t.Transfer(u8, "u8");
    }
};
// Runs a script object's fields inside the stored object's root node.
struct ScriptRoot
{
    ScriptingObjectPtr object;
    ScriptingClassPtr klass;
    static const char* GetTypeString() { return "AllKinds"; }
    template<class T>
    void Transfer(T& t) { TransferScriptObject(t, object, klass); }
};

// An older native layout's type tree and binary stream.
template<class T>
dynamic_array<uint8_t> StoredForm(T& old, TypeTree& tree)
{
    {
        TypeTreeTransfer transfer(tree, 0, &old, sizeof(old));
        transfer.Transfer(old, "Base");
    }
    dynamic_array<uint8_t> bytes;
    MemoryCacheWriter cache(bytes);
    BinaryWriteTransfer transfer;
    transfer.GetCachedWriter().InitWrite(cache);
    transfer.Transfer(old, "Base");
    transfer.GetCachedWriter().CompleteWriting();
    return bytes;
}

// The declared tree of a script object, one row per node: indent by level,
// type, name and meta flags in hexadecimal.
std::vector<std::string> TreeRows(ScriptingObjectPtr object, ScriptingClassPtr klass, const char* typeName)
{
    TypeTree tree;
    {
        TypeTreeTransfer transfer(tree, 0, object, size_t(ScriptingClassGetInstanceSize(klass)));
        transfer.BeginNode("Base", typeName, object, 0);
        TransferScriptObject(transfer, object, klass);
        transfer.EndNode();
    }
    std::vector<std::string> rows;
    for (size_t i = 0; i < tree.NodeCount(); ++i)
    {
        TypeTreeIterator it(&tree, tree.GetData(), i);
        char meta[16];
        std::snprintf(meta, sizeof meta, "%x", it.GetNode()->m_MetaFlag);
        rows.push_back(std::string(it.GetNode()->m_Level, ' ') + it.Type() + " " + it.Name() + " " + meta);
    }
    return rows;
}

// Reads a script object through the stored tree; the reader's stack must end empty.
void ReadThroughTree(ScriptingObjectPtr object, ScriptingClassPtr klass, const TypeTree& tree, const dynamic_array<uint8_t>& bytes)
{
    ScriptRoot root{object, klass};
    MemoryCacheReader cache(bytes);
    SafeBinaryRead reader;
    reader.InitRead(tree.Root(), 0, bytes.size(), 0).InitRead(cache, 0, bytes.size());
    reader.Transfer(root, "Base");
    EXPECT_EQ(reader.GetStackDepth(), 0u);
    reader.GetCachedReader().End();
}
} // namespace

TEST_F(ScriptFieldSerializationTest, ConversionReadFollowsTheStoredTreeConvertingNumbersAndKeepingMissingFields)
{
    OldAllKinds old;
    old.ints.push_back(5);
    old.ints.push_back(-6);
    old.leaves.resize_initialized(2);
    old.leaves[1].value = 4;
    TypeTree tree;
    const dynamic_array<uint8_t> bytes = StoredForm(old, tree);

    auto* o = New<SerTest::AllKinds>();
    o->flag = true;
    o->i32 = 99;
    o->d = 1.25;
    o->text = Str("before");
    o->inner = {1, 2.0f};
    ReadThroughTree(o, Class<SerTest::AllKinds>(), tree, bytes);

    EXPECT_EQ(*reinterpret_cast<uint8_t*>(&o->flag), 0) << "a Boolean stored as int 256 takes the low byte";
    EXPECT_EQ(o->u8, 5);
    EXPECT_EQ(o->f, 3.0f) << "int converts into float";
    EXPECT_EQ(o->i32, 99) << "SInt64 converts to nothing";
    EXPECT_EQ(o->u16, 65535);
    EXPECT_EQ(o->i64, -1) << "int sign-extends into SInt64";
    EXPECT_EQ(o->d, 1.25) << "a missing field keeps its value";
    EXPECT_EQ(Text(o->text), "") << "a string stored as another type becomes empty";
    ASSERT_NE(o->ints, nullptr);
    ASSERT_EQ(ScriptingArrayLength(reinterpret_cast<ScriptingArrayPtr>(o->ints)), 2);
    EXPECT_EQ(*static_cast<int32_t*>(ScriptingArrayElementAddress(reinterpret_cast<ScriptingArrayPtr>(o->ints), 1, 4)), -6);
    EXPECT_EQ(o->strings, nullptr) << "a null array absent from the stored data stays null";
    EXPECT_EQ(o->inner.a, 9);
    EXPECT_EQ(o->inner.b, 2.0f) << "a member missing from the stored structure keeps its value";
    EXPECT_NE(o->leaf, nullptr) << "a null nested class field is given an instance even when absent";
    ASSERT_NE(o->leaves, nullptr);
    ASSERT_EQ(ScriptingArrayLength(reinterpret_cast<ScriptingArrayPtr>(o->leaves)), 2);
    auto* leaf = reinterpret_cast<SerTest::Leaf*>(ScriptingArrayGetObject(reinterpret_cast<ScriptingArrayPtr>(o->leaves), 1));
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->value, 4);
}

namespace SerTest
{
struct Tail : scriptruntime::Object
{
    int32_t value;
};
struct Shared : scriptruntime::Object
{
    int32_t value;
    Tail* next;
};
struct RefHolder : scriptruntime::Object
{
    Shared* a;
    Shared* b;
    Shared* none;
    Array* list;
    int32_t tail;
};
} // namespace SerTest

QUELT_SCRIPT_CLASS(SerTest::Tail, "Assembly-CSharp.dll", "SerTest", "Tail")
{
    decl.Flags(scriptruntime::kTypeAttrSerializable).Field<&SerTest::Tail::value>("value");
}
QUELT_SCRIPT_CLASS(SerTest::Shared, "Assembly-CSharp.dll", "SerTest", "Shared")
{
    decl.Flags(scriptruntime::kTypeAttrSerializable)
        .Field<&SerTest::Shared::value>("value")
        .Field<&SerTest::Shared::next>("next")
        .FieldAttribute(Attr("SerializeReference"));
}
QUELT_SCRIPT_CLASS(SerTest::RefHolder, "Assembly-CSharp.dll", "SerTest", "RefHolder")
{
    using H = SerTest::RefHolder;
    decl.Field<&H::a>("a").FieldAttribute(Attr("SerializeReference"))
        .Field<&H::b>("b").FieldAttribute(Attr("SerializeReference"))
        .Field<&H::none>("none").FieldAttribute(Attr("SerializeReference"))
        .Field("list", TypeRef::ArrayOf(TypeOf<SerTest::Tail*>()), scriptruntime::kFieldAttrPublic, MemberOffset(&H::list))
        .FieldAttribute(Attr("SerializeReference"))
        .Field<&H::tail>("tail");
}

namespace
{
class ManagedReferenceTest : public ScriptFieldSerializationTest
{
protected:
    void SetUp() override
    {
        ScriptFieldSerializationTest::SetUp();
        manager->AddSlot("Assembly-CSharp.dll", scriptruntime::LoadAssembly("Assembly-CSharp.dll"), 1);
    }
    // A holder whose "a" and "b" share one object, which refers on to a
    // second one; "list" holds the second one and a null.
    SerTest::RefHolder* MakeHolder()
    {
        auto* first = New<SerTest::Shared>();
        auto* second = New<SerTest::Tail>();
        first->value = 1;
        second->value = 2;
        first->next = second;
        auto* h = New<SerTest::RefHolder>();
        h->a = h->b = first;
        ScriptingArrayPtr list = Scripting::NewArray(Class<SerTest::Tail>(), sizeof(void*), 2);
        ScriptingArraySetObject(list, 0, reinterpret_cast<ScriptingObjectPtr>(second));
        h->list = reinterpret_cast<Array*>(list);
        h->tail = 77;
        return h;
    }
    static size_t Find(const dynamic_array<uint8_t>& bytes, const char* text)
    {
        const std::string all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return all.find(text);
    }
};
} // namespace

TEST_F(ManagedReferenceTest, SharedReferencesRoundTripWithTheSectionAndItsEndMarker)
{
    const dynamic_array<uint8_t> bytes = Write(MakeHolder());
    // Ids in order of first appearance: a/b -> 0, none -> 1 (null), list[0] -> 2 ... the
    // section follows the fields and ends with the end marker.
    EXPECT_NE(Find(bytes, "Shared"), std::string::npos);
    const size_t end = Find(bytes, "FAKE_ASM");
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(end + 8, bytes.size());

    auto* r = New<SerTest::RefHolder>();
    EXPECT_EQ(Read(r, bytes), bytes.size());
    ASSERT_NE(r->a, nullptr);
    EXPECT_EQ(r->a, r->b) << "two fields referencing one object get one object";
    EXPECT_EQ(r->a->value, 1);
    ASSERT_NE(r->a->next, nullptr);
    EXPECT_EQ(r->a->next->value, 2);
    EXPECT_EQ(r->none, nullptr);
    ASSERT_NE(r->list, nullptr);
    ASSERT_EQ(ScriptingArrayLength(reinterpret_cast<ScriptingArrayPtr>(r->list)), 2);
    EXPECT_EQ(ScriptingArrayGetObject(reinterpret_cast<ScriptingArrayPtr>(r->list), 0), reinterpret_cast<ScriptingObjectPtr>(r->a->next));
    EXPECT_EQ(ScriptingArrayGetObject(reinterpret_cast<ScriptingArrayPtr>(r->list), 1), nullptr);
    EXPECT_EQ(r->tail, 77);
}

TEST_F(ManagedReferenceTest, UnresolvableClassesAndBadIdsLeaveNullsWithoutParsingGarbage)
{
    const dynamic_array<uint8_t> bytes = Write(MakeHolder());
    {
        // The first entry names a class that does not exist (same length).
        dynamic_array<uint8_t> renamed = bytes;
        const size_t at = Find(renamed, "Shared");
        ASSERT_NE(at, std::string::npos);
        std::memcpy(renamed.data() + at, "Absent", 6);
        auto* r = New<SerTest::RefHolder>();
        Read(r, renamed);
        EXPECT_EQ(r->a, nullptr);
        EXPECT_EQ(r->b, nullptr);
        EXPECT_EQ(ScriptingArrayGetObject(reinterpret_cast<ScriptingArrayPtr>(r->list), 0), nullptr) << "later ids stay null";
        EXPECT_EQ(r->tail, 77);
    }
    for (int32_t bad : {-5, 1000, int32_t(0x80000000)})
    {
        dynamic_array<uint8_t> corrupt = bytes;
        std::memcpy(corrupt.data(), &bad, 4); // the id of "a"
        auto* r = New<SerTest::RefHolder>();
        Read(r, corrupt);
        EXPECT_EQ(r->a, nullptr) << bad;
        ASSERT_NE(r->b, nullptr) << bad;
        EXPECT_EQ(r->b->value, 1) << bad;
    }
}

TEST_F(ManagedReferenceTest, TypeTreeDeclaresReferenceFieldsAndTheRegistry)
{
    TypeTreeCache::Initialize();
    const size_t cachedBefore = TypeTreeCache::GetCachedTreeCount();
    auto* h = MakeHolder();
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0, h, size_t(ScriptingClassGetInstanceSize(Class<SerTest::RefHolder>())));
    transfer.BeginNode("Base", "RefHolder", h, 0);
    TransferScriptObject(transfer, reinterpret_cast<ScriptingObjectPtr>(h), Class<SerTest::RefHolder>());
    transfer.EndNode();
    std::vector<std::string> rows;
    for (size_t i = 0; i < tree.NodeCount(); ++i)
    {
        TypeTreeIterator it(&tree, tree.GetData(), i);
        rows.push_back(std::string(it.GetNode()->m_Level, ' ') + it.Type() + " " + it.Name() + " " +
                       std::to_string(it.GetNode()->m_TypeFlags));
    }
    std::string all;
    for (const std::string& r : rows)
        all += r + "\n";
    auto has = [&](const std::string& row) { return std::find(rows.begin(), rows.end(), row) != rows.end(); };
    EXPECT_TRUE(has(" managedReference a 2")) << all;
    EXPECT_TRUE(has("  int id 0")) << all;
    EXPECT_TRUE(has(" Tail list 8")) << all;
    EXPECT_TRUE(has("   ManagedRefArrayItem data 0")) << all;
    EXPECT_TRUE(has(" ManagedReferencesRegistry references 4")) << all;
    EXPECT_TRUE(has("  ReferencedObject xxxxxxxx 0")) << all;
    EXPECT_EQ(rows.back(), "   ReferencedObjectData data 0") << all;
    EXPECT_EQ(TypeTreeCache::GetCachedTreeCount(), cachedBefore + 2) << "the trees of Shared and Tail are cached";
    TypeTreeCache::Cleanup();
}

// The engine's own trees declare the registry by its template entry only:
// what the engine wrote reads back through that tree with its objects shared.
TEST_F(ManagedReferenceTest, WrittenReferencesReadBackThroughTheDeclaredTree)
{
    SerTest::RefHolder* source = MakeHolder();
    TypeTree tree;
    {
        TypeTreeTransfer declare(tree, 0, source, size_t(ScriptingClassGetInstanceSize(Class<SerTest::RefHolder>())));
        declare.BeginNode("Base", "RefHolder", source, 0);
        TransferScriptObject(declare, source, Class<SerTest::RefHolder>());
        declare.EndNode();
    }
    const dynamic_array<uint8_t> bytes = Write(source);
    auto* r = New<SerTest::RefHolder>();
    ReadThroughTree(r, Class<SerTest::RefHolder>(), tree, bytes);
    ASSERT_NE(r->a, nullptr);
    EXPECT_EQ(r->a, r->b);
    EXPECT_EQ(r->a->value, 1);
    ASSERT_NE(r->a->next, nullptr);
    EXPECT_EQ(r->a->next->value, 2);
    EXPECT_EQ(r->none, nullptr);
    ASSERT_NE(r->list, nullptr);
    EXPECT_EQ(ScriptingArrayGetObject(reinterpret_cast<ScriptingArrayPtr>(r->list), 0), reinterpret_cast<ScriptingObjectPtr>(r->a->next));
    EXPECT_EQ(r->tail, 77);
}

namespace SerTest
{
struct Receiver : scriptruntime::Object
{
    int32_t value;
    int32_t before;
    int32_t after;
    void OnBeforeSerialize() { ++before; }
    void OnAfterDeserialize() { ++after; }
};
} // namespace SerTest

QUELT_SCRIPT_CLASS(SerTest::Receiver, "Assembly-CSharp.dll", "SerTest", "Receiver")
{
    using R = SerTest::Receiver;
    decl.Implements("QueltEngine", "ISerializationCallbackReceiver")
        .Field<&R::value>("value")
        .Field<&R::before>("before", scriptruntime::kFieldAttrPrivate)
        .Field<&R::after>("after", scriptruntime::kFieldAttrPrivate)
        .Method<&R::OnBeforeSerialize>("OnBeforeSerialize")
        .Method<&R::OnAfterDeserialize>("OnAfterDeserialize");
}

TEST_F(ScriptFieldSerializationTest, CallbacksRunByKindAndAreSuppressedByTheFlag)
{
    auto* o = New<SerTest::Receiver>();
    o->value = 4;
    const dynamic_array<uint8_t> bytes = Write(o);
    EXPECT_EQ(o->before, 1) << "a write calls OnBeforeSerialize";
    EXPECT_EQ(o->after, 0) << "a write never calls OnAfterDeserialize";
    Read(o, bytes);
    EXPECT_EQ(o->before, 1) << "a read never calls OnBeforeSerialize";
    EXPECT_EQ(o->after, 1);

    // Transfer flag 0x80: no callbacks.
    dynamic_array<uint8_t> again;
    {
        MemoryCacheWriter cache(again);
        BinaryWriteTransfer transfer(0x80);
        transfer.GetCachedWriter().InitWrite(cache);
        TransferScriptObject(transfer, reinterpret_cast<ScriptingObjectPtr>(o), Class<SerTest::Receiver>());
        transfer.GetCachedWriter().CompleteWriting();
    }
    MemoryCacheReader cache(again);
    BinaryReadTransfer transfer(0x80);
    transfer.GetCachedReader().InitRead(cache, 0, again.size());
    TransferScriptObject(transfer, reinterpret_cast<ScriptingObjectPtr>(o), Class<SerTest::Receiver>());
    transfer.GetCachedReader().End();
    EXPECT_EQ(o->before, 1);
    EXPECT_EQ(o->after, 1);
}

namespace SerTest
{
struct Placed : scriptruntime::Object
{
    QueltEngine::Vector3 position;
    QueltEngine::Quaternion rotation;
    Array* path;
};
} // namespace SerTest

QUELT_SCRIPT_CLASS(SerTest::Placed, "Assembly-CSharp.dll", "SerTest", "Placed")
{
    using P = SerTest::Placed;
    decl.Field<&P::position>("position")
        .Field<&P::rotation>("rotation")
        .Field("path", TypeRef::ArrayOf(TypeOf<QueltEngine::Vector3>()), scriptruntime::kFieldAttrPublic, MemberOffset(&P::path));
}

namespace
{
struct OldPlaced
{
    struct V2
    {
        float x = 5, y = 6;
        static const char* GetTypeString() { return "Vector3f"; }
        template<class T>
        void Transfer(T& t)
        {
            t.Transfer(x, "x");
            t.Transfer(y, "y");
        }
    } position;
    static const char* GetTypeString() { return "Placed"; }
    template<class T>
    void Transfer(T& t) { t.Transfer(position, "position"); }
};
} // namespace

TEST_F(ScriptFieldSerializationTest, EngineValueTypesUseTheirStoredShapes)
{
    auto* o = New<SerTest::Placed>();
    o->position = {1, 2, 3};
    o->rotation = {0, 0, 0, 1};
    ScriptingArrayPtr path = Scripting::NewArray(ClassOf<QueltEngine::Vector3>::Get(), sizeof(QueltEngine::Vector3), 2);
    static_cast<QueltEngine::Vector3*>(ScriptingArrayElementAddress(path, 1, sizeof(QueltEngine::Vector3)))->z = 9;
    o->path = reinterpret_cast<Array*>(path);
    const dynamic_array<uint8_t> bytes = Write(o);
    EXPECT_EQ(bytes.size(), 12u + 16u + 4u + 24u);
    auto* r = New<SerTest::Placed>();
    EXPECT_EQ(Read(r, bytes), bytes.size());
    EXPECT_EQ(r->position.z, 3.0f);
    EXPECT_EQ(r->rotation.w, 1.0f);
    ASSERT_NE(r->path, nullptr);
    EXPECT_EQ(static_cast<QueltEngine::Vector3*>(ScriptingArrayElementAddress(reinterpret_cast<ScriptingArrayPtr>(r->path), 1,
                                                                              sizeof(QueltEngine::Vector3)))->z, 9.0f);

    const std::vector<std::string> rows = TreeRows(reinterpret_cast<ScriptingObjectPtr>(o), Class<SerTest::Placed>(), "Placed");
    ASSERT_GE(rows.size(), 9u);
    EXPECT_EQ(rows[1], " Vector3f position 200000");
    EXPECT_EQ(rows[4], "  float z 200000") << "members inherit the node's meta flags";
    EXPECT_EQ(rows[5], " Quaternionf rotation 200000");

    // An older layout without "z": the stored members are read, z keeps its value.
    OldPlaced old;
    TypeTree oldTree;
    const dynamic_array<uint8_t> oldBytes = StoredForm(old, oldTree);
    ReadThroughTree(reinterpret_cast<ScriptingObjectPtr>(r), Class<SerTest::Placed>(), oldTree, oldBytes);
    EXPECT_EQ(r->position.x, 5.0f);
    EXPECT_EQ(r->position.y, 6.0f);
    EXPECT_EQ(r->position.z, 3.0f);
}

namespace SerTest
{
struct Boxed : scriptruntime::Object
{
    QueltEngine::Bounds bounds;
    QueltEngine::BoundsInt cells;
    QueltEngine::PropertyName property;
    Array* properties;
    QueltEngine::Rendering::SphericalHarmonicsL2 light;
};
} // namespace SerTest

QUELT_SCRIPT_CLASS(SerTest::Boxed, "Assembly-CSharp.dll", "SerTest", "Boxed")
{
    using B = SerTest::Boxed;
    decl.Field<&B::bounds>("bounds")
        .Field<&B::cells>("cells")
        .Field<&B::property>("property")
        .Field("properties", TypeRef::ArrayOf(TypeOf<QueltEngine::PropertyName>()), scriptruntime::kFieldAttrPublic,
               MemberOffset(&B::properties))
        .Field<&B::light>("light");
}

namespace
{
struct OldBoxed
{
    struct Center
    {
        int32_t x = 7; // stored as an integer: converted on read
        float y = 8;
        static const char* GetTypeString() { return "Vector3f"; }
        template<class T>
        void Transfer(T& t)
        {
            t.Transfer(x, "x");
            t.Transfer(y, "y");
        }
    };
    struct Box
    {
        Center center;
        static const char* GetTypeString() { return "AABB"; }
        template<class T>
        void Transfer(T& t) { t.Transfer(center, "m_Center"); }
    } bounds;
    static const char* GetTypeString() { return "Boxed"; }
    template<class T>
    void Transfer(T& t) { t.Transfer(bounds, "bounds"); }
};
} // namespace

TEST_F(ScriptFieldSerializationTest, BoundsPropertyNamesAndLightProbesUseTheirStoredShapes)
{
    auto* o = New<SerTest::Boxed>();
    o->bounds = {{1, 2, 3}, {4, 5, 6}};
    o->cells = {{-1, -2, -3}, {10, 20, 30}};
    o->property.id = 77;
    ScriptingArrayPtr ids = Scripting::NewArray(ClassOf<QueltEngine::PropertyName>::Get(), 4, 2);
    static_cast<QueltEngine::PropertyName*>(ScriptingArrayElementAddress(ids, 1, 4))->id = -5;
    o->properties = reinterpret_cast<Array*>(ids);
    o->light.shr1 = 0.5f;
    o->light.shb8 = -2.0f;
    const dynamic_array<uint8_t> bytes = Write(o);
    ASSERT_EQ(bytes.size(), 24u + 24u + 4u + 4u + 8u + 108u) << "six members each, the id, count and ids, 27 coefficients";
    float stored[6];
    std::memcpy(stored, bytes.data(), sizeof stored);
    EXPECT_EQ(stored[3], 4.0f) << "the extent follows the centre";
    auto* r = New<SerTest::Boxed>();
    EXPECT_EQ(Read(r, bytes), bytes.size());
    EXPECT_EQ(r->bounds.m_Extents.z, 6.0f);
    EXPECT_EQ(r->cells.m_Position.m_Y, -2);
    EXPECT_EQ(r->cells.m_Size.m_Z, 30);
    EXPECT_EQ(r->property.id, 77);
    ASSERT_NE(r->properties, nullptr);
    EXPECT_EQ(static_cast<QueltEngine::PropertyName*>(ScriptingArrayElementAddress(reinterpret_cast<ScriptingArrayPtr>(r->properties), 1, 4))->id, -5);
    EXPECT_EQ(r->light.shr1, 0.5f);
    EXPECT_EQ(r->light.shb8, -2.0f);

    const std::vector<std::string> rows = TreeRows(reinterpret_cast<ScriptingObjectPtr>(o), Class<SerTest::Boxed>(), "Boxed");
    const std::vector<std::string> expected = {
        "Boxed Base 8000",          " AABB bounds 0",         "  Vector3f m_Center 200000", "   float x 200000",
        "   float y 200000",        "   float z 200000",      "  Vector3f m_Extent 200000", "   float x 200000",
        "   float y 200000",        "   float z 200000",      " BoundsInt cells 0",          "  int3_storage m_Position 200000",
        "   int x 200000",          "   int y 200000",        "   int z 200000",             "  int3_storage m_Size 200000",
        "   int x 200000",          "   int y 200000",        "   int z 200000",             " string property 8000",
        "  int id 4000",
    };
    ASSERT_GE(rows.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(rows[i], expected[i]) << "row " << i;
    ASSERT_EQ(rows.size(), expected.size() + 5u + 28u) << "the id array, then the coefficients";
    EXPECT_EQ(rows[expected.size() + 5], " SphericalHarmonicsL2 light 0");
    EXPECT_EQ(rows[expected.size() + 5 + 10], "  float sh[ 9] 0");
    EXPECT_EQ(rows.back(), "  float sh[26] 0");

    // An older layout holding only part of the centre, as integers.
    OldBoxed old;
    TypeTree oldTree;
    const dynamic_array<uint8_t> oldBytes = StoredForm(old, oldTree);
    ReadThroughTree(reinterpret_cast<ScriptingObjectPtr>(r), Class<SerTest::Boxed>(), oldTree, oldBytes);
    EXPECT_EQ(r->bounds.m_Center.x, 7.0f);
    EXPECT_EQ(r->bounds.m_Center.y, 8.0f);
    EXPECT_EQ(r->bounds.m_Center.z, 3.0f) << "a member missing from the stored group keeps its value";
    EXPECT_EQ(r->bounds.m_Extents.x, 4.0f) << "a missing group keeps its values";
    EXPECT_EQ(r->property.id, 77);
}

namespace
{
// A stored references section as a conversion read meets it: one member per id.
struct StoredRefId
{
    int32_t id = 0;
    static const char* GetTypeString() { return "managedReference"; }
    template<class T>
    void Transfer(T& t) { t.Transfer(id, "id"); }
};
struct StoredItem
{
    StoredRefId reference;
    static const char* GetTypeString() { return "ManagedRefArrayItem"; }
    template<class T>
    void Transfer(T& t) { t.Transfer(reference, "reference"); }
};
struct StoredType
{
    core::string klass, ns, assembly;
    static const char* GetTypeString() { return "ReferencedManagedType"; }
    template<class T>
    void Transfer(T& t)
    {
        t.Transfer(klass, "class");
        t.Transfer(ns, "ns");
        t.Transfer(assembly, "asm");
    }
};
struct StoredData
{
    int32_t value = 0;
    StoredRefId next;
    bool hasNext = false;
    static const char* GetTypeString() { return "ReferencedObjectData"; }
    template<class T>
    void Transfer(T& t)
    {
        t.Transfer(value, "value");
        if (hasNext)
            t.Transfer(next, "next");
    }
};
struct StoredObject
{
    StoredType type;
    StoredData data;
    static const char* GetTypeString() { return "ReferencedObject"; }
    template<class T>
    void Transfer(T& t)
    {
        t.Transfer(type, "type");
        t.Transfer(data, "data");
    }
};
struct StoredRegistry
{
    StoredObject first, none, second;
    static const char* GetTypeString() { return "ManagedReferencesRegistry"; }
    template<class T>
    void Transfer(T& t)
    {
        t.Transfer(first, "00000000");
        t.Transfer(none, "00000001");
        t.Transfer(second, "00000002");
    }
};
struct StoredHolder
{
    StoredRefId a, b, none;
    dynamic_array<StoredItem> list;
    int32_t tail = 77;
    StoredRegistry references;
    static const char* GetTypeString() { return "RefHolder"; }
    template<class T>
    void Transfer(T& t)
    {
        t.Transfer(a, "a");
        t.Transfer(b, "b");
        t.Transfer(none, "none");
        t.TransferWithTypeString(list, "list", "Tail");
        t.Transfer(tail, "tail");
        t.Transfer(references, "references");
    }
};
} // namespace

TEST_F(ManagedReferenceTest, ConversionReadFindsReferencedObjectsByTheirHexadecimalIds)
{
    StoredHolder stored;
    stored.a.id = stored.b.id = 0;
    stored.none.id = 1;
    stored.list.resize_initialized(1);
    stored.list[0].reference.id = 2;
    stored.references.first.type = {"Shared", "SerTest", "Assembly-CSharp"};
    stored.references.first.data.value = 1;
    stored.references.first.data.hasNext = true;
    stored.references.first.data.next.id = 2;
    stored.references.second.type = {"Tail", "SerTest", "Assembly-CSharp"};
    stored.references.second.data.value = 2;
    TypeTree tree;
    const dynamic_array<uint8_t> bytes = StoredForm(stored, tree);

    auto* r = New<SerTest::RefHolder>();
    ReadThroughTree(reinterpret_cast<ScriptingObjectPtr>(r), Class<SerTest::RefHolder>(), tree, bytes);
    ASSERT_NE(r->a, nullptr);
    EXPECT_EQ(r->a, r->b);
    EXPECT_EQ(r->a->value, 1);
    ASSERT_NE(r->a->next, nullptr);
    EXPECT_EQ(r->a->next->value, 2);
    EXPECT_EQ(r->none, nullptr);
    ASSERT_NE(r->list, nullptr);
    EXPECT_EQ(ScriptingArrayGetObject(reinterpret_cast<ScriptingArrayPtr>(r->list), 0), reinterpret_cast<ScriptingObjectPtr>(r->a->next));
    EXPECT_EQ(r->tail, 77);

    // A stored class that does not fit the field (a Tail where a Shared is declared) is not stored.
    stored.references.first.type = {"Tail", "SerTest", "Assembly-CSharp"};
    TypeTree retyped;
    const dynamic_array<uint8_t> retypedBytes = StoredForm(stored, retyped);
    auto* q = New<SerTest::RefHolder>();
    ReadThroughTree(reinterpret_cast<ScriptingObjectPtr>(q), Class<SerTest::RefHolder>(), retyped, retypedBytes);
    EXPECT_EQ(q->a, nullptr);
    EXPECT_EQ(q->b, nullptr);
}

// ---------------------------------------------------------------------------
// Fixed-size buffers of primitives inside structures.

namespace SerTest
{
struct IntBuffer
{
    int32_t FixedElementField;
    int32_t rest[3];
};
struct ByteBuffer
{
    uint8_t FixedElementField;
    uint8_t rest[2];
};
struct Buffers
{
    IntBuffer ints;
    ByteBuffer bytes;
    int32_t after;
};
struct FixedHolder : scriptruntime::Object
{
    Buffers buffers;
    int32_t tail;
};
} // namespace SerTest

QUELT_SCRIPT_CLASS(SerTest::IntBuffer, "Assembly-CSharp.dll", "SerTest", "IntBuffer")
{
    decl.Field<&SerTest::IntBuffer::FixedElementField>("FixedElementField");
}
QUELT_SCRIPT_CLASS(SerTest::ByteBuffer, "Assembly-CSharp.dll", "SerTest", "ByteBuffer")
{
    decl.Field<&SerTest::ByteBuffer::FixedElementField>("FixedElementField");
}
QUELT_SCRIPT_CLASS(SerTest::Buffers, "Assembly-CSharp.dll", "SerTest", "Buffers")
{
    const TypeRef fixedBuffer = TypeRef::Named("System.Runtime.CompilerServices", "FixedBufferAttribute");
    decl.Flags(scriptruntime::kTypeAttrSerializable)
        .Field<&SerTest::Buffers::ints>("ints")
        .FieldAttribute(fixedBuffer)
        .Field<&SerTest::Buffers::bytes>("bytes")
        .FieldAttribute(fixedBuffer)
        .Field<&SerTest::Buffers::after>("after");
}
QUELT_SCRIPT_CLASS(SerTest::FixedHolder, "Assembly-CSharp.dll", "SerTest", "FixedHolder")
{
    decl.Field<&SerTest::FixedHolder::buffers>("buffers").Field<&SerTest::FixedHolder::tail>("tail");
}

namespace
{
// A stored layout with longer and shorter arrays under the buffers' names.
struct StoredBuffers
{
    dynamic_array<int32_t> ints;
    dynamic_array<uint8_t> bytes;
    int32_t after = 55;
    static const char* GetTypeString() { return "Buffers"; }
    template<class T>
    void Transfer(T& t)
    {
        t.Transfer(ints, "ints");
        t.Transfer(bytes, "bytes");
        t.Align();
        t.Transfer(after, "after");
    }
};
struct StoredFixedHolder
{
    StoredBuffers buffers;
    int32_t tail = 66;
    static const char* GetTypeString() { return "FixedHolder"; }
    template<class T>
    void Transfer(T& t)
    {
        t.Transfer(buffers, "buffers");
        t.Transfer(tail, "tail");
    }
};

SerTest::FixedHolder* PrefilledFixedHolder(SerTest::FixedHolder* h)
{
    h->buffers.ints = {-1, {-1, -1, -1}};
    h->buffers.bytes = {7, {7, 7}};
    return h;
}
} // namespace

TEST_F(ScriptFieldSerializationTest, FixedBuffersStoreTheirWholeCapacityAndReadNoMoreThanIt)
{
    auto* source = New<SerTest::FixedHolder>();
    source->buffers.ints = {1, {2, 3, 4}};
    source->buffers.bytes = {5, {6, 7}};
    source->buffers.after = 8;
    source->tail = 9;
    const dynamic_array<uint8_t> bytes = Write(source);
    // ints: count 4 and 16 bytes; bytes: count 3, 3 bytes, padding; after; tail.
    ASSERT_EQ(bytes.size(), 36u);
    EXPECT_EQ(bytes[0], 4);
    EXPECT_EQ(bytes[20], 3);
    auto* copy = New<SerTest::FixedHolder>();
    EXPECT_EQ(Read(copy, bytes), bytes.size());
    EXPECT_EQ(std::memcmp(&copy->buffers, &source->buffers, sizeof(SerTest::Buffers)), 0);
    EXPECT_EQ(copy->tail, 9);

    // Declared like collections of the element type, flagged as fixed buffers
    // (the flag reaches the members too).
    const std::vector<std::string> rows = TreeRows(copy, Class<SerTest::FixedHolder>(), "FixedHolder");
    const std::vector<std::string> expected = {"FixedHolder Base 8000", " Buffers buffers 8000", "  vector ints 8008000",
                                               "   Array Array 8004000", "    int size 8000000", "    int data 8000000",
                                               "  vector bytes 800c000", "   Array Array 8004000", "    int size 8000000",
                                               "    UInt8 data 8000000", "  int after 0", " int tail 0"};
    EXPECT_EQ(rows, expected);

    // Stored arrays longer than the buffer fill it; shorter ones change only
    // their elements; through the stored tree as well as the binary stream.
    StoredFixedHolder stored;
    for (int32_t v : {11, 12, 13, 14, 15, 16})
        stored.buffers.ints.push_back(v);
    stored.buffers.bytes.push_back(21);
    stored.buffers.bytes.push_back(22);
    TypeTree tree;
    const dynamic_array<uint8_t> storedBytes = StoredForm(stored, tree);
    for (bool throughTree : {false, true})
    {
        auto* h = PrefilledFixedHolder(New<SerTest::FixedHolder>());
        if (throughTree)
            ReadThroughTree(h, Class<SerTest::FixedHolder>(), tree, storedBytes);
        else
            EXPECT_EQ(Read(h, storedBytes), storedBytes.size());
        const SerTest::IntBuffer ints = h->buffers.ints;
        EXPECT_EQ(ints.FixedElementField, 11) << throughTree;
        EXPECT_EQ(ints.rest[2], 14) << throughTree;
        EXPECT_EQ(h->buffers.bytes.FixedElementField, 21) << throughTree;
        EXPECT_EQ(h->buffers.bytes.rest[0], 22) << throughTree;
        EXPECT_EQ(h->buffers.bytes.rest[1], 7) << throughTree << ": past the stored count the buffer keeps its value";
        EXPECT_EQ(h->buffers.after, 55) << throughTree;
        EXPECT_EQ(h->tail, 66) << throughTree;
    }
}

// ---------------------------------------------------------------------------
// Big-endian stored data read through the stored tree.

namespace SerTest
{
struct Endian : scriptruntime::Object
{
    bool flag;
    int16_t s16;
    int32_t i32;
    int64_t i64;
    double d;
    String* text;
    Array* ints;
    Array* shorts;
};
} // namespace SerTest

QUELT_SCRIPT_CLASS(SerTest::Endian, "Assembly-CSharp.dll", "SerTest", "Endian")
{
    using E = SerTest::Endian;
    decl.Field<&E::flag>("flag").Field<&E::s16>("s16").Field<&E::i32>("i32").Field<&E::i64>("i64").Field<&E::d>("d")
        .Field<&E::text>("text")
        .Field("ints", TypeRef::ArrayOf(TypeOf<int32_t>()), scriptruntime::kFieldAttrPublic, MemberOffset(&E::ints))
        .Field("shorts", TypeRef::ArrayOf(TypeOf<int16_t>()), scriptruntime::kFieldAttrPublic, MemberOffset(&E::shorts));
}

namespace
{
struct EndianRoot
{
    ScriptingObjectPtr object;
    ScriptingClassPtr klass;
    static const char* GetTypeString() { return "Endian"; }
    template<class T>
    void Transfer(T& t) { TransferScriptObject(t, object, klass); }
};
} // namespace

TEST_F(ScriptFieldSerializationTest, BigEndianStoredDataReadsTheSameValues)
{
    auto* source = New<SerTest::Endian>();
    source->flag = true;
    source->s16 = -2;
    source->i32 = 0x01020304;
    source->i64 = -5000000000;
    source->d = 2.5;
    source->text = Str("abc");
    source->ints = reinterpret_cast<Array*>(IntArray({7, -8}));
    ScriptingArrayPtr shorts = Scripting::NewArray(ScriptingClassFromName(ScriptingGetCorlibImage(), "System", "Int16"), 2, 3);
    const int16_t shortValues[] = {3, -4, 5};
    std::memcpy(ScriptingArrayElementAddress(shorts, 0, 2), shortValues, sizeof shortValues);
    source->shorts = reinterpret_cast<Array*>(shorts);

    TypeTree tree;
    {
        TypeTreeTransfer declare(tree, 0, source, size_t(ScriptingClassGetInstanceSize(Class<SerTest::Endian>())));
        declare.BeginNode("Base", "Endian", source, 0);
        TransferScriptObject(declare, source, Class<SerTest::Endian>());
        declare.EndNode();
    }
    dynamic_array<uint8_t> bytes = Write(source);
    ASSERT_EQ(bytes.size(), 60u);
    // The same stream as a big-endian writer lays it out: every value, count
    // and string length byte-swapped in place.
    const std::pair<size_t, size_t> swaps[] = {{4, 2},  {8, 4},  {12, 8}, {20, 8}, {28, 4}, {36, 4}, {40, 4},
                                               {44, 4}, {48, 4}, {52, 2}, {54, 2}, {56, 2}};
    for (const auto& [at, size] : swaps)
        std::reverse(bytes.data() + at, bytes.data() + at + size);

    auto* read = New<SerTest::Endian>();
    EndianRoot root{read, Class<SerTest::Endian>()};
    MemoryCacheReader cache(bytes);
    SafeBinaryRead reader;
    reader.InitRead(tree.Root(), 0, bytes.size(), kSwapEndianess).InitRead(cache, 0, bytes.size());
    reader.Transfer(root, "Base");
    reader.GetCachedReader().End();

    EXPECT_TRUE(read->flag);
    EXPECT_EQ(read->s16, -2);
    EXPECT_EQ(read->i32, 0x01020304);
    EXPECT_EQ(read->i64, -5000000000);
    EXPECT_EQ(read->d, 2.5);
    EXPECT_EQ(Text(read->text), "abc");
    ASSERT_NE(read->ints, nullptr);
    ASSERT_EQ(ScriptingArrayLength(reinterpret_cast<ScriptingArrayPtr>(read->ints)), 2);
    EXPECT_EQ(*static_cast<int32_t*>(ScriptingArrayElementAddress(reinterpret_cast<ScriptingArrayPtr>(read->ints), 1, 4)), -8);
    ASSERT_NE(read->shorts, nullptr);
    ASSERT_EQ(ScriptingArrayLength(reinterpret_cast<ScriptingArrayPtr>(read->shorts)), 3);
    EXPECT_EQ(std::memcmp(ScriptingArrayElementAddress(reinterpret_cast<ScriptingArrayPtr>(read->shorts), 0, 2), shortValues,
                          sizeof shortValues),
              0);
}
