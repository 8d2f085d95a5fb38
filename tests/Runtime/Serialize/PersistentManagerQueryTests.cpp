#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "Runtime/BaseClasses/ObjectModelTestSupport.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "SerializeTestClasses.h"

namespace
{
class FakeFile : public SerializedFileObjects
{
public:
    std::vector<std::pair<int64_t, const Type*>> objects;
    const Type* GetTypeForLocalID(int64_t localID) const override
    {
        for (const auto& o : objects)
            if (o.first == localID)
                return o.second;
        return nullptr;
    }
    void GetLocalIDs(std::vector<int64_t>& ids) const override
    {
        for (const auto& o : objects)
            ids.push_back(o.first);
    }
};

class FakePersistentManager : public PersistentManager
{
public:
    std::map<std::string, FakeFile> files;
    int loads = 0;

protected:
    SerializedFileObjects* LoadSerializedFile(int32_t, const core::string& path) override
    {
        ++loads;
        auto it = files.find(path.c_str());
        return it == files.end() ? nullptr : &it->second;
    }
};

class PersistentManagerQueryTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        FakeFile& f = pm.files["level0"];
        f.objects = {{1, SerializeTestObject::GetTypeStatic()},
                     {2, Object::GetTypeStatic()}, // abstract: no factory
                     {5, SerializeTestLink::GetTypeStatic()},
                     {3, SerializeTestObject::GetTypeStatic()}};
    }
    FakePersistentManager pm;
};
} // namespace

TEST_F(PersistentManagerQueryTest, UnknownPathsAndRuntimeIdsGiveNothing)
{
    EXPECT_FALSE(pm.ForgetFileInstanceIDs("never"));
    EXPECT_EQ(pm.GetObjectTypeForFileAndLocalID("never", 1), nullptr);
    EXPECT_EQ(pm.GetObjectTypeForInstanceID(-12), nullptr);
    EXPECT_EQ(pm.GetSerializedFileForIndex(-1), nullptr);
    dynamic_array<int64_t> ids;
    pm.GetLoadableLocalIDs("never", ids);
    EXPECT_EQ(ids.size(), 0u);
    EXPECT_EQ(pm.InsertPathName("never", false), -1);
}

TEST_F(PersistentManagerQueryTest, TypesAndLoadableIdsWithoutLoadingObjects)
{
    const int32_t id1 = pm.GetInstanceIDForFileAndLocalID("level0", 1);
    const int32_t id5 = pm.GetInstanceIDForFileAndLocalID("level0", 5);
    EXPECT_EQ(id1, 2);
    EXPECT_EQ(pm.GetInstanceIDForFileAndLocalID("level0", 1), id1);
    EXPECT_EQ(pm.GetObjectTypeForInstanceID(id5), SerializeTestLink::GetTypeStatic());
    EXPECT_EQ(pm.GetObjectTypeForFileAndLocalID("level0", 3), SerializeTestObject::GetTypeStatic());
    EXPECT_EQ(pm.GetObjectTypeForFileAndLocalID("level0", 4), nullptr);

    const int32_t ids[] = {id5, -4, id1};
    dynamic_array<const Type*> types;
    dynamic_array<SerializedObjectIdentifier> where;
    pm.GetObjectTypesForInstanceIDs(ids, 3, types, where);
    ASSERT_EQ(types.size(), 3u);
    EXPECT_EQ(types[0], SerializeTestLink::GetTypeStatic());
    EXPECT_EQ(types[1], nullptr);
    EXPECT_EQ(where[2], SerializedObjectIdentifier(0, 1));

    dynamic_array<int64_t> local;
    dynamic_array<const Type*> localTypes;
    pm.GetLoadableObjects("level0", local, localTypes);
    EXPECT_EQ(std::vector<int64_t>(local.begin(), local.end()), (std::vector<int64_t>{1, 5, 3}));
    EXPECT_EQ(localTypes[1], SerializeTestLink::GetTypeStatic());
    EXPECT_EQ(pm.loads, 1); // the file is loaded once
}

TEST_F(PersistentManagerQueryTest, MakeUnpersistentAndForget)
{
    const int32_t id5 = pm.GetInstanceIDForFileAndLocalID("level0", 5);
    const int32_t id3 = pm.GetInstanceIDForFileAndLocalID("level0", 3);
    pm.MakeObjectUnpersistent(id5, 1);
    dynamic_array<int64_t> local;
    pm.GetLoadableLocalIDs("level0", local);
    EXPECT_EQ(std::vector<int64_t>(local.begin(), local.end()), (std::vector<int64_t>{1, 3}));
    EXPECT_EQ(pm.GetObjectTypeForInstanceID(id5), nullptr);

    // Mode 0 forgets the id only; a loaded object that is not persistent is left alone.
    pm.MakeObjectUnpersistent(id3, 0);
    local.clear();
    pm.GetLoadableLocalIDs("level0", local);
    EXPECT_EQ(local.size(), 2u);
    EXPECT_EQ(pm.GetObjectTypeForInstanceID(id3), nullptr);

    const int32_t id1 = pm.GetInstanceIDForFileAndLocalID("level0", 1);
    EXPECT_TRUE(pm.ForgetFileInstanceIDs("level0"));
    EXPECT_EQ(pm.GetObjectTypeForInstanceID(id1), nullptr);
    EXPECT_GT(pm.GetInstanceIDForFileAndLocalID("level0", 1), id1);
}
