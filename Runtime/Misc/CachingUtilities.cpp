#include "Runtime/Misc/CachingUtilities.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

#include <mutex>
#include <time.h>

namespace
{
std::mutex& FolderMutex()
{
    static std::mutex mutex;
    return mutex;
}
} // namespace

core::string EnsureFolder(const core::string& path)
{
    if (IsDirectoryCreated(path))
        return path;
    std::lock_guard<std::mutex> lock(FolderMutex());
    if (IsDirectoryCreated(path) || CreateDirectoryRecursive(path))
        return path;
    return core::string(kMemString);
}

bool MoveCacheFile(const core::string& from, const core::string& to)
{
    FileSystemEntry source(from.c_str());
    FileSystemEntry destination(to.c_str());
    if (destination.Exists())
    {
        DebugStringToFileFormat("Runtime/Misc/CachingUtilities", __LINE__, kError, 0,
                                "Unable to move cache file '%s' to '%s': destination exists", from.c_str(), to.c_str());
        return false;
    }
    if (MoveFileOrDirectory(source, destination, 0))
    {
        destination.SetFlags(1, 1);
        return true;
    }
    const int code = source.error != kFileSystemErrorNone ? source.error : destination.error;
    DebugStringToFileFormat("Runtime/Misc/CachingUtilities", __LINE__, kError, 0,
                            "Unable to move cache file '%s' to '%s': error code - %d", from.c_str(), to.c_str(), code);
    return false;
}

int64_t CurrentUnixTime()
{
    return int64_t(time(nullptr));
}
