#include "VfsTestUtils.h"

#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileSystem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vfstest;

namespace
{
struct MemoryMounted
{
    MemoryMounted() { GetFileSystem().AcquireMemoryFileSystem(); }
    ~MemoryMounted() { GetFileSystem().ReleaseMemoryFileSystem(); }
};

void WriteMemoryFile(const char* path, const std::vector<uint8_t>& bytes)
{
    FileAccessor writer;
    ASSERT_TRUE(writer.OpenPath(path, kFileOpenWrite));
    uint64_t n = 0;
    ASSERT_TRUE(writer.Write(bytes.size(), bytes.data(), &n));
    ASSERT_TRUE(writer.Close());
}

// Counts reads through to a wrapped memory handler.
class CountingMemoryFileSystem : public MemoryFileSystem
{
public:
    CountingMemoryFileSystem() : MemoryFileSystem("count:/") {}
    bool Read(FileSystemEntry* entry, uint64_t size, void* buffer, uint64_t* bytesRead) override
    {
        bool ok = MemoryFileSystem::Read(entry, size, buffer, bytesRead);
        reads.push_back(bytesRead ? *bytesRead : 0);
        return ok;
    }
    std::vector<uint64_t> reads;
};
}

TEST(FileCopyMove, LocalRenameAndEmptyFileCopy)
{
    TempDir dir;
    WriteText(dir / "a", "abc");
    FileSystemEntry from((dir / "a").c_str()), to((dir / "b").c_str());
    ASSERT_TRUE(MoveFileOrDirectory(from, to, 0));
    EXPECT_EQ("abc", ReadText(dir / "b"));
    EXPECT_NE(0, access((dir / "a").c_str(), F_OK));

    WriteText(dir / "empty", "");
    FileSystemEntry e((dir / "empty").c_str()), copy((dir / "empty2").c_str());
    EXPECT_TRUE(CopyFileOrDirectory(e, copy, 0));
    EXPECT_EQ(0, access((dir / "empty2").c_str(), F_OK));
}

TEST(FileCopyMove, MemoryFileToDeviceInChunks)
{
    CountingMemoryFileSystem counting;
    ASSERT_TRUE(GetFileSystem().Mount(&counting));
    TempDir dir;
    std::vector<uint8_t> bytes = RandomBytes(200000);
    WriteMemoryFile("count:/big.bin", bytes);
    FileSystemEntry from("count:/big.bin"), to((dir / "big.bin").c_str());
    ASSERT_TRUE(MoveFileOrDirectory(from, to, 0));
    EXPECT_EQ(bytes, ReadFile(dir / "big.bin"));
    EXPECT_EQ((std::vector<uint64_t>{65536, 65536, 65536, 3392}), counting.reads);
    EXPECT_FALSE(FileSystemEntry("count:/big.bin").Exists());
    GetFileSystem().Unmount(&counting);
}

TEST(FileCopyMove, FolderTreeAcrossHandlersAndSkipExisting)
{
    MemoryMounted memory;
    TempDir dir;
    mkdir((dir / "src").c_str(), 0755);
    mkdir((dir / "src/empty").c_str(), 0755);
    mkdir((dir / "src/sub").c_str(), 0755);
    WriteText(dir / "src/one", "1");
    WriteText(dir / "src/sub/two", "22");
    FileSystemEntry from((dir / "src").c_str()), to("mem:/tree");
    ASSERT_TRUE(CopyFileOrDirectory(from, to, 0));
    EXPECT_TRUE(FileSystemEntry("mem:/tree/empty").IsExistingDirectory());
    EXPECT_EQ(2u, FileSystemEntry("mem:/tree/sub/two").Size());

    // Flag 4: only missing files are copied back, existing ones stay.
    mkdir((dir / "back").c_str(), 0755);
    WriteText(dir / "back/one", "kept");
    FileSystemEntry memoryTree("mem:/tree"), back((dir / "back").c_str());
    ASSERT_TRUE(CopyFileOrDirectory(memoryTree, back, kCopySkipExistingFiles));
    EXPECT_EQ("kept", ReadText(dir / "back/one"));
    EXPECT_EQ("22", ReadText(dir / "back/sub/two"));
    FileSystemEntry("mem:/tree").Delete(true);
}

TEST(FileCopyMove, ReplaceWithBackupDeletesBackupOnSuccess)
{
    MemoryMounted memory;
    TempDir dir;
    WriteText(dir / "target", "old");
    WriteMemoryFile("mem:/new", {'n', 'e', 'w'});
    FileSystemEntry from("mem:/new"), to((dir / "target").c_str());
    ASSERT_TRUE(MoveFileOrDirectory(from, to, kMoveReplaceWithBackup));
    EXPECT_EQ("new", ReadText(dir / "target"));
    EXPECT_NE(0, access((dir / "target.bak").c_str(), F_OK));
}

TEST(FileCopyMove, FailedMoveRollsBackTheBackup)
{
    MemoryMounted memory;
    TempDir dir;
    mkdir((dir / "target").c_str(), 0755);
    WriteText(dir / "target/keep", "precious");
    FileSystemEntry("mem:/src").CreateAsDirectory();
    WriteMemoryFile("mem:/src/a", {'a'});
    // A writer holds the source file open, so it cannot be read: the copy fails
    // after the destination was moved to its backup.
    FileAccessor busy;
    ASSERT_TRUE(busy.OpenPath("mem:/src/a", kFileOpenReadWrite));
    FileSystemEntry from("mem:/src"), to((dir / "target").c_str());
    EXPECT_FALSE(MoveFileOrDirectory(from, to, kMoveReplaceWithBackup));
    EXPECT_EQ("precious", ReadText(dir / "target/keep"));
    EXPECT_NE(0, access((dir / "target.bak").c_str(), F_OK));
    EXPECT_TRUE(FileSystemEntry("mem:/src/a").Exists());
    busy.Close();
    FileSystemEntry("mem:/src").Delete(true);
}

TEST(FileCopyMove, OntoOrIntoItselfIsRefusedAndKeepsTheSource)
{
    TempDir dir;
    mkdir((dir / "d").c_str(), 0755);
    WriteText(dir / "d/f", "data");
    FileSystemEntry d((dir / "d").c_str()), same((dir / "d").c_str()), inside((dir / "d/sub").c_str());
    EXPECT_FALSE(MoveFileOrDirectory(d, same, kCopyDeleteDestinationFirst));
    EXPECT_FALSE(CopyFileOrDirectory(d, inside, 0));
    EXPECT_FALSE(CopyFileOrDirectory(d, same, kCopyDeleteDestinationFirst));
    EXPECT_EQ("data", ReadText(dir / "d/f"));
}

TEST(FileCopyMove, CrossDeviceRenameFallsBackToCopy)
{
    // /dev/shm is another file system than /tmp on most machines.
    if (access("/dev/shm", W_OK) != 0)
        GTEST_SKIP();
    TempDir dir;
    std::string target = "/dev/shm/quelt_vfs_move_" + std::to_string(getpid());
    WriteText(dir / "f", "moved");
    FileSystemEntry from((dir / "f").c_str()), to(target.c_str());
    ASSERT_TRUE(MoveFileOrDirectory(from, to, 0));
    EXPECT_EQ("moved", ReadText(target));
    EXPECT_NE(0, access((dir / "f").c_str(), F_OK));
    unlink(target.c_str());
}
