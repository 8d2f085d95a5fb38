#include "VfsTestUtils.h"

#include "Runtime/VirtualFileSystem/IFile.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileSystem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

using namespace vfstest;

TEST(MemoryFileData, MultiBlockHolesReadAsZeros)
{
    MultiBlocksMemoryFileData* data = new MultiBlocksMemoryFileData(8192);
    uint8_t one = 0x5A;
    EXPECT_EQ(1u, data->Write(20000, 1, &one));
    EXPECT_EQ(20001u, data->GetSize());
    EXPECT_FALSE(data->HasBlock(0));
    EXPECT_TRUE(data->HasBlock(2));
    std::vector<uint8_t> bytes(20001, 0xFF);
    EXPECT_EQ(20001u, data->Read(0, bytes.size(), bytes.data()));
    EXPECT_EQ(std::vector<uint8_t>(20000, 0), std::vector<uint8_t>(bytes.begin(), bytes.begin() + 20000));
    EXPECT_EQ(0x5A, bytes[20000]);
    EXPECT_EQ(10u, data->Read(data->GetSize() - 10, 100, bytes.data()));
    EXPECT_EQ(0u, data->Read(data->GetSize() + 1, 100, bytes.data()));

    // Mapping a multi-block file copies it; a one-block file maps in place.
    void* mapped = nullptr;
    ASSERT_TRUE(data->MapContents(mapped));
    EXPECT_EQ(0x5A, static_cast<uint8_t*>(mapped)[20000]);
    data->UnmapContents(mapped);
    MultiBlocksMemoryFileData* small = new MultiBlocksMemoryFileData(8192);
    small->Write(0, 3, "abc");
    ASSERT_TRUE(small->MapContents(mapped));
    EXPECT_EQ(0, memcmp(mapped, "abc", 3));
    small->UnmapContents(mapped);
    small->Release();

    // Shrinking then growing again must not bring back the cut bytes.
    data->SetSize(10);
    data->SetSize(20001);
    EXPECT_EQ(1u, data->Read(20000, 1, &one));
    EXPECT_EQ(0, one);
    data->Release();
}

TEST(MemoryFileData, SingleBlockBorrowedBufferNeverGrows)
{
    std::vector<uint8_t> buffer(100, 0);
    SingleBlockMemoryFileData* data = new SingleBlockMemoryFileData(buffer.data(), buffer.size(), false);
    std::vector<uint8_t> fifty(50, 7);
    EXPECT_EQ(20u, data->Write(80, 50, fifty.data()));
    EXPECT_EQ(0u, data->Write(100, 50, fifty.data()));
    EXPECT_EQ(7, buffer[99]);
    MemoryFileData* clone = data->Clone();
    EXPECT_EQ(100u, clone->Write(100, 50, fifty.data()) + 50u); // the clone owns and grows
    EXPECT_EQ(150u, clone->GetSize());
    clone->Release();
    data->Release();
}

TEST(MemoryFileData, RingBufferCommitsReleasesAndReads)
{
    RingBufferMemoryFileData* ring = new RingBufferMemoryFileData();
    std::vector<uint8_t> bytes = RandomBytes(70000);
    EXPECT_EQ(70000u, ring->Write(0, bytes.size(), bytes.data()));
    EXPECT_EQ(65536u, ring->GetSize());
    std::vector<uint8_t> out(70000);
    EXPECT_EQ(65536u, ring->Read(0, 70000, out.data())); // not blocking: only what is committed
    ring->EndWrite();
    EXPECT_EQ(70000u, ring->GetSize());
    EXPECT_EQ(4464u, ring->Read(65536, 10000, out.data()));
    EXPECT_EQ(0, memcmp(out.data(), bytes.data() + 65536, 4464));
    ring->ReleaseUpTo(40000);
    EXPECT_EQ(32768u, ring->GetBasePosition());
    EXPECT_EQ(0u, ring->Read(0, 10, out.data()));
    EXPECT_EQ(0u, ring->Write(0, 10, bytes.data())); // finished
    ring->Release();
}

TEST(MemoryFileData, RingBufferBlockingWriterWaitsForRoom)
{
    RingBufferMemoryFileData* ring = new RingBufferMemoryFileData();
    ring->SetBlocking(true);
    ring->SetUnbounded(false); // at most 4 blocks
    std::vector<uint8_t> bytes = RandomBytes(8 * 32768);
    std::thread writer([&] {
        EXPECT_EQ(bytes.size(), ring->Write(0, bytes.size(), bytes.data()));
        ring->EndWrite();
    });
    std::vector<uint8_t> out(bytes.size());
    uint64_t position = 0;
    while (position < bytes.size())
    {
        uint64_t got = ring->Read(position, 32768, out.data() + position);
        ASSERT_GT(got, 0u);
        position += got;
        ring->ReleaseUpTo(position);
    }
    writer.join();
    EXPECT_EQ(bytes, out);
    EXPECT_LE(ring->GetAllocatedBlocks(), 4u);
    ring->Release();
}

class MemoryFileSystemTest : public ::testing::Test
{
protected:
    void SetUp() override { fs = GetFileSystem().AcquireMemoryFileSystem(); }
    void TearDown() override
    {
        FileEntryInfoList records;
        FileSystemEntry root("mem:/");
        uint64_t total = 0;
        fs->Enumerate(&root, records, false, total, 0);
        for (auto& r : records)
            FileSystemEntry(r.path).Delete(true);
        GetFileSystem().ReleaseMemoryFileSystem();
    }
    static void Write(const char* path, const std::string& text, int mode = kFileOpenWrite)
    {
        FileAccessor writer;
        ASSERT_TRUE(writer.OpenPath(path, mode));
        uint64_t n;
        ASSERT_TRUE(writer.Write(text.size(), text.data(), &n));
        writer.Close();
    }
    static std::string Read(const char* path)
    {
        FileAccessor reader;
        if (!reader.OpenPath(path, kFileOpenRead))
            return "<unreadable>";
        std::string text(static_cast<size_t>(reader.Size()), '\0');
        uint64_t n = 0;
        reader.Read(text.size(), text.data(), &n);
        return text;
    }
    MemoryFileSystem* fs = nullptr;
};

TEST_F(MemoryFileSystemTest, CaseInsensitiveKeysKeepCreatedCase)
{
    FileSystemEntry("mem:/A").CreateAsDirectory();
    Write("mem:/A/B.txt", "hi");
    EXPECT_EQ("hi", Read("mem:/a/b.TXT"));
    FileEntryInfoList records;
    ASSERT_TRUE(GetFileSystem().Enumerate("mem:/a", records, false, 0));
    ASSERT_EQ(1u, records.size());
    EXPECT_STREQ("mem:/A/B.txt", records[0].path);
    EXPECT_EQ(0u, records[0].lastModified);
    EXPECT_EQ("dir/file.bin", fs->KeyOf("mem:/Dir/File.bin"));
}

TEST_F(MemoryFileSystemTest, OneWriterAtATime)
{
    FileAccessor writer;
    ASSERT_TRUE(writer.OpenPath("mem:/f", kFileOpenWrite));
    FileAccessor second, reader;
    EXPECT_FALSE(second.OpenPath("mem:/f", kFileOpenWrite));
    EXPECT_FALSE(reader.OpenPath("mem:/f", kFileOpenRead));
    EXPECT_TRUE(FileSystemEntry("mem:/f").IsLocked());
    writer.Close();
    FileAccessor after;
    EXPECT_TRUE(after.OpenPath("mem:/f", kFileOpenRead));
    FileAccessor another;
    EXPECT_TRUE(another.OpenPath("mem:/f", kFileOpenRead)); // readers share
}

TEST_F(MemoryFileSystemTest, CopiesAreCopyOnWrite)
{
    Write("mem:/src", "source");
    FileSystemEntry from("mem:/src"), to("mem:/dst");
    ASSERT_TRUE(CopyFileOrDirectory(from, to, 0));
    Write("mem:/dst", "changed");
    EXPECT_EQ("source", Read("mem:/src"));
    Write("mem:/src", "again");
    EXPECT_EQ("changed", Read("mem:/dst"));
    EXPECT_EQ("again", Read("mem:/src"));
}

TEST_F(MemoryFileSystemTest, DeleteFolderRules)
{
    FileSystemEntry("mem:/dir").CreateAsDirectory();
    Write("mem:/dir.txt", "x");
    EXPECT_TRUE(FileSystemEntry("mem:/dir").Delete(false)); // a sibling is not inside
    EXPECT_TRUE(FileSystemEntry("mem:/dir.txt").Exists());
    FileSystemEntry("mem:/dir").CreateAsDirectory();
    Write("mem:/dir/a", "x");
    EXPECT_FALSE(FileSystemEntry("mem:/dir").Delete(false));
    EXPECT_TRUE(FileSystemEntry("mem:/dir").Delete(true));
    EXPECT_FALSE(FileSystemEntry("mem:/dir/a").Exists());
    EXPECT_FALSE(FileSystemEntry("mem:/").Delete(true)); // the root stays
}

TEST_F(MemoryFileSystemTest, SeekReadAtEndAndAppend)
{
    Write("mem:/ten", "0123456789");
    Write("mem:/ten", "AB", kFileOpenAppend);
    FileAccessor reader;
    ASSERT_TRUE(reader.OpenPath("mem:/ten", kFileOpenRead));
    EXPECT_EQ(12u, reader.Size());
    EXPECT_TRUE(reader.Seek(4, kFileSeekEnd)); // counts back from the end
    EXPECT_EQ(8, reader.GetPosition());
    EXPECT_FALSE(reader.Seek(13, kFileSeekEnd));
    EXPECT_FALSE(reader.Seek(-1, kFileSeekEnd));
    EXPECT_EQ(8, reader.GetPosition());
    EXPECT_FALSE(reader.Seek(13, kFileSeekBegin));
    char buffer[8];
    uint64_t n = 99;
    ASSERT_TRUE(reader.Seek(0, kFileSeekEnd));
    EXPECT_TRUE(reader.Read(4, buffer, &n)); // at the end: true with 0 bytes
    EXPECT_EQ(0u, n);
}

TEST_F(MemoryFileSystemTest, MoveFolderWithContents)
{
    FileSystemEntry("mem:/from").CreateAsDirectory();
    Write("mem:/from/x", "1");
    FileSystemEntry from("mem:/from"), to("mem:/to");
    ASSERT_TRUE(MoveFileOrDirectory(from, to, 0));
    EXPECT_EQ("1", Read("mem:/to/x"));
    EXPECT_FALSE(FileSystemEntry("mem:/from").Exists());
    FileSystemEntry into("mem:/to/inner");
    EXPECT_FALSE(fs->Move(&to, &into));
}

TEST(IFileAdapter, OwnedFileEndsWithTheEntry)
{
    struct Probe : IFile
    {
        bool* destroyed;
        explicit Probe(bool* d) : destroyed(d) {}
        ~Probe() override { *destroyed = true; }
        bool IsOpen() override { return true; }
        bool Close() override { return true; }
        bool ReadAt(uint64_t, uint64_t, void*, uint64_t*) override { return false; }
        bool Read(uint64_t, void*, uint64_t*) override { return false; }
        bool WriteAt(uint64_t, uint64_t, const void*, uint64_t*) override { return false; }
        bool Write(uint64_t, const void*, uint64_t*) override { return false; }
        bool Seek(int64_t, int32_t) override { return false; }
        int64_t GetPosition() override { return 0; }
        bool SetLength(uint64_t) override { return false; }
        uint64_t Size() override { return 42; }
        bool ReservedFileQuery() override { return false; }
    };
    bool ownedGone = false, borrowedGone = false;
    {
        FileAccessor accessor;
        ASSERT_TRUE(accessor.Open(MakeFileEntryForIFile(new Probe(&ownedGone), true), kFileOpenRead));
        EXPECT_EQ(42u, accessor.Size());
    }
    EXPECT_TRUE(ownedGone);
    Probe borrowed(&borrowedGone);
    {
        FileAccessor accessor;
        ASSERT_TRUE(accessor.Open(MakeFileEntryForIFile(&borrowed, false), kFileOpenRead));
        EXPECT_TRUE(accessor.Close());
    }
    EXPECT_FALSE(borrowedGone);
}
