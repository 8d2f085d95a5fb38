#include "VfsTestUtils.h"

#include "Runtime/File/CoreFileSystem.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/FileUtilities.h"

#include <gtest/gtest.h>

using namespace vfstest;

// The core's File and file utilities reach memory files and the device
// through the virtual file system once this library is loaded.
TEST(CoreFileSystemBridge, CoreFilesReachMemoryAndDeviceFiles)
{
    GetFileSystem().AcquireMemoryFileSystem();
    {
        File file;
        ASSERT_TRUE(file.Open("mem:/core/file.txt", kFileOpenWrite));
        EXPECT_TRUE(file.WriteAll("through the bridge", 18));
        EXPECT_TRUE(file.Close());
    }
    EXPECT_TRUE(IsFileCreated(core::string("mem:/core/file.txt")));
    EXPECT_EQ(18u, GetFileLength(core::string("mem:/core/file.txt")));
    File reader;
    ASSERT_TRUE(reader.Open("mem:/core/file.txt", kFileOpenRead));
    char buffer[32] = {};
    EXPECT_EQ(7u, reader.Read(8, buffer, 7));
    EXPECT_STREQ("the bri", buffer);
    reader.Close();

    TempDir dir;
    std::string local = dir / "moved.txt";
    EXPECT_TRUE(MoveFileOrDirectory(core::string("mem:/core/file.txt"), core::string(local.c_str())));
    EXPECT_EQ("through the bridge", ReadText(local));
    EXPECT_FALSE(FileSystemEntry("mem:/core/file.txt").Exists());
    FileSystemEntry("mem:/core").Delete(true);
    GetFileSystem().ReleaseMemoryFileSystem();

    File locked;
    ASSERT_TRUE(locked.Open(local.c_str(), kFileOpenReadWrite));
    EXPECT_TRUE(locked.Lock(kFileLockExclusive));
    EXPECT_TRUE(FileSystemEntry(local.c_str()).IsLocked());
    EXPECT_TRUE(locked.Lock(kFileLockRelease));
    EXPECT_FALSE(FileSystemEntry(local.c_str()).IsLocked());
}
