#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <atomic>
#include <thread>

#include "FakePersistentManager.h"
#include "ObjectModelTestSupport.h"
#include "Runtime/BaseClasses/ConstantString.h"
#include "Runtime/BaseClasses/HashSet.h"
#include "TestClasses.h"

namespace
{
class BaseObjectTest : public ObjectModelTest
{
};

TEST_F(BaseObjectTest, RunTimeIdsStepDownByTwo)
{
    GameObject* a = Object::Produce<GameObject>();
    GameObject* b = Object::Produce<GameObject>();
    GameObject* c = Object::Produce<GameObject>();
    EXPECT_LT(a->GetInstanceID(), 0);
    EXPECT_EQ(a->GetInstanceID() % 2, 0);
    EXPECT_EQ(b->GetInstanceID(), a->GetInstanceID() - 2);
    EXPECT_EQ(c->GetInstanceID(), b->GetInstanceID() - 2);
    EXPECT_EQ(a->GetRuntimeTypeIndex(), GameObject::GetTypeStatic()->runtimeTypeIndex);
    EXPECT_EQ(a->GetMemoryLabel(), kMemBaseObject);
    for (Object* o : {static_cast<Object*>(a), static_cast<Object*>(b), static_cast<Object*>(c)})
        Object::Delete(o);
}

TEST_F(BaseObjectTest, InstanceIdSitsRightAfterTheVirtualTablePointer)
{
    GameObject* go = Object::Produce<GameObject>();
    int32_t read;
    std::memcpy(&read, reinterpret_cast<const char*>(static_cast<Object*>(go)) + Object::GetOffsetOfInstanceIdMember(), sizeof read);
    EXPECT_EQ(read, go->GetInstanceID());
    EXPECT_EQ(Object::GetOffsetOfInstanceIdMember(), 8u);
    Object::Delete(go);
}

TEST_F(BaseObjectTest, DeleteUnmapsAndPPtrAsksThePersistentManager)
{
    ScopedPersistentManager pm;
    GameObject* go = Object::Produce<GameObject>();
    const int32_t id = go->GetInstanceID();
    PPtr<GameObject> ref(go);
    EXPECT_EQ(static_cast<GameObject*>(ref), go);
    EXPECT_EQ(PPtr<Component>::FromInstanceID(id).operator Component*(), nullptr) << "wrong class resolves to null";

    Object::Delete(go);
    EXPECT_EQ(static_cast<GameObject*>(ref), nullptr);
    EXPECT_TRUE(pm.fake.loadRequests.empty()) << "run-time ids are never loaded";
    std::vector<Object*> found;
    Object::FindObjectsOfType(GameObject::GetTypeStatic(), found);
    EXPECT_EQ(std::find(found.begin(), found.end(), go), found.end());

    EXPECT_EQ(LoadObjectFromPersistentManager(0), nullptr);
    EXPECT_EQ(LoadObjectFromPersistentManager(-12), nullptr);
    EXPECT_EQ(LoadObjectFromPersistentManager(4321), nullptr);
    EXPECT_EQ(pm.fake.loadRequests, std::vector<int32_t>{4321});
}

TEST_F(BaseObjectTest, SecondObjectUnderTakenIdDoesNotEraseTheFirst)
{
    GameObject* first = Object::Produce<GameObject>();
    GameObject* second = Object::Produce<GameObject>(kMemBaseObject);
    const int32_t id = first->GetInstanceID();
    // register the second object under the first one's id too
    Object::Delete(second);
    second = static_cast<GameObject*>(Object::Produce(GameObject::GetTypeStatic(), GameObject::GetTypeStatic(), id, kMemBaseObject,
                                                     kCreateObjectDefault));
    EXPECT_EQ(Object::IDToPointer(id), first);
    Object::Delete(second);
    EXPECT_EQ(Object::IDToPointer(id), first) << "the first object keeps its mapping";
    Object::Delete(first);
    EXPECT_EQ(Object::IDToPointer(id), nullptr);
}

TEST_F(BaseObjectTest, ProduceChecksTheRequestedBase)
{
    const size_t before = Object::GetLoadedObjectCount();
    EXPECT_EQ(Object::Produce(Component::GetTypeStatic(), GameObject::GetTypeStatic(), 0, kMemBaseObject, kCreateObjectDefault), nullptr);
    EXPECT_EQ(Object::GetLoadedObjectCount(), before);
    EXPECT_EQ(Object::Produce(Object::GetTypeStatic(), nullptr, 0, kMemBaseObject, kCreateObjectDefault), nullptr);
    EXPECT_EQ(Object::Produce(Object::GetTypeStatic(), EditorExtension::GetTypeStatic(), 0, kMemBaseObject, kCreateObjectDefault), nullptr);
    EXPECT_EQ(Object::Produce(Object::GetTypeStatic(), Collider::GetTypeStatic(), 0, kMemBaseObject, kCreateObjectDefault), nullptr);
    // mode 1 with an id leaves registration to the caller
    Object* loaded = Object::Produce(Object::GetTypeStatic(), GameObject::GetTypeStatic(), 500, kMemBaseObject, kCreateObjectFromNonMainThread);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(Object::FindLoadedObject(500), nullptr);
    Object::RegisterInstanceID(loaded);
    EXPECT_EQ(Object::FindLoadedObject(500), loaded);
    Object::DestroyByInstanceID(500, false);
    EXPECT_EQ(Object::FindLoadedObject(500), nullptr);
}

TEST_F(BaseObjectTest, FindObjectsOfTypeIncludesDerivedClassesSortedById)
{
    ScopedPersistentManager pm;
    Object* file = Object::Produce(Object::GetTypeStatic(), RectTransform::GetTypeStatic(), 40, kMemBaseObject, kCreateObjectDefault);
    Object::SetIsPersistent(file, true);
    Transform* t1 = Object::Produce<Transform>();
    RectTransform* t2 = Object::Produce<RectTransform>();
    std::vector<Object*> found;
    Object::FindObjectsOfType(Transform::GetTypeStatic(), found, true);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0], t2);
    EXPECT_EQ(found[1], t1);
    EXPECT_EQ(found[2], file);
    std::vector<int32_t> ids;
    Object::FindAllDerivedInstanceIDs(RectTransform::GetTypeStatic(), ids, true);
    EXPECT_EQ(ids, (std::vector<int32_t>{t2->GetInstanceID(), 40}));

    int32_t list[] = {40, 0, 123, t1->GetInstanceID()};
    Object::ClearLoadedInstanceIDs(list, 4);
    EXPECT_EQ(list[0], 0);
    EXPECT_EQ(list[2], 123);
    EXPECT_EQ(list[3], 0);

    Object::Delete(file);
    EXPECT_EQ(pm.fake.unpersisted, std::vector<int32_t>{40}) << "a persistent object is forgotten by its file";
    Object::Delete(t1);
    Object::Delete(t2);
}

TEST_F(BaseObjectTest, FlagsWord)
{
    GameObject* go = Object::Produce<GameObject>(kMemBaseObject);
    go->SetHideFlags(0xFF);
    EXPECT_EQ(go->GetHideFlags(), 0x7Fu);
    EXPECT_TRUE(Object::IsDontUnloadFlagSet(go));
    go->Object::SetHideFlags(0x3);
    EXPECT_FALSE(Object::IsDontUnloadFlagSet(go));
    EXPECT_FALSE(go->IsPersistent());
    Object::SetIsPersistent(go, true);
    EXPECT_TRUE(go->IsPersistent());
    EXPECT_EQ(go->GetRuntimeTypeIndex(), GameObject::GetTypeStatic()->runtimeTypeIndex);
    Object::SetIsPersistent(go, false);
    Object::Delete(go);
    Object::Delete(nullptr);
}

TEST_F(BaseObjectTest, ExecutionRestrictionsReturnThePreviousWord)
{
    EXPECT_EQ(SetExecutionRestrictions(kDisallowSendMessage), 0u);
    EXPECT_EQ(GetExecutionRestrictions(), static_cast<uint32_t>(kDisallowSendMessage));
    EXPECT_EQ(SetExecutionRestrictions(0), static_cast<uint32_t>(kDisallowSendMessage));
}

TEST_F(BaseObjectTest, ConcurrentCreationGivesUniqueIds)
{
    std::vector<std::vector<Object*>> made(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&made, t] {
            for (int i = 0; i < 200; ++i)
                made[t].push_back(Object::Produce<Transform>());
        });
    for (auto& th : threads)
        th.join();
    std::set<int32_t> ids;
    for (auto& v : made)
        for (Object* o : v)
        {
            ids.insert(o->GetInstanceID());
            EXPECT_EQ(Object::IDToPointer(o->GetInstanceID()), o);
        }
    EXPECT_EQ(ids.size(), 800u);
    for (auto& v : made)
        for (Object* o : v)
            Object::Delete(o);
}

// --------------------------------------------------------------- hash table

TEST(HashTableTest, RebuildsAtTheSameSizeWhenFullOfTombstones)
{
    IntegerHashMap<int> map(kMemHashMap);
    map.insert(1, 1);
    EXPECT_EQ(map.bucket_count(), 64u);
    EXPECT_EQ(map.free_count(), 42u - 1u);
    // churn: insert and erase new keys until the free count runs out
    for (int k = 100; map.free_count() > 0; ++k)
    {
        map.insert(k, k);
        map.erase(k);
    }
    map.insert(5000, 1);
    EXPECT_EQ(map.bucket_count(), 64u) << "tombstones were dropped without growing";
    EXPECT_EQ(map.size(), 2u);
    EXPECT_EQ(map.free_count(), 42u - 2u);
    // filling for real doubles the table
    for (int k = 0; k < 60; ++k)
        map.insert(10000 + k, k);
    EXPECT_EQ(map.bucket_count(), 128u);
    EXPECT_EQ(map.size(), 62u);
    for (int k = 0; k < 60; ++k)
        ASSERT_NE(map.find(10000 + k), nullptr);
    EXPECT_FALSE(map.insert(10000, 99).second) << "an existing key is left unchanged";
    EXPECT_EQ(map.find(10000)->value, 0);
}

TEST(HashTableTest, JenkinsHashAndStoredHashBits)
{
    // reference values of the 32-bit integer hash
    EXPECT_EQ(hash_detail::IntegerHash(0), 0x6B4ED927u);
    EXPECT_EQ(hash_detail::IntegerHash(1), 0xB48681B6u);
}
} // namespace

namespace
{
TEST_F(BaseObjectTest, DereferenceWhileOtherThreadsCreate)
{
    std::vector<Transform*> mine;
    for (int i = 0; i < 64; ++i)
        mine.push_back(Object::Produce<Transform>());
    std::atomic<bool> stop{false};
    std::vector<std::thread> creators;
    for (int t = 0; t < 3; ++t)
        creators.emplace_back([&stop] {
            std::vector<Object*> made;
            while (!stop.load())
                made.push_back(Object::Produce<Animator>());
            for (Object* o : made)
                Object::Delete(o);
        });
    for (int round = 0; round < 300; ++round)
        for (Transform* t : mine)
            ASSERT_EQ(PPtr<Transform>(t).operator Transform*(), t);
    stop = true;
    for (auto& th : creators)
        th.join();
    for (Transform* t : mine)
        Object::Delete(t);
}
} // namespace

namespace
{
// A script side stand-in: a wrapper is a struct pointing back at its native object.
struct FakeWrapper
{
    Object* native;
};
int g_Handles = 0;

ObjectScriptingHooks MakeFakeHooks()
{
    ObjectScriptingHooks h;
    h.AcquireStrong = [](ObjectWrapperHandle& handle, void* wrapper) {
        handle.handle = ++g_Handles;
        handle.kind = 2;
        handle.cachedWrapper = wrapper;
    };
    h.Release = [](ObjectWrapperHandle& handle) { handle.handle = -1; };
    h.ClearNativePointer = [](void* wrapper) { static_cast<FakeWrapper*>(wrapper)->native = nullptr; };
    h.HasNativePointer = [](void* wrapper) { return static_cast<FakeWrapper*>(wrapper)->native != nullptr; };
    h.GetMonoManagerPtr = []() -> void* { return &g_Handles; };
    return h;
}

TEST_F(BaseObjectTest, DeletionClearsTheWrappersNativePointer)
{
    SetObjectScriptingHooks(MakeFakeHooks());
    GameObject* go = Object::Produce<GameObject>();
    FakeWrapper wrapper{go};
    go->SetCachedScriptingObject(&wrapper);
    EXPECT_EQ(go->GetCachedScriptingObject(), &wrapper);
    Object::Delete(go);
    EXPECT_EQ(wrapper.native, nullptr);
    SetObjectScriptingHooks(ObjectScriptingHooks());
}

TEST_F(BaseObjectTest, CreationInsideTheObjectMutex)
{
    LockObjectCreation();
    Object* a = Object::Produce(Object::GetTypeStatic(), Transform::GetTypeStatic(), 0, kMemBaseObject, kCreateObjectDefaultNoLock);
    Object* b = Object::Produce(Object::GetTypeStatic(), Transform::GetTypeStatic(), 0, kMemBaseObject, kCreateObjectDefault);
    Object::DeleteLocked(a);
    UnlockObjectCreation();
    EXPECT_EQ(Object::FindLoadedObject(b->GetInstanceID()), b);
    Object::Delete(b);
}

TEST(ConstantStringThreads, CopiesReleasedOnManyThreadsFreeOnce)
{
    ConstantString source("A name of its own", kMemString);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&source] {
            for (int i = 0; i < 1000; ++i)
            {
                ConstantString copy(source);
                ConstantString other;
                other = copy;
            }
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(source.ref_count(), 1);
}
} // namespace
