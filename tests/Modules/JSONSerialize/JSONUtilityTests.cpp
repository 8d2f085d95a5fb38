// The script API's JSON utility, reached the way game scripts reach it: its
// internal call with the text, the object to overwrite and the type.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Modules/JSONSerialize/Public/JSONUtility.h"
#include "Platform/ScriptRuntime/ClassDecl.h"
#include "Runtime/Mono/Serialization/ScriptObjectTransfer.h"
#include "Runtime/Scripting/EngineRegistration.h"
#include "Runtime/Scripting/ScriptingTestSupport.h"
#include "ScriptAPI/Core/QueltEngineCore.h"

using scriptruntime::Array;
using scriptruntime::ClassOf;
using scriptruntime::String;
using scriptruntime::TypeOf;
using scriptruntime::TypeRef;
using scriptruntime::detail::MemberOffset;

namespace JsonTest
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
};
struct Fields : scriptruntime::Object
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
    String* text;
    Array* ints;
    Array* strings;
    Point point;
    Leaf* leaf;
    Array* leaves;
    Array* points;
};
struct Throwing : scriptruntime::Object
{
    int32_t value;
    int32_t kept;
    void Construct()
    {
        kept = 7;
        scriptruntime::Throw("System", "InvalidOperationException", "constructor failed");
    }
};
struct Defaults : scriptruntime::Object
{
    int32_t value;
    void Construct() { value = 42; }
};
struct Shapes : scriptruntime::Object
{
    QueltEngine::Vector3 position;
    QueltEngine::Bounds bounds;
    Array* path;
};
struct Tail : scriptruntime::Object
{
    int32_t value;
    int32_t initialised;
    void Construct() { initialised = 1; }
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
    Tail* c;
    Array* list;
    int32_t seenAtCallback;
    void OnBeforeSerialize() {}
    void OnAfterDeserialize() { seenAtCallback = a != nullptr ? 1 : 0; }
};
} // namespace JsonTest

QUELT_SCRIPT_CLASS(JsonTest::Point, "Assembly-CSharp.dll", "JsonTest", "Point")
{
    decl.Flags(scriptruntime::kTypeAttrSerializable).Field<&JsonTest::Point::x>("x").Field<&JsonTest::Point::y>("y");
}
QUELT_SCRIPT_CLASS(JsonTest::Leaf, "Assembly-CSharp.dll", "JsonTest", "Leaf")
{
    decl.Flags(scriptruntime::kTypeAttrSerializable).Field<&JsonTest::Leaf::value>("value").Field<&JsonTest::Leaf::label>("label");
}
QUELT_SCRIPT_CLASS(JsonTest::Fields, "Assembly-CSharp.dll", "JsonTest", "Fields")
{
    using F = JsonTest::Fields;
    decl.Field<&F::flag>("flag").Field<&F::s8>("s8").Field<&F::u8>("u8").Field<&F::s16>("s16").Field<&F::u16>("u16")
        .Field<&F::i32>("i32").Field<&F::u32>("u32").Field<&F::i64>("i64").Field<&F::u64>("u64")
        .Field<&F::f>("f").Field<&F::d>("d").Field<&F::text>("text")
        .Field("ints", TypeRef::ArrayOf(TypeOf<int32_t>()), scriptruntime::kFieldAttrPublic, MemberOffset(&F::ints))
        .Field("strings", TypeRef::ArrayOf(TypeOf<String*>()), scriptruntime::kFieldAttrPublic, MemberOffset(&F::strings))
        .Field<&F::point>("point")
        .Field<&F::leaf>("leaf")
        .Field("leaves", TypeRef::ArrayOf(TypeOf<JsonTest::Leaf*>()), scriptruntime::kFieldAttrPublic, MemberOffset(&F::leaves))
        .Field("points", TypeRef::ArrayOf(TypeOf<JsonTest::Point>()), scriptruntime::kFieldAttrPublic, MemberOffset(&F::points));
}
QUELT_SCRIPT_CLASS(JsonTest::Throwing, "Assembly-CSharp.dll", "JsonTest", "Throwing")
{
    decl.Field<&JsonTest::Throwing::value>("value").Field<&JsonTest::Throwing::kept>("kept").Method<&JsonTest::Throwing::Construct>(".ctor");
}
QUELT_SCRIPT_CLASS(JsonTest::Defaults, "Assembly-CSharp.dll", "JsonTest", "Defaults")
{
    decl.Field<&JsonTest::Defaults::value>("value").Method<&JsonTest::Defaults::Construct>(".ctor");
}
QUELT_SCRIPT_CLASS(JsonTest::Shapes, "Assembly-CSharp.dll", "JsonTest", "Shapes")
{
    using S = JsonTest::Shapes;
    decl.Field<&S::position>("position").Field<&S::bounds>("bounds")
        .Field("path", TypeRef::ArrayOf(TypeOf<QueltEngine::Vector3>()), scriptruntime::kFieldAttrPublic, MemberOffset(&S::path));
}
QUELT_SCRIPT_CLASS(JsonTest::Tail, "Assembly-CSharp.dll", "JsonTest", "Tail")
{
    decl.Flags(scriptruntime::kTypeAttrSerializable).Field<&JsonTest::Tail::value>("value")
        .Field<&JsonTest::Tail::initialised>("initialised").Method<&JsonTest::Tail::Construct>(".ctor");
}
QUELT_SCRIPT_CLASS(JsonTest::Shared, "Assembly-CSharp.dll", "JsonTest", "Shared")
{
    decl.Flags(scriptruntime::kTypeAttrSerializable).Field<&JsonTest::Shared::value>("value")
        .Field<&JsonTest::Shared::next>("next").FieldAttribute(TypeRef::Named("QueltEngine", "SerializeReference"));
}
QUELT_SCRIPT_CLASS(JsonTest::RefHolder, "Assembly-CSharp.dll", "JsonTest", "RefHolder")
{
    using H = JsonTest::RefHolder;
    const TypeRef reference = TypeRef::Named("QueltEngine", "SerializeReference");
    decl.Implements("QueltEngine", "ISerializationCallbackReceiver")
        .Field<&H::a>("a").FieldAttribute(reference)
        .Field<&H::b>("b").FieldAttribute(reference)
        .Field<&H::c>("c").FieldAttribute(reference)
        .Field("list", TypeRef::ArrayOf(TypeOf<JsonTest::Tail*>()), scriptruntime::kFieldAttrPublic, MemberOffset(&H::list))
        .FieldAttribute(reference)
        .Field<&H::seenAtCallback>("seenAtCallback", scriptruntime::kFieldAttrPrivate)
        .Method<&H::OnBeforeSerialize>("OnBeforeSerialize")
        .Method<&H::OnAfterDeserialize>("OnAfterDeserialize");
}

namespace
{
// The script side of the utility: FromJson(text, type) and FromJsonOverwrite(text, object).
ScriptingObjectPtr FromJsonInternal(const char* json, ScriptingObjectPtr object, ScriptingClassPtr klass)
{
    auto call = QUELT_SCRIPT_ICALL(ScriptingObjectPtr (*)(ScriptingStringPtr, ScriptingObjectPtr, ScriptingObjectPtr),
                                   "QueltEngine.JsonUtility::FromJsonInternal");
    return call(json ? Scripting::NewStringUTF8(json) : nullptr, object,
                klass ? ScriptingClassGetSystemTypeObject(klass) : nullptr);
}

struct Raised
{
    std::string className;
    std::string message;
};

// Runs the call; the exception it raised into the script, if any.
template<class F>
Raised RaisedBy(F call)
{
    try
    {
        call();
    }
    catch (const scriptruntime::ManagedException& e)
    {
        ScriptingObjectPtr exception = reinterpret_cast<ScriptingObjectPtr>(e.Get());
        return Raised{ScriptingClassGetName(ScriptingObjectGetClassFast(exception)), scriptruntime::ExceptionMessage(e.Get())};
    }
    return Raised{};
}

std::string Text(String* s) { return s ? Scripting::StringToCore(reinterpret_cast<ScriptingStringPtr>(s)).c_str() : "<null>"; }

class JSONUtilityTest : public ScriptingTest
{
protected:
    void SetUp() override
    {
        ScriptingTest::SetUp();
        scriptruntime::LoadAssembly("Assembly-CSharp.dll");
        RegisterInternalCalls();
        ForgetScriptTransferTraits();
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
    template<class T>
    static T* FromJson(const char* json) { return reinterpret_cast<T*>(FromJsonInternal(json, nullptr, Class<T>())); }
};
} // namespace

TEST_F(JSONUtilityTest, RefusedTextsRaiseArgumentExceptionsAndTouchNothing)
{
    const struct
    {
        const char* json;
        const char* message;
    } cases[] = {
        {"", "JSON parse error: The document is empty."},
        {" \t\r\n", "JSON parse error: The document is empty."},
        {"{} {}", "JSON parse error: The document root must not follow by other values."},
        {"{\"i32\": 1,}", "JSON parse error: Missing a name for object member."},
        {"{\"ints\": [1,]}", "JSON parse error: Invalid value."},
        {"{/* note */ \"i32\": 1}", "JSON parse error: Missing a name for object member."},
        {"{\"i32\" 1}", "JSON parse error: Missing a colon after a name of object member."},
        {"{\"text\": \"open", "JSON parse error: Missing a closing quotation mark in string."},
        {"[1, 2]", "JSON must represent an object type."},
        {"3", "JSON must represent an object type."},
        {"\"text\"", "JSON must represent an object type."},
        {"true", "JSON must represent an object type."},
        {"null", "JSON must represent an object type."},
    };
    auto* given = New<JsonTest::Fields>();
    given->i32 = 5;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.json);
        Raised intoNew = RaisedBy([&] { FromJsonInternal(c.json, nullptr, Class<JsonTest::Defaults>()); });
        EXPECT_EQ(intoNew.className, "ArgumentException");
        EXPECT_EQ(intoNew.message, c.message);
        Raised intoGiven = RaisedBy([&] { FromJsonInternal(c.json, given, nullptr); });
        EXPECT_EQ(intoGiven.className, "ArgumentException");
        EXPECT_EQ(intoGiven.message, c.message);
        EXPECT_EQ(given->i32, 5);
    }
    // A null script string is an empty text.
    EXPECT_EQ(RaisedBy([&] { FromJsonInternal(nullptr, given, nullptr); }).message, "JSON parse error: The document is empty.");
    // Neither an object nor a type: refused instead of creating an object of no class.
    EXPECT_EQ(RaisedBy([&] { FromJsonInternal("{}", nullptr, nullptr); }).className, "ArgumentNullException");
    EXPECT_EQ(JSONUtility::ParseErrorMessage(0), std::string("Unknown error."));
    EXPECT_EQ(JSONUtility::ParseErrorMessage(18), std::string("Unknown error."));
}

TEST_F(JSONUtilityTest, EveryFieldKindIsReadByNameAndAbsentMembersKeepTheirValues)
{
    auto* o = New<JsonTest::Fields>();
    o->u16 = 77;
    o->text = reinterpret_cast<String*>(Scripting::NewStringUTF8("kept"));
    ScriptingObjectPtr result = FromJsonInternal(R"({
        "flag": "true", "s8": -5, "u8": 200, "s16": -300, "i32": -70000, "u32": 4000000000,
        "i64": -9000000000, "u64": 18000000000000000000, "f": 1.5, "d": 0.25, "I32": 9,
        "unknown": {"deep": [1, 2]},
        "ints": [1, 2, 3], "strings": ["a", null, 7],
        "point": {"x": 4, "y": 2.5}, "leaf": {"value": 11, "label": "leaf"},
        "leaves": [{"value": 1}, {"value": 2, "label": "two"}], "points": [{"x": 1}, {"y": -1}]
    })",
                                                 o, Class<JsonTest::Defaults>());
    ASSERT_EQ(result, o) << "the type argument is ignored when overwriting";
    EXPECT_TRUE(o->flag);
    EXPECT_EQ(o->s8, -5);
    EXPECT_EQ(o->u8, 200);
    EXPECT_EQ(o->s16, -300);
    EXPECT_EQ(o->u16, 77);
    EXPECT_EQ(o->i32, -70000) << "member names are matched case-sensitively";
    EXPECT_EQ(o->u32, 4000000000u);
    EXPECT_EQ(o->i64, -9000000000);
    EXPECT_EQ(o->u64, 18000000000000000000ull);
    EXPECT_EQ(o->f, 1.5f);
    EXPECT_EQ(o->d, 0.25);
    EXPECT_EQ(Text(o->text), "kept");
    ASSERT_NE(o->ints, nullptr);
    ASSERT_EQ(ScriptingArrayLength(reinterpret_cast<ScriptingArrayPtr>(o->ints)), 3);
    EXPECT_EQ(*static_cast<int32_t*>(ScriptingArrayElementAddress(reinterpret_cast<ScriptingArrayPtr>(o->ints), 2, 4)), 3);
    ASSERT_EQ(ScriptingArrayLength(reinterpret_cast<ScriptingArrayPtr>(o->strings)), 3);
    EXPECT_EQ(Text(reinterpret_cast<String*>(ScriptingArrayGetObject(reinterpret_cast<ScriptingArrayPtr>(o->strings), 1))), "");
    EXPECT_EQ(Text(reinterpret_cast<String*>(ScriptingArrayGetObject(reinterpret_cast<ScriptingArrayPtr>(o->strings), 2))), "7");
    EXPECT_EQ(o->point.x, 4);
    EXPECT_EQ(o->point.y, 2.5f);
    ASSERT_NE(o->leaf, nullptr);
    EXPECT_EQ(o->leaf->value, 11);
    EXPECT_EQ(Text(o->leaf->label), "leaf");
    ASSERT_EQ(ScriptingArrayLength(reinterpret_cast<ScriptingArrayPtr>(o->leaves)), 2);
    auto* second = reinterpret_cast<JsonTest::Leaf*>(ScriptingArrayGetObject(reinterpret_cast<ScriptingArrayPtr>(o->leaves), 1));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->value, 2);
    EXPECT_EQ(Text(second->label), "two");
    auto* points = static_cast<JsonTest::Point*>(ScriptingArrayElementAddress(reinterpret_cast<ScriptingArrayPtr>(o->points), 0, sizeof(JsonTest::Point)));
    EXPECT_EQ(points[0].x, 1);
    EXPECT_EQ(points[1].y, -1.0f);

    // NaN and infinities are numbers.
    FromJsonInternal(R"({"f": NaN, "d": -Infinity})", o, nullptr);
    EXPECT_TRUE(std::isnan(o->f));
    EXPECT_EQ(o->d, -INFINITY);
}

TEST_F(JSONUtilityTest, NestedArraysAreReusedAtTheSameLengthAndReplacedOtherwise)
{
    auto* o = New<JsonTest::Fields>();
    FromJsonInternal(R"({"leaves": [{"value": 1}, {"value": 2}, {"value": 3}]})", o, nullptr);
    ScriptingArrayPtr first = reinterpret_cast<ScriptingArrayPtr>(o->leaves);
    ScriptingObjectPtr element = ScriptingArrayGetObject(first, 0);
    FromJsonInternal(R"({"leaves": [{"value": 4}, {}, {}]})", o, nullptr);
    EXPECT_EQ(reinterpret_cast<ScriptingArrayPtr>(o->leaves), first);
    EXPECT_EQ(ScriptingArrayGetObject(first, 0), element);
    EXPECT_EQ(reinterpret_cast<JsonTest::Leaf*>(element)->value, 4);
    EXPECT_EQ(reinterpret_cast<JsonTest::Leaf*>(ScriptingArrayGetObject(first, 1))->value, 2) << "an empty member object keeps the values";

    FromJsonInternal(R"({"leaves": [{"value": 9}]})", o, nullptr);
    ASSERT_NE(reinterpret_cast<ScriptingArrayPtr>(o->leaves), first);
    EXPECT_EQ(ScriptingArrayLength(reinterpret_cast<ScriptingArrayPtr>(o->leaves)), 1);
    EXPECT_NE(ScriptingArrayGetObject(reinterpret_cast<ScriptingArrayPtr>(o->leaves), 0), element);

    // A member of the wrong kind is reported and leaves the array; null empties it.
    Captured().clear();
    ScriptingArrayPtr kept = reinterpret_cast<ScriptingArrayPtr>(o->leaves);
    FromJsonInternal(R"({"leaves": 5})", o, nullptr);
    EXPECT_EQ(reinterpret_cast<ScriptingArrayPtr>(o->leaves), kept);
    EXPECT_GE(CountCaptured("Unexpected node type."), 1);
    FromJsonInternal(R"({"leaves": null, "ints": null})", o, nullptr);
    EXPECT_EQ(ScriptingArrayLength(reinterpret_cast<ScriptingArrayPtr>(o->leaves)), 0);
    EXPECT_EQ(ScriptingArrayLength(reinterpret_cast<ScriptingArrayPtr>(o->ints)), 0);

    // A null nested-class field gets a new object even without its member.
    auto* fresh = New<JsonTest::Fields>();
    FromJsonInternal("{}", fresh, nullptr);
    EXPECT_NE(fresh->leaf, nullptr);
}

TEST_F(JSONUtilityTest, NewObjectsKeepConstructorValuesAndSurviveAThrowingConstructor)
{
    auto* d = FromJson<JsonTest::Defaults>("{}");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->value, 42);
    EXPECT_EQ(FromJson<JsonTest::Defaults>(R"({"value": 3})")->value, 3);

    Captured().clear();
    auto* t = FromJson<JsonTest::Throwing>(R"({"value": 8})");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->value, 8);
    EXPECT_EQ(t->kept, 7);
    bool logged = false;
    for (const CapturedEntry& e : Captured())
        logged = logged || e.message.find("constructor failed") != std::string::npos;
    EXPECT_TRUE(logged) << "the constructor's exception is written to the log";
}

TEST_F(JSONUtilityTest, DeeplyNestedTextIsReadWithoutExhaustingTheStack)
{
    std::string deep = "{\"unknown\": ";
    deep.append(200000, '[');
    deep.append(200000, ']');
    deep += "}";
    auto* d = FromJson<JsonTest::Defaults>(deep.c_str());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->value, 42);
}

TEST_F(JSONUtilityTest, EngineValueTypesAreReadInTheirStoredForms)
{
    auto* o = New<JsonTest::Shapes>();
    o->position = {9, 9, 9};
    FromJsonInternal(R"({"position": {"x": 1, "z": 3}, "bounds": {"m_Center": {"x": 1, "y": 2, "z": 3}, "m_Extent": {"y": 5}},
                         "path": [{"x": 1, "y": 2, "z": 3}, {"z": -1}]})",
                     o, nullptr);
    EXPECT_EQ(o->position.x, 1.0f);
    EXPECT_EQ(o->position.y, 9.0f) << "an absent member keeps its value";
    EXPECT_EQ(o->position.z, 3.0f);
    EXPECT_EQ(o->bounds.m_Center.z, 3.0f);
    EXPECT_EQ(o->bounds.m_Extents.y, 5.0f);
    ASSERT_EQ(ScriptingArrayLength(reinterpret_cast<ScriptingArrayPtr>(o->path)), 2);
    auto* path = static_cast<QueltEngine::Vector3*>(ScriptingArrayElementAddress(reinterpret_cast<ScriptingArrayPtr>(o->path), 0, sizeof(QueltEngine::Vector3)));
    EXPECT_EQ(path[0].y, 2.0f);
    EXPECT_EQ(path[1].z, -1.0f);
}

TEST_F(JSONUtilityTest, ManagedReferencesAreSharedByIdAndSettledAfterTheCallback)
{
    manager->AddSlot("Assembly-CSharp.dll", scriptruntime::LoadAssembly("Assembly-CSharp.dll"), 1);
    auto* h = FromJson<JsonTest::RefHolder>(R"({
        "a": {"id": 0}, "b": {"id": 0}, "c": {"id": 1},
        "list": [{"reference": {"id": 2}}, {"reference": {"id": 3}}, {"reference": {"id": 0}}, 7],
        "references": {
            "00000000": {"type": {"class": "Shared", "ns": "JsonTest", "asm": "Assembly-CSharp"},
                         "data": {"value": 5, "next": {"id": 2}}},
            "00000001": {"type": {"class": "Missing", "ns": "JsonTest", "asm": "Assembly-CSharp"}, "data": {}},
            "00000002": {"type": {"class": "Tail", "ns": "JsonTest", "asm": "Assembly-CSharp"}, "data": {"value": 6}},
            "00000003": {"type": {"class": "Tail", "ns": "JsonTest", "asm": "Assembly-CSharp"}, "data": {}},
            "EndOfObjectListMarker": {"type": {"class": "Terminus", "ns": "QueltEngine.DMAT", "asm": "FAKE_ASM"}}
        }})");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->seenAtCallback, 0) << "references are stored after the after-deserialize callback";
    ASSERT_NE(h->a, nullptr);
    EXPECT_EQ(h->a, h->b) << "one object per shared id";
    EXPECT_EQ(h->a->value, 5);
    ASSERT_NE(h->a->next, nullptr);
    EXPECT_EQ(h->a->next->value, 6);
    EXPECT_EQ(h->a->next->initialised, 0) << "referenced objects are made without their constructor";
    EXPECT_EQ(h->c, nullptr) << "an unknown class gives null";
    ScriptingArrayPtr list = reinterpret_cast<ScriptingArrayPtr>(h->list);
    ASSERT_EQ(ScriptingArrayLength(list), 4);
    EXPECT_EQ(ScriptingArrayGetObject(list, 0), reinterpret_cast<ScriptingObjectPtr>(h->a->next));
    EXPECT_NE(ScriptingArrayGetObject(list, 1), nullptr);
    EXPECT_EQ(ScriptingArrayGetObject(list, 2), nullptr) << "an object whose class does not fit the element is not stored";
    EXPECT_EQ(ScriptingArrayGetObject(list, 3), nullptr);

    // Without "references" the reference fields keep their values; lower-case ids are not found.
    FromJsonInternal(R"({"a": {"id": 0}})", h, nullptr);
    EXPECT_NE(h->a, nullptr);
    FromJsonInternal(R"({"a": {"id": 0}, "references": {"0000000a": {}}})", h, nullptr);
    EXPECT_EQ(h->a, nullptr);
}
