#include <gtest/gtest.h>

#include <cstring>

#include "Game/Util/GameUtil.h"

namespace clonetest {

namespace sr = scriptruntime;

struct Item : sr::Object {
    int32_t count;
    sr::String* label;
};

struct Bag : sr::Object {
    int32_t size;
    sr::Array* items;     // Item[]
    Item* favourite;      // shared with an element of items
    int32_t cached;       // NotSerialized
    Bag* self;
};

enum class Kind : int32_t { Fire = 1, Water = 2 };
inline Kind kFire = Kind::Fire;
inline Kind kWater = Kind::Water;

struct Plain : sr::Object {
    int32_t value;
};

struct Holder : sr::Object {
    Plain* plain;
};

} // namespace clonetest

QUELT_SCRIPT_CLASS(clonetest::Item, "GameCloneTest.dll", "CloneTest", "Item")
{
    using C = clonetest::Item;
    decl.Flags(scriptruntime::kTypeAttrSerializable).Field<&C::count>("count").Field<&C::label>("label");
}
QUELT_SCRIPT_CLASS(clonetest::Bag, "GameCloneTest.dll", "CloneTest", "Bag")
{
    using C = clonetest::Bag;
    decl.Flags(scriptruntime::kTypeAttrSerializable)
        .Field<&C::size>("size")
        .Field<&C::items>("items")
        .Field<&C::favourite>("favourite")
        .Field<&C::cached>("cached", scriptruntime::kFieldAttrPrivate | scriptruntime::kFieldAttrNotSerialized)
        .Field<&C::self>("self");
}
QUELT_SCRIPT_CLASS(clonetest::Kind, "GameCloneTest.dll", "CloneTest", "Kind")
{
    decl.StaticField("Fire", &clonetest::kFire).StaticField("Water", &clonetest::kWater);
}
QUELT_SCRIPT_CLASS(clonetest::Plain, "GameCloneTest.dll", "CloneTest", "Plain")
{
    decl.Field<&clonetest::Plain::value>("value");
}
QUELT_SCRIPT_CLASS(clonetest::Holder, "GameCloneTest.dll", "CloneTest", "Holder")
{
    decl.Flags(scriptruntime::kTypeAttrSerializable).Field<&clonetest::Holder::plain>("plain");
}

namespace {

namespace sr = scriptruntime;
using namespace clonetest;

class CloneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sr::CreateRootDomain("clone");
        ASSERT_NE(sr::LoadAssembly("Managed/GameCloneTest.dll"), nullptr);
    }
    void TearDown() override { sr::Shutdown(); }

    template <class T>
    static T* New()
    {
        return static_cast<T*>(sr::NewObject(sr::ClassOf<T>::Get()));
    }
    static Item* MakeItem(int32_t count, const char* label)
    {
        Item* item = New<Item>();
        item->count = count;
        sr::WriteBarrier(&item->label, sr::NewStringUtf8(label, std::strlen(label)));
        return item;
    }
};

TEST_F(CloneTest, CopiesTheGraphKeepingSharedReferencesShared)
{
    Bag* bag = New<Bag>();
    bag->size = 2;
    bag->cached = 99;
    sr::Array* items = sr::NewArray(sr::ClassOf<Item>::Get(), 2);
    auto** slots = static_cast<Item**>(sr::ArrayElements(items));
    sr::WriteBarrier(&slots[0], MakeItem(1, "one"));
    sr::WriteBarrier(&slots[1], MakeItem(2, "two"));
    sr::WriteBarrier(&bag->items, items);
    sr::WriteBarrier(&bag->favourite, slots[1]);
    sr::WriteBarrier(&bag->self, bag);

    Bag* copy = game::GameUtil::Clone(bag);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, bag);
    EXPECT_EQ(copy->size, 2);
    EXPECT_EQ(copy->cached, 0); // not serialized: left at its default
    EXPECT_EQ(copy->self, copy);
    ASSERT_NE(copy->items, items);
    auto** copied = static_cast<Item**>(sr::ArrayElements(copy->items));
    EXPECT_NE(copied[1], slots[1]);
    EXPECT_EQ(copied[1]->count, 2);
    EXPECT_EQ(sr::StringToUtf8(copied[1]->label), "two");
    EXPECT_EQ(copy->favourite, copied[1]);
    copied[0]->count = 50;
    EXPECT_EQ(slots[0]->count, 1);
}

TEST_F(CloneTest, UnmarkedTypesGiveNullOrFailWhole)
{
    Plain* plain = New<Plain>();
    EXPECT_EQ(game::GameUtil::Clone(plain), nullptr);
    Holder* holder = New<Holder>();
    EXPECT_NE(game::GameUtil::Clone(holder), nullptr); // a null reference is fine
    sr::WriteBarrier(&holder->plain, plain);
    EXPECT_THROW(game::GameUtil::Clone(holder), game::SerializationError);
    EXPECT_THROW(game::GameUtil::Clone(static_cast<Holder*>(nullptr)), std::invalid_argument);
}

} // namespace

namespace {

TEST_F(CloneTest, ParseEnumNamesMembersExactly)
{
    EXPECT_EQ(game::GameUtil::ParseEnum<clonetest::Kind>("Water"), clonetest::Kind::Water);
    EXPECT_EQ(game::GameUtil::ParseEnum<clonetest::Kind>("Fire"), clonetest::Kind::Fire);
    EXPECT_THROW(game::GameUtil::ParseEnum<clonetest::Kind>("water"), std::invalid_argument);
    EXPECT_THROW(game::GameUtil::ParseEnum<clonetest::Kind>(""), std::invalid_argument);
}

} // namespace
