// Writing any script object through ByteCodec.SerializeObject and the array
// table of CodecRegistry, over the generated classes and two of the test's own.
#include <cstring>
#include <string>

#include "CodecTestSupport.h"
#include "Game/Core/GameLog.h"
#include "Game/Net/Codec/ByteCodec.h"
#include "Game/Net/Codec/CodecRegistry.h"
#include "Platform/ScriptRuntime/ClassDecl.h"

namespace registrytest {

namespace sr = scriptruntime;

// A message class: marked members of every form, then one unmarked member.
struct SampleMessage : sr::Object {
    sr::String* title;   // text[48]
    sr::String* note;    // length-prefixed text
    sr::Array* fixed;    // u32[4]
    sr::Array* listed;   // length-prefixed u16 list
    float ratio;
    game::net::WireRecordD* record;
    sr::Array* records;  // WireRecordD[2]
    int32_t unmarked;
};

// Not a message class: its members are written whether marked or not.
struct PlainHolder : sr::Object {
    int32_t a;
    bool b;
    sr::String* text;
    SampleMessage* message;
};

} // namespace registrytest

QUELT_SCRIPT_CLASS(registrytest::SampleMessage, "RegistryTests.dll", "RegistryTests", "SampleMessage")
{
    using S = registrytest::SampleMessage;
    namespace s = scriptruntime;
    decl.Implements(s::TypeRef::Named(game::net::kMessageNamespace, "INetMessage"));
    decl.Field<&S::title>("title");
    game::net::MarkMessageField(decl, 48);
    decl.Field<&S::note>("note");
    game::net::MarkMessageField(decl, 0);
    decl.Field("fixed", s::TypeRef::ArrayOf(s::TypeRef::Primitive(s::ElementType::U4)), s::kFieldAttrPublic,
               s::detail::MemberOffset(&S::fixed));
    game::net::MarkMessageField(decl, 4);
    decl.Field("listed", s::TypeRef::ArrayOf(s::TypeRef::Primitive(s::ElementType::U2)), s::kFieldAttrPublic,
               s::detail::MemberOffset(&S::listed));
    game::net::MarkMessageField(decl, 0);
    decl.Field<&S::ratio>("ratio");
    game::net::MarkMessageField(decl, 1);
    decl.Field<&S::record>("record");
    game::net::MarkMessageField(decl, 1);
    decl.Field("records", s::TypeRef::ArrayOf(s::TypeRef::Named(game::net::kMessageNamespace, "WireRecordD")),
               s::kFieldAttrPublic, s::detail::MemberOffset(&S::records));
    game::net::MarkMessageField(decl, 2);
    decl.Field<&S::unmarked>("unmarked");
}
QUELT_SCRIPT_CLASS(registrytest::PlainHolder, "RegistryTests.dll", "RegistryTests", "PlainHolder")
{
    using P = registrytest::PlainHolder;
    decl.Field<&P::a>("a");
    decl.Field<&P::b>("b");
    decl.Field<&P::text>("text");
    decl.Field<&P::message>("message");
}

namespace registrytest {
namespace {

using namespace game::net;

using codectest::RaisedBy;
using codectest::Text;
using codectest::New;
using RegistryTest = codectest::CodecTest;

template <class T>
sr::Array* Numbers(sr::ElementType e, std::initializer_list<T> values)
{
    sr::Array* a = sr::NewArray(sr::PrimitiveClass(e), values.size());
    std::memcpy(sr::ArrayElements(a), values.begin(), values.size() * sizeof(T));
    return a;
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

TEST_F(RegistryTest, SerializeObjectWritesEachMemberByItsMarker)
{
    auto* m = New<SampleMessage>();
    m->unmarked = 7;
    // Missing values: 48 zero bytes, length 0, four zero u32, count 0, the
    // float, a default record and two default records.
    std::vector<uint8_t> b = ByteCodec::SerializeObject(m, true);
    EXPECT_EQ(b, std::vector<uint8_t>(48 + 4 + 16 + 4 + 4 + 6 + 12, 0));
    ASSERT_NE(m->record, nullptr);
    ASSERT_NE(m->records, nullptr);

    m->title = Text(u"");
    m->note = Text(u"abc");
    m->fixed = Numbers<uint32_t>(sr::ElementType::U4, {1, 2, 3, 4, 5, 6}); // only the first 4 are written
    m->listed = Numbers<uint16_t>(sr::ElementType::U2, {10, 11, 12, 13, 14});
    m->ratio = 1.5f;
    m->record->field3 = -1;
    b = ByteCodec::SerializeObject(m, true);
    std::vector<uint8_t> expected(48, 0);
    Put32(expected, 3);
    expected.insert(expected.end(), {'a', 'b', 'c'});
    for (uint32_t v : {1, 2, 3, 4})
        Put32(expected, v);
    Put32(expected, 5);
    for (uint8_t v : {10, 11, 12, 13, 14})
        expected.insert(expected.end(), {v, 0});
    uint32_t ratio;
    std::memcpy(&ratio, &m->ratio, 4);
    Put32(expected, ratio);
    expected.insert(expected.end(), {0, 0, 0xFF, 0xFF, 0xFF, 0xFF});
    expected.resize(expected.size() + 12, 0);
    EXPECT_EQ(b, expected);

    // Without the flag the unmarked member follows as well.
    std::vector<uint8_t> all = ByteCodec::SerializeObject(m, false);
    Put32(expected, 7);
    EXPECT_EQ(all, expected);

    // A text longer than its width fails the whole write.
    m->title = Text(std::u16string(49, u'x'));
    EXPECT_EQ(RaisedBy([&] { ByteCodec::SerializeObject(m, true); }), "ArgumentException");
    EXPECT_EQ(RaisedBy([&] { ByteCodec::SerializeObject(nullptr, true); }), "NullReferenceException");
}

TEST_F(RegistryTest, ObjectsOfOtherClassesWriteEveryMemberAndNestedMessagesTheirMarkedOnes)
{
    auto* p = New<PlainHolder>();
    p->a = 0x01020304;
    p->b = true;
    // The unmarked text has width 0: a missing one writes nothing. The nested
    // message is made when missing and writes its marked members only.
    std::vector<uint8_t> b = ByteCodec::SerializeObject(p, true);
    std::vector<uint8_t> expected = {4, 3, 2, 1, 1};
    expected.resize(expected.size() + 94, 0);
    EXPECT_EQ(b, expected);
    ASSERT_NE(p->message, nullptr);
    p->text = Text(u"x");
    EXPECT_EQ(RaisedBy([&] { ByteCodec::SerializeObject(p, true); }), "ArgumentException");
}

// Every generated class: a fresh object writes exactly its catalogue size
// (without a message's id), and what is written parses back to the same bytes.
TEST_F(RegistryTest, EveryClassWritesItsCatalogueSizeAndParsesBack)
{
    for (const MessageClassInfo& info : AllMessageClasses()) {
        sr::Object* obj = sr::NewObject(info.klass());
        std::vector<uint8_t> body = ByteCodec::SerializeObject(obj, true);
        size_t id = info.isMessage ? 2 : 0;
        ASSERT_EQ(body.size() + id, size_t(info.size)) << info.name;
        std::vector<uint8_t> whole = MessageFactory::SerializeBytes(obj);
        ASSERT_EQ(std::vector<uint8_t>(whole.begin() + long(id), whole.end()), body) << info.name;
        sr::Object* back = MessageFactory::Parse(info, whole.data(), whole.size());
        ASSERT_EQ(ByteCodec::SerializeObject(back, true), body) << info.name;
    }
}

TEST_F(RegistryTest, InitAddsItsRowsOnceAndASecondInitFails)
{
    CodecRegistry registry;
    EXPECT_EQ(registry.CreateArray(sr::PrimitiveClass(sr::ElementType::I4), 2), nullptr);
    registry.Init();
    ASSERT_EQ(registry.Rows().size(), 50u);
    EXPECT_EQ(registry.Rows()[0], sr::PrimitiveClass(sr::ElementType::U1));
    EXPECT_EQ(registry.Rows()[8], sr::PrimitiveClass(sr::ElementType::R4));
    EXPECT_EQ(registry.Rows()[9], sr::ClassOf<WireRecordB>::Get());
    EXPECT_EQ(registry.Rows()[49], sr::ClassOf<RelationRecordD>::Get());
    EXPECT_EQ(RaisedBy([&] { registry.Init(); }), "ArgumentException");
    EXPECT_EQ(registry.Rows().size(), 50u);
}

TEST_F(RegistryTest, CreateArrayMakesDefaultElementsOrNothing)
{
    CodecRegistry registry;
    registry.Init();
    sr::Array* numbers = registry.CreateArray(sr::PrimitiveClass(sr::ElementType::U4), 3);
    ASSERT_NE(numbers, nullptr);
    ASSERT_EQ(ArrayLength(numbers), 3);
    EXPECT_EQ(ArrayData<uint32_t>(numbers)[2], 0u);
    sr::Array* records = registry.CreateArray(sr::ClassOf<WireRecordD>::Get(), 2);
    ASSERT_EQ(ArrayLength(records), 2);
    auto** items = ArrayData<WireRecordD*>(records);
    ASSERT_NE(items[0], nullptr);
    EXPECT_NE(items[0], items[1]);
    // A type without a row gives nothing; a negative count fails.
    EXPECT_EQ(registry.CreateArray(sr::PrimitiveClass(sr::ElementType::String), 2), nullptr);
    EXPECT_EQ(registry.CreateArray(sr::ClassOf<SampleMessage>::Get(), 2), nullptr);
    EXPECT_EQ(RaisedBy([&] { registry.CreateArray(sr::PrimitiveClass(sr::ElementType::I2), -1); }),
              "OverflowException");
    // Large arrays are logged.
    std::vector<std::string> lines;
    game::GameLog::SetSink([&](game::LogLevel, const std::string& m) { lines.push_back(m); });
    EXPECT_EQ(ArrayLength(registry.CreateArray(sr::PrimitiveClass(sr::ElementType::U1), 999)), 999);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(ArrayLength(registry.CreateArray(sr::PrimitiveClass(sr::ElementType::U1), 1000)), 1000);
    game::GameLog::SetSink({});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("1000"), std::string::npos);
}

TEST_F(RegistryTest, ReadArrayFillsElementsInOrderAndMovesThePositionOnlyOnSuccess)
{
    CodecRegistry registry;
    registry.Init();
    std::vector<uint8_t> bytes = {0xAA, 0xFE, 0xFF, 0x02, 0x00};
    int32_t pos = 1;
    sr::Array* shorts = registry.ReadArray(sr::PrimitiveClass(sr::ElementType::I2), bytes.data(), bytes.size(), pos, 2);
    ASSERT_EQ(ArrayLength(shorts), 2);
    EXPECT_EQ(ArrayData<int16_t>(shorts)[0], -2);
    EXPECT_EQ(ArrayData<int16_t>(shorts)[1], 2);
    EXPECT_EQ(pos, 5);

    // Records: two WireRecordD written by the member codec read back.
    auto* a = New<WireRecordD>();
    auto* b = New<WireRecordD>();
    a->field1 = 1, a->field3 = -5, b->field2 = 9, b->field3 = 70000;
    std::vector<uint8_t> recs = ByteCodec::SerializeObject(a, true);
    ByteCodec::AppendBytes(recs, ByteCodec::SerializeObject(b, true));
    pos = 0;
    sr::Array* read = registry.ReadArray(sr::ClassOf<WireRecordD>::Get(), recs.data(), recs.size(), pos, 2);
    ASSERT_EQ(ArrayLength(read), 2);
    EXPECT_EQ(pos, 12);
    auto** items = ArrayData<WireRecordD*>(read);
    EXPECT_EQ(items[0]->field1, 1);
    EXPECT_EQ(items[0]->field3, -5);
    EXPECT_EQ(items[1]->field2, 9);
    EXPECT_EQ(items[1]->field3, 70000);

    // Failures leave the position where it was.
    struct Case { sr::Class* element; int32_t count; const char* raised; };
    const Case cases[] = {
        {sr::ClassOf<WireRecordD>::Get(), 3, "IndexOutOfRangeException"}, // the third record is cut off
        {sr::PrimitiveClass(sr::ElementType::I4), 4, "ArgumentException"}, // more than the bytes hold
        {sr::ClassOf<WireRecordD>::Get(), 0x7FFFFFFF, "ArgumentException"}, // checked before allocating
        {sr::PrimitiveClass(sr::ElementType::U8), -1, "OverflowException"},
        {sr::PrimitiveClass(sr::ElementType::String), 1, ""},              // no row: nothing
    };
    for (const Case& c : cases) {
        pos = 0;
        sr::Array* got = nullptr;
        EXPECT_EQ(RaisedBy([&] { got = registry.ReadArray(c.element, recs.data(), recs.size(), pos, c.count); }), c.raised)
            << c.count;
        EXPECT_EQ(got, nullptr);
        EXPECT_EQ(pos, 0);
    }
    pos = 12;
    EXPECT_EQ(ArrayLength(registry.ReadArray(sr::ClassOf<WireRecordD>::Get(), recs.data(), recs.size(), pos, 0)), 0);
    EXPECT_EQ(pos, 12);
}

} // namespace
} // namespace registrytest
