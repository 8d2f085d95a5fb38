#include "Runtime/File/CoreFileSystem.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <new>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace
{
template<typename F>
auto RetryEintr(F f) -> decltype(f())
{
    decltype(f()) r;
    do
    {
        r = f();
    } while (r < 0 && errno == EINTR);
    return r;
}

int32_t ErrorFromErrno(int e)
{
    switch (e)
    {
        case 0: return kCoreFileErrorNone;
        case ENOENT: return kCoreFileErrorNotFound;
        case EEXIST: return kCoreFileErrorAlreadyExists;
        case EPERM:
        case EACCES: return kCoreFileErrorAccessDenied;
        case EXDEV: return kCoreFileErrorDifferentFileSystem;
        default: return kCoreFileErrorFailure;
    }
}

bool CopyFileContents(const char* from, const char* to)
{
    int in = RetryEintr([&] { return open(from, O_RDONLY | O_CLOEXEC); });
    if (in < 0)
        return false;
    int out = RetryEintr([&] { return open(to, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666); });
    if (out < 0)
    {
        close(in);
        return false;
    }
    char buffer[65536];
    bool ok = true;
    for (;;)
    {
        ssize_t n = RetryEintr([&] { return read(in, buffer, sizeof(buffer)); });
        if (n < 0)
        {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        for (ssize_t done = 0; done < n;)
        {
            ssize_t w = RetryEintr([&] { return write(out, buffer + done, size_t(n - done)); });
            if (w <= 0)
            {
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok)
            break;
    }
    close(in);
    if (close(out) != 0)
        ok = false;
    return ok;
}

bool DeleteRecursive(const core::string& path)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode))
        return unlink(path.c_str()) == 0;
    DIR* dir = opendir(path.c_str());
    if (!dir)
        return false;
    bool ok = true;
    while (dirent* e = readdir(dir))
    {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        core::string child = path + "/" + e->d_name;
        ok = DeleteRecursive(child) && ok;
    }
    closedir(dir);
    return rmdir(path.c_str()) == 0 && ok;
}

class LocalCoreFileSystem : public CoreFileSystem
{
public:
    core::string ToAbsolutePath(const char* path) override
    {
        if (path[0] == '/')
            return core::string(path, kMemString);
        core::string cwd = GetCurrentDirectory();
        if (path[0] == 0)
            return cwd;
        if (cwd.empty() || cwd[cwd.size() - 1] != '/')
            cwd.push_back('/');
        cwd.append(path);
        return cwd;
    }

    core::string GetCurrentDirectory() override
    {
        char buffer[PATH_MAX];
        if (!getcwd(buffer, sizeof(buffer)))
            return core::string(kMemString);
        return core::string(buffer, kMemString);
    }

    core::string GetApplicationContentsPath() override
    {
        char buffer[PATH_MAX];
        ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
        if (n <= 0)
            return GetCurrentDirectory();
        buffer[n] = 0;
        char* slash = std::strrchr(buffer, '/');
        if (slash && slash != buffer)
            *slash = 0;
        return core::string(buffer, kMemString);
    }

    bool Exists(const char* path) override
    {
        struct stat st;
        return stat(path, &st) == 0;
    }

    bool IsDirectory(const char* path) override
    {
        struct stat st;
        return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
    }

    uint64_t GetSize(const char* path) override
    {
        struct stat st;
        if (stat(path, &st) != 0 || S_ISDIR(st.st_mode))
            return 0;
        return uint64_t(st.st_size);
    }

    bool CreateAsDirectory(const char* path, int32_t* error) override
    {
        bool ok = mkdir(path, 0755) == 0;
        if (error)
            *error = ok ? kCoreFileErrorNone : ErrorFromErrno(errno);
        return ok;
    }

    bool CreateAsFile(const char* path) override
    {
        int fd = RetryEintr([&] { return open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0666); });
        if (fd < 0)
            return false;
        close(fd);
        return true;
    }

    bool Delete(const char* path, bool recursive) override
    {
        if (recursive)
            return DeleteRecursive(core::string(path, kMemString));
        if (IsDirectory(path))
            return rmdir(path) == 0;
        return unlink(path) == 0;
    }

    bool Move(const char* from, const char* to) override
    {
        if (rename(from, to) == 0)
            return true;
        if (errno != EXDEV || IsDirectory(from))
            return false;
        if (!CopyFileContents(from, to))
        {
            unlink(to);
            return false;
        }
        return unlink(from) == 0;
    }

    bool Enumerate(const char* path, uint32_t filter, bool recursive, dynamic_array<core::string>& out) override
    {
        DIR* dir = opendir(path);
        if (!dir)
            return false;
        core::string base(path, kMemString);
        if (!base.empty() && base[base.size() - 1] != '/')
            base.push_back('/');
        while (dirent* e = readdir(dir))
        {
            const char* name = e->d_name;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
                continue;
            core::string child = base + name;
            bool isDir = IsDirectory(child.c_str());
            bool hidden = name[0] == '.';
            bool skip = (isDir && hidden && (filter & 0x04)) || (!isDir && hidden && (filter & 0x02)) ||
                (!isDir && !hidden && (filter & 0x08)) || (isDir && !hidden && (filter & 0x10));
            if (!skip)
                out.push_back(child);
            if (isDir && recursive)
                Enumerate(child.c_str(), filter, true, out);
        }
        closedir(dir);
        return true;
    }

    bool SetFlags(const char* path, uint32_t mask, uint32_t flags) override
    {
        if (!Exists(path))
            return false;
        if (mask & 8)
        {
            // Backup exclusion: the attribute lives in the user namespace here.
            const char* name = "user.com.apple.MobileBackup";
            if (flags & 8)
            {
                unsigned char one = 1;
                if (setxattr(path, name, &one, 1, 0) != 0 && errno != ENOTSUP)
                    return false;
            }
            else if (removexattr(path, name) != 0 && errno != ENODATA && errno != ENOTSUP)
                return false;
        }
        return true;
    }

    core::string GetErrorText(int32_t error) override
    {
        switch (error)
        {
            case kCoreFileErrorNone: return core::string("No error", kMemString);
            case kCoreFileErrorNotFound: return core::string("File or directory not found", kMemString);
            case kCoreFileErrorAlreadyExists: return core::string("File or directory already exists", kMemString);
            case kCoreFileErrorAccessDenied: return core::string("Access denied", kMemString);
            case kCoreFileErrorDifferentFileSystem: return core::string("Different file system", kMemString);
            case kCoreFileErrorNotSupported: return core::string("Not supported", kMemString);
            default: return core::string("Failure", kMemString);
        }
    }

    Handle Open(const char* path, int32_t mode, int32_t* error) override
    {
        int fd;
        switch (mode)
        {
            case 1: fd = RetryEintr([&] { return open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666); }); break;
            case 2:
                fd = RetryEintr([&] { return open(path, O_RDWR | O_CLOEXEC); });
                if (fd < 0 && errno == ENOENT)
                    fd = RetryEintr([&] { return open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0666); });
                break;
            case 3: fd = RetryEintr([&] { return open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666); }); break;
            default: fd = RetryEintr([&] { return open(path, O_RDONLY | O_CLOEXEC); }); break;
        }
        if (error)
            *error = fd < 0 ? ErrorFromErrno(errno) : kCoreFileErrorNone;
        if (fd < 0)
            return nullptr;
        if (fd >= 0)
        {
            struct stat st;
            if (mode == 0 && fstat(fd, &st) == 0 && S_ISDIR(st.st_mode))
            {
                close(fd);
                if (error)
                    *error = kCoreFileErrorAccessDenied;
                return nullptr;
            }
        }
        return reinterpret_cast<Handle>(intptr_t(fd) + 1);
    }

    static int Fd(Handle h) { return int(reinterpret_cast<intptr_t>(h) - 1); }

    bool Close(Handle handle) override
    {
        return handle == nullptr || close(Fd(handle)) == 0;
    }

    bool Read(Handle handle, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override
    {
        ssize_t n = RetryEintr([&] { return pread(Fd(handle), buffer, size_t(size), off_t(position)); });
        *bytesRead = n > 0 ? uint64_t(n) : 0;
        return n >= 0;
    }

    bool Write(Handle handle, uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten) override
    {
        int fd = Fd(handle);
        int fl = fcntl(fd, F_GETFL);
        ssize_t n = (fl >= 0 && (fl & O_APPEND)) ? RetryEintr([&] { return write(fd, data, size_t(size)); })
                                                  : RetryEintr([&] { return pwrite(fd, data, size_t(size), off_t(position)); });
        *bytesWritten = n > 0 ? uint64_t(n) : 0;
        return n >= 0;
    }

    int64_t Seek(Handle handle, int64_t offset, int32_t origin, uint64_t currentPosition) override
    {
        int64_t base;
        switch (origin)
        {
            case 1: base = 0; break;
            case 2: base = int64_t(currentPosition); break;
            case 3: base = int64_t(GetSize(handle)); break;
            default: return -1;
        }
        int64_t target = base + offset;
        return target < 0 ? -1 : target;
    }

    uint64_t GetSize(Handle handle) override
    {
        struct stat st;
        return fstat(Fd(handle), &st) == 0 ? uint64_t(st.st_size) : 0;
    }

    bool Lock(Handle handle, int32_t mode) override
    {
        int op;
        switch (mode)
        {
            case 1: op = LOCK_SH | LOCK_NB; break;
            case 2: op = LOCK_EX | LOCK_NB; break;
            case 8: op = LOCK_UN; break;
            default: return false;
        }
        return RetryEintr([&] { return flock(Fd(handle), op); }) == 0;
    }
};

LocalCoreFileSystem& Local()
{
    // Constructed on first use and never destroyed: files may be touched
    // during static destruction.
    static LocalCoreFileSystem* local = new (std::malloc(sizeof(LocalCoreFileSystem))) LocalCoreFileSystem();
    return *local;
}

std::atomic<CoreFileSystem*> g_Installed{ nullptr };
} // namespace

CoreFileSystem& GetLocalCoreFileSystem()
{
    return Local();
}

CoreFileSystem& GetCoreFileSystem()
{
    CoreFileSystem* installed = g_Installed.load(std::memory_order_acquire);
    return installed ? *installed : Local();
}

void SetCoreFileSystem(CoreFileSystem* fileSystem)
{
    g_Installed.store(fileSystem, std::memory_order_release);
}
