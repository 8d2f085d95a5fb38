#include "VfsTestUtils.h"

#include "Runtime/VirtualFileSystem/LocalFileSystem.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileSystem.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <set>

using namespace vfstest;

namespace
{
// A handler that claims paths with a prefix and answers nothing else.
class PrefixHandler : public MemoryFileSystem
{
public:
    explicit PrefixHandler(const char* prefix) : MemoryFileSystem(prefix) {}
};

std::set<std::string> Paths(const FileEntryInfoList& records)
{
    std::set<std::string> paths;
    for (const FileEntryInfo& r : records)
        paths.insert(r.path);
    return paths;
}
}

TEST(FileSystemEntry, OverLongPathIsRefusedNotCut)
{
    std::string longPath(1100, 'a');
    FileSystemEntry entry(longPath.c_str());
    EXPECT_TRUE(entry.pathTooLong);
    EXPECT_EQ(nullptr, entry.handler);
    EXPECT_FALSE(entry.Exists());
    FileAccessor accessor;
    EXPECT_FALSE(accessor.Open(entry, kFileOpenWrite));

    std::string fits(1039, 'b');
    FileSystemEntry ok(fits.c_str());
    EXPECT_FALSE(ok.pathTooLong);
    EXPECT_NE(nullptr, ok.handler);
}

TEST(FileSystemEntry, BackslashesBecomeSlashesAndLastComponent)
{
    FileSystemEntry entry("a\\b\\c.txt");
    EXPECT_STREQ("a/b/c.txt", entry.GetPath());
    EXPECT_STREQ("file", FileSystemEntry::GetLastPathNameComponent("dir\\file"));
    EXPECT_STREQ("name", FileSystemEntry::GetLastPathNameComponent("name"));
}

TEST(VirtualFileSystem, NewestMountWinsAndUnmountRestores)
{
    VirtualFileSystem& fs = GetFileSystem();
    PrefixHandler a("zz:"), b("zz:");
    EXPECT_EQ(static_cast<FileSystemHandler*>(fs.GetLocalHandler()), fs.FindHandler("zz:/x"));
    EXPECT_TRUE(fs.Mount(&a));
    EXPECT_FALSE(fs.Mount(&a));
    EXPECT_TRUE(fs.Mount(&b));
    EXPECT_EQ(&b, fs.FindHandler("zz:/x"));
    EXPECT_TRUE(fs.Unmount(&b));
    EXPECT_FALSE(fs.Unmount(&b));
    EXPECT_EQ(&a, fs.FindHandler("zz:/x"));
    EXPECT_TRUE(fs.Unmount(&a));
    EXPECT_FALSE(fs.Mount(nullptr));
}

TEST(VirtualFileSystem, MemoryFileSystemMountedWhileAcquired)
{
    VirtualFileSystem& fs = GetFileSystem();
    MemoryFileSystem* memory = fs.AcquireMemoryFileSystem();
    fs.AcquireMemoryFileSystem();
    fs.ReleaseMemoryFileSystem();
    EXPECT_EQ(static_cast<FileSystemHandler*>(memory), fs.FindHandler("mem:/a"));
    EXPECT_EQ(static_cast<FileSystemHandler*>(memory), fs.FindHandler("cache/mem:/x"));
    fs.ReleaseMemoryFileSystem();
    EXPECT_NE(static_cast<FileSystemHandler*>(memory), fs.FindHandler("mem:/a"));
    fs.ReleaseMemoryFileSystem(); // unpaired: ignored
    fs.AcquireMemoryFileSystem();
    EXPECT_EQ(static_cast<FileSystemHandler*>(memory), fs.FindHandler("mem:/a"));
    fs.ReleaseMemoryFileSystem();
}

TEST(FileAccessor, CloseWithoutOpenAndFailedOpen)
{
    FileAccessor never;
    EXPECT_TRUE(never.Close());
    TempDir dir;
    {
        FileAccessor failed;
        EXPECT_FALSE(failed.OpenPath((dir / "missing/file").c_str(), kFileOpenRead));
        EXPECT_EQ(kFileSystemErrorNotFound, failed.GetEntry().error);
    } // destroying it closes once more without failing
}

TEST(LocalFileSystem, OpenModesReadWriteAndEnd)
{
    TempDir dir;
    std::string path = dir / "f.bin";
    FileAccessor writer;
    ASSERT_TRUE(writer.OpenPath(path.c_str(), kFileOpenWrite));
    uint64_t n = 0;
    ASSERT_TRUE(writer.Write(5, "hello", &n));
    EXPECT_EQ(5u, n);
    EXPECT_TRUE(writer.Close());

    FileAccessor append;
    ASSERT_TRUE(append.OpenPath(path.c_str(), kFileOpenAppend));
    ASSERT_TRUE(append.Write(6, " world", &n));
    append.Close();
    EXPECT_EQ("hello world", ReadText(path));

    FileAccessor reader;
    ASSERT_TRUE(reader.OpenPath(path.c_str(), kFileOpenRead));
    char buffer[32] = {};
    ASSERT_TRUE(reader.ReadAt(6, 32, buffer, &n));
    EXPECT_EQ(5u, n);
    EXPECT_STREQ("world", buffer);
    EXPECT_FALSE(reader.Read(4, buffer, &n)); // at the end
    EXPECT_EQ(0u, n);
    EXPECT_EQ(11u, reader.Size());
    EXPECT_TRUE(reader.Seek(-5, kFileSeekEnd));
    EXPECT_EQ(6, reader.GetPosition());

    std::string created = dir / "rw.bin";
    FileAccessor rw;
    EXPECT_TRUE(rw.OpenPath(created.c_str(), kFileOpenReadWrite));
    rw.Close();
    EXPECT_EQ(0, access(created.c_str(), F_OK));
}

TEST(LocalFileSystem, PathsAndParents)
{
    LocalFileSystemPosix& local = *GetFileSystem().GetLocalHandler();
    std::string out = "unchanged";
    EXPECT_TRUE(local.GetParentPath("a/b/c/", out));
    EXPECT_EQ("a/b", out);
    EXPECT_TRUE(local.GetParentPath("/a", out));
    EXPECT_EQ("", out);
    out = "unchanged";
    EXPECT_FALSE(local.GetParentPath("name", out));
    EXPECT_EQ("unchanged", out);

    std::string previous = VirtualFileSystem::SetCurrentDirectory("/app/Data");
    EXPECT_EQ("/app/Data/data", GetFileSystem().ToAbsolutePath("data"));
    EXPECT_EQ("/abs", GetFileSystem().ToAbsolutePath("/abs"));
    VirtualFileSystem::SetCurrentDirectory(previous.c_str());
    EXPECT_TRUE(GetFileSystem().IsAbsolutePath("/x"));
    EXPECT_FALSE(GetFileSystem().IsAbsolutePath("x"));
}

TEST(LocalFileSystem, EnumerateOrderFiltersAndSizes)
{
    TempDir dir;
    WriteText(dir / "a", "12345");
    mkdir((dir / "b").c_str(), 0755);
    WriteText(dir / "b/c", "123");
    mkdir((dir / "CVS").c_str(), 0755);
    WriteText(dir / ".hidden", "x");
    WriteText(dir / "backup~", "x");
    WriteText(dir / "x.TMP", "x");

    FileEntryInfoList all;
    ASSERT_TRUE(GetFileSystem().Enumerate(dir.path.c_str(), all, true, 0));
    std::vector<std::string> order;
    for (auto& r : all)
        order.push_back(r.path);
    auto b = std::find(order.begin(), order.end(), dir / "b");
    auto bc = std::find(order.begin(), order.end(), dir / "b/c");
    ASSERT_NE(order.end(), b);
    ASSERT_NE(order.end(), bc);
    EXPECT_LT(b, bc);
    EXPECT_EQ(7u, all.size());

    FileEntryInfoList filtered;
    GetFileSystem().Enumerate(dir.path.c_str(), filtered, false, kEnumerateSkipDotCvsAndBackup | kEnumerateSkipTmpFiles);
    EXPECT_EQ((std::set<std::string>{dir / "a", dir / "b"}), Paths(filtered));

    FileEntryInfoList none;
    uint64_t total = 0;
    FileSystemEntry root(dir.path.c_str());
    ASSERT_TRUE(root.handler->Enumerate(&root, none, true, total, kEnumerateSizeOnly | kEnumerateSkipDotCvsAndBackup | kEnumerateSkipTmpFiles));
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(8u, total);
}

TEST(LocalFileSystem, DeleteNeedsRecursiveForContents)
{
    TempDir dir;
    mkdir((dir / "d").c_str(), 0755);
    mkdir((dir / "d/e").c_str(), 0755);
    WriteText(dir / "d/e/f", "x");
    FileSystemEntry folder((dir / "d").c_str());
    EXPECT_FALSE(folder.Delete(false));
    EXPECT_TRUE(folder.Exists());
    EXPECT_TRUE(folder.Delete(true));
    EXPECT_FALSE(folder.Exists());
}

TEST(LocalFileSystem, LockAndIsLockedAcrossDescriptors)
{
    TempDir dir;
    std::string path = dir / "locked";
    WriteText(path, "x");
    FileSystemEntry entry(path.c_str());
    EXPECT_FALSE(entry.IsLocked());
    FileAccessor holder;
    ASSERT_TRUE(entry.Lock(kFileLockExclusive, &holder));
    FileSystemEntry other(path.c_str());
    EXPECT_TRUE(other.IsLocked());
    FileSystemEntry folder(dir.path.c_str());
    EXPECT_TRUE(folder.IsLocked()); // a locked file inside makes the folder locked
    uint64_t n = 0;
    EXPECT_TRUE(holder.Write(1, "y", &n)); // the accessor writes through the locked file
    EXPECT_TRUE(entry.Lock(kFileLockRelease, nullptr));
    EXPECT_FALSE(other.IsLocked());
}

TEST(LocalFileSystem, SetFlagsMapsToBackupAttribute)
{
    TempDir dir;
    std::string path = dir / "cache";
    WriteText(path, "x");
    FileSystemEntry entry(path.c_str());
    if (!entry.SetFlags(10, 10))
        GTEST_SKIP() << "extended attributes not supported here";
    char value = 0;
    EXPECT_EQ(1, getxattr(path.c_str(), kBackupExclusionAttribute, &value, 1));
    EXPECT_TRUE(entry.SetFlags(1, 0)); // clearing only the temporary bit keeps it
    EXPECT_EQ(1, getxattr(path.c_str(), kBackupExclusionAttribute, &value, 1));
    EXPECT_TRUE(entry.SetFlags(8, 0));
    EXPECT_EQ(-1, getxattr(path.c_str(), kBackupExclusionAttribute, &value, 1));
}

TEST(LocalFileSystem, CanonicalizeAndDiskSpace)
{
    TempDir dir;
    mkdir((dir / "x").c_str(), 0755);
    std::string indirect = dir / "x/../x";
    FileSystemEntry entry(indirect.c_str());
    ASSERT_TRUE(entry.handler->Canonicalize(&entry));
    char* real = realpath((dir / "x").c_str(), nullptr);
    EXPECT_STREQ(real, entry.GetPath());
    free(real);

    LogCapture log;
    uint64_t bytes = 0;
    EXPECT_TRUE(GetFileSystem().GetAvailableDiskSpace(dir.path.c_str(), bytes));
    EXPECT_GT(bytes, 0u);
    EXPECT_FALSE(GetFileSystem().GetAvailableDiskSpace((dir / "missing").c_str(), bytes));
    ASSERT_FALSE(log.console.empty());
    EXPECT_NE(std::string::npos, log.console.back().find("statvfs failed with errno="));
}

TEST(LocalFileSystem, TimesRoundTripAsTicks)
{
    TempDir dir;
    std::string path = dir / "t";
    WriteText(path, "x");
    FileSystemEntry entry(path.c_str());
    FileTimeTicks ticks = TicksFromUnixSeconds(1700000000);
    ASSERT_TRUE(entry.handler->SetLastModified(&entry, ticks));
    EXPECT_EQ(ticks, entry.handler->GetLastModified(&entry));
    EXPECT_EQ(1700000000, UnixSecondsFromTicks(ticks));
}
