#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/PreloadManager/PreloadData.h"
#include "Runtime/Serialize/TransferUtility.h"

namespace
{
class PreloadDataEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { InitializeObjectModel(); }
    void TearDown() override { CleanupObjectModel(); }
};
::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new PreloadDataEnvironment());
} // namespace

TEST(PreloadDataTest, EmptyDataIsTwoCountsAndOneAlignedByte)
{
    PreloadData* data = Object::Produce<PreloadData>();
    dynamic_array<uint8_t> bytes;
    WriteObjectToVector(*data, bytes);
    // m_Name (empty: 4), m_Assets count, m_Dependencies count, the byte and its padding.
    ASSERT_EQ(bytes.size(), 16u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 4, bytes.end()),
              (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    TypeTree tree;
    TypeTreeTransfer t(tree, 0, data, sizeof(*data));
    data->VirtualRedirectTransfer(t);
    TypeTreeIterator layout = FindTypeTreeNodeByPath(tree.Root(), "m_ExplicitDataLayout");
    ASSERT_FALSE(layout.IsNull());
    EXPECT_STREQ(layout.Type(), "bool");
    EXPECT_EQ(layout.GetNode()->m_MetaFlag & kAlignBytesFlag, uint32_t(kAlignBytesFlag));
    EXPECT_STREQ(FindTypeTreeNodeByPath(tree.Root(), "m_Assets.Array.data").Type(), "PPtr<Object>");
    Object::Delete(data);
}

TEST(PreloadDataTest, AssetsAndDependenciesRoundTripAndRemap)
{
    PreloadData* data = Object::Produce<PreloadData>();
    PreloadData* other = Object::Produce<PreloadData>();
    data->m_Assets.push_back(PPtr<Object>(other));
    data->m_Dependencies.push_back(core::string("bundle-a"));
    data->m_ExplicitDataLayout = true;
    dynamic_array<uint8_t> bytes;
    WriteObjectToVector(*data, bytes);
    PreloadData* copy = Object::Produce<PreloadData>();
    ReadObjectFromVector(*copy, bytes);
    ASSERT_EQ(copy->m_Assets.size(), 1u);
    EXPECT_EQ(copy->m_Assets[0].GetInstanceID(), other->GetInstanceID());
    EXPECT_STREQ(copy->m_Dependencies[0].c_str(), "bundle-a");
    EXPECT_TRUE(copy->m_ExplicitDataLayout);
    for (Object* o : std::initializer_list<Object*>{data, other, copy})
        Object::Delete(o);
}

TEST(PreloadDataTest, AssetReferenceCounts)
{
    RetainAssetReference(42);
    AssetReferenceStorage::Get().Retain(42);
    ReleaseAssetReference(42);
    EXPECT_EQ(GetAssetReferenceCount(42), 1);
    std::set<int32_t> marked;
    MarkAssetReferences([](int32_t id, void* user) { static_cast<std::set<int32_t>*>(user)->insert(id); }, &marked);
    EXPECT_EQ(marked.count(42), 1u);
    ReleaseAssetReference(42);
    ReleaseAssetReference(42); // not present: no effect
    ReleaseAssetReference(0);
    EXPECT_EQ(GetAssetReferenceCount(42), 0);
}

TEST(PreloadDataTest, SortForLoadingWithScriptsOnlyAndNoScriptsEmptiesTheList)
{
    dynamic_array<int32_t> ids;
    ids.push_back(4);
    ids.push_back(2);
    SortObjectsForLoading(ids, true);
    EXPECT_EQ(ids.size(), 0u);
    dynamic_array<int32_t> empty;
    SortObjectsForLoading(empty, false);
    EXPECT_EQ(empty.size(), 0u);
}
