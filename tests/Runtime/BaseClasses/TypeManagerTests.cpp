#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "ObjectModelTestSupport.h"
#include "TestClasses.h"

namespace
{
class TypeManagerTest : public ObjectModelTest
{
};

TEST_F(TypeManagerTest, DerivesFromIsOneRangeTest)
{
    const Type* object = Object::GetTypeStatic();
    const Type* ext = EditorExtension::GetTypeStatic();
    EXPECT_EQ(object->runtimeTypeIndex, 0u);
    struct Case
    {
        const Type* type;
        const Type* base;
        bool derives;
    } cases[] = {
        {GameObject::GetTypeStatic(), ext, true},
        {Component::GetTypeStatic(), ext, true},
        {ext, object, true},
        {RectTransform::GetTypeStatic(), Transform::GetTypeStatic(), true},
        {Transform::GetTypeStatic(), RectTransform::GetTypeStatic(), false},
        {GameObject::GetTypeStatic(), Component::GetTypeStatic(), false},
    };
    for (const Case& c : cases)
    {
        if (c.base == nullptr)
            continue;
        EXPECT_EQ(c.type->IsDerivedFrom(c.base), c.derives) << c.type->className << " / " << c.base->className;
    }
    // a class's own index is inside its range, the index after its subtree is outside
    for (const Type* t : {ext, Component::GetTypeStatic(), Transform::GetTypeStatic()})
    {
        EXPECT_TRUE(Type::IsDerivedFrom(t->runtimeTypeIndex, t));
        EXPECT_FALSE(Type::IsDerivedFrom(t->runtimeTypeIndex + t->descendantCount, t));
    }
}

TEST_F(TypeManagerTest, SiblingsAreNumberedByName)
{
    EXPECT_LT(Animation::GetTypeStatic()->runtimeTypeIndex, Animator::GetTypeStatic()->runtimeTypeIndex);
    // every object class precedes the value types
    EXPECT_LT(Receiver::GetTypeStatic()->runtimeTypeIndex, Object::GetTypeStatic()->descendantCount);
    EXPECT_GE(g_TypeInt.runtimeTypeIndex, Object::GetTypeStatic()->descendantCount);
    EXPECT_EQ(g_TypeInt.descendantCount, 1u);
}

TEST_F(TypeManagerTest, FindsByIdAndName)
{
    TypeManager& tm = TypeManager::Get();
    EXPECT_EQ(tm.FindTypeByClassID(1), GameObject::GetTypeStatic());
    EXPECT_EQ(tm.FindTypeByClassID(100000), &g_TypeInt);
    EXPECT_EQ(tm.FindTypeByClassID(424242), nullptr);
    EXPECT_EQ(tm.FindTypeByName("GameObject"), GameObject::GetTypeStatic());
    EXPECT_EQ(tm.FindTypeByName("gameobject"), nullptr);
    EXPECT_EQ(tm.FindTypeByName("gameobject", true), GameObject::GetTypeStatic());
    EXPECT_STREQ(Component::GetTypeStatic()->classNamespace, "Quelt");
    EXPECT_STREQ(g_TypeVoid.module, "undefined");
}

TEST_F(TypeManagerTest, StrippedClassIsFoundByIdOnly)
{
    TypeManager& tm = TypeManager::Get();
    EXPECT_EQ(tm.FindTypeByClassID(5006), StrippedThing::GetTypeStatic());
    EXPECT_EQ(tm.FindTypeByName("StrippedThing"), nullptr);
    EXPECT_EQ(StrippedThing::GetTypeStatic()->runtimeTypeIndex, kUndefinedRuntimeTypeIndex);
}

TEST_F(TypeManagerTest, FindAllDerivedClassesWalksTheRange)
{
    std::vector<const Type*> all, concrete;
    TypeManager::Get().FindAllDerivedClasses(Component::GetTypeStatic(), all, false);
    TypeManager::Get().FindAllDerivedClasses(Component::GetTypeStatic(), concrete, true);
    EXPECT_EQ(all.size(), Component::GetTypeStatic()->descendantCount);
    EXPECT_EQ(all.front(), Component::GetTypeStatic());
    EXPECT_NE(std::find(all.begin(), all.end(), Collider::GetTypeStatic()), all.end());
    EXPECT_EQ(std::find(concrete.begin(), concrete.end(), Collider::GetTypeStatic()), concrete.end());
}

TEST_F(TypeManagerTest, DuplicateClassIdLogsConflictAndLaterRecordWins)
{
    static Type second;
    TypeRegistrationDesc d = MakeTypeRegistration(&second, "SecondGameObject", 1, EditorExtension::GetTypeStatic(), 8, nullptr,
                                                  ClassRegistrationOptions());
    TypeManager& tm = TypeManager::Get();
    tm.RegisterClass(d);
    EXPECT_EQ(CountLog("ClassID 1 (SecondGameObject) conflicts with that of another class (GameObject). Please resolve the conflict."), 1);
    EXPECT_EQ(tm.FindTypeByClassID(1), &second);
    // put the original back
    TypeRegistrationDesc original{};
    original.init = *GameObject::GetTypeStatic();
    original.type = &GameObject::s_TypeRecord;
    const uint32_t index = GameObject::s_TypeRecord.runtimeTypeIndex, count = GameObject::s_TypeRecord.descendantCount;
    tm.RegisterClass(original);
    GameObject::s_TypeRecord.runtimeTypeIndex = index;
    GameObject::s_TypeRecord.descendantCount = count;
    EXPECT_EQ(tm.FindTypeByClassID(1), GameObject::GetTypeStatic());
}

TEST_F(TypeManagerTest, UnregisteredTypeIsOnePlaceholderPerId)
{
    const Type* results[8] = {};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&results, i] { results[i] = TypeManager::Get().GetUnregisteredType(777777); });
    for (auto& t : threads)
        t.join();
    for (const Type* r : results)
        EXPECT_EQ(r, results[0]);
    EXPECT_STREQ(results[0]->className, "[UNREGISTERED]");
    EXPECT_EQ(results[0]->size, -1);
    EXPECT_EQ(results[0]->persistentTypeID, 777777);
    EXPECT_NE(TypeManager::Get().GetUnregisteredType(777778), results[0]);
}
} // namespace

#include "Runtime/BaseClasses/ReadWriteLock.h"

namespace
{
TEST(ReadWriteLockTest, WritersExcludeReadersAndEachOther)
{
    ReadWriteLock lock;
    int64_t value = 0;
    std::atomic<int> readersInside{0};
    std::atomic<bool> overlap{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i)
            {
                if ((i + t) % 4 == 0)
                {
                    ReadWriteLock::AutoWriteLock w(lock);
                    if (readersInside.load() != 0)
                        overlap = true;
                    ++value;
                }
                else
                {
                    ReadWriteLock::AutoReadLock r(lock);
                    readersInside.fetch_add(1);
                    volatile int64_t seen = value;
                    (void)seen;
                    readersInside.fetch_sub(1);
                }
            }
        });
    for (auto& th : threads)
        th.join();
    EXPECT_FALSE(overlap.load());
    EXPECT_EQ(value, 6 * 500);
}
} // namespace

namespace
{
// A class attribute kind and a class carrying it.
const char kSerializeAttribute = 0;
TypeAttributeKind s_SerializeKind{&kSerializeAttribute, {}, nullptr};
const TypeAttribute kAttributes[] = {{&kSerializeAttribute, nullptr}};
struct RegisterKind
{
    RegisterKind()
    {
        RegisterTypeAttributeKind(s_SerializeKind);
        RegisterTypeAttributeKind(s_SerializeKind); // a second registration is ignored
    }
} s_RegisterKind;

class AttributedThing : public Component
{
    REGISTER_CLASS(AttributedThing);

public:
    AttributedThing(MemLabelIdentifier label, ObjectCreationMode mode) : Component(label, mode) {}
};
IMPLEMENT_REGISTER_CLASS(AttributedThing, 5100, Component, ClassRegistrationOptions().Module("Test").Attributes(kAttributes, 1));

TEST(TypeAttributeTest, ClassSetsAreFilledByIndex)
{
    EXPECT_TRUE(s_SerializeKind.classes.test(AttributedThing::GetTypeStatic()->runtimeTypeIndex));
    EXPECT_FALSE(s_SerializeKind.classes.test(Component::GetTypeStatic()->runtimeTypeIndex));
    EXPECT_EQ(s_SerializeKind.classes.count(), 1u);
}
} // namespace
