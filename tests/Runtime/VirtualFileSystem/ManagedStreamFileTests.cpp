#include "VfsTestUtils.h"

#include "Runtime/VirtualFileSystem/ManagedStreamFile.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace vfstest;

namespace
{
// A script stream over bytes, counting the calls the file makes.
struct FakeStream : IManagedStream
{
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> buffer;
    int64_t position = 0;
    int reads = 0, seeks = 0, sizes = 0;
    int32_t extraBytes = 0; // a misbehaving read answers more than asked
    bool failBuffer = false, valid = true;
    bool IsValid() override { return valid; }
    bool HasReadMethod() override { return true; }
    bool HasSeekMethod() override { return true; }
    bool HasSizeMethod() override { return true; }
    uint8_t* CreateBuffer(int32_t size) override
    {
        if (failBuffer)
            return nullptr;
        buffer.resize(static_cast<size_t>(size));
        return buffer.data();
    }
    bool Read(int32_t count, int32_t* bytesRead) override
    {
        reads++;
        int64_t n = std::min<int64_t>(count, static_cast<int64_t>(bytes.size()) - position);
        n = std::max<int64_t>(n, 0);
        memcpy(buffer.data(), bytes.data() + position, static_cast<size_t>(n));
        position += n;
        *bytesRead = static_cast<int32_t>(n) + extraBytes;
        return true;
    }
    bool Seek(int64_t offset, int32_t origin, int64_t* newPosition) override
    {
        seeks++;
        EXPECT_EQ(0, origin);
        position = offset;
        *newPosition = position;
        return true;
    }
    bool GetSize(int64_t* size) override
    {
        sizes++;
        *size = static_cast<int64_t>(bytes.size());
        return true;
    }
    void Release() override { valid = false; }
};
}

TEST(ManagedStreamFile, BufferedReadsSeekOnlyWhenNeeded)
{
    FakeStream* stream = new FakeStream();
    stream->bytes = RandomBytes(200000);
    std::vector<uint8_t> expected = stream->bytes;
    ManagedStreamFile file(stream, 0);
    std::vector<uint8_t> out(100000);
    uint64_t got = 0;
    ASSERT_TRUE(file.ReadAt(0, out.size(), out.data(), &got));
    EXPECT_EQ(100000u, got);
    EXPECT_EQ(0, memcmp(out.data(), expected.data(), out.size()));
    EXPECT_EQ(1, stream->seeks);
    EXPECT_EQ(4, stream->reads);

    ASSERT_TRUE(file.ReadAt(99000, 500, out.data(), &got)); // inside the buffer: no call
    EXPECT_EQ(4, stream->reads);
    ASSERT_TRUE(file.ReadAt(10, 100, out.data(), &got)); // before the buffer: seek and refill
    EXPECT_EQ(2, stream->seeks);
    EXPECT_EQ(0, memcmp(out.data(), expected.data() + 10, 100));

    ASSERT_TRUE(file.ReadAt(199990, 100, out.data(), &got));
    EXPECT_EQ(10u, got);
    EXPECT_FALSE(file.Read(100, out.data(), &got));
    EXPECT_EQ(0u, got);

    EXPECT_TRUE(file.Seek(-10, kFileSeekBegin));
    EXPECT_EQ(0, file.GetPosition());
    EXPECT_TRUE(file.Seek(-5, kFileSeekEnd));
    EXPECT_EQ(199995, file.GetPosition());
    EXPECT_EQ(200000u, file.Size());
    EXPECT_EQ(1, stream->sizes); // asked once
    EXPECT_FALSE(file.Write(1, "x", &got));
}

TEST(ManagedStreamFile, MisbehavingStreamsAreReported)
{
    LogCapture log;
    FakeStream* liar = new FakeStream();
    liar->bytes = RandomBytes(1000);
    liar->extraBytes = 5000;
    ManagedStreamFile lying(liar, 4096);
    std::vector<uint8_t> out(100);
    uint64_t got = 7;
    EXPECT_FALSE(lying.ReadAt(0, 100, out.data(), &got));
    EXPECT_EQ(0u, got);
    EXPECT_TRUE(log.HasError("ManagedStreamFile: stream Read returned more bytes read 6000 than requested 4096"));

    FakeStream* noBuffer = new FakeStream();
    noBuffer->failBuffer = true;
    ManagedStreamFile failing(noBuffer, 4096);
    EXPECT_FALSE(failing.ReadAt(0, 10, out.data(), &got));
    EXPECT_TRUE(log.HasError("ManagedStreamFile: failed to allocate managed read buffer 4KB 4096B"));

    FakeStream* stream = new FakeStream();
    stream->bytes = RandomBytes(100);
    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open(CreateManagedStreamFileEntry(stream, 0), kFileOpenRead));
    EXPECT_TRUE(accessor.Read(100, out.data(), &got));
    EXPECT_EQ(100u, got);
    accessor.Close();
}
