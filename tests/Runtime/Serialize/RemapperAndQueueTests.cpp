#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectModelTestSupport.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/Remapper.h"
#include "SerializeTestClasses.h"

namespace
{
class RemapperTest : public ObjectModelTest
{
};

std::vector<std::string>& AwakeLog()
{
    static std::vector<std::string> s_Log;
    return s_Log;
}
} // namespace

TEST_F(RemapperTest, IdsAreEvenIncreasingAndStable)
{
    Remapper r;
    EXPECT_EQ(r.GetOrCreateInstanceID({0, 10}), 2);
    EXPECT_EQ(r.GetOrCreateInstanceID({0, 11}), 4);
    EXPECT_EQ(r.GetOrCreateInstanceID({0, 10}), 2);
    EXPECT_EQ(r.GetOrCreateInstanceID({-1, 5}), 0);
    EXPECT_EQ(r.GetMappedCount(), 2u);
    SerializedObjectIdentifier id;
    EXPECT_TRUE(r.InstanceIDToIdentifier(4, id));
    EXPECT_EQ(id, SerializedObjectIdentifier(0, 11));
    EXPECT_FALSE(r.InstanceIDToIdentifier(6, id));
    EXPECT_EQ(id, SerializedObjectIdentifier(-1, 0));
    r.Remove(2);
    r.Remove(12345);
    EXPECT_FALSE(r.InstanceIDToIdentifier(2, id));
    EXPECT_EQ(r.GetOrCreateInstanceID({0, 10}), 6); // never reused
}

TEST_F(RemapperTest, PreallocatedRangeChecksTheLocalId)
{
    Remapper r;
    for (int i = 0; i < 4; ++i)
        r.GetOrCreateInstanceID({1, i}); // ids 2..8
    int32_t first = 0, last = 0;
    r.PreallocateIDs(5, 3, first, last);
    EXPECT_EQ(first, 10);
    EXPECT_EQ(last, 20);
    EXPECT_EQ(r.GetOrCreateInstanceID({3, 5}), 20);
    EXPECT_EQ(r.GetOrCreateInstanceID({3, 0}), 10);
    EXPECT_EQ(r.GetMappedCount(), 4u); // no map entries for the range
    SerializedObjectIdentifier id;
    EXPECT_TRUE(r.InstanceIDToIdentifier(20, id));
    EXPECT_EQ(id, SerializedObjectIdentifier(3, 5));
    EXPECT_TRUE(r.InstanceIDToIdentifier(13, id)); // odd id: the even id below
    EXPECT_EQ(id, SerializedObjectIdentifier(3, 1));
    // Local ids outside the range get ordinary ids above it instead of colliding.
    const int32_t outside = r.GetOrCreateInstanceID({3, 6});
    EXPECT_GT(outside, last);
    EXPECT_TRUE(r.InstanceIDToIdentifier(outside, id));
    EXPECT_EQ(id, SerializedObjectIdentifier(3, 6));
    EXPECT_GT(r.GetOrCreateInstanceID({3, -1}), last);
}

TEST_F(RemapperTest, RemoveFileAndLoadedIds)
{
    Remapper r;
    SerializeTestLink* a = Object::Produce<SerializeTestLink>(kMemBaseObject, kCreateObjectFromNonMainThread);
    SerializeTestLink* b = Object::Produce<SerializeTestLink>(kMemBaseObject, kCreateObjectFromNonMainThread);
    // Local id 9 is mapped first, so its id is the lower one even though it sorts after 3.
    const int32_t high = (r.GetOrCreateInstanceID({2, 50}), r.GetOrCreateInstanceID({2, 9}));
    const int32_t low = r.GetOrCreateInstanceID({2, 3});
    r.GetOrCreateInstanceID({5, 1});
    a->SetInstanceID(high);
    b->SetInstanceID(low);
    Object::RegisterInstanceID(a);
    Object::RegisterInstanceID(b);
    dynamic_array<int32_t> loaded;
    r.GetLoadedInstanceIDs(2, loaded);
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_LT(loaded[0], loaded[1]);

    std::vector<int32_t> removed;
    r.RemoveFile(7, removed);
    EXPECT_TRUE(removed.empty());
    r.RemoveFile(2, removed);
    EXPECT_EQ(removed.size(), 3u);
    EXPECT_FALSE(r.IsFileMapped(2));
    EXPECT_TRUE(r.IsFileMapped(5));
    EXPECT_GT(r.GetOrCreateInstanceID({2, 3}), r.GetHighestInstanceID() - 1);
    Object::Delete(a);
    Object::Delete(b);
}

// Removal reports a file's ids in local-id order, whether the file holds part
// of the table or all of it, and single removals keep the file's mapped state.
TEST_F(RemapperTest, RemovalOrderAndMappedFiles)
{
    Remapper r;
    const int32_t fifty = r.GetOrCreateInstanceID({2, 50});
    const int32_t nine = r.GetOrCreateInstanceID({2, 9});
    const int32_t one = r.GetOrCreateInstanceID({5, 1});
    const int32_t three = r.GetOrCreateInstanceID({2, 3});
    std::vector<int32_t> removed;
    r.RemoveFile(2, removed);
    EXPECT_EQ(removed, (std::vector<int32_t>{three, nine, fifty}));
    EXPECT_EQ(r.GetMappedCount(), 1u);
    SerializedObjectIdentifier id;
    EXPECT_FALSE(r.InstanceIDToIdentifier(nine, id));

    const int32_t seven = r.GetOrCreateInstanceID({5, 7});
    removed.clear();
    r.RemoveFile(5, removed); // every pair in the table
    EXPECT_EQ(removed, (std::vector<int32_t>{one, seven}));
    EXPECT_EQ(r.GetMappedCount(), 0u);
    EXPECT_FALSE(r.IsFileMapped(5));
    EXPECT_FALSE(r.InstanceIDToIdentifier(one, id));

    const int32_t again = r.GetOrCreateInstanceID({5, 1});
    EXPECT_NE(again, one);
    EXPECT_TRUE(r.IsFileMapped(5));
    r.Remove(again);
    EXPECT_FALSE(r.IsFileMapped(5));
}

namespace
{
class AwakeTestObject : public SerializeTestLink
{
    REGISTER_CLASS(AwakeTestObject);

public:
    AwakeTestObject(MemLabelIdentifier label, ObjectCreationMode mode) : SerializeTestLink(label, mode) {}
    void AwakeFromLoad(AwakeFromLoadMode mode) override
    {
        AwakeLog().push_back(std::to_string(GetInstanceID()) + ":" + std::to_string(int(mode)));
    }
};
class AwakeTestManager : public GlobalGameManager
{
    REGISTER_CLASS(AwakeTestManager);

public:
    AwakeTestManager(MemLabelIdentifier label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}
    void AwakeFromLoad(AwakeFromLoadMode) override { AwakeLog().push_back("manager"); }
};
class AwakeTestAsset : public NamedObject
{
    REGISTER_CLASS(AwakeTestAsset);

public:
    AwakeTestAsset(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    void AwakeFromLoad(AwakeFromLoadMode) override { AwakeLog().push_back("asset" + std::to_string(GetInstanceID())); }
};
} // namespace
IMPLEMENT_REGISTER_CLASS(AwakeTestObject, 77010, SerializeTestLink, ClassRegistrationOptions());
IMPLEMENT_REGISTER_CLASS(AwakeTestManager, 77011, GlobalGameManager, ClassRegistrationOptions());
IMPLEMENT_REGISTER_CLASS(AwakeTestAsset, 77012, NamedObject, ClassRegistrationOptions());

TEST_F(RemapperTest, AwakeQueueBucketsAndOrders)
{
    EXPECT_EQ(GetAwakeQueueBucket(AwakeTestManager::GetTypeStatic()), int(kManagersQueue));
    EXPECT_EQ(GetAwakeQueueBucket(AwakeTestObject::GetTypeStatic()), int(kComponentQueue));
    EXPECT_EQ(GetAwakeQueueBucket(AwakeTestAsset::GetTypeStatic()), int(kDefaultQueue));
    RegisterAwakeFromLoadBuckets();
    EXPECT_EQ(GetAwakeQueueBucket(GameObject::GetTypeStatic()), int(kGameObjectQueue));

    AwakeTestAsset* asset1 = Object::Produce<AwakeTestAsset>();
    AwakeTestAsset* asset2 = Object::Produce<AwakeTestAsset>();
    AwakeTestObject* comp = Object::Produce<AwakeTestObject>();
    AwakeTestManager* manager = Object::Produce<AwakeTestManager>();
    AwakeFromLoadQueue queue(kMemTempAlloc);
    queue.Reserve(8);
    queue.Add(*asset1);
    queue.Add(*asset2); // ids are negative and decreasing: asset2 < asset1
    queue.Add(*comp);
    queue.Add(*manager);
    // A type registered for the script bucket goes there.
    SetAwakeBucket(AwakeTestObject::GetTypeStatic(), kScriptQueue, 5);
    AwakeTestObject* script = Object::Produce<AwakeTestObject>();
    queue.Add(*script);
    AwakeLog().clear();
    queue.AwakeFromLoad(kDefaultAwakeFromLoad);
    const std::string c = std::to_string(comp->GetInstanceID()) + ":0";
    const std::string s = std::to_string(script->GetInstanceID()) + ":0";
    EXPECT_EQ(AwakeLog(), (std::vector<std::string>{"manager", "asset" + std::to_string(asset1->GetInstanceID()),
                                                     "asset" + std::to_string(asset2->GetInstanceID()), c, s}));

    AwakeLog().clear();
    queue.PersistentManagerAwakeFromLoad(); // each bucket sorted by instance id
    EXPECT_EQ(AwakeLog()[1], "asset" + std::to_string(asset2->GetInstanceID()));
    EXPECT_EQ(AwakeLog()[3], std::to_string(comp->GetInstanceID()) + ":3");

    // A destroyed object is skipped; after Clear nothing runs.
    Object::Delete(asset1);
    AwakeLog().clear();
    queue.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(AwakeLog().size(), 4u);
    queue.Clear();
    EXPECT_TRUE(queue.IsEmpty());
    AwakeLog().clear();
    queue.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_TRUE(AwakeLog().empty());

    SetAwakeBucket(AwakeTestObject::GetTypeStatic(), kNoAwakeBucket, 0);
    for (Object* o : std::initializer_list<Object*>{asset2, comp, script, manager})
        Object::Delete(o);
}

TEST_F(RemapperTest, ScriptsSortByExecutionOrderThenDescendingId)
{
    SetAwakeBucket(AwakeTestObject::GetTypeStatic(), kScriptQueue, 0);
    std::vector<AwakeTestObject*> objects;
    for (int i = 0; i < 3; ++i)
        objects.push_back(Object::Produce<AwakeTestObject>());
    // The first object reports order -10 through the script hook.
    static int32_t s_Early;
    s_Early = objects[0]->GetInstanceID();
    SetAwakeQueueScriptExecutionOrderHook([](Object& o, int& order) {
        if (o.GetInstanceID() != s_Early)
            return false;
        order = -10;
        return true;
    });
    AwakeFromLoadQueue queue(kMemTempAlloc);
    for (auto* o : objects)
        queue.Add(*o);
    AwakeLog().clear();
    queue.AwakeFromLoad(kDidLoadFromDisk);
    ASSERT_EQ(AwakeLog().size(), 3u);
    EXPECT_EQ(AwakeLog()[0], std::to_string(objects[0]->GetInstanceID()) + ":1");
    EXPECT_EQ(AwakeLog()[1], std::to_string(std::max(objects[1]->GetInstanceID(), objects[2]->GetInstanceID())) + ":1");
    SetAwakeQueueScriptExecutionOrderHook(nullptr);
    SetAwakeBucket(AwakeTestObject::GetTypeStatic(), kNoAwakeBucket, 0);
    for (auto* o : objects)
        Object::Delete(o);
}

TEST_F(RemapperTest, RegisteringQueuedObjectsPublishesThreadLoadedObjects)
{
    // A loading thread produces objects under a known id and leaves registering to the queue.
    const int32_t id = Object::AllocateInstanceID();
    Object* loaded = Object::Produce(AwakeTestAsset::GetTypeStatic(), AwakeTestAsset::GetTypeStatic(), id, kMemBaseObject,
                                     kCreateObjectFromNonMainThread);
    ASSERT_NE(loaded, nullptr);
    const bool visibleBefore = Object::FindLoadedObject(id) != nullptr;
    AwakeFromLoadQueue queue(kMemTempAlloc);
    queue.Add(*loaded);
    queue.RegisterObjectInstanceIDs();
    EXPECT_FALSE(visibleBefore);
    EXPECT_EQ(Object::FindLoadedObject(id), loaded);
    Object::Delete(loaded);
}
