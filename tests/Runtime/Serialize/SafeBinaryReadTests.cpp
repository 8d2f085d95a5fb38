#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/ObjectModelTestSupport.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "SerializeTestClasses.h"

namespace
{
class SafeBinaryReadTest : public ObjectModelTest
{
};

template<class T>
struct One
{
    T v{};
    static const char* GetTypeString() { return "One"; }
    template<class F>
    void Transfer(F& t)
    {
        t.Transfer(v, "v");
        t.Align();
    }
};

template<class T>
void GenerateTree(T& data, TypeTree& tree)
{
    TypeTreeTransfer transfer(tree, 0, &data, sizeof(data));
    transfer.Transfer(data, "Base");
}

template<class T>
dynamic_array<uint8_t> WriteBinary(T& data, size_t prefix = 0)
{
    dynamic_array<uint8_t> buffer;
    MemoryCacheWriter cache(buffer);
    BinaryWriteTransfer transfer;
    transfer.GetCachedWriter().InitWrite(cache);
    for (size_t i = 0; i < prefix; ++i)
        transfer.GetCachedWriter().Write(uint8_t(0xEE));
    transfer.Transfer(data, "Base");
    transfer.GetCachedWriter().CompleteWriting();
    return buffer;
}

// Reads `data` (declared as it is now) from bytes laid out by the stored tree.
template<class T>
bool ReadConverted(T& data, const TypeTree& stored, const dynamic_array<uint8_t>& buffer, uint32_t flags = 0,
                   size_t start = 0)
{
    MemoryCacheReader cache(buffer);
    SafeBinaryRead reader;
    reader.InitRead(stored.Root(), start, buffer.size() - start, flags).InitRead(cache, start, buffer.size() - start);
    reader.Transfer(data, "Base");
    EXPECT_EQ(reader.GetStackDepth(), 0u);
    EXPECT_EQ(reader.GetArrayStackDepth(), 0u);
    reader.GetCachedReader().End();
    return reader.DidReadLastField();
}

template<class S, class D>
D Convert(S stored, D initial)
{
    One<S> in;
    in.v = stored;
    TypeTree tree;
    GenerateTree(in, tree);
    dynamic_array<uint8_t> bytes = WriteBinary(in);
    One<D> out;
    out.v = initial;
    ReadConverted(out, tree, bytes);
    return out.v;
}
} // namespace

TEST_F(SafeBinaryReadTest, OldLayoutLoadsRenamedReorderedAndRetypedFieldsAndKeepsAbsentOnes)
{
    SerializeTestOldObject* old = Object::Produce<SerializeTestOldObject>();
    old->SetName("old");
    old->m_Count = -5;
    old->m_Velocity = 7;
    old->m_Text = "kept";
    old->m_Removed = 99;
    old->m_Enabled = 3;
    old->m_Big = -1;
    old->m_Items.push_back({4, core::string("four")});
    old->m_Items.push_back({5, core::string("five five")});
    old->m_Items.push_back({6, core::string("")});

    TypeTree stored;
    {
        TypeTreeTransfer t(stored, 0, old, sizeof(*old));
        old->VirtualRedirectTransfer(t);
    }
    // The object starts at an odd stream position: padding counts from the stream start.
    for (size_t start : {0u, 3u})
    {
        SCOPED_TRACE(start);
        dynamic_array<uint8_t> buffer;
        {
            MemoryCacheWriter cache(buffer);
            BinaryWriteTransfer w;
            w.GetCachedWriter().InitWrite(cache);
            for (size_t i = 0; i < start; ++i)
                w.GetCachedWriter().Write(uint8_t(0xEE));
            old->VirtualRedirectTransfer(w);
            w.GetCachedWriter().CompleteWriting();
        }
        SerializeTestObject* now = Object::Produce<SerializeTestObject>();
        now->m_Points.push_back({8, 9});
        now->m_Bytes.push_back(42);
        MemoryCacheReader cache(buffer);
        SafeBinaryRead reader;
        reader.InitRead(stored.Root(), start, buffer.size() - start, 0).InitRead(cache, start, buffer.size() - start);
        now->VirtualRedirectTransfer(reader);
        EXPECT_EQ(reader.GetCachedReader().End(), buffer.size());

        EXPECT_STREQ(now->GetName(), "old");
        EXPECT_EQ(now->m_Count, -5);
        EXPECT_EQ(now->m_Speed, 7.0f);
        EXPECT_STREQ(now->m_Text.c_str(), "kept");
        EXPECT_TRUE(now->m_Enabled);
        EXPECT_EQ(now->m_Big, -1);
        ASSERT_EQ(now->m_Items.size(), 3u);
        EXPECT_EQ(now->m_Items[0].id, 4);
        EXPECT_STREQ(now->m_Items[1].label.c_str(), "five five");
        EXPECT_EQ(now->m_Items[2].id, 6);
        // Absent in the stored data: unchanged.
        ASSERT_EQ(now->m_Points.size(), 1u);
        EXPECT_EQ(now->m_Points[0].y, 9.0f);
        ASSERT_EQ(now->m_Bytes.size(), 1u);
        EXPECT_EQ(CountLog("name != m_OldBaseType.Name()"), 0);
        Object::Delete(now);
    }
    Object::Delete(old);
}

namespace
{
struct StoredAnimation
{
    int32_t m_AnimateIfVisible = 1;
    static const char* GetTypeString() { return "Animation"; }
    template<class F>
    void Transfer(F& t) { t.Transfer(m_AnimateIfVisible, "m_AnimateIfVisible"); }
};
struct RenamedField
{
    int32_t m_AnimateOnlyIfVisible = 0;
    template<class F>
    void Transfer(F& t) { t.Transfer(m_AnimateOnlyIfVisible, "m_AnimateOnlyIfVisible"); }
};

struct Shape
{
    int32_t a = 0;
    int16_t b = 0;
    dynamic_array<int32_t> list;
    core::string name;
    static const char* GetTypeString() { return "Shape"; }
    template<class F>
    void Transfer(F& t)
    {
        t.Transfer(a, "a");
        t.Transfer(b, "b");
        t.Align();
        t.Transfer(list, "list");
        t.Transfer(name, "name");
    }
};
struct ShapeNow
{
    int32_t a = 0;
    int32_t b = 0; // stored as SInt16
    dynamic_array<int32_t> list;
    core::string name;
    static const char* GetTypeString() { return "Shape"; }
    template<class F>
    void Transfer(F& t)
    {
        t.Transfer(a, "a");
        t.Transfer(b, "b");
        t.Transfer(list, "list");
        t.Transfer(name, "name");
    }
};

struct WithList
{
    dynamic_array<SerializeTestItem> items;
    static const char* GetTypeString() { return "WithList"; }
    template<class F>
    void Transfer(F& t) { t.Transfer(items, "items"); }
};
struct WithoutList
{
    int32_t x = 3;
    static const char* GetTypeString() { return "WithList"; }
    template<class F>
    void Transfer(F& t) { t.Transfer(x, "x"); }
};

struct Versioned
{
    int32_t a = 1;
    static const char* GetTypeString() { return "Versioned"; }
    template<class F>
    void Transfer(F& t)
    {
        t.SetVersion(2);
        t.Transfer(a, "a");
        t.TransferTypelessData("blob", 0);
    }
};
} // namespace

TEST_F(SafeBinaryReadTest, RenamesApplyOnlyUnderTheirTypeName)
{
    StoredAnimation s;
    TypeTree tree;
    GenerateTree(s, tree);
    dynamic_array<uint8_t> bytes = WriteBinary(s);
    // The rename is looked up under the declared type of the entry that holds the field.
    for (const char* typeName : {"Animation", "Other"})
    {
        RenamedField field;
        MemoryCacheReader cache(bytes);
        SafeBinaryRead reader;
        reader.InitRead(tree.Root(), 0, bytes.size(), 0).InitRead(cache, 0, bytes.size());
        reader.EnterField("Base", typeName, nullptr, 1);
        field.Transfer(reader);
        const bool found = std::strcmp(typeName, "Animation") == 0;
        EXPECT_EQ(reader.DidReadLastField(), found);
        reader.LeaveField();
        EXPECT_TRUE(reader.DidReadLastField());
        EXPECT_EQ(field.m_AnimateOnlyIfVisible, found ? 1 : 0);
    }
}

TEST_F(SafeBinaryReadTest, BuiltinConvertersWidenNarrowAndTestTruth)
{
    EXPECT_EQ((Convert<int8_t, uint64_t>(-1, 0)), 0xFFFFFFFFFFFFFFFFull);
    EXPECT_EQ((Convert<uint8_t, int32_t>(255, 0)), 255);
    EXPECT_EQ((Convert<int32_t, bool>(5, false)), true);
    EXPECT_EQ((Convert<int32_t, bool>(0, true)), false);
    EXPECT_EQ((Convert<uint32_t, uint8_t>(0x1234, 0)), 0x34);
    EXPECT_EQ((Convert<int16_t, int64_t>(-300, 0)), -300);
    EXPECT_EQ((Convert<int32_t, float>(-12, 0.f)), -12.f);
    EXPECT_EQ((Convert<float, double>(0.5f, 0.0)), 0.5);
    EXPECT_EQ((Convert<double, float>(0.25, 0.f)), 0.25f);
    EXPECT_EQ((Convert<bool, int32_t>(true, 0)), 1);
    // No converter from "SInt64" to "int": the value is left as it was.
    EXPECT_EQ((Convert<int64_t, int32_t>(77, 11)), 11);
    EXPECT_EQ((Convert<int64_t, int64_t>(-77, 11)), -77);
}

TEST_F(SafeBinaryReadTest, BigEndianStreamsAreSwappedExceptStringBytes)
{
    Shape s;
    TypeTree tree;
    GenerateTree(s, tree);
    const uint8_t bigEndian[] = {0x00, 0x00, 0x01, 0x02, 0xFF, 0xFE, 0, 0,  // a = 258, b = -2, pad
                                 0, 0, 0, 2, 0, 0, 0, 5, 0x80, 0, 0, 0,     // list {5, INT_MIN}
                                 0, 0, 0, 3, 'a', 'b', 'c', 0};
    dynamic_array<uint8_t> bytes;
    for (uint8_t b : bigEndian)
        bytes.push_back(b);
    ShapeNow out;
    ReadConverted(out, tree, bytes, kSwapEndianess);
    EXPECT_EQ(out.a, 258);
    EXPECT_EQ(out.b, -2);
    ASSERT_EQ(out.list.size(), 2u);
    EXPECT_EQ(out.list[0], 5);
    EXPECT_EQ(out.list[1], int32_t(0x80000000u));
    EXPECT_STREQ(out.name.c_str(), "abc");
}

TEST_F(SafeBinaryReadTest, ArraysAbsentPresentAndMissingSize)
{
    WithoutList w;
    TypeTree tree;
    GenerateTree(w, tree);
    dynamic_array<uint8_t> bytes = WriteBinary(w);
    WithList out;
    out.items.push_back({1, core::string("keep")});
    ReadConverted(out, tree, bytes);
    ASSERT_EQ(out.items.size(), 1u);
    EXPECT_STREQ(out.items[0].label.c_str(), "keep");

    // A stored array whose "size" node is missing keeps the in-memory count.
    WithList stored;
    stored.items.push_back({1, core::string("a")});
    stored.items.push_back({2, core::string("b")});
    TypeTree listTree;
    GenerateTree(stored, listTree);
    FindTypeTreeNodeByPath(listTree.Root(), "items.Array.size").SetName("count");
    dynamic_array<uint8_t> listBytes = WriteBinary(stored);
    WithList one;
    one.items.resize_initialized(1);
    ReadConverted(one, listTree, listBytes);
    ASSERT_EQ(one.items.size(), 1u);
}

TEST_F(SafeBinaryReadTest, VersionTestsAndTypelessData)
{
    Versioned v;
    TypeTree tree;
    {
        TypeTreeTransfer t(tree, 0, &v, sizeof(v));
        t.BeginNode("Base", "Versioned", &v, 0);
        v.Transfer(t);
        t.EndNode();
    }
    dynamic_array<uint8_t> bytes;
    {
        MemoryCacheWriter cache(bytes);
        BinaryWriteTransfer w;
        w.GetCachedWriter().InitWrite(cache);
        w.Transfer(v.a, "a");
        const uint8_t raw[5] = {9, 8, 7, 6, 5};
        w.TransferTypelessData(5);
        w.WriteTypelessBytes(5, raw);
        w.GetCachedWriter().CompleteWriting();
    }
    MemoryCacheReader cache(bytes);
    SafeBinaryRead reader;
    reader.InitRead(tree.Root(), 0, bytes.size(), 0).InitRead(cache, 0, bytes.size());
    reader.EnterField("Base", "Versioned", nullptr, 0);
    reader.SetVersion(3);
    EXPECT_TRUE(reader.IsStoredVersion(2));
    EXPECT_FALSE(reader.IsCurrentVersion());
    EXPECT_TRUE(reader.IsStoredVersionAtMost(2));
    EXPECT_FALSE(reader.IsStoredVersionAtMost(1));
    uint32_t count = 0;
    reader.TransferTypelessData(count, "blob");
    EXPECT_EQ(count, 5u);
    uint8_t out[5] = {};
    reader.ReadTypelessBytes(count, out);
    EXPECT_EQ(out[0], 9);
    EXPECT_EQ(out[4], 5);
    uint32_t missing = 7;
    reader.TransferTypelessData(missing, "absent");
    EXPECT_EQ(missing, 0u);
    reader.LeaveField();
}

TEST_F(SafeBinaryReadTest, CorruptStoredCountsDoNotAllocateOrLoop)
{
    SerializeTestOldObject* old = Object::Produce<SerializeTestOldObject>();
    old->m_Items.push_back({1, core::string("x")});
    TypeTree stored;
    {
        TypeTreeTransfer t(stored, 0, old, sizeof(*old));
        old->VirtualRedirectTransfer(t);
    }
    dynamic_array<uint8_t> buffer;
    WriteObjectToVector(*old, buffer);
    // Every 4-byte word set to a huge count in turn: the read must end without crashing.
    for (size_t at = 0; at + 4 <= buffer.size(); at += 4)
    {
        dynamic_array<uint8_t> bad(buffer);
        bad[at] = 0xF0;
        bad[at + 1] = 0xFF;
        bad[at + 2] = 0xFF;
        bad[at + 3] = 0x7F;
        SerializeTestObject* now = Object::Produce<SerializeTestObject>();
        MemoryCacheReader cache(bad);
        SafeBinaryRead reader;
        reader.InitRead(stored.Root(), 0, bad.size(), 0).InitRead(cache, 0, bad.size());
        now->VirtualRedirectTransfer(reader);
        reader.GetCachedReader().End();
        EXPECT_LE(now->m_Items.size(), 1u);
        Object::Delete(now);
    }
    Object::Delete(old);
}
