// Arrays of plain records are read a block at a time: records that straddle
// block boundaries, fields that need alignment, records the fast reader
// cannot read (references) and a stream cut short must all read exactly as a
// field-by-field read would.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/ObjectModelTestSupport.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TransferUtility.h"

namespace
{
class BinaryArrayReadTest : public ObjectModelTest
{
};

struct PlainRecord
{
    int32_t id = 0;
    float x = 0;
    int64_t stamp = 0;
    uint16_t flags = 0;
    bool visible = false; // followed by alignment to 4 bytes
    int32_t layer = 0;
    bool operator==(const PlainRecord&) const = default;
    static const char* GetTypeString() { return "PlainRecord"; }
    template<class T>
    void Transfer(T& t)
    {
        t.Transfer(id, "id");
        t.Transfer(x, "x");
        t.Transfer(stamp, "stamp");
        t.Transfer(flags, "flags");
        t.Transfer(visible, "visible");
        t.Align();
        t.Transfer(layer, "layer");
    }
};

struct RecordWithReference
{
    int32_t id = 0;
    PPtr<Object> target;
    bool operator==(const RecordWithReference& o) const
    {
        return id == o.id && target.GetInstanceID() == o.target.GetInstanceID();
    }
    static const char* GetTypeString() { return "RecordWithReference"; }
    template<class T>
    void Transfer(T& t)
    {
        t.Transfer(id, "id");
        t.Transfer(target, "target");
    }
};

PlainRecord MakePlain(int i)
{
    PlainRecord r;
    r.id = i;
    r.x = float(i) * 0.5f;
    r.stamp = int64_t(i) * 1000003;
    r.flags = uint16_t(i * 7);
    r.visible = (i % 3) == 0;
    r.layer = -i;
    return r;
}

RecordWithReference MakeWithReference(int i)
{
    RecordWithReference r;
    r.id = i;
    r.target.SetInstanceID(i * 2);
    return r;
}

template<class Record>
dynamic_array<uint8_t> Write(dynamic_array<Record>& records)
{
    dynamic_array<uint8_t> buffer;
    MemoryCacheWriter cache(buffer);
    BinaryWriteTransfer transfer;
    transfer.GetCachedWriter().InitWrite(cache);
    transfer.Transfer(records, "records");
    transfer.GetCachedWriter().CompleteWriting();
    return buffer;
}

// Reads the stream kept as blocks of `blockSize` bytes, of which the first
// `length` bytes exist.
template<class Record>
dynamic_array<Record> ReadInBlocks(const dynamic_array<uint8_t>& stream, size_t blockSize, size_t length)
{
    std::vector<std::vector<uint8_t>> storage;
    std::vector<uint8_t*> blocks;
    for (size_t at = 0; at < length; at += blockSize)
    {
        storage.emplace_back(stream.begin() + at, stream.begin() + std::min(length, at + blockSize));
        storage.back().resize(blockSize);
        blocks.push_back(storage.back().data());
    }
    MemoryCacherReadBlocks source(blocks.data(), length, blockSize);
    BinaryReadTransfer transfer;
    transfer.GetCachedReader().InitRead(source, 0, length);
    dynamic_array<Record> records;
    transfer.Transfer(records, "records");
    transfer.GetCachedReader().End();
    return records;
}

template<class Record>
void ExpectRoundTrip(Record (*make)(int), int count, size_t blockSize)
{
    dynamic_array<Record> written;
    for (int i = 0; i < count; ++i)
        written.push_back(make(i + 1));
    const dynamic_array<uint8_t> stream = Write(written);
    const dynamic_array<Record> read = ReadInBlocks<Record>(stream, blockSize, stream.size());
    ASSERT_EQ(read.size(), written.size());
    for (int i = 0; i < count; ++i)
        EXPECT_TRUE(read[i] == written[i]) << "record " << i;
}
} // namespace

TEST_F(BinaryArrayReadTest, PlainRecordsCrossBlocksAndAlignLikeFieldByFieldReads)
{
    // 24-byte records (19 bytes of fields, 1 of alignment) in blocks of 256 and
    // 4096 (one block), and records the block reader cannot read at all.
    for (size_t blockSize : {256u, 4096u})
    {
        SCOPED_TRACE(blockSize);
        ExpectRoundTrip(MakePlain, 100, blockSize);
        ExpectRoundTrip(MakeWithReference, 100, blockSize);
    }
    EXPECT_TRUE(CapturedLog().empty());
}

TEST_F(BinaryArrayReadTest, AStreamCutInsideTheArrayKeepsWhatWasThereAndZeroesTheRest)
{
    dynamic_array<PlainRecord> written;
    for (int i = 0; i < 50; ++i)
        written.push_back(MakePlain(i + 1));
    const dynamic_array<uint8_t> stream = Write(written);
    // Count (4 bytes) and 20 whole records of 24 bytes, then half a record.
    const size_t length = 4 + 20 * 24 + 12;
    const dynamic_array<PlainRecord> read = ReadInBlocks<PlainRecord>(stream, 256, length);
    ASSERT_EQ(read.size(), 50u);
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(read[i] == written[i]) << "record " << i;
    for (int i = 21; i < 50; ++i)
        EXPECT_TRUE(read[i] == PlainRecord{}) << "record " << i;
    EXPECT_FALSE(CapturedLog().empty());
}
