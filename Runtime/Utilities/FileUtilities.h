#pragma once
// Path-level file operations. Every path is first made absolute through the
// file system (see CoreFileSystem).

#include <cstddef>
#include <cstdint>
#include <set>

#include "Runtime/Core/Containers/String.h"

bool IsDirectoryCreated(const core::string& path);
bool IsFileCreated(const core::string& path);
bool IsFileOrDirectoryCreated(const core::string& path);
uint64_t GetFileLength(const core::string& path);
// Existing entry: whether it is a directory; otherwise creates it, printing
// "CreateDirectory '%s' failed: %s (current dir: %s)" when that fails.
bool CreateDirectoryIfMissing(const core::string& path);
bool DeletePath(const core::string& path);
bool ReadTextFile(const core::string& path, core::string& out);
bool ReadFromFile(const core::string& path, void* destination, uint64_t offset, size_t count);

enum FolderContentsMode
{
    kFolderContentsRelativeToCurrentDirectory = 0,
    kFolderContentsRelativeToBase = 1,
    kFolderContentsAsListed = 2,
};
bool GetFolderContents(const core::string& path, uint32_t flags, std::set<core::string>& out, int mode = kFolderContentsAsListed,
    const core::string& base = core::string());

bool CreateDirectory(const core::string& path, bool recursive = false);
bool CreateDirectoryRecursive(const core::string& path);
bool CreateFile(const core::string& path);
bool DeleteFileOrDirectory(const core::string& path, bool recursive = true);
bool MoveFileOrDirectory(const core::string& from, const core::string& to);
bool SetFileFlags(const core::string& path, uint32_t mask, uint32_t flags);
// base followed by a new GUID as 32 hex digits, created as a directory; the
// empty string when every attempt failed.
core::string CreateTemporaryCacheDirectory(const core::string& base, int attempts);

core::string GetAppDataPath();
core::string GetStreamingAssetsPath();
core::string GetPersistentDataPath();
core::string GetTemporaryCachePath();
core::string GetSharedFolder();
core::string GetCurrentDirectory();
core::string GetApplicationContentsPath();
// The documents and caches folders the host layer answers (empty: none).
void SetHostStandardFolders(const char* documents, const char* caches);
