#include "Runtime/VirtualFileSystem/LocalFileSystem.h"

#include "Runtime/VirtualFileSystem/Internal/VfsLog.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/time.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

const char* const kBackupExclusionAttribute = "user.com.apple.MobileBackup";

namespace
{
std::mutex g_FoldersMutex;
std::string g_ApplicationPath;
std::string g_HostBundlePath;
std::string g_HostLibraryPath;
std::string g_HostCachesPath;
bool g_HostFoldersSet = false;

template<typename F>
auto RetryEintr(F call) -> decltype(call())
{
    decltype(call()) result;
    do
        result = call();
    while (result == -1 && errno == EINTR);
    return result;
}

int DescriptorOf(FileSystemEntry* entry)
{
    return entry->handle ? *static_cast<int*>(entry->handle) : -1;
}

std::string JoinPathName(const std::string& a, const char* b)
{
    if (a.empty())
        return b;
    if (!*b)
        return a;
    if (a.back() == '/')
        return b[0] == '/' ? a + (b + 1) : a + b;
    return b[0] == '/' ? a + b : a + "/" + b;
}

std::string ParentPathName(const std::string& path)
{
    std::string p = path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    size_t slash = p.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    if (slash == 0)
        return "/";
    return p.substr(0, slash);
}

bool IsExistingDirectoryPath(const char* path)
{
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateDirectoryWithParents(const std::string& path, mode_t mode)
{
    if (path.empty())
        return false;
    if (IsExistingDirectoryPath(path.c_str()))
        return true;
    std::string parent = ParentPathName(path);
    if (!parent.empty() && parent != path && !IsExistingDirectoryPath(parent.c_str()))
        if (!CreateDirectoryWithParents(parent, mode))
            return false;
    return mkdir(path.c_str(), mode) == 0 || errno == EEXIST;
}

bool IsPathLocked(const char* path);

bool IsFileLocked(const char* path)
{
    int fd = RetryEintr([&] { return open(path, O_RDONLY); });
    if (fd < 0)
        return true;
    bool refused = RetryEintr([&] { return flock(fd, LOCK_EX | LOCK_NB); }) != 0;
    if (!refused)
        flock(fd, LOCK_UN);
    close(fd);
    return refused;
}

bool IsPathLocked(const char* path)
{
    struct stat st;
    if (stat(path, &st) != 0)
        return false;
    if (S_ISDIR(st.st_mode))
    {
        DIR* dir = opendir(path);
        if (!dir)
            return false;
        std::vector<std::string> items;
        while (dirent* item = readdir(dir))
        {
            if (strcmp(item->d_name, ".") == 0 || strcmp(item->d_name, "..") == 0)
                continue;
            items.push_back(JoinPathName(path, item->d_name));
        }
        closedir(dir);
        for (const std::string& item : items)
            if (IsPathLocked(item.c_str()))
                return true;
        return false;
    }
    return IsFileLocked(path);
}
}

void LocalFileSystemPosix::SetApplicationPath(const char* path)
{
    std::lock_guard<std::mutex> lock(g_FoldersMutex);
    g_ApplicationPath = path ? path : "";
}

void LocalFileSystemiPhone::SetHostFolders(const char* bundlePath, const char* libraryPath, const char* cachesPath)
{
    std::lock_guard<std::mutex> lock(g_FoldersMutex);
    g_HostBundlePath = bundlePath ? bundlePath : "";
    g_HostLibraryPath = libraryPath ? libraryPath : "";
    g_HostCachesPath = cachesPath ? cachesPath : "";
    g_HostFoldersSet = true;
}

// ---------------------------------------------------------------------------
// Open files

bool LocalFileSystemPosix::Open(FileSystemEntry* entry, int32_t mode, uint32_t)
{
    int fd = -1;
    switch (mode)
    {
        case kFileOpenWrite:
            fd = RetryEintr([&] { return open(entry->path, O_WRONLY | O_CREAT | O_TRUNC, 0666); });
            break;
        case kFileOpenReadWrite:
            fd = RetryEintr([&] { return open(entry->path, O_RDWR, 0666); });
            if (fd < 0)
                fd = RetryEintr([&] { return open(entry->path, O_RDWR | O_CREAT | O_TRUNC, 0666); });
            break;
        case kFileOpenAppend:
            fd = RetryEintr([&] { return open(entry->path, O_WRONLY | O_CREAT | O_APPEND, 0666); });
            if (fd >= 0)
                lseek(fd, 0, SEEK_END);
            break;
        default:
            fd = RetryEintr([&] { return open(entry->path, O_RDONLY); });
            break;
    }
    FileSystemError error = fd < 0 ? FileSystemErrorFromErrno(errno) : 0;
    if (entry->handle)
        Close(entry); // an entry reopened without closing gives up its old descriptor
    entry->error = error;
    int* cell = new int(fd);
    entry->handle = cell;
    entry->handler = this;
    entry->accessorHandler = this;
    return fd >= 0;
}

bool LocalFileSystemPosix::ReadAt(FileSystemEntry* entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    if (bytesRead)
        *bytesRead = 0;
    if (!Seek(entry, static_cast<int64_t>(position), kFileSeekBegin))
        return false;
    return Read(entry, size, buffer, bytesRead);
}

bool LocalFileSystemPosix::Read(FileSystemEntry* entry, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    if (bytesRead)
        *bytesRead = 0;
    int fd = DescriptorOf(entry);
    if (fd < 0)
        return false;
    size_t chunk = static_cast<size_t>(std::min<uint64_t>(size, SSIZE_MAX));
    ssize_t got = RetryEintr([&] { return read(fd, buffer, chunk); });
    if (got <= 0)
    {
        entry->error = FileSystemErrorFromErrno(got == 0 ? 0 : errno);
        return false;
    }
    if (bytesRead)
        *bytesRead = static_cast<uint64_t>(got);
    return true;
}

bool LocalFileSystemPosix::WriteAt(FileSystemEntry* entry, uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    if (bytesWritten)
        *bytesWritten = 0;
    if (!Seek(entry, static_cast<int64_t>(position), kFileSeekBegin))
        return false;
    return Write(entry, size, data, bytesWritten);
}

bool LocalFileSystemPosix::Write(FileSystemEntry* entry, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    if (bytesWritten)
        *bytesWritten = 0;
    int fd = DescriptorOf(entry);
    if (fd < 0)
        return false;
    size_t chunk = static_cast<size_t>(std::min<uint64_t>(size, SSIZE_MAX));
    ssize_t put = RetryEintr([&] { return write(fd, data, chunk); });
    if (put < 0)
    {
        entry->error = FileSystemErrorFromErrno(errno);
        return false;
    }
    if (bytesWritten)
        *bytesWritten = static_cast<uint64_t>(put);
    return true;
}

bool LocalFileSystemPosix::Close(FileSystemEntry* entry)
{
    if (!entry->handle)
        return true;
    int fd = DescriptorOf(entry);
    delete static_cast<int*>(entry->handle);
    entry->handle = nullptr;
    if (fd < 0)
        return true;
    // close() must not be retried after EINTR on Linux: the descriptor is gone.
    int result = close(fd);
    entry->error = result == 0 ? 0 : FileSystemErrorFromErrno(errno);
    return result == 0;
}

bool LocalFileSystemPosix::Seek(FileSystemEntry* entry, int64_t offset, int32_t origin)
{
    int fd = DescriptorOf(entry);
    if (fd < 0)
        return false;
    int whence = origin == kFileSeekEnd ? SEEK_END : origin == kFileSeekCurrent ? SEEK_CUR : SEEK_SET;
    off_t result = lseek(fd, static_cast<off_t>(offset), whence);
    if (result < 0)
        entry->error = FileSystemErrorFromErrno(errno);
    return result >= 0;
}

int64_t LocalFileSystemPosix::GetPosition(FileSystemEntry* entry)
{
    int fd = DescriptorOf(entry);
    if (fd < 0)
        return 0;
    return static_cast<int64_t>(lseek(fd, 0, SEEK_CUR));
}

bool LocalFileSystemPosix::SetLength(FileSystemEntry* entry, uint64_t size)
{
    return RetryEintr([&] { return truncate(entry->path, static_cast<off_t>(size)); }) == 0;
}

uint64_t LocalFileSystemPosix::Size(FileSystemEntry* entry)
{
    struct stat st;
    if (stat(entry->path, &st) != 0)
        return 0;
    return static_cast<uint64_t>(st.st_size);
}

// ---------------------------------------------------------------------------
// Paths

const std::string& LocalFileSystemPosix::HomeDirectory()
{
    if (!m_HomeDirectoryKnown)
    {
        const char* home = getenv("HOME");
        if (home && *home)
            m_HomeDirectory = home;
        else if (const passwd* user = getpwuid(getuid()))
            m_HomeDirectory = user->pw_dir ? user->pw_dir : "";
        m_HomeDirectoryKnown = true;
    }
    return m_HomeDirectory;
}

std::string LocalFileSystemPosix::ToAbsolutePath(const char* path)
{
    if (IsAbsolutePath(path))
        return std::string(path);
    if (path && path[0] == '~')
        return HomeDirectory() + (path + 1);
    return JoinPathName(VirtualFileSystem::GetCurrentDirectory(), path ? path : "");
}

bool LocalFileSystemPosix::IsAbsolutePath(const char* path) { return path && path[0] == '/'; }

void LocalFileSystemPosix::BindEntry(FileSystemEntry* entry)
{
    entry->handler = this;
    entry->accessorHandler = this;
}

bool LocalFileSystemPosix::GetParentPath(const char* path, std::string& out)
{
    std::string p(path);
    std::replace(p.begin(), p.end(), '\\', '/');
    while (!p.empty() && p.back() == '/')
        p.pop_back();
    size_t slash = p.rfind('/');
    if (slash == std::string::npos)
        return false;
    out = p.substr(0, slash);
    return true;
}

const char* LocalFileSystemPosix::GetLastPathNameComponent(const char* path)
{
    return FileSystemEntry::GetLastPathNameComponent(path);
}

bool LocalFileSystemPosix::IsDirectory(FileSystemEntry* entry) { return IsExistingDirectoryPath(entry->path); }

bool LocalFileSystemPosix::IsSymbolicLink(FileSystemEntry* entry)
{
    struct stat st;
    return lstat(entry->path, &st) == 0 && S_ISLNK(st.st_mode);
}

bool LocalFileSystemPosix::IsReadOnly(FileSystemEntry* entry)
{
    struct stat st;
    return lstat(entry->path, &st) == 0 && (st.st_mode & S_IWUSR) == 0;
}

FileTimeTicks LocalFileSystemPosix::GetLastModified(FileSystemEntry* entry)
{
    struct stat st;
    if (stat(entry->path, &st) != 0)
        return 0;
    return TicksFromUnixSeconds(st.st_mtime);
}

bool LocalFileSystemPosix::IsLocked(FileSystemEntry* entry) { return IsPathLocked(entry->path); }

bool LocalFileSystemPosix::CreateAsFile(FileSystemEntry* entry)
{
    if (access(entry->path, F_OK) == 0)
        return false;
    int fd = RetryEintr([&] { return open(entry->path, O_WRONLY | O_CREAT | O_EXCL, 0666); });
    if (fd < 0)
    {
        entry->error = FileSystemErrorFromErrno(errno);
        return false;
    }
    close(fd);
    return true;
}

bool LocalFileSystemPosix::CreateAsDirectory(FileSystemEntry* entry)
{
    int result = RetryEintr([&] { return mkdir(entry->path, 0755); });
    entry->error = result == 0 ? 0 : FileSystemErrorFromErrno(errno);
    return result == 0;
}

bool LocalFileSystemPosix::Delete(FileSystemEntry* entry, bool recursive)
{
    struct stat linkStat;
    bool isLink = lstat(entry->path, &linkStat) == 0 && S_ISLNK(linkStat.st_mode);
    if (IsExistingDirectoryPath(entry->path) && !isLink)
    {
        if (recursive)
        {
            FileEntryInfoList items;
            uint64_t total = 0;
            Enumerate(entry, items, false, total, 0);
            for (FileEntryInfo& item : items)
            {
                FileSystemEntry child;
                child.CopyPath(item.path);
                BindEntry(&child);
                Delete(&child, true);
            }
        }
        return RetryEintr([&] { return rmdir(entry->path); }) == 0;
    }
    return RetryEintr([&] { return unlink(entry->path); }) == 0;
}

bool LocalFileSystemPosix::Canonicalize(FileSystemEntry* entry)
{
    // The allocating form: a fixed buffer could overflow with long real paths.
    char* resolved = realpath(entry->path, nullptr);
    if (!resolved)
    {
        entry->error = FileSystemErrorFromErrno(errno);
        return false;
    }
    bool fits = strlen(resolved) <= kFileSystemMaxPathLength;
    if (fits)
        entry->Set(resolved);
    else
        entry->error = kFileSystemErrorFailure;
    free(resolved);
    return fits;
}

bool LocalFileSystemPosix::Lock(FileSystemEntry* entry, int32_t mode)
{
    if (mode == kFileLockRelease)
    {
        int fd = DescriptorOf(entry);
        if (!entry->handle)
            return false;
        if (RetryEintr([&] { return flock(fd, LOCK_UN); }) != 0)
            return false;
        return Close(entry);
    }
    if (!entry->handle)
    {
        if (!Open(entry, kFileOpenReadWrite, 1))
        {
            Close(entry);
            return false;
        }
    }
    int operation = (mode == kFileLockExclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    int fd = DescriptorOf(entry);
    if (RetryEintr([&] { return flock(fd, operation); }) == 0)
        return true;
    Close(entry);
    return false;
}

bool LocalFileSystemPosix::SetReadOnly(FileSystemEntry* entry, bool readOnly)
{
    struct stat st;
    if (lstat(entry->path, &st) != 0)
        return false;
    mode_t mode = st.st_mode & 07777;
    mode = readOnly ? (mode & ~mode_t(0222)) : (mode | S_IWUSR);
    return chmod(entry->path, mode) == 0;
}

bool LocalFileSystemPosix::Copy(FileSystemEntry* from, FileSystemEntry* to)
{
    FileAccessor reader, writer;
    if (!reader.Open(*from, kFileOpenRead, 0))
    {
        from->error = reader.GetEntry().error;
        return false;
    }
    if (!writer.Open(*to, kFileOpenWrite, 0))
    {
        to->error = writer.GetEntry().error;
        return false;
    }
    uint64_t size = reader.Size();
    if (size != 0)
    {
        std::vector<uint8_t> buffer(static_cast<size_t>(std::min<uint64_t>(size, 65536)));
        uint64_t total = 0;
        while (total < size)
        {
            uint64_t got = 0, put = 0;
            if (!reader.Read(buffer.size(), buffer.data(), &got) || !writer.Write(got, buffer.data(), &put) || put != got)
                return false;
            total += put;
        }
    }
    struct stat st;
    if (stat(from->path, &st) != 0)
    {
        from->error = FileSystemErrorFromErrno(errno);
        return false;
    }
    if (chmod(to->path, st.st_mode & 07777) != 0)
    {
        to->error = FileSystemErrorFromErrno(errno);
        return false;
    }
    return writer.Close();
}

bool LocalFileSystemPosix::Move(FileSystemEntry* from, FileSystemEntry* to)
{
    std::string source = ToAbsolutePath(from->path);
    std::string target = ToAbsolutePath(to->path);
    int result = RetryEintr([&] { return rename(source.c_str(), target.c_str()); });
    from->error = result == 0 ? 0 : FileSystemErrorFromErrno(errno);
    return result == 0;
}

bool LocalFileSystemPosix::CheckAccess(FileSystemEntry* entry, uint32_t accessFlags)
{
    if (accessFlags & 1)
        return false;
    return Exists(entry);
}

bool LocalFileSystemPosix::GetUnderlyingFileRange(FileSystemEntry* entry, std::string& outPath, uint64_t& outOffset, uint64_t& outSize)
{
    if (!Exists(entry))
        return false;
    outPath = entry->path;
    outOffset = 0;
    outSize = entry->accessorHandler ? entry->accessorHandler->Size(entry) : Size(entry);
    return true;
}

bool LocalFileSystemPosix::Enumerate(FileSystemEntry* entry, FileEntryInfoList& records, bool recursive, uint64_t& total, uint32_t filter)
{
    DIR* dir = opendir(entry->path);
    if (!dir)
        return false;
    std::string prefix(entry->path);
    if (prefix.empty() || prefix.back() != '/')
        prefix += '/';
    bool ok = true;
    while (dirent* item = readdir(dir))
    {
        const char* name = item->d_name;
        if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0)
            continue;
        std::string full = prefix + std::string(name, strnlen(name, 1024));
        struct stat st;
        bool haveStat = stat(full.c_str(), &st) == 0;
        bool isDirectory = haveStat && S_ISDIR(st.st_mode);
        bool hidden = name[0] == '.';
        if (filter != 0)
        {
            if (isDirectory && (filter & (hidden ? kEnumerateSkipHiddenDirectories : kEnumerateSkipDirectories)))
                continue;
            if (!isDirectory && (filter & (hidden ? kEnumerateSkipHiddenFiles : kEnumerateSkipFiles)))
                continue;
            if (EnumerationSkipsName(name, isDirectory, filter))
                continue;
        }
        if (filter & kEnumerateSizeOnly)
        {
            if (!isDirectory)
            {
                if (haveStat)
                    total += static_cast<uint64_t>(st.st_size);
                continue;
            }
        }
        else
        {
            FileEntryInfo& record = records.emplace_back();
            size_t length = std::min(full.size(), kFileSystemMaxPathLength);
            memcpy(record.path, full.data(), length);
            record.path[length] = '\0';
            record.isDirectory = isDirectory;
            struct stat linkStat;
            record.isSymbolicLink = lstat(full.c_str(), &linkStat) == 0 && S_ISLNK(linkStat.st_mode);
            record.isHidden = hidden;
            record.lastModified = haveStat ? TicksFromUnixSeconds(st.st_mtime) : 0;
        }
        if (isDirectory && recursive)
        {
            FileSystemEntry child;
            if (!child.CopyPath(full.c_str()))
                continue; // deeper than a path can name: not listed further
            BindEntry(&child);
            if (!Enumerate(&child, records, recursive, total, filter))
            {
                ok = false;
                break;
            }
        }
    }
    closedir(dir);
    return ok;
}

bool LocalFileSystemPosix::Touch(FileSystemEntry* entry)
{
    return utimes(entry->path, nullptr) == 0;
}

bool LocalFileSystemPosix::SetLastModified(FileSystemEntry* entry, FileTimeTicks time)
{
    struct timeval times[2];
    times[0].tv_sec = static_cast<time_t>(UnixSecondsFromTicks(time));
    times[0].tv_usec = 0;
    times[1] = times[0];
    return utimes(entry->path, times) == 0;
}

bool LocalFileSystemPosix::Exists(FileSystemEntry* entry) { return access(entry->path, F_OK) == 0; }

// ---------------------------------------------------------------------------
// Folders

std::string LocalFileSystemPosix::GetApplicationPath()
{
    std::lock_guard<std::mutex> lock(g_FoldersMutex);
    return g_ApplicationPath;
}
std::string LocalFileSystemPosix::GetApplicationFolder() { return ParentPathName(GetApplicationPath()); }
std::string LocalFileSystemPosix::GetManagedFolder() { return JoinPathName(GetDataFolder(), "Managed"); }
std::string LocalFileSystemPosix::GetDataFolder() { return JoinPathName(GetApplicationFolder(), "Data"); }
std::string LocalFileSystemPosix::GetApplicationPathAlias() { return GetApplicationPath(); }

std::string LocalFileSystemPosix::GetCachesFolder()
{
    std::string library = GetLibraryFolder();
    if (library.empty())
        return std::string();
    std::string caches = JoinPathName(library, "Caches");
    CreateDirectoryWithParents(caches, 0755);
    return caches;
}

std::string LocalFileSystemPosix::GetLibraryFolder() { return GetUserConfigFolder(); }

std::string LocalFileSystemPosix::GetUserConfigFolder()
{
    const char* home = getenv("HOME");
    if (!home || !*home)
        return std::string();
    std::string path = JoinPathName(home, ".config/quelt3d");
    if (!IsExistingDirectoryPath(path.c_str()))
    {
        vfs_log::Console("Creating user config folder: %s\n", path.c_str());
        CreateDirectoryWithParents(path, 0700);
    }
    return path;
}

bool LocalFileSystemPosix::GetAvailableDiskSpace(const char* path, uint64_t& outBytes)
{
    struct statvfs info;
    if (statvfs(path, &info) != 0)
    {
        vfs_log::Console("statvfs failed with errno=%d; path was %s\n", errno, path);
        return false;
    }
    outBytes = static_cast<uint64_t>(info.f_frsize) * static_cast<uint64_t>(info.f_bavail);
    return true;
}

// ---------------------------------------------------------------------------
// LocalFileSystemiPhone

bool LocalFileSystemiPhone::SetFlags(FileSystemEntry* entry, uint32_t mask, uint32_t flags)
{
    if (!(mask & (kFileFlagTemporary | kFileFlagDontBackup)))
        return true;
    uint32_t v = flags & (kFileFlagTemporary | kFileFlagDontBackup);
    if (v == 0 && !(mask & kFileFlagDontBackup))
        return true;
    if (v != 0)
    {
        const uint8_t one = 1;
        return setxattr(entry->path, kBackupExclusionAttribute, &one, 1, 0) == 0;
    }
    if (removexattr(entry->path, kBackupExclusionAttribute) == 0)
        return true;
    return errno == ENODATA; // nothing to remove counts as done
}

std::string LocalFileSystemiPhone::GetApplicationPath()
{
    {
        std::lock_guard<std::mutex> lock(g_FoldersMutex);
        if (g_HostFoldersSet)
            return g_HostBundlePath;
    }
    return LocalFileSystemPosix::GetApplicationPath();
}

std::string LocalFileSystemiPhone::GetApplicationFolder() { return GetApplicationPath(); }

std::string LocalFileSystemiPhone::GetLibraryFolder()
{
    {
        std::lock_guard<std::mutex> lock(g_FoldersMutex);
        if (g_HostFoldersSet)
            return g_HostLibraryPath;
    }
    std::string config = GetUserConfigFolder();
    return config.empty() ? config : JoinPathName(config, "Library");
}

std::string LocalFileSystemiPhone::GetCachesFolder()
{
    {
        std::lock_guard<std::mutex> lock(g_FoldersMutex);
        if (g_HostFoldersSet)
            return g_HostCachesPath;
    }
    std::string library = GetLibraryFolder();
    if (library.empty())
        return library;
    std::string caches = JoinPathName(library, "Caches");
    CreateDirectoryWithParents(caches, 0755);
    return caches;
}
