#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/ObjectModelTestSupport.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializedFileHelpers.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeTransfer.h"
#include "SerializeTestClasses.h"

namespace
{
class TypeTreeReadTest : public ObjectModelTest
{
};

void Put32(std::vector<uint8_t>& out, uint32_t v, bool bigEndian = false)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(bigEndian ? v >> (24 - 8 * i) : v >> (8 * i)));
}
void PutText(std::vector<uint8_t>& out, const char* s)
{
    out.insert(out.end(), s, s + std::strlen(s) + 1);
}

// One legacy node (format version 5): type, name, size, index, array, version, meta, children.
void PutLegacyNode(std::vector<uint8_t>& out, const char* type, const char* name, int size, uint32_t children, bool be)
{
    PutText(out, type);
    PutText(out, name);
    Put32(out, uint32_t(size), be);
    Put32(out, 0, be);
    Put32(out, 0, be);
    Put32(out, 1, be);
    Put32(out, 0, be);
    Put32(out, children, be);
}
} // namespace

TEST_F(TypeTreeReadTest, PoolingUsesTheCommonTableAndTheOwnBufferOnce)
{
    TypeTree tree;
    EXPECT_EQ(tree.PoolString("int"), 0x80000000u | 222u);
    EXPECT_EQ(tree.PoolString("int"), 0x80000000u | 222u);
    EXPECT_EQ(tree.GetData()->m_StringBuffer.size(), 0u);
    EXPECT_EQ(tree.PoolString("m_TimeScale"), 0u);
    EXPECT_EQ(tree.PoolString("m_Color"), 12u);
    EXPECT_EQ(tree.PoolString("m_TimeScale"), 0u);
}

TEST_F(TypeTreeReadTest, BlobRoundTripsInBothByteOrders)
{
    SerializeTestItem item;
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0, nullptr, 0);
    transfer.Transfer(item, "Base");
    dynamic_array<uint8_t> blob;
    tree.WriteBlob(blob);

    TypeTree read;
    const uint8_t* cursor = blob.data();
    ASSERT_TRUE(read.ReadFromFile(cursor, blob.data() + blob.size(), 19, false));
    EXPECT_EQ(cursor, blob.data() + blob.size());
    EXPECT_EQ(read.DebugString(), tree.DebugString());

    // Big-endian copy: swap the counts and each node's version and 32-bit fields.
    dynamic_array<uint8_t> be(blob);
    auto swap32 = [&](size_t at) { std::swap(be[at], be[at + 3]), std::swap(be[at + 1], be[at + 2]); };
    swap32(0);
    swap32(4);
    for (size_t n = 0; n < tree.NodeCount(); ++n)
    {
        const size_t base = 8 + n * 32;
        std::swap(be[base], be[base + 1]);
        for (size_t f = 4; f < 24; f += 4)
            swap32(base + f);
    }
    TypeTree swapped;
    cursor = be.data();
    ASSERT_TRUE(swapped.ReadFromFile(cursor, be.data() + be.size(), 19, true));
    EXPECT_EQ(swapped.DebugString(), tree.DebugString());

    // A node count of zero keeps the root; counts past the end fail without allocating.
    const uint8_t zero[4] = {0, 0, 0, 0};
    cursor = zero;
    TypeTree empty;
    EXPECT_TRUE(empty.ReadFromFile(cursor, zero + 4, 19, false));
    EXPECT_EQ(empty.NodeCount(), 1u);
    const uint8_t huge[8] = {0xFF, 0xFF, 0xFF, 0x0F, 0, 0, 0, 0};
    cursor = huge;
    EXPECT_FALSE(empty.ReadFromFile(cursor, huge + 8, 19, false));

    // A string buffer whose last name runs to its end without a NUL is refused:
    // names are read as C strings.
    dynamic_array<uint8_t> unterminated(blob);
    ASSERT_EQ(unterminated.back(), 0);
    unterminated.back() = 'x';
    cursor = unterminated.data();
    TypeTree cut;
    EXPECT_FALSE(cut.ReadFromFile(cursor, unterminated.data() + unterminated.size(), 19, false));
}

TEST_F(TypeTreeReadTest, LegacyTreesReadInBothOrdersAndRejectBadShapes)
{
    for (bool be : {false, true})
    {
        std::vector<uint8_t> bytes;
        PutLegacyNode(bytes, "Thing", "Base", -1, 2, be);
        PutLegacyNode(bytes, "SInt32", "a", 4, 0, be);
        PutLegacyNode(bytes, "UInt32", "b", 4, 0, be);
        TypeTree tree;
        const uint8_t* cursor = bytes.data();
        ASSERT_TRUE(tree.ReadFromFile(cursor, bytes.data() + bytes.size(), 5, be));
        EXPECT_EQ(cursor, bytes.data() + bytes.size());
        ASSERT_EQ(tree.NodeCount(), 3u);
        EXPECT_STREQ(tree.Root().Children(0).Type(), "int");
        EXPECT_STREQ(tree.Root().Children(1).Type(), "unsigned int");
        EXPECT_EQ(tree.Root().Children(1).GetNode()->m_ByteSize, 4);
    }
    // 5001 children, truncated input and 50 levels of nesting fail.
    std::vector<uint8_t> wide;
    PutLegacyNode(wide, "Thing", "Base", -1, 5001, false);
    TypeTree tree;
    const uint8_t* cursor = wide.data();
    EXPECT_FALSE(tree.ReadFromFile(cursor, wide.data() + wide.size(), 5, false));
    EXPECT_EQ(CountLog("Fatal error while reading file. Header is invalid!"), 1);
    std::vector<uint8_t> deep;
    for (int i = 0; i < 60; ++i)
        PutLegacyNode(deep, "Thing", "n", -1, 1, false);
    TypeTree deepTree;
    cursor = deep.data();
    EXPECT_FALSE(deepTree.ReadFromFile(cursor, deep.data() + deep.size(), 5, false));
    std::vector<uint8_t> cut;
    PutLegacyNode(cut, "Thing", "Base", -1, 1, false);
    TypeTree cutTree;
    cursor = cut.data();
    EXPECT_FALSE(cutTree.ReadFromFile(cursor, cut.data() + cut.size(), 5, false));
}

TEST_F(TypeTreeReadTest, SerializedTypeRecordsByVersionAndByteOrder)
{
    {
        std::vector<uint8_t> bytes;
        Put32(bytes, uint32_t(-5));
        for (int i = 0; i < 4; ++i)
            Put32(bytes, 0x10 + i); // script id (class id -1)
        for (int i = 0; i < 4; ++i)
            Put32(bytes, 0x20 + i); // type hash
        SerializedType record;
        int32_t raw = 0;
        const uint8_t* cursor = bytes.data();
        ASSERT_TRUE(ReadSerializedType(record, 15, false, cursor, bytes.data() + bytes.size(), &raw));
        EXPECT_EQ(raw, -5);
        EXPECT_EQ(record.m_PersistentTypeID, -1);
        EXPECT_FALSE(record.m_IsStrippedType);
        EXPECT_EQ(record.m_ScriptTypeIndex, -1);
        EXPECT_EQ(record.m_ScriptID[3], 0x13u);
        EXPECT_EQ(record.m_OldTypeHash[0], 0x20u);
    }
    {
        // Version 17, big-endian, a MonoBehaviour: script id then hash.
        std::vector<uint8_t> bytes;
        Put32(bytes, 114, true);
        bytes.push_back(1);
        bytes.push_back(0x00);
        bytes.push_back(0x03); // script type index 3
        for (int i = 0; i < 8; ++i)
            Put32(bytes, 0x01020304u + i, true);
        SerializedType record;
        const uint8_t* cursor = bytes.data();
        ASSERT_TRUE(ReadSerializedTypeSwapped(record, 17, false, cursor, bytes.data() + bytes.size(), nullptr));
        EXPECT_EQ(record.m_PersistentTypeID, 114);
        EXPECT_TRUE(record.m_IsStrippedType);
        EXPECT_EQ(record.m_ScriptTypeIndex, 3);
        EXPECT_EQ(record.m_ScriptID[0], 0x01020304u);
        EXPECT_EQ(record.m_OldTypeHash[3], 0x01020304u + 7);
        EXPECT_EQ(cursor, bytes.data() + bytes.size());
        // Truncated: fails instead of reading past the end.
        cursor = bytes.data();
        SerializedType cut;
        EXPECT_FALSE(ReadSerializedTypeSwapped(cut, 17, false, cursor, bytes.data() + 20, nullptr));
    }
}

TEST_F(TypeTreeReadTest, ScriptReferenceKeepsTheWholePathIdAndStopsAtVariableFields)
{
    TypeTree tree;
    {
        TypeTreeTransfer t(tree, 0, nullptr, 0);
        bool enabled = true;
        PPtr<Object> script;
        t.BeginNode("Base", "MonoBehaviour", nullptr, 0);
        t.Transfer(enabled, "m_Enabled");
        t.Align();
        t.Transfer(script, "m_Script");
        t.EndNode();
    }
    dynamic_array<uint8_t> data;
    for (int i = 0; i < 6; ++i)
        data.push_back(0xCC); // the object starts at 6
    const uint8_t object[] = {1, 0, 0, 0, 7, 0, 0, 0, 0x01, 0, 0, 0, 0x02, 0, 0, 0};
    for (uint8_t b : object)
        data.push_back(b);
    MemoryCacheReader cache(data);
    LocalSerializedObjectIdentifier ref;
    ASSERT_TRUE(FindScriptReferenceInObjectData(tree.Root(), 6, cache, false, ref));
    EXPECT_EQ(ref.localSerializedFileIndex, 7);
    EXPECT_EQ(ref.localIdentifierInFile, 0x0000000200000001LL);

    // After a string the shortcut gives up.
    TypeTree withString;
    {
        TypeTreeTransfer t(withString, 0, nullptr, 0);
        core::string name;
        PPtr<Object> script;
        t.BeginNode("Base", "MonoBehaviour", nullptr, 0);
        t.Transfer(name, "m_Name");
        t.Transfer(script, "m_Script");
        t.EndNode();
    }
    EXPECT_FALSE(FindScriptReferenceInObjectData(withString.Root(), 6, cache, false, ref));
    // Past the end of the data: not found.
    EXPECT_FALSE(FindScriptReferenceInObjectData(tree.Root(), 16, cache, false, ref));
}

TEST_F(TypeTreeReadTest, ScriptReferenceTableAndObjectLookup)
{
    std::vector<LocalSerializedObjectIdentifier> table;
    EXPECT_EQ(AddScriptReference(table, {1, 5}), 0);
    EXPECT_EQ(AddScriptReference(table, {1, 6}), 1);
    EXPECT_EQ(AddScriptReference(table, {1, 5}), 0);
    EXPECT_EQ(table.size(), 2u);

    std::vector<SerializedObjectInfo> objects = {{1, 0, 4, 0}, {5, 4, 4, 0}, {9, 8, 4, 1}};
    EXPECT_EQ(FindObjectInfo(objects, 5)->byteStart, 4u);
    EXPECT_EQ(FindObjectInfo(objects, 6), objects.end());
    EXPECT_EQ(FindObjectInfo(objects, 10), objects.end());
}
