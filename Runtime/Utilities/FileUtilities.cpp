#include "Runtime/Utilities/FileUtilities.h"

#include <mutex>

#include "Runtime/File/CoreFileSystem.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const char* const kFileUtilitiesFile = "./Runtime/Utilities/FileUtilities.cpp";

core::string Absolute(const core::string& path)
{
    return GetCoreFileSystem().ToAbsolutePath(path.c_str());
}

std::mutex& HostFoldersMutex()
{
    static std::mutex m;
    return m;
}
core::string& HostDocuments()
{
    static core::string* s = new core::string(kMemString);
    return *s;
}
core::string& HostCaches()
{
    static core::string* s = new core::string(kMemString);
    return *s;
}
} // namespace

bool IsDirectoryCreated(const core::string& path)
{
    core::string a = Absolute(path);
    return GetCoreFileSystem().IsDirectory(a.c_str());
}

bool IsFileCreated(const core::string& path)
{
    core::string a = Absolute(path);
    CoreFileSystem& fs = GetCoreFileSystem();
    return fs.Exists(a.c_str()) && !fs.IsDirectory(a.c_str());
}

bool IsFileOrDirectoryCreated(const core::string& path)
{
    if (path.empty())
        return false;
    core::string a = Absolute(path);
    return GetCoreFileSystem().Exists(a.c_str());
}

uint64_t GetFileLength(const core::string& path)
{
    core::string a = Absolute(path);
    return GetCoreFileSystem().GetSize(a.c_str());
}

bool CreateDirectoryIfMissing(const core::string& path)
{
    CoreFileSystem& fs = GetCoreFileSystem();
    core::string a = Absolute(path);
    if (fs.Exists(a.c_str()))
        return fs.IsDirectory(a.c_str());
    int32_t error = 0;
    if (fs.CreateAsDirectory(a.c_str(), &error))
        return true;
    if (error == kCoreFileErrorAlreadyExists && fs.IsDirectory(a.c_str()))
        return true;
    ConsolePrintf("CreateDirectory '%s' failed: %s (current dir: %s)\n", path.c_str(), fs.GetErrorText(error).c_str(),
        fs.GetCurrentDirectory().c_str());
    return false;
}

bool DeletePath(const core::string& path)
{
    core::string a = Absolute(path);
    return GetCoreFileSystem().Delete(a.c_str(), true);
}

bool ReadTextFile(const core::string& path, core::string& out)
{
    File file;
    if (!file.Open(path, 0))
        return false;
    uint64_t length = file.GetFileLength();
    out.resize(size_t(length));
    size_t got = file.Read(0, out.begin(), size_t(length));
    file.Close();
    if (got != length)
    {
        out.clear();
        return false;
    }
    return true;
}

bool ReadFromFile(const core::string& path, void* destination, uint64_t offset, size_t count)
{
    File file;
    if (!file.Open(path, 0))
        return false;
    size_t got = file.Read(offset, destination, count);
    file.Close();
    return got == count;
}

bool GetFolderContents(const core::string& path, uint32_t flags, std::set<core::string>& out, int mode, const core::string& base)
{
    CoreFileSystem& fs = GetCoreFileSystem();
    core::string a = Absolute(path);
    dynamic_array<core::string> listed(kMemTempAlloc);
    if (!fs.Enumerate(a.c_str(), flags, false, listed))
        return false;
    core::string prefix(kMemString);
    if (mode == kFolderContentsRelativeToCurrentDirectory)
        prefix = fs.GetCurrentDirectory();
    else if (mode == kFolderContentsRelativeToBase)
        prefix = base;
    for (const core::string& entry : listed)
    {
        if (mode == kFolderContentsAsListed)
            out.insert(entry);
        else
        {
            core::string_ref rel = SkipPathPrefix(entry, prefix, true);
            out.insert(core::string(rel.data(), rel.size(), kMemString));
        }
    }
    return true;
}

bool CreateDirectoryRecursive(const core::string& path)
{
    if (path.empty())
        return false;
    CoreFileSystem& fs = GetCoreFileSystem();
    core::string a = Absolute(path);
    if (fs.IsDirectory(a.c_str()))
        return true;
    size_t slash = a.rfind('/');
    if (slash != core::string::npos && slash > 0)
    {
        core::string parent = a.substr(0, slash);
        if (!IsDirectoryCreated(parent) && !CreateDirectoryRecursive(parent))
            return false;
    }
    int32_t error = 0;
    return fs.CreateAsDirectory(a.c_str(), &error) || (error == kCoreFileErrorAlreadyExists && fs.IsDirectory(a.c_str()));
}

bool CreateDirectory(const core::string& path, bool recursive)
{
    CoreFileSystem& fs = GetCoreFileSystem();
    core::string a = Absolute(path);
    if (fs.Exists(a.c_str()))
        return fs.IsDirectory(a.c_str());
    if (recursive)
        return CreateDirectoryRecursive(path);
    int32_t error = 0;
    return fs.CreateAsDirectory(a.c_str(), &error);
}

bool CreateFile(const core::string& path)
{
    CoreFileSystem& fs = GetCoreFileSystem();
    core::string a = Absolute(path);
    if (fs.Exists(a.c_str()))
        return !fs.IsDirectory(a.c_str());
    return fs.CreateAsFile(a.c_str());
}

bool DeleteFileOrDirectory(const core::string& path, bool recursive)
{
    CoreFileSystem& fs = GetCoreFileSystem();
    core::string a = Absolute(path);
    if (!fs.Exists(a.c_str()))
        return false;
    return fs.Delete(a.c_str(), recursive);
}

bool MoveFileOrDirectory(const core::string& from, const core::string& to)
{
    CoreFileSystem& fs = GetCoreFileSystem();
    core::string source = Absolute(from);
    core::string destination = Absolute(to);
    core::string parent = DeleteLastPathNameComponent(destination);
    if (!parent.empty() && !fs.IsDirectory(parent.c_str()))
        return false;
    if (fs.IsDirectory(destination.c_str()) && ToLower(source) != ToLower(destination))
        return false;
    return fs.Move(source.c_str(), destination.c_str());
}

bool SetFileFlags(const core::string& path, uint32_t mask, uint32_t flags)
{
    core::string a = Absolute(path);
    return GetCoreFileSystem().SetFlags(a.c_str(), mask, flags);
}

core::string CreateTemporaryCacheDirectory(const core::string& base, int attempts)
{
    for (int i = 0; i < attempts; ++i)
    {
        core::string candidate = base + GUIDToString(NewGUID());
        if (IsFileOrDirectoryCreated(candidate))
        {
            DebugStringToFileFormat(kFileUtilitiesFile, __LINE__, kScriptingWarning, 0,
                "Temporary cache directory '%s' exists", candidate.c_str());
            continue;
        }
        if (CreateDirectory(candidate))
            return candidate;
        DebugStringToFileFormat(kFileUtilitiesFile, __LINE__, kScriptingWarning, 0,
            "Failed to create temporary cache directory '%s'", candidate.c_str());
    }
    return core::string(kMemString);
}

core::string GetApplicationContentsPath()
{
    return GetCoreFileSystem().GetApplicationContentsPath();
}

core::string GetCurrentDirectory()
{
    return GetCoreFileSystem().GetCurrentDirectory();
}

core::string GetAppDataPath()
{
    return AppendPathName(GetApplicationContentsPath(), "Data");
}

core::string GetStreamingAssetsPath()
{
    return AppendPathName(GetAppDataPath(), "Raw");
}

namespace
{
core::string UsableHostFolder(const core::string& folder)
{
    if (folder.empty())
        return core::string(kMemString);
    if (IsDirectoryCreated(folder) || CreateDirectoryRecursive(folder))
        return folder;
    return core::string(kMemString);
}
} // namespace

core::string GetPersistentDataPath()
{
    core::string folder;
    {
        std::lock_guard<std::mutex> lock(HostFoldersMutex());
        folder = HostDocuments();
    }
    return UsableHostFolder(folder);
}

core::string GetTemporaryCachePath()
{
    core::string folder;
    {
        std::lock_guard<std::mutex> lock(HostFoldersMutex());
        folder = HostCaches();
    }
    return UsableHostFolder(folder);
}

core::string GetSharedFolder()
{
    return core::string("Shared", kMemString);
}

void SetHostStandardFolders(const char* documents, const char* caches)
{
    std::lock_guard<std::mutex> lock(HostFoldersMutex());
    HostDocuments() = documents ? documents : "";
    HostCaches() = caches ? caches : "";
}
