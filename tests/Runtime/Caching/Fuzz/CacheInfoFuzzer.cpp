// Fuzz entry for the download cache's "__info" files, the cache folder's and
// an entry folder's (both get the input's bytes). Any content reads or is
// refused; the index takes the entry in or deletes it as expired, never
// crashes; an entry file that reads is written back and reads the same.
#include "Runtime/Caching/CachingManager.h"
#include "Runtime/VirtualFileSystem/LocalFileSystem.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
namespace fs = std::filesystem;

void WriteFile(const fs::path& path, const uint8_t* data, size_t size)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}
} // namespace

int CacheInfoFuzzOneInput(const uint8_t* data, size_t size)
{
    static const fs::path root = fs::temp_directory_path() / ("quelt-fuzz-cache-info-" + std::to_string(::getpid()));
    static const bool hosted = [] {
        fs::create_directories(root / "Library");
        LocalFileSystemiPhone::SetHostFolders(root.c_str(), (root / "Library").c_str(),
                                              (root / "Library" / "Caches").c_str());
        SetCachingClockForTests([] { return int64_t(1800000000); });
        return true;
    }();
    (void)hosted;
    std::error_code ec;
    fs::remove_all(root / "Library" / "QueltCache", ec);

    Cache* cache = new Cache();
    cache->SetName("Fuzz");
    const std::string entry = cache->GetPath("entry@3", true);
    WriteFile(fs::path(entry) / "__info", data, size);
    WriteFile(fs::path(cache->GetPath()) / "__info", data, size);
    cache->ReadCacheInfoFile();

    uint64_t timestamp = 0;
    std::vector<std::string> names;
    if (ReadEntryInfoFile(entry, timestamp, &names))
    {
        const std::string copy = cache->GetPath("copy", true);
        SetCachingClockForTests([timestamp] { return static_cast<int64_t>(timestamp); });
        WriteEntryInfoFile(copy, names);
        SetCachingClockForTests([] { return int64_t(1800000000); });
        uint64_t again = 0;
        std::vector<std::string> namesAgain;
        if (!ReadEntryInfoFile(copy, again, &namesAgain) || again != timestamp || namesAgain != names)
        {
            std::fprintf(stderr, "cache_info: an entry file written from a read one reads differently\n");
            std::abort();
        }
    }
    cache->AddEntry(entry, 10);
    cache->GetEntries();
    cache->WriteCacheInfoFile(false);
    cache->Release();
    return 0;
}
