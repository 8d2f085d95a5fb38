#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/ObjectModelTestSupport.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "SerializeTestClasses.h"

namespace
{
class BinaryTransferTest : public ObjectModelTest
{
};

struct BoolThenInt
{
    bool flag = true;
    int32_t value = 0x01020304;
    core::string text;
    static const char* GetTypeString() { return "BoolThenInt"; }
    template<class T>
    void Transfer(T& t)
    {
        t.Transfer(flag, "flag");
        t.Align();
        t.Transfer(value, "value");
        t.Transfer(text, "text");
    }
};

// Writes `prefix` raw bytes, then the structure; returns the buffer.
template<class T>
dynamic_array<uint8_t> WriteAfterPrefix(T& data, size_t prefix)
{
    dynamic_array<uint8_t> buffer;
    MemoryCacheWriter cache(buffer);
    BinaryWriteTransfer transfer;
    transfer.GetCachedWriter().InitWrite(cache);
    const uint8_t pad = 0xAA;
    for (size_t i = 0; i < prefix; ++i)
        transfer.GetCachedWriter().Write(&pad, 1);
    transfer.Transfer(data, "Base");
    transfer.GetCachedWriter().CompleteWriting();
    return buffer;
}

template<class T>
size_t ReadAfterPrefix(T& data, const dynamic_array<uint8_t>& buffer, size_t prefix)
{
    MemoryCacheReader cache(buffer);
    BinaryReadTransfer transfer;
    transfer.GetCachedReader().InitRead(cache, prefix, buffer.size() - prefix);
    transfer.Transfer(data, "Base");
    return transfer.GetCachedReader().End();
}
} // namespace

TEST_F(BinaryTransferTest, StreamLayoutPadsFromTheAbsolutePosition)
{
    struct Case
    {
        const char* text;
        size_t prefix;
        std::vector<uint8_t> expected; // bytes after the prefix
    };
    const Case cases[] = {
        // bool, 3 pad, int, length 5, "hello", 3 pad
        {"hello", 0, {1, 0, 0, 0, 4, 3, 2, 1, 5, 0, 0, 0, 'h', 'e', 'l', 'l', 'o', 0, 0, 0}},
        // 4-byte string: no padding after it; empty string: only its length
        {"abcd", 0, {1, 0, 0, 0, 4, 3, 2, 1, 4, 0, 0, 0, 'a', 'b', 'c', 'd'}},
        {"", 0, {1, 0, 0, 0, 4, 3, 2, 1, 0, 0, 0, 0}},
        // Starting at position 1, the bool is followed by 2 pad bytes (to position 4).
        {"", 1, {1, 0, 0, 4, 3, 2, 1, 0, 0, 0, 0}},
        {"x", 3, {1, 4, 3, 2, 1, 1, 0, 0, 0, 'x', 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.prefix));
        BoolThenInt in;
        in.text = c.text;
        dynamic_array<uint8_t> buffer = WriteAfterPrefix(in, c.prefix);
        ASSERT_EQ(buffer.size(), c.prefix + c.expected.size());
        EXPECT_EQ(std::vector<uint8_t>(buffer.begin() + c.prefix, buffer.end()), c.expected);

        BoolThenInt out;
        out.flag = false;
        out.value = 0;
        EXPECT_EQ(ReadAfterPrefix(out, buffer, c.prefix), buffer.size());
        EXPECT_TRUE(out.flag);
        EXPECT_EQ(out.value, 0x01020304);
        EXPECT_STREQ(out.text.c_str(), c.text);
    }
}

TEST_F(BinaryTransferTest, ValuesStraddlingBlockBoundariesRoundTrip)
{
    for (size_t prefix : {250u, 252u, 253u, 254u, 255u, 256u, 510u})
    {
        SCOPED_TRACE(prefix);
        SerializeTestPoint p;
        p.x = 1.5f;
        p.y = -2.25f;
        int64_t big = 0x1122334455667788LL;
        dynamic_array<uint8_t> buffer;
        {
            MemoryCacheWriter cache(buffer);
            BinaryWriteTransfer transfer;
            transfer.GetCachedWriter().InitWrite(cache);
            for (size_t i = 0; i < prefix; ++i)
                transfer.GetCachedWriter().Write(uint8_t(i));
            transfer.Transfer(p, "p");
            transfer.Transfer(big, "big");
            transfer.GetCachedWriter().CompleteWriting();
            EXPECT_EQ(cache.GetLockCount(), 0);
        }
        ASSERT_EQ(buffer.size(), prefix + 16);
        float x;
        std::memcpy(&x, buffer.data() + prefix, 4);
        EXPECT_EQ(x, 1.5f);
        SerializeTestPoint q;
        int64_t big2 = 0;
        MemoryCacheReader cache(buffer);
        BinaryReadTransfer transfer;
        transfer.GetCachedReader().InitRead(cache, prefix, 16);
        transfer.Transfer(q, "p");
        transfer.Transfer(big2, "big");
        EXPECT_EQ(transfer.GetCachedReader().End(), prefix + 16);
        EXPECT_EQ(q.x, 1.5f);
        EXPECT_EQ(q.y, -2.25f);
        EXPECT_EQ(big2, big);
    }
}

TEST_F(BinaryTransferTest, MemoryWriterUsesOneBlockFor256BytesAndTwoFor257)
{
    for (size_t n : {256u, 257u})
    {
        dynamic_array<uint8_t> buffer;
        MemoryCacheWriter cache(buffer);
        CachedWriter writer;
        writer.InitWrite(cache);
        std::vector<uint8_t> bytes(n, 7);
        writer.WriteLarge(bytes.data(), n);
        EXPECT_EQ(buffer.size(), n == 256 ? 256u : 512u); // blocks locked so far
        writer.CompleteWriting();
        EXPECT_EQ(buffer.size(), n);
        EXPECT_EQ(buffer.capacity(), n);
    }
}

TEST_F(BinaryTransferTest, TypelessDataAndStreamingInfo)
{
    dynamic_array<uint8_t> buffer;
    {
        MemoryCacheWriter cache(buffer);
        BinaryWriteTransfer transfer;
        transfer.GetCachedWriter().InitWrite(cache);
        const uint8_t six[6] = {1, 2, 3, 4, 5, 6};
        transfer.TransferTypelessData(6);
        transfer.WriteTypelessBytes(6, six);
        transfer.TransferTypelessData(0);
        transfer.WriteTypelessBytes(0, nullptr);
        StreamingInfo info;
        info.offset = 16;
        info.size = 32;
        info.path = "res";
        transfer.TransferStreamingInfo("m_StreamData", info);
        transfer.GetCachedWriter().CompleteWriting();
    }
    const std::vector<uint8_t> expected = {6, 0, 0, 0, 1, 2, 3, 4, 5, 6, 0, 0, 0, 0, 0, 0,
                                           16, 0, 0, 0, 32, 0, 0, 0, 3, 0, 0, 0, 'r', 'e', 's', 0};
    EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.end()), expected);

    MemoryCacheReader cache(buffer);
    BinaryReadTransfer transfer;
    transfer.GetCachedReader().InitRead(cache, 0, buffer.size());
    uint32_t count = 0;
    transfer.TransferTypelessData(count);
    EXPECT_EQ(count, 6u);
    transfer.ReadTypelessBytes(count, nullptr); // skipped, then aligned
    transfer.TransferTypelessData(count);
    EXPECT_EQ(count, 0u);
    transfer.ReadTypelessBytes(count, nullptr);
    StreamingInfo info;
    transfer.TransferStreamingInfo("m_StreamData", info);
    EXPECT_EQ(info.offset, 16u);
    EXPECT_EQ(info.size, 32u);
    EXPECT_STREQ(info.path.c_str(), "res");
    EXPECT_EQ(transfer.GetCachedReader().End(), buffer.size());
}

TEST_F(BinaryTransferTest, ObjectRoundTripThroughVectors)
{
    SerializeTestObject* a = Object::Produce<SerializeTestObject>();
    SerializeTestObject* target = Object::Produce<SerializeTestObject>();
    a->SetName("source");
    a->m_Enabled = true;
    a->m_Count = -7;
    a->m_Speed = 3.5f;
    a->m_Big = -0x123456789ALL;
    a->m_Text = "text";
    a->m_Items.push_back({1, core::string("one")});
    a->m_Items.push_back({2, core::string("second item")});
    a->m_Bytes.push_back(9);
    a->m_Points.push_back({1, 2});
    a->m_Target = PPtr<Object>(target);

    dynamic_array<uint8_t> buffer;
    WriteObjectToVector(*a, buffer);
    EXPECT_EQ(buffer.size() % 4, 0u);

    SerializeTestObject* b = Object::Produce<SerializeTestObject>();
    ReadObjectFromVector(*b, buffer);
    EXPECT_STREQ(b->GetName(), "source");
    EXPECT_TRUE(b->m_Enabled);
    EXPECT_EQ(b->m_Count, -7);
    EXPECT_EQ(b->m_Speed, 3.5f);
    EXPECT_EQ(b->m_Big, -0x123456789ALL);
    EXPECT_STREQ(b->m_Text.c_str(), "text");
    ASSERT_EQ(b->m_Items.size(), 2u);
    EXPECT_STREQ(b->m_Items[1].label.c_str(), "second item");
    ASSERT_EQ(b->m_Bytes.size(), 1u);
    EXPECT_EQ(b->m_Bytes[0], 9);
    ASSERT_EQ(b->m_Points.size(), 1u);
    EXPECT_EQ(b->m_Points[0].y, 2.0f);
    EXPECT_EQ(b->m_Target.GetInstanceID(), target->GetInstanceID());
    EXPECT_EQ(CountLog("Error while reading serialized data."), 0);

    // Copying serialized state: same class only.
    SerializeTestObject* c = Object::Produce<SerializeTestObject>();
    CopySerialized(*a, *c);
    EXPECT_EQ(c->m_Items.size(), 2u);
    SerializeTestOldObject* other = Object::Produce<SerializeTestOldObject>();
    CopySerialized(*a, *other);
    EXPECT_EQ(CountLog("Source and Destination Types do not match"), 1);
    EXPECT_EQ(other->m_Items.size(), 0u);

    for (Object* o : std::initializer_list<Object*>{a, b, c, other, target})
        Object::Delete(o);
}

TEST_F(BinaryTransferTest, CorruptCountsAreRefusedBeforeAllocating)
{
    // A vector count of 0x7FFFFFFF followed by 4 bytes.
    dynamic_array<uint8_t> buffer;
    const uint8_t bytes[] = {0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3, 4};
    for (uint8_t b : bytes)
        buffer.push_back(b);
    for (int kind = 0; kind < 3; ++kind)
    {
        CapturedLog().clear();
        MemoryCacheReader cache(buffer);
        BinaryReadTransfer transfer;
        transfer.GetCachedReader().InitRead(cache, 0, buffer.size());
        if (kind == 0)
        {
            dynamic_array<int32_t> ints;
            transfer.Transfer(ints, "ints");
            EXPECT_EQ(ints.size(), 0u);
        }
        else if (kind == 1)
        {
            dynamic_array<SerializeTestItem> items;
            transfer.Transfer(items, "items");
            EXPECT_EQ(items.size(), 0u);
        }
        else
        {
            core::string s;
            transfer.Transfer(s, "s");
            EXPECT_TRUE(s.empty());
        }
        EXPECT_TRUE(transfer.GetCachedReader().IsOutOfBounds());
        EXPECT_GE(CapturedLog().size(), 1u);
    }
}

TEST_F(BinaryTransferTest, ReadingPastTheEndReportsCorruptionAndYieldsZeros)
{
    dynamic_array<uint8_t> buffer;
    for (int i = 0; i < 6; ++i)
        buffer.push_back(uint8_t(i + 1));
    MemoryCacheReader cache(buffer);
    CachedReader reader;
    reader.InitRead(cache, 0, 4);
    uint32_t a = 0, b = 0xFFFFFFFF;
    reader.Read(a);
    EXPECT_EQ(a, 0x04030201u);
    reader.Read(b);
    EXPECT_EQ(b, 0u);
    EXPECT_TRUE(reader.IsOutOfBounds());
    EXPECT_GE(CountLog("The file 'MemoryStream' is corrupted! Remove it and launch quelt again!\n[Position out of bounds!]"), 1);

    // An empty source holds a block without memory: reads at a position in it
    // are out of bounds too.
    dynamic_array<uint8_t> nothing;
    MemoryCacheReader emptyCache(nothing);
    CachedReader emptyReader;
    emptyReader.InitRead(emptyCache, 0, 0);
    uint32_t c = 0xFFFFFFFF;
    emptyReader.ReadUInt32(4, &c);
    EXPECT_EQ(c, 0u);
    EXPECT_TRUE(emptyReader.IsOutOfBounds());
    emptyReader.End();
}

TEST_F(BinaryTransferTest, CollectPPtrsFollowsStrongReferencesThroughCycles)
{
    SerializeTestLink* a = Object::Produce<SerializeTestLink>();
    SerializeTestLink* b = Object::Produce<SerializeTestLink>();
    SerializeTestLink* weak = Object::Produce<SerializeTestLink>();
    a->m_Next = PPtr<Object>(b);
    b->m_Next = PPtr<Object>(a);
    a->m_WeakNext = PPtr<Object>(weak);
    std::set<int32_t> ids;
    CollectPPtrs(*a, ids);
    EXPECT_EQ(ids, (std::set<int32_t>{a->GetInstanceID(), b->GetInstanceID()}));
    for (Object* o : std::initializer_list<Object*>{a, b, weak})
        Object::Delete(o);
}

TEST_F(BinaryTransferTest, RemapTransferWritesBackAndCarriesMetaFlags)
{
    struct Recorder : GenerateIDFunctor
    {
        std::vector<std::pair<int32_t, uint32_t>> seen;
        int32_t RemapInstanceID(int32_t id, uint32_t flags) override
        {
            seen.push_back({id, flags});
            return id + 1000;
        }
    } recorder;
    SerializeTestLink* a = Object::Produce<SerializeTestLink>();
    a->m_Next = PPtr<Object>::FromInstanceID(10);
    a->m_WeakNext = PPtr<Object>::FromInstanceID(20);
    PPtrRemapTransfer readOnly(0, false);
    readOnly.SetIDFunctor(&recorder);
    a->VirtualRedirectTransfer(readOnly);
    EXPECT_EQ(a->m_Next.GetInstanceID(), 10);
    ASSERT_EQ(recorder.seen.size(), 2u);
    EXPECT_EQ(recorder.seen[0], (std::pair<int32_t, uint32_t>(10, kStrongPPtrMask)));
    EXPECT_EQ(recorder.seen[1], (std::pair<int32_t, uint32_t>(20, 0u)));
    PPtrRemapTransfer writeBack(0, true);
    writeBack.SetIDFunctor(&recorder);
    a->VirtualRedirectTransfer(writeBack);
    EXPECT_EQ(a->m_Next.GetInstanceID(), 1010);
    EXPECT_EQ(a->m_WeakNext.GetInstanceID(), 1020);
    EXPECT_EQ(writeBack.GetMetaFlags(), 0u);
    Object::Delete(a);
}

TEST_F(BinaryTransferTest, ReaderCrossesBlocksOfABlockSource)
{
    // 600 bytes kept as blocks of 256: blocks of 256, 256 and 88 bytes.
    std::vector<uint8_t> data(600);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 7);
    uint8_t* blocks[3] = {data.data(), data.data() + 256, data.data() + 512};
    MemoryCacherReadBlocks source(blocks, data.size(), 256);
    uint8_t* begin = nullptr;
    uint8_t* end = nullptr;
    source.AcquireBlock(2, &begin, &end);
    EXPECT_EQ(end - begin, 88);
    for (size_t start : {250u, 254u, 255u, 508u})
    {
        CachedReader reader;
        reader.InitRead(source, start, data.size() - start);
        uint32_t v = 0;
        reader.Read(v);
        uint32_t expected;
        std::memcpy(&expected, data.data() + start, 4);
        EXPECT_EQ(v, expected) << start;
        EXPECT_EQ(reader.GetPosition(), start + 4);
        std::vector<uint8_t> large(data.size() - start - 4);
        reader.ReadLarge(large.data(), large.size());
        EXPECT_EQ(large.back(), data.back());
        EXPECT_EQ(reader.End(), data.size());
        EXPECT_FALSE(reader.IsOutOfBounds());
    }
}

namespace
{
enum class TestMode : int32_t
{
    kOff = 0,
    kOn = 7,
};
struct WithEnum
{
    TestMode mode = TestMode::kOff;
    static const char* GetTypeString() { return "WithEnum"; }
    template<class T>
    void Transfer(T& t) { t.Transfer(mode, "mode"); }
};
} // namespace

TEST_F(BinaryTransferTest, EnumerationsAreStoredAsTheirUnderlyingInteger)
{
    WithEnum in;
    in.mode = TestMode::kOn;
    dynamic_array<uint8_t> bytes = WriteAfterPrefix(in, 0);
    ASSERT_EQ(bytes.size(), 4u);
    EXPECT_EQ(bytes[0], 7);
    WithEnum out;
    ReadAfterPrefix(out, bytes, 0);
    EXPECT_EQ(out.mode, TestMode::kOn);
    TypeTree tree;
    TypeTreeTransfer t(tree, 0, nullptr, 0);
    t.Transfer(in, "Base");
    EXPECT_STREQ(tree.Root().FirstChild().Type(), "int");
    EXPECT_EQ(tree.Root().FirstChild().GetNode()->m_ByteSize, 4);
}
