#pragma once
// The virtual file system: every file the engine touches is reached through a
// FileSystemEntry bound to the FileSystemHandler that serves its path.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

typedef int32_t FileSystemError;
enum : int32_t
{
    kFileSystemErrorNone = 0,
    kFileSystemErrorNotFound = 1,
    kFileSystemErrorAlreadyExists = 7,
    kFileSystemErrorAccessDenied = 9,
    kFileSystemErrorDifferentFileSystem = 10,
    kFileSystemErrorFailure = 14,
    kFileSystemErrorNotSupported = 15,
};
FileSystemError FileSystemErrorFromErrno(int errorNumber);

enum FileOpenMode : int32_t
{
    kFileOpenRead = 0,
    kFileOpenWrite = 1,
    kFileOpenReadWrite = 2,
    kFileOpenAppend = 3,
};

enum FileSeekOrigin : int32_t
{
    kFileSeekBegin = 1,
    kFileSeekCurrent = 2,
    kFileSeekEnd = 3,
};

enum FileFlags : uint32_t
{
    kFileFlagTemporary = 1,
    kFileFlagBit1 = 2,
    kFileFlagBit2 = 4,
    kFileFlagDontBackup = 8,
};

enum EnumerationFilter : uint32_t
{
    kEnumerateAll = 0,
    kEnumerateSkipHiddenFiles = 0x02,
    kEnumerateSkipHiddenDirectories = 0x04,
    kEnumerateSkipFiles = 0x08,
    kEnumerateSkipDirectories = 0x10,
    kEnumerateSkipDotCvsAndBackup = 0x20,
    kEnumerateSkipTmpFiles = 0x40,
    kEnumerateSizeOnly = 0x80,
};

enum FileLockMode : int32_t
{
    kFileLockShared = 1,
    kFileLockExclusive = 2,
    kFileLockRelease = 8,
};

// 100-nanosecond ticks since 0001-01-01; 0 when not known.
typedef uint64_t FileTimeTicks;
const uint64_t kTicksAt1970 = 621355968000000000ULL;
const uint64_t kTicksPerSecond = 10000000ULL;
inline FileTimeTicks TicksFromUnixSeconds(int64_t seconds) { return static_cast<uint64_t>(seconds) * kTicksPerSecond + kTicksAt1970; }
inline int64_t UnixSecondsFromTicks(FileTimeTicks ticks) { return (static_cast<int64_t>(ticks) - static_cast<int64_t>(kTicksAt1970)) / static_cast<int64_t>(kTicksPerSecond); }

const size_t kFileSystemPathSize = 1040;
const size_t kFileSystemMaxPathLength = kFileSystemPathSize - 1;

struct FileEntryInfo
{
    char path[kFileSystemPathSize];
    FileTimeTicks lastModified;
    bool isDirectory;
    bool isSymbolicLink;
    bool isHidden;
};

// Enumeration results; records keep their addresses while the list grows.
typedef std::deque<FileEntryInfo> FileEntryInfoList;

// Shared by the enumerations of every handler: whether a name is dropped by the
// 0x20 (dot, "cvs", trailing "~") and 0x40 (".tmp" file) filter bits.
bool EnumerationSkipsName(const char* name, bool isDirectory, uint32_t filter);

class FileSystemHandler;
class FileAccessorHandler;

struct FileSystemEntry
{
    char path[kFileSystemPathSize];
    FileSystemHandler* handler;
    FileAccessorHandler* accessorHandler;
    void* handle;
    FileSystemError error;
    // Set when the caller's path did not fit: the entry is bound to no handler,
    // so an over-long path is refused instead of silently naming another file.
    bool pathTooLong;

    FileSystemEntry();
    explicit FileSystemEntry(const char* pathText);
    FileSystemEntry(const FileSystemEntry& other);
    FileSystemEntry& operator=(const FileSystemEntry& other);
    ~FileSystemEntry();

    void Set(const char* pathText);
    const char* GetPath() const { return path; }

    bool Exists();
    bool IsDirectory();
    bool IsExistingDirectory();
    bool CreateAsFile();
    bool CreateAsDirectory();
    bool Delete(bool recursive);
    bool SetFlags(uint32_t mask, uint32_t flags);
    bool IsLocked();
    bool GetUnderlyingFileRange(std::string& outPath, uint64_t& outOffset, uint64_t& outSize);
    uint64_t Size();
    bool Lock(int32_t mode, class FileAccessor* accessor);

    static const char* GetLastPathNameComponent(const char* pathText);

    // Copies path text into the entry's buffer; true when it fit.
    bool CopyPath(const char* pathText);
    void Reset();
};

// The open-file operations.
class FileAccessorHandler
{
public:
    FileAccessorHandler() = default;
    FileAccessorHandler(const FileAccessorHandler&) = delete;
    FileAccessorHandler& operator=(const FileAccessorHandler&) = delete;
    virtual ~FileAccessorHandler() = default;

    virtual bool Open(FileSystemEntry* entry, int32_t mode, uint32_t options) = 0;
    virtual bool ReadAt(FileSystemEntry* entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) = 0;
    virtual bool Read(FileSystemEntry* entry, uint64_t size, void* buffer, uint64_t* bytesRead) = 0;
    virtual bool WriteAt(FileSystemEntry* entry, uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten) = 0;
    virtual bool Write(FileSystemEntry* entry, uint64_t size, const void* data, uint64_t* bytesWritten) = 0;
    virtual bool Close(FileSystemEntry* entry) = 0;
    virtual bool Seek(FileSystemEntry* entry, int64_t offset, int32_t origin) = 0;
    virtual int64_t GetPosition(FileSystemEntry* entry) = 0;
    virtual bool SetLength(FileSystemEntry* entry, uint64_t size) = 0;
    virtual uint64_t Size(FileSystemEntry* entry) = 0;
};

struct FileSystemReservedValue
{
    uint8_t bytes[16];
};

class FileSystemHandler : public FileAccessorHandler
{
public:
    virtual bool Handles(const char* path) = 0;
    virtual std::string ToAbsolutePath(const char* path) = 0;
    virtual bool IsAbsolutePath(const char* path) = 0;
    virtual void BindEntry(FileSystemEntry* entry) = 0;
    virtual void UnbindEntry(FileSystemEntry* entry) = 0;
    virtual const char* GetName() = 0;
    virtual bool GetParentPath(const char* path, std::string& out);
    virtual const char* GetLastPathNameComponent(const char* path);
    virtual bool IsDirectory(FileSystemEntry* entry) = 0;
    virtual bool TestFlagBit2(FileSystemEntry* entry);
    virtual bool IsSymbolicLink(FileSystemEntry* entry);
    virtual bool IsReadOnly(FileSystemEntry* entry);
    virtual FileTimeTicks GetLastModified(FileSystemEntry* entry);
    virtual bool IsLocked(FileSystemEntry* entry);
    virtual bool ReservedQueryA(FileSystemEntry* entry, uint64_t value);
    virtual bool SetFlags(FileSystemEntry* entry, uint32_t mask, uint32_t flags);
    virtual bool CreateAsFile(FileSystemEntry* entry);
    virtual bool CreateAsDirectory(FileSystemEntry* entry) = 0;
    virtual bool Delete(FileSystemEntry* entry, bool recursive) = 0;
    virtual bool DeleteRecursive(FileSystemEntry* entry);
    virtual bool Canonicalize(FileSystemEntry* entry);
    virtual bool Lock(FileSystemEntry* entry, int32_t mode);
    virtual bool SetReadOnly(FileSystemEntry* entry, bool readOnly);
    virtual bool Copy(FileSystemEntry* from, FileSystemEntry* to);
    virtual bool Move(FileSystemEntry* from, FileSystemEntry* to);
    virtual FileSystemReservedValue ReservedQueryB(FileSystemEntry* entry);
    virtual bool CheckAccess(FileSystemEntry* entry, uint32_t accessFlags) = 0;
    virtual bool GetUnderlyingFileRange(FileSystemEntry* entry, std::string& outPath, uint64_t& outOffset, uint64_t& outSize) = 0;
    virtual bool Enumerate(FileSystemEntry* entry, FileEntryInfoList& records, bool recursive, uint64_t& total, uint32_t filter) = 0;
    virtual bool Touch(FileSystemEntry* entry);
    virtual bool SetLastModified(FileSystemEntry* entry, FileTimeTicks time);
    virtual bool Exists(FileSystemEntry* entry) = 0;
    virtual bool ReservedOperation(FileSystemEntry* entry);
    virtual bool ResolvesRelativePaths(const char* path);
    virtual std::string ReservedTextA();
    virtual std::string ReservedTextB();
};

// A file object that is not a path of any handler (memory files, archive nodes,
// script streams); an IFileAdapter entry lets a FileAccessor drive it.
class IFile
{
public:
    IFile() = default;
    IFile(const IFile&) = delete;
    IFile& operator=(const IFile&) = delete;
    virtual ~IFile() = default;

    virtual bool IsOpen() = 0;
    virtual bool Close() = 0;
    virtual bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) = 0;
    virtual bool Read(uint64_t size, void* buffer, uint64_t* bytesRead) = 0;
    virtual bool WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten) = 0;
    virtual bool Write(uint64_t size, const void* data, uint64_t* bytesWritten) = 0;
    virtual bool Seek(int64_t offset, int32_t origin) = 0;
    virtual int64_t GetPosition() = 0;
    virtual bool SetLength(uint64_t size) = 0;
    virtual uint64_t Size() = 0;
    virtual bool ReservedFileQuery() = 0;
};

// Cursor over one open file; owns a copy of the entry.
class FileAccessor
{
public:
    FileAccessor();
    FileAccessor(const FileAccessor&) = delete;
    FileAccessor& operator=(const FileAccessor&) = delete;
    virtual ~FileAccessor();

    bool Open(const FileSystemEntry& entry, int32_t mode, uint32_t options = 0);
    bool OpenPath(const char* path, int32_t mode, uint32_t options = 0);
    bool Read(uint64_t size, void* buffer, uint64_t* bytesRead);
    bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead);
    bool Write(uint64_t size, const void* data, uint64_t* bytesWritten);
    bool WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten);
    bool Seek(int64_t offset, int32_t origin);
    int64_t GetPosition();
    bool SetLength(uint64_t size);
    uint64_t Size();
    bool Close();

    FileSystemEntry& GetEntry() { return m_Entry; }
    bool IsOpenAttempted() const { return m_IsOpen; }

private:
    friend struct FileSystemEntry;
    FileSystemEntry m_Entry;
    bool m_IsOpen;
};

// Composes handlers; members are asked newest first.
class HandlerChain : public FileSystemHandler
{
public:
    HandlerChain() = default;
    void AddHandler(FileSystemHandler* handler);

    bool Open(FileSystemEntry* entry, int32_t mode, uint32_t options) override;
    bool ReadAt(FileSystemEntry*, uint64_t, uint64_t, void*, uint64_t*) override { return false; }
    bool Read(FileSystemEntry*, uint64_t, void*, uint64_t*) override { return false; }
    bool WriteAt(FileSystemEntry*, uint64_t, uint64_t, const void*, uint64_t*) override { return false; }
    bool Write(FileSystemEntry*, uint64_t, const void*, uint64_t*) override { return false; }
    bool Close(FileSystemEntry*) override { return true; }
    bool Seek(FileSystemEntry*, int64_t, int32_t) override { return false; }
    int64_t GetPosition(FileSystemEntry*) override { return 0; }
    bool SetLength(FileSystemEntry*, uint64_t) override { return false; }
    uint64_t Size(FileSystemEntry* entry) override;

    bool Handles(const char* path) override;
    std::string ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override;
    void BindEntry(FileSystemEntry* entry) override;
    void UnbindEntry(FileSystemEntry*) override {}
    const char* GetName() override { return "Chain"; }
    bool GetParentPath(const char* path, std::string& out) override;
    const char* GetLastPathNameComponent(const char* path) override;
    bool IsDirectory(FileSystemEntry* entry) override;
    bool TestFlagBit2(FileSystemEntry* entry) override;
    bool IsSymbolicLink(FileSystemEntry* entry) override;
    FileTimeTicks GetLastModified(FileSystemEntry* entry) override;
    bool IsLocked(FileSystemEntry* entry) override;
    bool ReservedQueryA(FileSystemEntry* entry, uint64_t value) override;
    bool SetFlags(FileSystemEntry* entry, uint32_t mask, uint32_t flags) override;
    bool CreateAsFile(FileSystemEntry* entry) override;
    bool CreateAsDirectory(FileSystemEntry* entry) override;
    bool Delete(FileSystemEntry* entry, bool recursive) override;
    bool DeleteRecursive(FileSystemEntry* entry) override;
    bool Canonicalize(FileSystemEntry* entry) override;
    bool Lock(FileSystemEntry* entry, int32_t mode) override;
    bool Copy(FileSystemEntry* from, FileSystemEntry* to) override;
    bool Move(FileSystemEntry* from, FileSystemEntry* to) override;
    FileSystemReservedValue ReservedQueryB(FileSystemEntry* entry) override;
    bool CheckAccess(FileSystemEntry* entry, uint32_t accessFlags) override;
    bool GetUnderlyingFileRange(FileSystemEntry* entry, std::string& outPath, uint64_t& outOffset, uint64_t& outSize) override;
    bool Enumerate(FileSystemEntry* entry, FileEntryInfoList& records, bool recursive, uint64_t& total, uint32_t filter) override;
    bool Touch(FileSystemEntry*) override { return false; }
    bool Exists(FileSystemEntry* entry) override;

private:
    FileSystemHandler* FirstExisting(FileSystemEntry* entry);
    std::vector<FileSystemHandler*> m_Members;
};

class LocalFileSystemiPhone;
class MemoryFileSystem;
class ArchiveFileSystem;

class VirtualFileSystem
{
public:
    VirtualFileSystem();
    ~VirtualFileSystem();
    VirtualFileSystem(const VirtualFileSystem&) = delete;
    VirtualFileSystem& operator=(const VirtualFileSystem&) = delete;

    FileSystemHandler* FindHandler(const char* path);
    bool Mount(FileSystemHandler* handler);
    bool Unmount(FileSystemHandler* handler);
    MemoryFileSystem* AcquireMemoryFileSystem();
    void ReleaseMemoryFileSystem();
    bool InstallPlayerDataArchive(const char* mountPoint, const char* archivePath);

    std::string ToAbsolutePath(const char* path);
    bool IsAbsolutePath(const char* path);
    static std::string SetCurrentDirectory(const char* path);
    static std::string GetCurrentDirectory();
    bool DeletePath(const char* path, bool recursive);
    bool Enumerate(const char* path, FileEntryInfoList& records, bool recursive, uint32_t filter);

    LocalFileSystemiPhone* GetLocalHandler() { return m_LocalHandler; }
    MemoryFileSystem* GetMemoryHandler() { return m_MemoryHandler; }
    ArchiveFileSystem* GetArchiveHandler() { return m_ArchiveHandler; }
    FileSystemHandler* GetRoot() { return m_Root; }
    std::string GetApplicationPath();
    std::string GetApplicationFolder();
    std::string GetLastErrorText();
    bool GetAvailableDiskSpace(const char* path, uint64_t& outBytes);

private:
    FileSystemHandler* m_Root;
    LocalFileSystemiPhone* m_LocalHandler;
    ArchiveFileSystem* m_ArchiveHandler;
    HandlerChain* m_Chain;
    MemoryFileSystem* m_MemoryHandler;
    std::vector<FileSystemHandler*> m_Mounted;
    std::shared_mutex m_MountLock;
    std::mutex m_MemoryMountMutex;
    int32_t m_MemoryMountCount;
};

// The registry; created on first use (or by the engine's start step).
VirtualFileSystem& GetFileSystem();
void CreateFileSystem();
void DestroyFileSystem();
// Whether the registry exists now (it does from first use until DestroyFileSystem).
bool FileSystemExists();

// Copy and move between any two entries, also across handlers.
enum FileCopyFlags : uint32_t
{
    kCopyDeleteDestinationFirst = 1,
    kMoveReplaceWithBackup = 2,
    kCopySkipExistingFiles = 4,
};
bool CopyFileOrDirectory(FileSystemEntry& from, FileSystemEntry& to, uint32_t flags);
bool MoveFileOrDirectory(FileSystemEntry& from, FileSystemEntry& to, uint32_t flags);
bool MoveByCopy(FileSystemEntry& from, FileSystemEntry& to, uint32_t flags);
