// Script objects written by the JSON write kind: the forms of every field
// kind, what a write changes on the object, managed-reference ids, the read
// back through the script API's JSON utility, and the JSON module's set-up.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Modules/JSONSerialize/Public/JSONScriptTraits.h"
#include "Modules/JSONSerialize/Public/JSONUtility.h"
#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Platform/ScriptRuntime/ClassDecl.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Mono/Serialization/ScriptObjectTransfer.h"
#include "Runtime/Scripting/EngineRegistration.h"
#include "Runtime/Scripting/ScriptingTestSupport.h"
#include "ScriptAPI/Core/QueltEngineCore.h"

using scriptruntime::Array;
using scriptruntime::ClassOf;
using scriptruntime::ElementType;
using scriptruntime::String;
using scriptruntime::TypeOf;
using scriptruntime::TypeRef;
using scriptruntime::detail::MemberOffset;

namespace JsonWriteTest
{
struct Point
{
    int32_t x;
    float y;
};
struct Leaf : scriptruntime::Object
{
    int32_t value;
    String* label;
    void Construct() { value = 3; }
};
struct Everything : scriptruntime::Object
{
    bool flag;
    uint8_t small;
    uint16_t letter;
    int8_t s8;
    int16_t s16;
    uint16_t u16;
    int32_t i32;
    uint32_t u32;
    int64_t i64;
    uint64_t u64;
    float f;
    double d;
    String* text;
    String* none;
    Array* ints;
    Array* strings;
    Array* empty;
    QueltEngine::Vector3 position;
    QueltEngine::Quaternion rotation;
    QueltEngine::Bounds bounds;
    QueltEngine::PropertyName property;
    Array* path;
    Point point;
    Leaf* leaf;
    Array* leaves;
    Array* points;
};
// Four integers held inline, as a compiler lays out a fixed-size buffer.
struct FourInts
{
    int32_t FixedElementField;
    int32_t rest[3];
};
struct Buffered
{
    int32_t before;
    FourInts values;
};
struct BufferHolder : scriptruntime::Object
{
    Buffered buffered;
};
struct Shared : scriptruntime::Object
{
    int32_t value;
};
struct Referrer : scriptruntime::Object
{
    Shared* a;
    Shared* b;
    Shared* c;
    Shared* d;
    Array* list;
    int32_t beforeCalls;
    int32_t afterCalls;
    void OnBeforeSerialize() { ++beforeCalls; }
    void OnAfterDeserialize() { ++afterCalls; }
};
struct Fragile : scriptruntime::Object
{
    int32_t value;
    int32_t kept;
    void Construct()
    {
        kept = 7;
        scriptruntime::Throw("System", "InvalidOperationException", "fragile constructor");
    }
};
struct FragileHolder : scriptruntime::Object
{
    Fragile* inner;
    Array* many;
};
struct Tally
{
    int32_t value;
    int32_t seen;
    void OnBeforeSerialize() { seen += 10; }
    void OnAfterDeserialize() { seen += 1; }
};
struct TallyHolder : scriptruntime::Object
{
    Tally tally;
};
} // namespace JsonWriteTest

QUELT_SCRIPT_CLASS(JsonWriteTest::Tally, "Assembly-CSharp.dll", "JsonWriteTest", "Tally")
{
    using T = JsonWriteTest::Tally;
    decl.Flags(scriptruntime::kTypeAttrSerializable).Implements("QueltEngine", "ISerializationCallbackReceiver")
        .Field<&T::value>("value").Field<&T::seen>("seen", scriptruntime::kFieldAttrPrivate)
        .Method<&T::OnBeforeSerialize>("OnBeforeSerialize").Method<&T::OnAfterDeserialize>("OnAfterDeserialize");
}
QUELT_SCRIPT_CLASS(JsonWriteTest::TallyHolder, "Assembly-CSharp.dll", "JsonWriteTest", "TallyHolder")
{
    decl.Field<&JsonWriteTest::TallyHolder::tally>("tally");
}
QUELT_SCRIPT_CLASS(JsonWriteTest::Fragile, "Assembly-CSharp.dll", "JsonWriteTest", "Fragile")
{
    decl.Flags(scriptruntime::kTypeAttrSerializable).Field<&JsonWriteTest::Fragile::value>("value")
        .Field<&JsonWriteTest::Fragile::kept>("kept").Method<&JsonWriteTest::Fragile::Construct>(".ctor");
}
QUELT_SCRIPT_CLASS(JsonWriteTest::FragileHolder, "Assembly-CSharp.dll", "JsonWriteTest", "FragileHolder")
{
    decl.Field<&JsonWriteTest::FragileHolder::inner>("inner")
        .Field("many", TypeRef::ArrayOf(TypeOf<JsonWriteTest::Fragile*>()), scriptruntime::kFieldAttrPublic,
               MemberOffset(&JsonWriteTest::FragileHolder::many));
}
QUELT_SCRIPT_CLASS(JsonWriteTest::Point, "Assembly-CSharp.dll", "JsonWriteTest", "Point")
{
    decl.Flags(scriptruntime::kTypeAttrSerializable).Field<&JsonWriteTest::Point::x>("x").Field<&JsonWriteTest::Point::y>("y");
}
QUELT_SCRIPT_CLASS(JsonWriteTest::Leaf, "Assembly-CSharp.dll", "JsonWriteTest", "Leaf")
{
    decl.Flags(scriptruntime::kTypeAttrSerializable).Field<&JsonWriteTest::Leaf::value>("value")
        .Field<&JsonWriteTest::Leaf::label>("label").Method<&JsonWriteTest::Leaf::Construct>(".ctor");
}
QUELT_SCRIPT_CLASS(JsonWriteTest::Everything, "Assembly-CSharp.dll", "JsonWriteTest", "Everything")
{
    using E = JsonWriteTest::Everything;
    decl.Field<&E::flag>("flag").Field<&E::small>("small")
        .Field("letter", TypeRef::Primitive(ElementType::Char), scriptruntime::kFieldAttrPublic, MemberOffset(&E::letter))
        .Field<&E::s8>("s8").Field<&E::s16>("s16").Field<&E::u16>("u16").Field<&E::i32>("i32").Field<&E::u32>("u32")
        .Field<&E::i64>("i64").Field<&E::u64>("u64").Field<&E::f>("f").Field<&E::d>("d").Field<&E::text>("text")
        .Field<&E::none>("none")
        .Field("ints", TypeRef::ArrayOf(TypeOf<int32_t>()), scriptruntime::kFieldAttrPublic, MemberOffset(&E::ints))
        .Field("strings", TypeRef::ArrayOf(TypeOf<String*>()), scriptruntime::kFieldAttrPublic, MemberOffset(&E::strings))
        .Field("empty", TypeRef::ArrayOf(TypeOf<double>()), scriptruntime::kFieldAttrPublic, MemberOffset(&E::empty))
        .Field<&E::position>("position").Field<&E::rotation>("rotation").Field<&E::bounds>("bounds")
        .Field<&E::property>("property")
        .Field("path", TypeRef::ArrayOf(TypeOf<QueltEngine::Vector3>()), scriptruntime::kFieldAttrPublic, MemberOffset(&E::path))
        .Field<&E::point>("point").Field<&E::leaf>("leaf")
        .Field("leaves", TypeRef::ArrayOf(TypeOf<JsonWriteTest::Leaf*>()), scriptruntime::kFieldAttrPublic, MemberOffset(&E::leaves))
        .Field("points", TypeRef::ArrayOf(TypeOf<JsonWriteTest::Point>()), scriptruntime::kFieldAttrPublic, MemberOffset(&E::points));
}
QUELT_SCRIPT_CLASS(JsonWriteTest::FourInts, "Assembly-CSharp.dll", "JsonWriteTest", "FourInts")
{
    decl.Field<&JsonWriteTest::FourInts::FixedElementField>("FixedElementField");
}
QUELT_SCRIPT_CLASS(JsonWriteTest::Buffered, "Assembly-CSharp.dll", "JsonWriteTest", "Buffered")
{
    decl.Flags(scriptruntime::kTypeAttrSerializable).Field<&JsonWriteTest::Buffered::before>("before")
        .Field<&JsonWriteTest::Buffered::values>("values")
        .FieldAttribute(TypeRef::Named("System.Runtime.CompilerServices", "FixedBufferAttribute"));
}
QUELT_SCRIPT_CLASS(JsonWriteTest::BufferHolder, "Assembly-CSharp.dll", "JsonWriteTest", "BufferHolder")
{
    decl.Field<&JsonWriteTest::BufferHolder::buffered>("buffered");
}
QUELT_SCRIPT_CLASS(JsonWriteTest::Shared, "Assembly-CSharp.dll", "JsonWriteTest", "Shared")
{
    decl.Flags(scriptruntime::kTypeAttrSerializable).Field<&JsonWriteTest::Shared::value>("value");
}
QUELT_SCRIPT_CLASS(JsonWriteTest::Referrer, "Assembly-CSharp.dll", "JsonWriteTest", "Referrer")
{
    using R = JsonWriteTest::Referrer;
    const TypeRef reference = TypeRef::Named("QueltEngine", "SerializeReference");
    decl.Implements("QueltEngine", "ISerializationCallbackReceiver")
        .Field<&R::a>("a").FieldAttribute(reference)
        .Field<&R::b>("b").FieldAttribute(reference)
        .Field<&R::c>("c").FieldAttribute(reference)
        .Field<&R::d>("d").FieldAttribute(reference)
        .Field("list", TypeRef::ArrayOf(TypeOf<JsonWriteTest::Shared*>()), scriptruntime::kFieldAttrPublic, MemberOffset(&R::list))
        .FieldAttribute(reference)
        .Field<&R::beforeCalls>("beforeCalls", scriptruntime::kFieldAttrPrivate)
        .Field<&R::afterCalls>("afterCalls", scriptruntime::kFieldAttrPrivate)
        .Method<&R::OnBeforeSerialize>("OnBeforeSerialize")
        .Method<&R::OnAfterDeserialize>("OnAfterDeserialize");
}

namespace
{
std::string Text(String* s) { return s ? Scripting::StringToCore(reinterpret_cast<ScriptingStringPtr>(s)).c_str() : "<null>"; }
String* NewString(const char* text) { return reinterpret_cast<String*>(Scripting::NewStringUTF8(text)); }
ScriptingArrayPtr A(Array* a) { return reinterpret_cast<ScriptingArrayPtr>(a); }
int Logged(const char* text)
{
    int n = 0;
    for (const CapturedEntry& e : Captured())
        n += e.message.find(text) != std::string::npos ? 1 : 0;
    return n;
}

template<class V>
Array* ValueArray(ScriptingClassPtr klass, std::initializer_list<V> values)
{
    ScriptingArrayPtr a = Scripting::NewArray(klass, int(sizeof(V)), values.size());
    if (values.size() != 0)
        std::memcpy(ScriptingArrayElementAddress(a, 0, sizeof(V)), values.begin(), values.size() * sizeof(V));
    return reinterpret_cast<Array*>(a);
}

class JSONScriptWriteTest : public ScriptingTest
{
protected:
    void SetUp() override
    {
        ScriptingTest::SetUp();
        scriptruntime::LoadAssembly("Assembly-CSharp.dll");
        manager->AddSlot("Assembly-CSharp.dll", scriptruntime::LoadAssembly("Assembly-CSharp.dll"), 1);
        RegisterInternalCalls();
        ForgetScriptTransferTraits();
    }
    void TearDown() override
    {
        JSONSerializeModule::Stop();
        ForgetScriptTransferTraits();
        ScriptingTest::TearDown();
    }
    template<class T>
    static ScriptingClassPtr Class() { return ClassOf<T>::Get(); }
    template<class T>
    static T* New()
    {
        ScriptingExceptionPtr exception = nullptr;
        return reinterpret_cast<T*>(Scripting::NewObjectAndConstruct(Class<T>(), &exception));
    }

    // The object's fields written by the JSON write kind, rendered compact.
    template<class T>
    static std::string Write(T* object, int options = 0)
    {
        JSONWrite writer(options);
        TransferScriptObject(writer, reinterpret_cast<ScriptingObjectPtr>(object), Class<T>());
        core::string out;
        writer.OutputToString(out);
        return std::string(out.c_str(), out.size());
    }
    // The text read into a new object through the script API's call.
    template<class T>
    static T* Read(const std::string& json)
    {
        auto call = QUELT_SCRIPT_ICALL(ScriptingObjectPtr (*)(ScriptingStringPtr, ScriptingObjectPtr, ScriptingObjectPtr),
                                       "QueltEngine.JsonUtility::FromJsonInternal");
        return reinterpret_cast<T*>(call(Scripting::NewStringUTF8(json.c_str()), nullptr, ScriptingClassGetSystemTypeObject(Class<T>())));
    }

    JsonWriteTest::Everything* Filled()
    {
        auto* o = New<JsonWriteTest::Everything>();
        o->flag = true;
        o->small = 1;
        o->letter = 'A';
        o->s8 = -5;
        o->s16 = -300;
        o->u16 = 77;
        o->i32 = -70000;
        o->u32 = 4000000000u;
        o->i64 = -9000000000;
        o->u64 = 18000000000000000000ull;
        o->f = 0.1f;
        o->d = 0.25;
        o->text = NewString("caf\xc3\xa9 \"q\"");
        o->ints = ValueArray<int32_t>(ScriptingClassFromName(ScriptingGetCorlibImage(), "System", "Int32"), {1, 2, 3});
        ScriptingArrayPtr strings = Scripting::NewArray(ScriptingClassFromName(ScriptingGetCorlibImage(), "System", "String"), sizeof(void*), 2);
        ScriptingArraySetObject(strings, 0, reinterpret_cast<ScriptingObjectPtr>(NewString("a")));
        o->strings = reinterpret_cast<Array*>(strings);
        o->position = {1, 2, 3};
        o->rotation = {0, 0, 0, 1};
        o->bounds = {{1, 2, 3}, {0.5f, 0.5f, 0.5f}};
        o->property = {9};
        o->path = ValueArray<QueltEngine::Vector3>(Class<QueltEngine::Vector3>(), {{-1, 0, 1.5f}});
        o->point = {4, 2.5f};
        ScriptingArrayPtr leaves = Scripting::NewArray(Class<JsonWriteTest::Leaf>(), sizeof(void*), 2);
        auto* first = New<JsonWriteTest::Leaf>();
        first->value = 1;
        first->label = NewString("one");
        ScriptingArraySetObject(leaves, 0, reinterpret_cast<ScriptingObjectPtr>(first));
        o->leaves = reinterpret_cast<Array*>(leaves);
        o->points = ValueArray<JsonWriteTest::Point>(Class<JsonWriteTest::Point>(), {{1, -1.0f}});
        return o;
    }
};
} // namespace

TEST_F(JSONScriptWriteTest, EveryFieldKindIsWrittenInTheFormTheReaderReads)
{
    auto* o = Filled();
    EXPECT_EQ(Write(o),
              "{\"flag\":true,\"small\":1,\"letter\":65,\"s8\":-5,\"s16\":-300,\"u16\":77,\"i32\":-70000,\"u32\":4000000000,"
              "\"i64\":-9000000000,\"u64\":18000000000000000000,\"f\":0.10000000149011612,\"d\":0.25,"
              "\"text\":\"caf\xc3\xa9 \\\"q\\\"\",\"none\":\"\",\"ints\":[1,2,3],\"strings\":[\"a\",\"\"],\"empty\":[],"
              "\"position\":{\"x\":1.0,\"y\":2.0,\"z\":3.0},\"rotation\":{\"x\":0.0,\"y\":0.0,\"z\":0.0,\"w\":1.0},"
              "\"bounds\":{\"m_Center\":{\"x\":1.0,\"y\":2.0,\"z\":3.0},\"m_Extent\":{\"x\":0.5,\"y\":0.5,\"z\":0.5}},"
              "\"property\":{\"id\":9},\"path\":[{\"x\":-1.0,\"y\":0.0,\"z\":1.5}],\"point\":{\"x\":4,\"y\":2.5},"
              "\"leaf\":{\"value\":3,\"label\":\"\"},\"leaves\":[{\"value\":1,\"label\":\"one\"},{\"value\":3,\"label\":\"\"}],"
              "\"points\":[{\"x\":1,\"y\":-1.0}]}");
    // What the write leaves behind: null texts, arrays and class fields stay
    // null; a null element of a nested-class array now holds the object written.
    EXPECT_EQ(o->none, nullptr);
    EXPECT_EQ(o->empty, nullptr);
    EXPECT_EQ(o->leaf, nullptr);
    auto* filled = reinterpret_cast<JsonWriteTest::Leaf*>(ScriptingArrayGetObject(A(o->leaves), 1));
    ASSERT_NE(filled, nullptr);
    EXPECT_EQ(filled->value, 3);
}

TEST_F(JSONScriptWriteTest, AWriteReadBackGivesEqualValues)
{
    auto* o = Filled();
    auto* r = Read<JsonWriteTest::Everything>(Write(o));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->flag, o->flag);
    EXPECT_EQ(r->small, o->small);
    EXPECT_EQ(r->letter, o->letter);
    EXPECT_EQ(r->s8, o->s8);
    EXPECT_EQ(r->s16, o->s16);
    EXPECT_EQ(r->u16, o->u16);
    EXPECT_EQ(r->i32, o->i32);
    EXPECT_EQ(r->u32, o->u32);
    EXPECT_EQ(r->i64, o->i64);
    EXPECT_EQ(r->u64, o->u64);
    EXPECT_EQ(r->f, o->f) << "a float's exact double reads back as the same float";
    EXPECT_EQ(r->d, o->d);
    EXPECT_EQ(Text(r->text), Text(o->text));
    EXPECT_EQ(Text(r->none), "") << "a null text reads back empty";
    ASSERT_EQ(ScriptingArrayLength(A(r->ints)), 3);
    EXPECT_EQ(std::memcmp(ScriptingArrayElementAddress(A(r->ints), 0, 4), ScriptingArrayElementAddress(A(o->ints), 0, 4), 12), 0);
    ASSERT_EQ(ScriptingArrayLength(A(r->strings)), 2);
    EXPECT_EQ(Text(reinterpret_cast<String*>(ScriptingArrayGetObject(A(r->strings), 0))), "a");
    EXPECT_EQ(ScriptingArrayLength(A(r->empty)), 0);
    EXPECT_EQ(std::memcmp(&r->position, &o->position, sizeof(o->position)), 0);
    EXPECT_EQ(std::memcmp(&r->rotation, &o->rotation, sizeof(o->rotation)), 0);
    EXPECT_EQ(std::memcmp(&r->bounds, &o->bounds, sizeof(o->bounds)), 0);
    EXPECT_EQ(r->property.id, 9);
    ASSERT_EQ(ScriptingArrayLength(A(r->path)), 1);
    EXPECT_EQ(std::memcmp(ScriptingArrayElementAddress(A(r->path), 0, 12), ScriptingArrayElementAddress(A(o->path), 0, 12), 12), 0);
    EXPECT_EQ(r->point.x, 4);
    EXPECT_EQ(r->point.y, 2.5f);
    ASSERT_EQ(ScriptingArrayLength(A(r->leaves)), 2);
    auto* first = reinterpret_cast<JsonWriteTest::Leaf*>(ScriptingArrayGetObject(A(r->leaves), 0));
    EXPECT_EQ(first->value, 1);
    EXPECT_EQ(Text(first->label), "one");
    auto* points = static_cast<JsonWriteTest::Point*>(ScriptingArrayElementAddress(A(r->points), 0, sizeof(JsonWriteTest::Point)));
    EXPECT_EQ(points[0].x, 1);
    EXPECT_EQ(points[0].y, -1.0f);
}

TEST_F(JSONScriptWriteTest, FixedBuffersAreWrittenWholeAndReadUpToTheirCapacity)
{
    auto* h = New<JsonWriteTest::BufferHolder>();
    h->buffered.before = 5;
    h->buffered.values = {1, {2, 3, 4}};
    EXPECT_EQ(Write(h), R"({"buffered":{"before":5,"values":[1,2,3,4]}})");

    ScriptingExceptionPtr exception = nullptr;
    JSONUtility::FromJsonInternal(R"({"buffered": {"values": [9, 8, 7, 6, 5, 4]}})", reinterpret_cast<ScriptingObjectPtr>(h),
                                  nullptr, &exception);
    ASSERT_EQ(exception, nullptr);
    EXPECT_EQ(h->buffered.values.FixedElementField, 9);
    EXPECT_EQ(h->buffered.values.rest[2], 6) << "elements beyond the capacity are dropped";
    EXPECT_EQ(h->buffered.before, 5);
    JSONUtility::FromJsonInternal(R"({"buffered": {"values": [1, 2]}})", reinterpret_cast<ScriptingObjectPtr>(h), nullptr, &exception);
    EXPECT_EQ(h->buffered.values.rest[0], 2);
    EXPECT_EQ(h->buffered.values.rest[1], 7) << "elements the text does not reach keep their values";
}

TEST_F(JSONScriptWriteTest, NestedObjectsWhoseConstructorThrowsAreReportedAndStillUsed)
{
    Captured().clear();
    auto* h = Read<JsonWriteTest::FragileHolder>(R"({"inner": {"value": 4}, "many": [{"value": 5}, {}]})");
    ASSERT_NE(h, nullptr);
    ASSERT_NE(h->inner, nullptr);
    EXPECT_EQ(h->inner->value, 4);
    EXPECT_EQ(h->inner->kept, 7);
    ASSERT_EQ(ScriptingArrayLength(A(h->many)), 2);
    EXPECT_EQ(reinterpret_cast<JsonWriteTest::Fragile*>(ScriptingArrayGetObject(A(h->many), 0))->value, 5);
    EXPECT_EQ(Logged("fragile constructor"), 3);

    Captured().clear();
    auto* fresh = reinterpret_cast<JsonWriteTest::FragileHolder*>(Scripting::NewObject(Class<JsonWriteTest::FragileHolder>()));
    EXPECT_EQ(Write(fresh), R"({"inner":{"value":0,"kept":7},"many":[]})");
    EXPECT_EQ(fresh->inner, nullptr);
    EXPECT_EQ(Logged("fragile constructor"), 1);
}

TEST_F(JSONScriptWriteTest, CallbacksOfAStructureRunOnItsDataInPlace)
{
    auto* h = Read<JsonWriteTest::TallyHolder>(R"({"tally": {"value": 3}})");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->tally.value, 3);
    EXPECT_EQ(h->tally.seen, 1) << "after-deserialize ran on the structure inside the object";
    EXPECT_EQ(Write(h), R"({"tally":{"value":3}})");
    EXPECT_EQ(h->tally.seen, 11) << "before-serialize ran, after-deserialize did not";
}

TEST_F(JSONScriptWriteTest, ManagedReferencesAreNumberedByFirstAppearanceAndOnlyBeforeSerializeRuns)
{
    auto* r = New<JsonWriteTest::Referrer>();
    auto* x = New<JsonWriteTest::Shared>();
    auto* y = New<JsonWriteTest::Shared>();
    r->a = x;
    r->b = x;
    ScriptingArrayPtr list = Scripting::NewArray(Class<JsonWriteTest::Shared>(), sizeof(void*), 3);
    ScriptingArraySetObject(list, 0, reinterpret_cast<ScriptingObjectPtr>(y));
    ScriptingArraySetObject(list, 2, reinterpret_cast<ScriptingObjectPtr>(x));
    r->list = reinterpret_cast<Array*>(list);
    EXPECT_EQ(Write(r), R"({"a":{"id":0},"b":{"id":0},"c":{"id":1},"d":{"id":1},)"
                        R"("list":[{"reference":{"id":2}},{"reference":{"id":1}},{"reference":{"id":0}}]})");
    EXPECT_EQ(r->beforeCalls, 1);
    EXPECT_EQ(r->afterCalls, 0);
    Write(r, 0x80);
    EXPECT_EQ(r->beforeCalls, 1) << "transfer flag 0x80 calls no callbacks";
}

TEST_F(JSONScriptWriteTest, TheModuleBuildsBothKindsAfterEachScriptLoadUntilItStops)
{
    EngineModuleRecord* record = FindEngineModuleRecord("JSONSerialize");
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->setup, nullptr);
    record->setup();
    ASSERT_TRUE(JSONSerializeModule::IsStarted());

    // A load of the scripts drops every kind's traits with the cache, then
    // runs the list the module registered on.
    ForgetScriptTransferTraits();
    EXPECT_EQ(GetTransferTraits(TransferKindKey{kScriptTransferJSONRead, 0}), nullptr);
    GetGlobalCallbacks().afterScriptsReloaded.Invoke();
    EXPECT_NE(GetTransferTraits(TransferKindKey{kScriptTransferJSONRead, 0}), nullptr);
    EXPECT_NE(GetTransferTraits(TransferKindKey{kScriptTransferJSONWrite, 0}), nullptr);
    SerializationCache::CacheEntry* entry = SerializationCache::GetEntry(Class<JsonWriteTest::Everything>());
    EXPECT_NE(SerializationCache::FindCommands(entry, TransferKindKey{kScriptTransferJSONRead, 0}), nullptr);
    EXPECT_NE(SerializationCache::FindCommands(entry, TransferKindKey{kScriptTransferJSONWrite, 0}), nullptr);

    record->teardown();
    EXPECT_FALSE(JSONSerializeModule::IsStarted());
    ForgetScriptTransferTraits();
    GetGlobalCallbacks().afterScriptsReloaded.Invoke();
    EXPECT_EQ(GetTransferTraits(TransferKindKey{kScriptTransferJSONRead, 0}), nullptr);
    // Without the module new entries hold no JSON lists; a read builds its
    // list for the call and still fills the object.
    entry = SerializationCache::GetEntry(Class<JsonWriteTest::Leaf>());
    EXPECT_EQ(SerializationCache::FindCommands(entry, TransferKindKey{kScriptTransferJSONRead, 0}), nullptr);
    auto* leaf = Read<JsonWriteTest::Leaf>(R"({"value": 12})");
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->value, 12);
}
