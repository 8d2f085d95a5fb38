#include "FileTestSupport.h"

#include <set>
#include <string>
#include <vector>

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/Word.h"

namespace
{
std::vector<std::string> g_Messages;
void Collect(const LogEntry& e, LogType, bool) { g_Messages.push_back(e.message); }
bool Silence(int, const char*, va_list) { return false; }
} // namespace

class FileTest : public TempDirTest
{
};

TEST_F(FileTest, ReadStopsAtEndAndAdvancesPosition)
{
    WriteText("data.bin", std::string(120, 'x'));
    File f;
    ASSERT_TRUE(f.Open(Path("data.bin"), 0));
    char buffer[100];
    EXPECT_EQ(f.Read(90, buffer, 100), 30u);
    EXPECT_EQ(f.GetPosition(), 120u);
    EXPECT_EQ(f.Read(0, buffer, 0), 0u);
    EXPECT_EQ(f.GetFileLength(), 120u);
    EXPECT_TRUE(f.Seek(-20, 3));
    EXPECT_EQ(f.GetPosition(), 100u);
    EXPECT_FALSE(f.Seek(-1, 1));
    EXPECT_TRUE(f.Close());
    EXPECT_FALSE(f.IsOpen());
}

TEST_F(FileTest, WriteAppendAndOpenFailure)
{
    File f;
    ASSERT_TRUE(f.Open(Path("out.txt"), 1));
    EXPECT_TRUE(f.WriteAll("hello", 5));
    f.Close();
    ASSERT_TRUE(f.Open(Path("out.txt"), 3));
    EXPECT_EQ(f.GetPosition(), 5u);
    EXPECT_EQ(f.Write(" world", 6), 6u);
    f.Close();
    core::string text;
    EXPECT_TRUE(ReadTextFile(Path("out.txt"), text));
    EXPECT_EQ(text, "hello world");

    EXPECT_FALSE(f.Open(Path("missing"), 0));
    EXPECT_FALSE(f.IsOpen());
}

TEST_F(FileTest, LocksDoNotWait)
{
    WriteText("lock", "x");
    File a, b;
    ASSERT_TRUE(a.Open(Path("lock"), 0));
    ASSERT_TRUE(b.Open(Path("lock"), 0));
    EXPECT_TRUE(a.Lock(2));
    EXPECT_FALSE(b.Lock(1));
    EXPECT_TRUE(a.Lock(8));
    EXPECT_TRUE(b.Lock(1));
    EXPECT_TRUE(a.Lock(1));
}

TEST_F(FileTest, DirectoriesFilesAndMoves)
{
    EXPECT_TRUE(CreateDirectoryRecursive(Path("a/b/c")));
    EXPECT_TRUE(IsDirectoryCreated(Path("a/b")));
    WriteText("f", "content");
    EXPECT_FALSE(CreateDirectoryRecursive(Path("f/x/y")));
    EXPECT_FALSE(IsFileOrDirectoryCreated(Path("f/x")));
    EXPECT_FALSE(CreateFile(Path("a")));
    EXPECT_TRUE(CreateFile(Path("f")));
    EXPECT_EQ(GetFileLength(Path("f")), 7u);
    EXPECT_TRUE(CreateFile(Path("new")));
    EXPECT_TRUE(IsFileCreated(Path("new")));
    EXPECT_FALSE(IsFileOrDirectoryCreated(core::string()));

    EXPECT_TRUE(CreateDirectory(Path("Foo")));
    EXPECT_TRUE(MoveFileOrDirectory(Path("Foo"), Path("foo")));
    EXPECT_TRUE(IsDirectoryCreated(Path("foo")));
    EXPECT_FALSE(MoveFileOrDirectory(Path("foo"), Path("a")));
    EXPECT_FALSE(MoveFileOrDirectory(Path("f"), Path("nowhere/f")));
    EXPECT_TRUE(MoveFileOrDirectory(Path("f"), Path("a/moved")));
    EXPECT_TRUE(IsFileCreated(Path("a/moved")));

    EXPECT_FALSE(DeleteFileOrDirectory(Path("missing")));
    EXPECT_TRUE(DeleteFileOrDirectory(Path("a"), true));
    EXPECT_FALSE(IsFileOrDirectoryCreated(Path("a")));

    std::set<core::string> contents;
    EXPECT_TRUE(GetFolderContents(core::string(m_Dir.c_str()), 0, contents, kFolderContentsRelativeToBase,
        core::string(m_Dir.c_str())));
    EXPECT_EQ(contents.size(), 2u);
    EXPECT_EQ(contents.count(core::string("new")), 1u);
}

TEST_F(FileTest, ReadHelpers)
{
    WriteText("t", "0123456789");
    char buffer[4] = {};
    EXPECT_TRUE(ReadFromFile(Path("t"), buffer, 6, 4));
    EXPECT_EQ(std::string(buffer, 4), "6789");
    EXPECT_FALSE(ReadFromFile(Path("t"), buffer, 8, 4));
    core::string text("stale");
    EXPECT_FALSE(ReadTextFile(Path("none"), text));
}

TEST_F(FileTest, CreateDirectoryIfMissingReports)
{
    WriteText("file", "");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(CreateDirectoryIfMissing(Path("file")));
    EXPECT_TRUE(CreateDirectoryIfMissing(Path("dir")));
    EXPECT_FALSE(CreateDirectoryIfMissing(Path("no/such/dir")));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("CreateDirectory '"), std::string::npos);
    EXPECT_NE(out.find("no/such/dir' failed: File or directory not found (current dir: "), std::string::npos);
}

TEST_F(FileTest, TemporaryCacheDirectory)
{
    EXPECT_EQ(CreateTemporaryCacheDirectory(Path("cache-"), 0), "");
    core::string made = CreateTemporaryCacheDirectory(Path("cache-"), 3);
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(made.size(), Path("cache-").size() + 32);
    EXPECT_TRUE(IsDirectoryCreated(made));

    SetConsoleHook(Silence);
    RegisterLogCallback(Collect);
    g_Messages.clear();
    EXPECT_EQ(CreateTemporaryCacheDirectory(Path("no/parent/"), 2), "");
    UnregisterLogCallback(Collect);
    SetConsoleHook(nullptr);
    ASSERT_EQ(g_Messages.size(), 2u);
    EXPECT_EQ(g_Messages[0].rfind("Failed to create temporary cache directory '", 0), 0u);
}

TEST_F(FileTest, StandardFolders)
{
    EXPECT_TRUE(EndsWith(GetAppDataPath(), "/Data"));
    EXPECT_TRUE(EndsWith(GetStreamingAssetsPath(), "/Data/Raw"));
    EXPECT_EQ(GetSharedFolder(), "Shared");
    SetHostStandardFolders("", nullptr);
    EXPECT_EQ(GetPersistentDataPath(), "");
    SetHostStandardFolders(Path("Documents").c_str(), Path("Caches").c_str());
    EXPECT_EQ(GetPersistentDataPath(), Path("Documents"));
    EXPECT_TRUE(IsDirectoryCreated(Path("Caches")) || GetTemporaryCachePath() == Path("Caches"));
    SetHostStandardFolders(nullptr, nullptr);
}
