#include "Runtime/Caching/CachingManager.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/LocalFileSystem.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace
{
const int64_t kNow = 1800000000;
const int64_t kDay = 86400;

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, size_t count)
{
    std::ofstream out(path, std::ios::binary);
    out << std::string(count, 'x');
}

class CachingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/quelt_cache_XXXXXX";
        root = mkdtemp(pattern);
        LocalFileSystemiPhone::SetHostFolders(root.c_str(), (root + "/Library").c_str(), (root + "/Library/Caches").c_str());
        mkdir((root + "/Library").c_str(), 0755);
        SetCachingClockForTests([] { return kNow; });
    }
    void TearDown() override
    {
        DestroyCachingManager();
        SetCachingClockForTests(nullptr);
        LocalFileSystemiPhone::SetHostFolders(nullptr, nullptr, nullptr);
        std::string command = "rm -rf '" + root + "'";
        EXPECT_EQ(0, system(command.c_str()));
    }
    std::string Shared() const { return root + "/Library/QueltCache/Shared"; }
    // An entry folder with a data file and an information file of that time.
    void MakeEntry(const std::string& name, size_t dataBytes, int64_t timestamp)
    {
        std::string folder = Shared() + "/" + name;
        std::string command = "mkdir -p '" + folder + "'";
        ASSERT_EQ(0, system(command.c_str()));
        WriteBytes(folder + "/__data", dataBytes);
        SetCachingClockForTests([timestamp] { return timestamp; });
        ASSERT_GT(WriteEntryInfoFile(folder, {"__data"}), 0u);
        SetCachingClockForTests([] { return kNow; });
    }
    std::string root;
};
}

TEST_F(CachingTest, EntryInfoFileLayoutAndParsing)
{
    SetCachingClockForTests([] { return int64_t(1700000000); });
    std::string folder = root + "/entry";
    mkdir(folder.c_str(), 0755);
    EXPECT_EQ(23u, WriteEntryInfoFile(folder, {"__data"}));
    EXPECT_EQ("-1\n1700000000\n1\n__data\n", ReadText(folder + "/__info"));
    uint64_t timestamp = 0;
    std::vector<std::string> names;
    ASSERT_TRUE(ReadEntryInfoFile(folder, timestamp, &names));
    EXPECT_EQ(1700000000u, timestamp);
    EXPECT_EQ(std::vector<std::string>{"__data"}, names);

    struct Case
    {
        const char* text;
        bool withNames;
        bool expected;
    } cases[] = {{"5\n1\n0\n", false, false}, {"-1\n123\n", false, false}, {"-1\n123\n0\n", false, true},
                 {"-1\n123\n2\na\n", true, false}, {"-1\n99999999999\n1\na\n", true, true}, {"", false, false}};
    for (const Case& c : cases)
    {
        std::ofstream(folder + "/__info", std::ios::binary) << c.text;
        names.clear();
        EXPECT_EQ(c.expected, ReadEntryInfoFile(folder, timestamp, c.withNames ? &names : nullptr)) << c.text;
    }
    EXPECT_EQ(99999999999u, timestamp); // 64-bit timestamps survive
}

TEST_F(CachingTest, FreshInstallCreatesNoCacheFolder)
{
    CachingManager& manager = GetCachingManager();
    ASSERT_TRUE(manager.IsReady());
    Cache* cache = manager.GetCurrentCache();
    ASSERT_NE(nullptr, cache);
    EXPECT_EQ(cache, manager.GetLastAddedCache());
    cache->WaitUntilReady();
    EXPECT_EQ(Shared(), cache->GetPath());
    EXPECT_NE(0, access(Shared().c_str(), F_OK));
    EXPECT_EQ(kNow + 12960000, cache->GetExpirationTime());
}

TEST_F(CachingTest, IndexExpiresOldEntriesAndReadsVersions)
{
    MakeEntry("old@1", 100, kNow - 151 * kDay);
    MakeEntry("recent@42", 200, kNow - 149 * kDay);
    MakeEntry("a@b@7", 300, kNow - kDay);
    MakeEntry("plain", 50, kNow);
    std::string stale = Shared() + "/noinfo";
    mkdir(stale.c_str(), 0755);
    WriteBytes(stale + "/__data", 10);

    Cache* cache = GetCachingManager().GetCurrentCache();
    cache->WaitUntilReady();
    EXPECT_NE(0, access((Shared() + "/old@1").c_str(), F_OK));
    std::vector<CacheEntry> entries = cache->GetEntries();
    ASSERT_EQ(4u, entries.size());
    EXPECT_EQ(Shared() + "/noinfo", entries[0].path); // no timestamp sorts first
    EXPECT_EQ(0u, entries[0].timestamp);
    EXPECT_EQ(Shared() + "/recent@42", entries[1].path);
    EXPECT_EQ(42, entries[1].version);
    EXPECT_EQ(7, entries[2].version);
    EXPECT_EQ(0, entries[3].version);
    int64_t used = 0;
    for (const CacheEntry& e : entries)
        used += static_cast<int64_t>(e.size);
    EXPECT_EQ(used, cache->GetBytesUsed());
    EXPECT_EQ(10 + 200 + 300 + 50 + 3 * 23, used);

    char expected[64];
    snprintf(expected, sizeof(expected), "%lld\n1\n0\n", static_cast<long long>(kNow + 12960000));
    EXPECT_EQ(expected, ReadText(Shared() + "/__info"));
}

TEST_F(CachingTest, AvailableSpaceAndEvictionOrder)
{
    MakeEntry("e30", 30 - 23, kNow - 30);
    MakeEntry("e40", 40 - 23, kNow - 20);
    MakeEntry("e25", 25 - 23, kNow - 10); // sizes count the 23-byte information file
    Cache* cache = GetCachingManager().GetCurrentCache();
    cache->WaitUntilReady();
    int64_t used = cache->GetBytesUsed();
    cache->SetMaximumAvailableStorageSpace(used);
    EXPECT_EQ(0u, cache->GetAvailableSpace());
    cache->SetMaximumAvailableStorageSpace(used + 20);
    EXPECT_EQ(20u, cache->GetAvailableSpace());
    cache->SetMaximumAvailableStorageSpace(used);

    cache->MarkInUse(Shared() + "/e30");
    EXPECT_TRUE(cache->FreeSpace(50));
    EXPECT_TRUE(access((Shared() + "/e30").c_str(), F_OK) == 0);
    EXPECT_NE(0, access((Shared() + "/e40").c_str(), F_OK));
    EXPECT_NE(0, access((Shared() + "/e25").c_str(), F_OK));
    EXPECT_EQ(65u, cache->GetAvailableSpace());
    EXPECT_FALSE(cache->FreeSpace(1000)); // only the entry in use is left
    EXPECT_FALSE(cache->ClearCache());    // and it keeps the cache from clearing
    EXPECT_TRUE(cache->ReleaseInUse(Shared() + "/e30"));
    EXPECT_FALSE(cache->ReleaseInUse(Shared() + "/e30"));
    EXPECT_TRUE(GetCachingManager().ClearCache());
    EXPECT_EQ(0, cache->GetBytesUsed());
    struct stat st;
    ASSERT_EQ(0, stat(Shared().c_str(), &st));
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST_F(CachingTest, LockedEntriesAreNotEvicted)
{
    MakeEntry("held", 10, kNow - 5);
    Cache* cache = GetCachingManager().GetCurrentCache();
    cache->WaitUntilReady();
    cache->SetMaximumAvailableStorageSpace(cache->GetBytesUsed());
    int fd = open((Shared() + "/held/__data").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(0, flock(fd, LOCK_EX));
    EXPECT_FALSE(cache->FreeSpace(5));
    close(fd);
    EXPECT_TRUE(cache->FreeSpace(5));
}

TEST_F(CachingTest, TempFolderCleaningKeepsLockedDownloads)
{
    std::string temp = GetCachingTempDirectory();
    ASSERT_FALSE(temp.empty());
    std::string stale = GetCachingTempDirectory();
    ASSERT_NE(temp, stale);
    WriteBytes(temp + "/__lock", 0);
    int fd = open((temp + "/__lock").c_str(), O_RDONLY);
    ASSERT_EQ(0, flock(fd, LOCK_EX));
    WriteBytes(stale + "/__lock", 0);
    GetCachingManager().CleanTempFolder();
    EXPECT_EQ(0, access(temp.c_str(), F_OK));
    EXPECT_NE(0, access(stale.c_str(), F_OK));
    close(fd);
}

TEST_F(CachingTest, NoLibraryFolderMeansNoTempDirectory)
{
    LocalFileSystemiPhone::SetHostFolders(root.c_str(), "", "");
    EXPECT_EQ("", GetCachingRoot("Temp", true));
    EXPECT_EQ("", GetCachingTempDirectory());
}
