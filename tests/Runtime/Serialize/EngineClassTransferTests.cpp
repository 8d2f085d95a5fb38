// The object model's own field declarations run through every transfer kind.
#include <gtest/gtest.h>

#include <set>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectModelTestSupport.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeObject.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "SerializeTestClasses.h"

namespace
{
class EngineClassTransferTest : public ObjectModelTest
{
};

template<class T>
dynamic_array<uint8_t> Write(T& object, uint32_t flags = 0)
{
    dynamic_array<uint8_t> buffer;
    MemoryCacheWriter cache(buffer);
    BinaryWriteTransfer w(flags);
    w.GetCachedWriter().InitWrite(cache);
    TransferObjectRoot(object, w);
    w.GetCachedWriter().CompleteWriting();
    return buffer;
}
template<class T>
void Read(T& object, const dynamic_array<uint8_t>& buffer, uint32_t flags = 0)
{
    MemoryCacheReader cache(buffer);
    BinaryReadTransfer r(flags);
    r.GetCachedReader().InitRead(cache, 0, buffer.size());
    TransferObjectRoot(object, r);
    EXPECT_EQ(r.GetCachedReader().End(), buffer.size());
}
} // namespace

TEST_F(EngineClassTransferTest, GameObjectWithComponentsRoundTripsAndDescribesItself)
{
    GameObject* go = Object::Produce<GameObject>();
    go->SetName("Player");
    SerializeTestLink* link = Object::Produce<SerializeTestLink>();
    go->AddComponentInternal(link);

    TypeTree tree;
    TypeTreeTransfer tt(tree, 0, go, sizeof(*go));
    TransferObjectRoot(*go, tt);
    EXPECT_STREQ(tree.Root().Type(), "GameObject");
    EXPECT_EQ(tree.Root().GetNode()->m_Version, 6);
    TypeTreeIterator components = FindTypeTreeNodeByPath(tree.Root(), "m_Component.Array.data.component");
    ASSERT_FALSE(components.IsNull());
    EXPECT_STREQ(components.Type(), "PPtr<Component>");
    EXPECT_EQ(components.GetNode()->m_MetaFlag & kStrongPPtrMask, uint32_t(kStrongPPtrMask));
    EXPECT_STREQ(FindTypeTreeNodeByPath(tree.Root(), "m_Tag").Type(), "UInt16");

    dynamic_array<uint8_t> bytes = Write(*go);
    GameObject* copy = Object::Produce<GameObject>();
    Read(*copy, bytes);
    EXPECT_STREQ(copy->GetName(), "Player");
    ASSERT_EQ(copy->GetComponentCount(), 1u);
    EXPECT_EQ(copy->GetComponentAtIndex(0), link);

    // The component list is a strong reference: collecting from the game object reaches the component.
    std::set<int32_t> ids;
    CollectPPtrs(*go, ids);
    EXPECT_EQ(ids, (std::set<int32_t>{go->GetInstanceID(), link->GetInstanceID()}));

    // Conversion read of the same bytes through the generated tree gives the same result.
    GameObject* converted = Object::Produce<GameObject>();
    MemoryCacheReader cache(bytes);
    SafeBinaryRead reader;
    reader.InitRead(tree.Root(), 0, bytes.size(), 0).InitRead(cache, 0, bytes.size());
    TransferObjectRoot(*converted, reader);
    EXPECT_STREQ(converted->GetName(), "Player");
    EXPECT_EQ(converted->GetComponentCount(), 1u);

    copy->GetComponentContainerInternal().clear();
    converted->GetComponentContainerInternal().clear();
    Object::Delete(copy);
    Object::Delete(converted);
    go->GetComponentContainerInternal().clear();
    Object::Delete(go);
    Object::Delete(link);
}

TEST_F(EngineClassTransferTest, TagManagerTreeAndRoundTrip)
{
    TagManager* tags = Object::Produce<TagManager>();
    tags->RegisterTag(kFirstUserTag, core::string("Enemy"));
    tags->RegisterLayer(9, core::string("Swamp"));
    TypeTree tree;
    TypeTreeTransfer tt(tree, 0, tags, sizeof(*tags));
    TransferObjectRoot(*tags, tt);
    EXPECT_STREQ(FindTypeTreeNodeByPath(tree.Root(), "tags.Array.data").Type(), "string");
    EXPECT_STREQ(FindTypeTreeNodeByPath(tree.Root(), "m_SortingLayers.Array.data").Type(), "SortingLayerEntry");
    dynamic_array<uint8_t> bytes = Write(*tags);
    TagManager* copy = Object::Produce<TagManager>();
    Read(*copy, bytes);
    EXPECT_EQ(copy->StringToTag(core::string("Enemy")), kFirstUserTag);
    EXPECT_EQ(copy->NameToLayer(core::string("Swamp")), 9);
    Object::Delete(tags);
    Object::Delete(copy);
}
