// Tags on script members: enumeration texts, column names and signed fields.
#include <gtest/gtest.h>

#include <cstring>

#include "Game/Util/EnumText.h"
#include "Game/Util/GameUtil.h"

namespace enumtest {

namespace sr = scriptruntime;

enum class ActorKind : int32_t { NetWork = 0, Npc = 1, Monster = 2 };
int32_t g_NetWork = 0, g_Npc = 1, g_Monster = 2;

struct SignedRequest : sr::Object {
    sr::String* zone;
    int32_t Amount;
    sr::String* name;
    bool flag;
    sr::String* secret; // not signed
};

struct Row : sr::Object {
    int32_t level;
};

} // namespace enumtest

QUELT_SCRIPT_CLASS(enumtest::ActorKind, "EnumTests.dll", "EnumTests", "ActorKind")
{
    decl.StaticField("NetWork", &enumtest::g_NetWork);
    game::TagEnumText(decl, "NetWork");
    decl.StaticField("Npc", &enumtest::g_Npc);
    game::TagEnumText(decl, "NPC");
    decl.StaticField("Monster", &enumtest::g_Monster);
}
QUELT_SCRIPT_CLASS(enumtest::SignedRequest, "EnumTests.dll", "EnumTests", "SignedRequest")
{
    using R = enumtest::SignedRequest;
    decl.Field<&R::zone>("zone");
    game::TagSignedField(decl);
    decl.Field<&R::Amount>("Amount");
    game::TagSignedField(decl);
    decl.Field<&R::name>("name");
    game::TagSignedField(decl);
    decl.Field<&R::flag>("flag");
    game::TagSignedField(decl);
    decl.Field<&R::secret>("secret");
}
QUELT_SCRIPT_CLASS(enumtest::Row, "EnumTests.dll", "EnumTests", "Row")
{
    decl.Field<&enumtest::Row::level>("level");
    game::TagColumnNames(decl, {"Level"});
}

namespace enumtest {
namespace {

class EnumTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sr::Initialize();
        sr::CreateRootDomain("enumtext");
    }
    void TearDown() override { sr::Shutdown(); }
};

sr::String* Text(const char* s) { return sr::NewStringUtf8(s, std::strlen(s)); }

TEST_F(EnumTextTest, MemberTextsAreReadFromTheirTags)
{
    sr::Class* k = sr::ClassOf<ActorKind>::Get();
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(game::EnumTexts::GetEnumText(k, 1), "NPC");
    EXPECT_EQ(game::EnumTexts::FindEnumText(k, 0), "NetWork");
    // An untagged member: empty text, and null from the finder.
    EXPECT_EQ(game::EnumTexts::GetEnumText(k, 2), "");
    EXPECT_EQ(game::EnumTexts::FindEnumText(k, 2), std::nullopt);
    // A number no member holds: empty text, and an error from the finder.
    EXPECT_EQ(game::EnumTexts::GetEnumText(k, 7), "");
    EXPECT_THROW(game::EnumTexts::FindEnumText(k, 7), sr::ManagedException);

    const sr::Field* level = sr::ClassGetFieldFromName(sr::ClassOf<Row>::Get(), "level");
    EXPECT_EQ(game::EnumTexts::GetColumnNames(level), std::vector<std::string>{"Level"});
}

TEST_F(EnumTextTest, SignFieldsCoversTaggedFieldsInNameOrder)
{
    auto* req = static_cast<SignedRequest*>(sr::NewObject(sr::ClassOf<SignedRequest>::Get()));
    req->zone = Text("z1");
    req->Amount = -5;
    req->name = nullptr; // a null value adds nothing
    req->flag = true;
    req->secret = Text("never");
    // Amount, flag, name, zone: case does not decide the order.
    EXPECT_EQ(game::EnumTexts::SignFields(req, "KEY"), game::GameUtil::Md5Text("-5Truez1KEY"));
    auto* row = static_cast<Row*>(sr::NewObject(sr::ClassOf<Row>::Get()));
    EXPECT_EQ(game::EnumTexts::SignFields(row, "KEY"), game::GameUtil::Md5Text("KEY"));
    EXPECT_THROW(game::EnumTexts::SignFields(nullptr, "KEY"), sr::ManagedException);
}

} // namespace
} // namespace enumtest
