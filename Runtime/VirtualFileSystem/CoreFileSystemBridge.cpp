// Routes the core's file layer (File, the file utilities, the open file cache
// and the asynchronous reader) through the virtual file system, so that engine
// code reaching files by path also sees "mem:/" files, mounted archives and the
// player data archive. Installed when this library loads.

#include "Runtime/File/CoreFileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/LocalFileSystem.h"

#include <cerrno>
#include <sys/file.h>

namespace
{
struct BridgeHandle
{
    FileAccessor accessor;
};

class VirtualCoreFileSystem : public CoreFileSystem
{
public:
    core::string ToAbsolutePath(const char* path) override
    {
        if (VirtualFileSystem::GetCurrentDirectory().empty() && !GetFileSystem().IsAbsolutePath(path))
            return GetLocalCoreFileSystem().ToAbsolutePath(path);
        return core::string(GetFileSystem().ToAbsolutePath(path));
    }

    core::string GetCurrentDirectory() override
    {
        std::string current = VirtualFileSystem::GetCurrentDirectory();
        return current.empty() ? GetLocalCoreFileSystem().GetCurrentDirectory() : core::string(current);
    }

    core::string GetApplicationContentsPath() override
    {
        std::string folder = GetFileSystem().GetApplicationFolder();
        return folder.empty() ? GetLocalCoreFileSystem().GetApplicationContentsPath() : core::string(folder);
    }

    bool Exists(const char* path) override { return FileSystemEntry(path).Exists(); }
    bool IsDirectory(const char* path) override { return FileSystemEntry(path).IsExistingDirectory(); }

    uint64_t GetSize(const char* path) override
    {
        FileSystemEntry entry(path);
        if (!entry.Exists() || entry.IsDirectory())
            return 0;
        return entry.Size();
    }

    bool CreateAsDirectory(const char* path, int32_t* error) override
    {
        FileSystemEntry entry(path);
        bool ok = entry.CreateAsDirectory();
        if (error)
            *error = ok ? kCoreFileErrorNone : (entry.error ? entry.error : kCoreFileErrorFailure);
        return ok;
    }

    bool CreateAsFile(const char* path) override
    {
        FileSystemEntry entry(path);
        return entry.Exists() ? !entry.IsDirectory() : entry.CreateAsFile();
    }

    bool Delete(const char* path, bool recursive) override { return FileSystemEntry(path).Delete(recursive); }

    bool Move(const char* from, const char* to) override
    {
        FileSystemEntry source(from), destination(to);
        return MoveFileOrDirectory(source, destination, kMoveReplaceWithBackup);
    }

    bool Enumerate(const char* path, uint32_t filter, bool recursive, dynamic_array<core::string>& out) override
    {
        FileEntryInfoList records;
        if (!GetFileSystem().Enumerate(path, records, recursive, filter & ~uint32_t(kEnumerateSizeOnly)))
            return false;
        for (const FileEntryInfo& record : records)
            out.push_back(core::string(record.path));
        return true;
    }

    bool SetFlags(const char* path, uint32_t mask, uint32_t flags) override
    {
        FileSystemEntry entry(path);
        return entry.Exists() && entry.SetFlags(mask, flags);
    }

    core::string GetErrorText(int32_t error) override { return GetLocalCoreFileSystem().GetErrorText(error); }

    Handle Open(const char* path, int32_t mode, int32_t* error) override
    {
        BridgeHandle* handle = new BridgeHandle();
        FileSystemEntry entry(path);
        bool ok = !entry.IsExistingDirectory() && handle->accessor.Open(entry, mode, 0);
        if (error)
            *error = ok ? kCoreFileErrorNone
                        : (entry.IsExistingDirectory() ? kCoreFileErrorAccessDenied
                                                       : (handle->accessor.GetEntry().error ? handle->accessor.GetEntry().error : kCoreFileErrorFailure));
        if (!ok)
        {
            delete handle;
            return nullptr;
        }
        return handle;
    }

    bool Close(Handle handle) override
    {
        if (!handle)
            return true;
        BridgeHandle* h = static_cast<BridgeHandle*>(handle);
        bool ok = h->accessor.Close();
        delete h;
        return ok;
    }

    bool Read(Handle handle, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override
    {
        *bytesRead = 0;
        if (size == 0)
            return true;
        FileAccessor& accessor = static_cast<BridgeHandle*>(handle)->accessor;
        if (accessor.ReadAt(position, size, buffer, bytesRead))
            return true;
        // The end of the file is not an error for the core's readers.
        return position >= accessor.Size();
    }

    bool Write(Handle handle, uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten) override
    {
        *bytesWritten = 0;
        return static_cast<BridgeHandle*>(handle)->accessor.WriteAt(position, size, data, bytesWritten);
    }

    int64_t Seek(Handle handle, int64_t offset, int32_t origin, uint64_t currentPosition) override
    {
        int64_t base;
        switch (origin)
        {
            case kFileSeekBegin: base = 0; break;
            case kFileSeekCurrent: base = static_cast<int64_t>(currentPosition); break;
            case kFileSeekEnd: base = static_cast<int64_t>(GetSize(handle)); break;
            default: return -1;
        }
        int64_t target = base + offset;
        return target < 0 ? -1 : target;
    }

    uint64_t GetSize(Handle handle) override { return static_cast<BridgeHandle*>(handle)->accessor.Size(); }

    bool Lock(Handle handle, int32_t mode) override
    {
        // Advisory locks exist only for files of the device: lock the open
        // descriptor itself, as the core expects (releasing keeps it open).
        FileSystemEntry& entry = static_cast<BridgeHandle*>(handle)->accessor.GetEntry();
        if (entry.handler != static_cast<FileSystemHandler*>(GetFileSystem().GetLocalHandler()) || !entry.handle)
            return false;
        int fd = *static_cast<int*>(entry.handle);
        int operation = mode == kFileLockShared ? LOCK_SH | LOCK_NB : mode == kFileLockExclusive ? LOCK_EX | LOCK_NB : mode == kFileLockRelease ? LOCK_UN : -1;
        if (operation == -1)
            return false;
        int result;
        do
            result = flock(fd, operation);
        while (result == -1 && errno == EINTR);
        return result == 0;
    }
};

VirtualCoreFileSystem g_Bridge;

struct BridgeInstaller
{
    BridgeInstaller() { SetCoreFileSystem(&g_Bridge); }
    ~BridgeInstaller() { SetCoreFileSystem(nullptr); }
} g_BridgeInstaller;
}
