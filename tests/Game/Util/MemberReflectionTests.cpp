// GameUtil's member walk over script classes: which fields and properties, in
// which order, and reading, writing and reaching them by names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Util/GameUtil.h"

namespace membertest {

namespace sr = scriptruntime;
constexpr uint16_t kProtected = 0x4;

// B derives from the engine's MonoBehaviour, C from B.
struct B : QueltEngine::MonoBehaviour {
    int32_t pub;
    int32_t prot;
    int32_t priv;
    int32_t hidden;
    int32_t get_Hidden() { return hidden; }
    void set_Hidden(int32_t v) { hidden = v; }
};
struct C : B {
    int32_t own;
    sr::String* label;
    int32_t value;
    int32_t get_Value() { return value * 10; }
    void set_Value(int32_t v) { value = v; }
};
int32_t g_Count = 7;
int32_t g_Shared = 3;

// A singleton whose instance has a member that is both a field and a property.
struct Holder : sr::Object {
    int32_t Level;
    int32_t get_Level() { return 99; }
    static Holder* s_Instance;
    static Holder* get_Instance() { return s_Instance; }
};
Holder* Holder::s_Instance = nullptr;

} // namespace membertest

QUELT_SCRIPT_CLASS(membertest::B, "Assembly-CSharp.dll", "MemberTests", "B")
{
    using T = membertest::B;
    decl.Parent("QueltEngine", "MonoBehaviour")
        .Field<&T::pub>("pub")
        .Field<&T::prot>("prot", membertest::kProtected)
        .Field<&T::priv>("priv", scriptruntime::kFieldAttrPrivate)
        .StaticField("shared", &membertest::g_Shared)
        .Field<&T::hidden>("hidden", scriptruntime::kFieldAttrPrivate)
        .Method<&T::get_Hidden>("get_Hidden", {}, membertest::kProtected)
        .Method<&T::set_Hidden>("set_Hidden", {"value"}, membertest::kProtected);
}
QUELT_SCRIPT_CLASS(membertest::C, "Assembly-CSharp.dll", "MemberTests", "C")
{
    using T = membertest::C;
    decl.Parent("MemberTests", "B")
        .Field<&T::own>("own")
        .StaticField("count", &membertest::g_Count)
        .Field<&T::label>("label")
        .Field<&T::value>("value", scriptruntime::kFieldAttrPrivate)
        .Property<&T::get_Value, &T::set_Value>("Value");
}
QUELT_SCRIPT_CLASS(membertest::Holder, "Assembly-CSharp.dll", "MemberTests", "Holder")
{
    using T = membertest::Holder;
    decl.Field<&T::Level>("Level", scriptruntime::kFieldAttrPrivate)
        .ReadOnlyProperty<&T::get_Level>("Level")
        .Method<&T::get_Instance>("GetInstance");
}

namespace membertest {
namespace {

using game::GameUtil;
using Member = GameUtil::Member;

class MemberReflectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sr::Initialize();
        sr::CreateRootDomain("members");
    }
    void TearDown() override
    {
        Holder::s_Instance = nullptr;
        sr::Shutdown();
    }
    static std::vector<std::string> Names(const std::vector<Member>& members)
    {
        std::vector<std::string> names;
        for (const Member& m : members)
            names.push_back(std::string(m.declaringClass->name) + "." + m.name);
        return names;
    }
    static const Member* Find(const std::vector<Member>& members, const std::string& name)
    {
        for (const Member& m : members)
            if (m.name == name)
                return &m;
        return nullptr;
    }
    template <class T>
    static T Unboxed(sr::Object* boxed)
    {
        return *static_cast<T*>(sr::Unbox(boxed));
    }
};

TEST_F(MemberReflectionTest, MembersListOwnFieldsAndPropertiesThenTheBaseClassesNonPublicOnesAndNothingOfTheEngine)
{
    std::vector<Member> members = GameUtil::GetMembers(sr::ClassOf<C>::Get());
    EXPECT_EQ(Names(members), (std::vector<std::string>{
                                  // fields: own ones (static included), then what B adds that is not private
                                  "C.own", "C.count", "C.label", "C.value", "B.pub", "B.prot", "B.shared",
                                  // properties the same way
                                  "C.Value", "B.Hidden",
                                  // B's non-public instance fields and properties: protected ones again
                                  "B.prot", "B.priv", "B.hidden", "B.Hidden"}));
    // The base walk alone, from an empty list.
    EXPECT_EQ(Names(GameUtil::GetBaseMembers(sr::ClassOf<C>::Get(), nullptr)),
              (std::vector<std::string>{"B.prot", "B.priv", "B.hidden", "B.Hidden"}));
    EXPECT_EQ(GameUtil::ConcatArrays<int>({}), std::vector<int>{});
}

TEST_F(MemberReflectionTest, ValuesAreReadAndWrittenThroughFieldsAndAccessors)
{
    auto* c = static_cast<C*>(sr::NewObject(sr::ClassOf<C>::Get()));
    std::vector<Member> members = GameUtil::GetMembers(sr::ClassOf<C>::Get());
    const Member* own = Find(members, "own");
    const Member* value = Find(members, "Value");
    const Member* count = Find(members, "count");
    const Member* label = Find(members, "label");

    int32_t five = 5;
    GameUtil::SetMemberValue(own, c, sr::Box(sr::PrimitiveClass(sr::ElementType::I4), &five));
    EXPECT_EQ(c->own, 5);
    GameUtil::SetMemberValue(value, c, sr::Box(sr::PrimitiveClass(sr::ElementType::I4), &five));
    EXPECT_EQ(c->value, 5);
    EXPECT_EQ(Unboxed<int32_t>(GameUtil::GetMemberValue(value, c)), 50); // through the get accessor
    sr::String* text = sr::NewStringUtf8("x", 1);
    GameUtil::SetMemberValue(label, c, reinterpret_cast<sr::Object*>(text));
    EXPECT_EQ(GameUtil::GetMemberValue(label, c), reinterpret_cast<sr::Object*>(text));

    // A static field is read without a target and never written.
    EXPECT_EQ(Unboxed<int32_t>(GameUtil::GetMemberValue(count, nullptr)), 7);
    GameUtil::SetMemberValue(count, c, sr::Box(sr::PrimitiveClass(sr::ElementType::I4), &five));
    EXPECT_EQ(g_Count, 7);

    EXPECT_EQ(GameUtil::GetMemberType(own), sr::PrimitiveClass(sr::ElementType::I4));
    EXPECT_EQ(GameUtil::GetMemberType(value), sr::PrimitiveClass(sr::ElementType::I4));

    // Errors: a value of another type, no member, no target.
    auto raised = [](auto call) {
        try {
            call();
        } catch (const sr::ManagedException& e) {
            return e.Get()->klass->name;
        }
        return std::string();
    };
    EXPECT_EQ(raised([&] { GameUtil::SetMemberValue(own, c, reinterpret_cast<sr::Object*>(text)); }), "ArgumentException");
    EXPECT_EQ(c->own, 5);
    EXPECT_EQ(raised([&] { GameUtil::GetMemberValue(nullptr, c); }), "NullReferenceException");
    EXPECT_EQ(raised([&] { GameUtil::GetMemberValue(own, nullptr); }), "NullReferenceException");
}

TEST_F(MemberReflectionTest, SingletonMemberPrefersThePropertyAndAnswersNullForEveryMissingPiece)
{
    EXPECT_EQ(GameUtil::GetSingletonMember("MemberTests.Holder", "GetInstance", "Level"), nullptr); // no instance yet
    Holder::s_Instance = static_cast<Holder*>(sr::NewObject(sr::ClassOf<Holder>::Get()));
    uint32_t handle = sr::GCHandleNew(Holder::s_Instance, false);
    Holder::s_Instance->Level = 4;
    sr::Object* level = GameUtil::GetSingletonMember("MemberTests.Holder", "GetInstance", "Level");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(Unboxed<int32_t>(level), 99);
    EXPECT_EQ(GameUtil::GetSingletonMember("MemberTests.Missing", "GetInstance", "Level"), nullptr);
    EXPECT_EQ(GameUtil::GetSingletonMember("MemberTests.Holder", "Missing", "Level"), nullptr);
    EXPECT_EQ(GameUtil::GetSingletonMember("MemberTests.Holder", "GetInstance", "Missing"), nullptr);
    sr::GCHandleFree(handle);
}

} // namespace
} // namespace membertest
