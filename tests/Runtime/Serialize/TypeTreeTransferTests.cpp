#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ObjectModelTestSupport.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeTransfer.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTreeCache.h"
#include "SerializeTestClasses.h"

namespace
{
struct NodeRow
{
    int level;
    std::string type;
    std::string name;
    int byteSize;
    int index;
    uint32_t meta;
    int typeFlags;
};

std::vector<NodeRow> Rows(const TypeTree& tree)
{
    std::vector<NodeRow> rows;
    for (size_t i = 0; i < tree.NodeCount(); ++i)
    {
        TypeTreeIterator it(&tree, tree.GetData(), i);
        const TypeTreeNode* n = it.GetNode();
        rows.push_back({n->m_Level, it.Type(), it.Name(), n->m_ByteSize, n->m_Index, n->m_MetaFlag, n->m_TypeFlags});
    }
    return rows;
}

void ExpectRows(const TypeTree& tree, const std::vector<NodeRow>& expected)
{
    const std::vector<NodeRow> rows = Rows(tree);
    ASSERT_EQ(rows.size(), expected.size()) << tree.DebugString().c_str();
    for (size_t i = 0; i < rows.size(); ++i)
    {
        SCOPED_TRACE("node " + std::to_string(i));
        EXPECT_EQ(rows[i].level, expected[i].level);
        EXPECT_EQ(rows[i].type, expected[i].type);
        EXPECT_EQ(rows[i].name, expected[i].name);
        EXPECT_EQ(rows[i].byteSize, expected[i].byteSize);
        EXPECT_EQ(rows[i].index, expected[i].index);
        EXPECT_EQ(rows[i].meta, expected[i].meta);
        EXPECT_EQ(rows[i].typeFlags, expected[i].typeFlags);
    }
}

class TypeTreeTransferTest : public ObjectModelTest
{
};
} // namespace

TEST_F(TypeTreeTransferTest, StructureWithStringHasTheStringShapeOffsetsAndPooledNames)
{
    SerializeTestItem item;
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0, &item, sizeof(item));
    transfer.Transfer(item, "Base");
    EXPECT_TRUE(transfer.GetCurrentNode().IsNull());

    ExpectRows(tree, {
                         {0, "SerializeTestItem", "Base", -1, 0, 0x8000, 0},
                         {1, "int", "id", 4, 1, 0, 0},
                         {1, "string", "label", -1, 2, 0x8000, 0},
                         {2, "Array", "Array", -1, 3, 0x4001, 1},
                         {3, "int", "size", 4, 4, 0x1, 0},
                         {3, "char", "data", 1, 5, 0x1, 0},
                     });
    // Common names are table references; the others sit once in the own buffer.
    const TypeTreeShareableData* d = tree.GetData();
    EXPECT_EQ(d->m_Nodes[1].m_TypeStrOffset, 0x80000000u | 222u);
    EXPECT_EQ(d->m_Nodes[0].m_NameStrOffset, 0x80000000u | 55u);
    const std::string buffer(d->m_StringBuffer.data(), d->m_StringBuffer.size());
    EXPECT_EQ(buffer, std::string("SerializeTestItem\0id\0label\0", 27));

    // Byte offsets inside the object; positions without an address stay -1.
    TypeTreeIterator root = tree.Root();
    EXPECT_EQ(root.ByteOffset(), 0);
    EXPECT_EQ(root.Children(0).ByteOffset(), int32_t(offsetof(SerializeTestItem, id)));
    EXPECT_EQ(root.Children(1).ByteOffset(), int32_t(offsetof(SerializeTestItem, label)));
    EXPECT_EQ(root.Children(1).FirstChild().ByteOffset(), -1);
}

TEST_F(TypeTreeTransferTest, ObjectTreeCarriesVersionAlignmentArraysAndReferences)
{
    SerializeTestObject* o = Object::Produce<SerializeTestObject>();
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0, o, sizeof(*o));
    o->VirtualRedirectTransfer(transfer);

    TypeTreeIterator root = tree.Root();
    EXPECT_STREQ(root.Name(), "Base");
    EXPECT_STREQ(root.Type(), "SerializeTestObject");
    EXPECT_EQ(root.GetNode()->m_Version, 3);
    EXPECT_EQ(root.GetNode()->m_ByteSize, -1);
    EXPECT_EQ(root.GetNode()->m_MetaFlag, 0x8000u);

    std::vector<std::string> names;
    for (TypeTreeIterator c = root.FirstChild(); !c.IsNull(); c = c.Next())
        names.push_back(c.Name());
    EXPECT_EQ(names, (std::vector<std::string>{"m_Name", "m_Enabled", "m_Count", "m_Speed", "m_Big", "m_Text", "m_Items",
                                                "m_Bytes", "m_Points", "m_Target", "m_Weak"}));

    // m_Name inherits its declared flags into the hidden string members.
    TypeTreeIterator name = FindTypeTreeNodeByPath(root, "m_Name");
    EXPECT_EQ(name.GetNode()->m_MetaFlag, 0x88001u);
    EXPECT_EQ(name.FirstChild().GetNode()->m_MetaFlag, 0x84001u);

    TypeTreeIterator enabled = FindTypeTreeNodeByPath(root, "m_Enabled");
    EXPECT_EQ(enabled.GetNode()->m_ByteSize, 1);
    EXPECT_EQ(enabled.GetNode()->m_MetaFlag, 0x4000u);
    EXPECT_EQ(enabled.ByteOffset(), int32_t(reinterpret_cast<uint8_t*>(&o->m_Enabled) - reinterpret_cast<uint8_t*>(o)));
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "m_Big").GetNode()->m_ByteSize, 8);
    EXPECT_STREQ(FindTypeTreeNodeByPath(root, "m_Big").Type(), "SInt64");

    // Fixed-size elements: the array is variable, its element keeps its size.
    TypeTreeIterator points = FindTypeTreeNodeByPath(root, "m_Points.Array");
    ASSERT_FALSE(points.IsNull());
    EXPECT_EQ(points.GetNode()->m_TypeFlags, 1);
    EXPECT_EQ(points.GetNode()->m_ByteSize, -1);
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "m_Points.Array.size").GetNode()->m_ByteSize, 4);
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "m_Points.Array.data").GetNode()->m_ByteSize, 8);
    EXPECT_STREQ(FindTypeTreeNodeByPath(root, "m_Points").Type(), "vector");

    // The byte array is aligned after, so only its own node carries 0x4000.
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "m_Bytes").GetNode()->m_MetaFlag, 0x4000u);

    TypeTreeIterator target = FindTypeTreeNodeByPath(root, "m_Target");
    EXPECT_STREQ(target.Type(), "PPtr<Object>");
    EXPECT_EQ(target.GetNode()->m_ByteSize, 12);
    EXPECT_EQ(target.GetNode()->m_MetaFlag, uint32_t(kStrongPPtrMask));
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "m_Target.m_PathID").GetNode()->m_MetaFlag, uint32_t(kStrongPPtrMask));
    EXPECT_TRUE(FindTypeTreeNodeByPath(root, "m_Target.").IsNull());
    EXPECT_TRUE(FindTypeTreeNodeByPath(root, "m_Nothing").IsNull());
    Object::Delete(o);
}

TEST_F(TypeTreeTransferTest, AlignIndexesAndStreamingInfo)
{
    TypeTree tree;
    TypeTreeTransfer transfer(tree, kIgnoreDebugPropertiesForIndex, nullptr, 0);
    int32_t a = 0;
    bool flag = false;
    StreamingInfo info;
    transfer.BeginNode("Base", "Holder", nullptr, 0);
    transfer.Align(); // no children yet: nothing changes
    EXPECT_EQ(tree.Root().GetNode()->m_MetaFlag, 0u);
    transfer.BeginNode("inner", "Inner", nullptr, kDebugPropertyMask);
    transfer.Transfer(flag, "flag");
    transfer.Align();
    transfer.EndNode();
    transfer.Transfer(a, "after");
    transfer.TransferTypelessData("blob", 0);
    transfer.TransferStreamingInfo("m_StreamData", info);
    transfer.EndNode();

    ExpectRows(tree, {
                         {0, "Holder", "Base", -1, 0, 0x8000, 0},
                         {1, "Inner", "inner", 1, -1, 0x9000, 0},
                         {2, "bool", "flag", 1, -1, 0x5000, 0},
                         {1, "int", "after", 4, 1, 0, 0},
                         {1, "TypelessData", "blob", -1, 2, 0x4000, 1},
                         {2, "int", "size", 4, 3, 0, 0},
                         {2, "UInt8", "data", 1, 4, 0, 0},
                         {1, "StreamingInfo", "m_StreamData", -1, 5, 0x8000, 0},
                         {2, "unsigned int", "offset", 4, 6, 0, 0},
                         {2, "unsigned int", "size", 4, 7, 0, 0},
                         {2, "string", "path", -1, 8, 0x8000, 0},
                         {3, "Array", "Array", -1, 9, 0x4001, 1},
                         {4, "int", "size", 4, 10, 1, 0},
                         {4, "char", "data", 1, 11, 1, 0},
                     });
}

TEST_F(TypeTreeTransferTest, IteratorNavigation)
{
    SerializeTestItem item;
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0, nullptr, 0);
    transfer.Transfer(item, "Base");
    TypeTreeIterator id = tree.Root().FirstChild();
    EXPECT_TRUE(id.FirstChild().IsNull()); // a leaf followed by a sibling
    TypeTreeIterator data = FindTypeTreeNodeByPath(tree.Root(), "label.Array.data");
    EXPECT_TRUE(data.Next().IsNull()); // shallower nodes do not count as siblings
    EXPECT_STREQ(data.Parent().Name(), "Array");
    EXPECT_STREQ(id.Last().Name(), "label");
    EXPECT_TRUE(tree.Root().Parent().IsNull());
}

TEST_F(TypeTreeTransferTest, CacheSharesTreesPerClassAndFlags)
{
    TypeTreeCache::Initialize();
    SerializeTestObject* a = Object::Produce<SerializeTestObject>();
    SerializeTestObject* b = Object::Produce<SerializeTestObject>();
    TypeTree ta, tb, tc;
    ASSERT_TRUE(GenerateTypeTree(*a, 0, ta));
    ASSERT_TRUE(GenerateTypeTree(*b, 0, tb));
    ASSERT_TRUE(GenerateTypeTree(*b, kReadWriteFromSerializedFile, tc));
    EXPECT_EQ(ta.GetData(), tb.GetData());
    EXPECT_NE(ta.GetData(), tc.GetData());
    EXPECT_EQ(ta.GetData()->m_RefCount.load(), 3); // two trees and the cache

    // After a flush the handed-out data stays valid; the next request regenerates.
    TypeTreeCache::Flush();
    EXPECT_EQ(ta.GetData()->m_RefCount.load(), 2);
    EXPECT_STREQ(ta.Root().Type(), "SerializeTestObject");
    TypeTree td;
    GenerateTypeTree(*a, 0, td);
    EXPECT_NE(td.GetData(), ta.GetData());
    EXPECT_TRUE(AreTypeTreesEqual(td.Root(), ta.Root()));
    Object::Delete(a);
    Object::Delete(b);
    TypeTreeCache::Cleanup();
}

TEST_F(TypeTreeTransferTest, DoubleCacheGrowsAtHalfAndKeepsEntries)
{
    TypeTreeCache::GfxDoubleCache cache;
    cache.Create();
    for (uint64_t k = 0; k < 16; ++k)
        cache.Insert(k * 977, {0, uint32_t(k), nullptr});
    EXPECT_EQ(cache.GetBucketCount(), 32u);
    cache.Insert(99999, {0, 16, nullptr});
    EXPECT_EQ(cache.GetBucketCount(), 64u);
    for (uint64_t k = 0; k < 16; ++k)
        EXPECT_EQ(cache.Find(k * 977).transferFlags, uint32_t(k));
    EXPECT_EQ(cache.Find(12345).missing, 1);
    // A second insert of a key keeps the first value.
    EXPECT_EQ(cache.Insert(977, {0, 500, nullptr}).transferFlags, 1u);
    cache.Flush(nullptr);
    EXPECT_EQ(cache.GetBucketCount(), 32u);
    EXPECT_EQ(cache.Find(977).missing, 1);
}

TEST_F(TypeTreeTransferTest, TreesCompareStructurally)
{
    SerializeTestObject* a = Object::Produce<SerializeTestObject>();
    SerializeTestOldObject* b = Object::Produce<SerializeTestOldObject>();
    TypeTree ta, ta2, tb;
    TypeTreeTransfer t1(ta, 0, a, sizeof(*a));
    a->VirtualRedirectTransfer(t1);
    TypeTreeTransfer t2(ta2, 0, a, sizeof(*a));
    a->VirtualRedirectTransfer(t2);
    TypeTreeTransfer t3(tb, 0, b, sizeof(*b));
    b->VirtualRedirectTransfer(t3);
    EXPECT_TRUE(AreTypeTreesEqual(ta.Root(), ta2.Root()));
    EXPECT_FALSE(AreTypeTreesEqual(ta.Root(), tb.Root()));
    // Only one side aligning makes two otherwise equal nodes differ.
    ta2.GetDataMutable()->m_Nodes[ta2.NodeCount() - 1].m_MetaFlag |= kAlignBytesFlag;
    EXPECT_FALSE(AreTypeTreesEqual(ta.Root(), ta2.Root()));
    Object::Delete(a);
    Object::Delete(b);
}

namespace
{
class ScriptedTestObject : public SerializeTestObject
{
    REGISTER_CLASS(ScriptedTestObject);

public:
    ScriptedTestObject(MemLabelIdentifier label, ObjectCreationMode mode) : SerializeTestObject(label, mode) {}
    bool IsScriptedObject() const override { return true; }
    uint64_t scriptClassHash = 0;
};
} // namespace
IMPLEMENT_REGISTER_CLASS(ScriptedTestObject, 77020, SerializeTestObject, ClassRegistrationOptions());

TEST_F(TypeTreeTransferTest, ScriptedObjectsAreCachedPerScriptClass)
{
    TypeTreeCache::Initialize();
    TypeTreeScriptingHooks hooks;
    hooks.getScriptInstance = [](Object& o, void*& instance, size_t& size, uint64_t& hash) {
        instance = nullptr;
        size = 0;
        hash = static_cast<ScriptedTestObject&>(o).scriptClassHash;
        return true;
    };
    SetTypeTreeScriptingHooks(hooks);
    ScriptedTestObject* a = Object::Produce<ScriptedTestObject>();
    ScriptedTestObject* b = Object::Produce<ScriptedTestObject>();
    ScriptedTestObject* c = Object::Produce<ScriptedTestObject>();
    a->scriptClassHash = TypeTreeCache::GetScriptClassHash("Assembly-CSharp", "Game", "Player");
    b->scriptClassHash = a->scriptClassHash;
    c->scriptClassHash = TypeTreeCache::GetScriptClassHash("Assembly-CSharp", "Game", "Enemy");
    TypeTree ta, tb, tc;
    EXPECT_TRUE(GenerateTypeTree(*a, 0, ta));
    EXPECT_TRUE(GenerateTypeTree(*b, 0, tb));
    EXPECT_TRUE(GenerateTypeTree(*c, 0, tc));
    EXPECT_EQ(ta.GetData(), tb.GetData());
    EXPECT_NE(ta.GetData(), tc.GetData());
    // A missing script: generated, reported, not cached.
    c->scriptClassHash = 0;
    const size_t cached = TypeTreeCache::GetCachedTreeCount();
    TypeTree td;
    EXPECT_FALSE(GenerateTypeTree(*c, 0, td));
    EXPECT_EQ(TypeTreeCache::GetCachedTreeCount(), cached);
    SetTypeTreeScriptingHooks(TypeTreeScriptingHooks());
    for (Object* o : std::initializer_list<Object*>{a, b, c})
        Object::Delete(o);
    TypeTreeCache::Cleanup();
}
