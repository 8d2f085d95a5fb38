// The member-driven codec over a class of its own (not generated).
#include "CodecTestSupport.h"

#include "Platform/ScriptRuntime/ClassDecl.h"

namespace codectest {

struct MemberInner : sr::Object {
    uint16_t a;
    sr::String* label;
};

struct MemberSample : sr::Object {
    sr::String* name;     // text[48]
    sr::String* note;     // length-prefixed text
    int32_t count;
    sr::Array* values;    // u32[2]
    MemberInner* inner;   // nested object
    sr::Array* items;     // length-prefixed array of registered records
    sr::Array* others;    // array of unregistered objects
    bool flag;
    int32_t unmarked;     // no marker: not written
};

// A base with a public, a protected and a private marked field, and a class
// derived from it with one of its own.
struct MemberBase : sr::Object {
    uint8_t pub;
    uint8_t prot;
    uint8_t priv;
};
struct MemberDerived : MemberBase {
    uint8_t own;
};

} // namespace codectest

QUELT_SCRIPT_CLASS(codectest::MemberBase, "CodecTests.dll", "CodecTests", "MemberBase")
{
    using B = codectest::MemberBase;
    decl.Field<&B::pub>("pub");
    game::net::MarkMessageField(decl, 1);
    decl.Field<&B::prot>("prot", 0x4);
    game::net::MarkMessageField(decl, 1);
    decl.Field<&B::priv>("priv", scriptruntime::kFieldAttrPrivate);
    game::net::MarkMessageField(decl, 1);
}
QUELT_SCRIPT_CLASS(codectest::MemberDerived, "CodecTests.dll", "CodecTests", "MemberDerived")
{
    decl.Parent("CodecTests", "MemberBase").Field<&codectest::MemberDerived::own>("own");
    game::net::MarkMessageField(decl, 1);
}

QUELT_SCRIPT_CLASS(codectest::MemberInner, "CodecTests.dll", "CodecTests", "MemberInner")
{
    decl.Field<&codectest::MemberInner::a>("a");
    game::net::MarkMessageField(decl, 1);
    decl.Field<&codectest::MemberInner::label>("label");
    game::net::MarkMessageField(decl, 4);
}
QUELT_SCRIPT_CLASS(codectest::MemberSample, "CodecTests.dll", "CodecTests", "MemberSample")
{
    using S = codectest::MemberSample;
    namespace s = scriptruntime;
    decl.Field<&S::name>("name");
    game::net::MarkMessageField(decl, 48);
    decl.Field<&S::note>("note");
    game::net::MarkMessageField(decl, 0);
    decl.Field<&S::count>("count");
    game::net::MarkMessageField(decl, 1);
    decl.Field("values", s::TypeRef::ArrayOf(s::TypeRef::Primitive(s::ElementType::U4)), s::kFieldAttrPublic,
               s::detail::MemberOffset(&S::values));
    game::net::MarkMessageField(decl, 2);
    decl.Field<&S::inner>("inner");
    game::net::MarkMessageField(decl, 1);
    decl.Field("items", s::TypeRef::ArrayOf(s::TypeRef::Named("", "WireRecordE")), s::kFieldAttrPublic,
               s::detail::MemberOffset(&S::items));
    game::net::MarkMessageField(decl, 0);
    decl.Field("others", s::TypeRef::ArrayOf(s::TypeRef::Named("CodecTests", "MemberInner")), s::kFieldAttrPublic,
               s::detail::MemberOffset(&S::others));
    game::net::MarkMessageField(decl, 1);
    decl.Field<&S::flag>("flag");
    game::net::MarkMessageField(decl, 1);
    decl.Field<&S::unmarked>("unmarked");
}

namespace codectest {
namespace {

using namespace game::net;

TEST_F(CodecTest, MemberCodecFollowsTheFormsOfEachMember)
{
    auto* obj = static_cast<MemberSample*>(sr::NewObject(sr::ClassOf<MemberSample>::Get()));
    obj->name = Text(u"abc");
    obj->note = Text(u"abc");
    obj->count = -2;
    obj->unmarked = 99;
    obj->flag = true;
    std::vector<uint8_t> b = MessageFactory::Serialize(obj);
    // name: 3 bytes and 45 zeros; note: length 3 then 3 bytes; count; values: two
    // zero u32 (made by the registry); inner: u16 + text[4] (made); items:
    // count 0; others: an element type without a registry row, so a missing
    // array writes nothing; flag.
    std::vector<uint8_t> expected = {'a', 'b', 'c'};
    expected.resize(48, 0);
    for (int v : std::initializer_list<int>{3, 0, 0, 0, 'a', 'b', 'c', 0xFE, 0xFF, 0xFF, 0xFF})
        expected.push_back(uint8_t(v));
    expected.resize(expected.size() + 8 + 2 + 4 + 4, 0);
    expected.push_back(1);
    EXPECT_EQ(b, expected);
    ASSERT_NE(obj->inner, nullptr);
    EXPECT_EQ(ArrayLength(obj->values), 2);

    // Read back into a new object: every marked member, nested objects made anew.
    obj->inner->a = 7;
    obj->inner->label = Text(u"xy");
    auto* item = New<WireRecordE>();
    item->field3 = 9;
    obj->items = sr::NewArray(sr::ClassOf<WireRecordE>::Get(), 1);
    static_cast<sr::Object**>(sr::ArrayElements(obj->items))[0] = item;
    b = MessageFactory::Serialize(obj);
    auto* back = static_cast<MemberSample*>(sr::NewObject(sr::ClassOf<MemberSample>::Get()));
    int32_t position = 0;
    EXPECT_EQ(MessageFactory::ReadFields(b.data(), b.size(), position, back), back);
    EXPECT_EQ(size_t(position), b.size());
    EXPECT_EQ(sr::StringView(back->name), u"abc");
    EXPECT_EQ(sr::StringView(back->note), u"abc");
    EXPECT_EQ(back->count, -2);
    EXPECT_EQ(back->inner->a, 7);
    EXPECT_EQ(sr::StringView(back->inner->label), u"xy");
    ASSERT_EQ(ArrayLength(back->items), 1);
    EXPECT_EQ(static_cast<WireRecordE**>(sr::ArrayElements(back->items))[0]->field3, 9);
    EXPECT_EQ(back->others, nullptr); // nothing written, nothing read
    EXPECT_TRUE(back->flag);
    EXPECT_EQ(back->unmarked, 0);

    // A null target comes back at once; a short or lying input fails and
    // leaves the position.
    position = 5;
    EXPECT_EQ(MessageFactory::ReadFields(b.data(), b.size(), position, nullptr), nullptr);
    EXPECT_EQ(position, 5);
    position = 0;
    EXPECT_NE(RaisedBy([&] { MessageFactory::ReadFields(b.data(), b.size() - 1, position, back); }), "");
    EXPECT_EQ(position, 0);
    std::vector<uint8_t> lying = b;
    lying[48] = 0xFF; lying[49] = 0xFF; lying[50] = 0xFF; lying[51] = 0x7F; // note length
    EXPECT_EQ(RaisedBy([&] { MessageFactory::ReadFields(lying.data(), lying.size(), position, back); }),
              "ArgumentOutOfRangeException");

    // A 49-byte text in a 48-byte member fails; a too-short array fails.
    obj->name = Text(std::u16string(49, u'x'));
    EXPECT_EQ(RaisedBy([&] { MessageFactory::Serialize(obj); }), "ArgumentException");
    obj->name = Text(u"");
    obj->values = sr::NewArray(sr::PrimitiveClass(sr::ElementType::U4), 1);
    EXPECT_EQ(RaisedBy([&] { MessageFactory::Serialize(obj); }), "ArgumentException");
    EXPECT_EQ(RaisedBy([] { MessageFactory::Serialize(nullptr); }), "NullReferenceException");
}

TEST_F(CodecTest, InheritedMembersFollowTheMemberOrderAndProtectedOnesAreWrittenTwice)
{
    auto* obj = static_cast<MemberDerived*>(sr::NewObject(sr::ClassOf<MemberDerived>::Get()));
    obj->own = 1;
    obj->pub = 2;
    obj->prot = 3;
    obj->priv = 4;
    // own; what the base adds that is not private (pub, prot); the base's
    // non-public fields (prot, priv).
    EXPECT_EQ(MessageFactory::Serialize(obj), (std::vector<uint8_t>{1, 2, 3, 3, 4}));
}

TEST_F(CodecTest, ResetClearsMembersAndNestedObjectsInPlace)
{
    auto* obj = static_cast<MemberSample*>(sr::NewObject(sr::ClassOf<MemberSample>::Get()));
    obj->name = Text(u"abc");
    obj->count = 4;
    obj->flag = true;
    obj->unmarked = 5;
    obj->values = sr::NewArray(sr::PrimitiveClass(sr::ElementType::U4), 2);
    obj->inner = static_cast<MemberInner*>(sr::NewObject(sr::ClassOf<MemberInner>::Get()));
    obj->inner->a = 3;
    MemberInner* inner = obj->inner;
    MessageFactory::Reset(obj);
    EXPECT_EQ(sr::StringView(obj->name), u"");
    EXPECT_EQ(obj->count, 0);
    EXPECT_FALSE(obj->flag);
    EXPECT_EQ(obj->unmarked, 0);
    EXPECT_EQ(obj->values, nullptr);
    EXPECT_EQ(obj->inner, inner);
    EXPECT_EQ(inner->a, 0);
}

TEST_F(CodecTest, DeserializeTakesFromThePoolByClassOrName)
{
    auto* msg = New<GuildMsg_19>();
    msg->field1 = Text(u"name");
    std::vector<uint8_t> body = MessageFactory::Serialize(msg);
    ASSERT_EQ(body.size(), 48u);
    auto* pooled = New<GuildMsg_19>();
    MessageFactory::Recycle(pooled);
    sr::Object* got = MessageFactory::Deserialize(body.data(), body.size(), "GuildMsg_19");
    EXPECT_EQ(got, pooled);
    EXPECT_EQ(sr::StringView(static_cast<GuildMsg_19*>(got)->field1), u"name");
    EXPECT_EQ(MessageFactory::Deserialize(body.data(), body.size(), "NoSuchClass"), nullptr);
    EXPECT_NE(MessageFactory::Deserialize(body.data(), body.size(), sr::ClassOf<GuildMsg_19>::Get()), nullptr);
}

} // namespace
} // namespace codectest
