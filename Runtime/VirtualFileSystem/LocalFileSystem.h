#pragma once
// The device's own file system over POSIX calls.

#include "Runtime/VirtualFileSystem/FileSystem.h"

class LocalFileSystemHandler : public FileSystemHandler
{
public:
    virtual std::string GetApplicationPath() = 0;
    virtual std::string GetApplicationFolder() = 0;
    virtual std::string GetManagedFolder() = 0;
    virtual std::string GetDataFolder() = 0;
    virtual std::string GetApplicationPathAlias() = 0;
    virtual std::string GetCachesFolder() = 0;
    virtual std::string GetLibraryFolder() = 0;
    virtual std::string GetUserConfigFolder() = 0;
    virtual std::string ReservedTextC() = 0;
    virtual std::string GetLastErrorText() = 0;
    virtual uint64_t ReservedQueryC() = 0;
    virtual bool GetAvailableDiskSpace(const char* path, uint64_t& outBytes) = 0;
};

class LocalFileSystemPosix : public LocalFileSystemHandler
{
public:
    bool Open(FileSystemEntry* entry, int32_t mode, uint32_t options) override;
    bool ReadAt(FileSystemEntry* entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(FileSystemEntry* entry, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(FileSystemEntry* entry, uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Write(FileSystemEntry* entry, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Close(FileSystemEntry* entry) override;
    bool Seek(FileSystemEntry* entry, int64_t offset, int32_t origin) override;
    int64_t GetPosition(FileSystemEntry* entry) override;
    bool SetLength(FileSystemEntry* entry, uint64_t size) override;
    uint64_t Size(FileSystemEntry* entry) override;

    bool Handles(const char*) override { return true; }
    std::string ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override;
    void BindEntry(FileSystemEntry* entry) override;
    void UnbindEntry(FileSystemEntry*) override {}
    const char* GetName() override { return "Local"; }
    bool GetParentPath(const char* path, std::string& out) override;
    const char* GetLastPathNameComponent(const char* path) override;
    bool IsDirectory(FileSystemEntry* entry) override;
    bool TestFlagBit2(FileSystemEntry*) override { return false; }
    bool IsSymbolicLink(FileSystemEntry* entry) override;
    bool IsReadOnly(FileSystemEntry* entry) override;
    FileTimeTicks GetLastModified(FileSystemEntry* entry) override;
    bool IsLocked(FileSystemEntry* entry) override;
    bool SetFlags(FileSystemEntry*, uint32_t, uint32_t) override { return true; }
    bool CreateAsFile(FileSystemEntry* entry) override;
    bool CreateAsDirectory(FileSystemEntry* entry) override;
    bool Delete(FileSystemEntry* entry, bool recursive) override;
    bool Canonicalize(FileSystemEntry* entry) override;
    bool Lock(FileSystemEntry* entry, int32_t mode) override;
    bool SetReadOnly(FileSystemEntry* entry, bool readOnly) override;
    bool Copy(FileSystemEntry* from, FileSystemEntry* to) override;
    bool Move(FileSystemEntry* from, FileSystemEntry* to) override;
    bool CheckAccess(FileSystemEntry* entry, uint32_t accessFlags) override;
    bool GetUnderlyingFileRange(FileSystemEntry* entry, std::string& outPath, uint64_t& outOffset, uint64_t& outSize) override;
    bool Enumerate(FileSystemEntry* entry, FileEntryInfoList& records, bool recursive, uint64_t& total, uint32_t filter) override;
    bool Touch(FileSystemEntry* entry) override;
    bool SetLastModified(FileSystemEntry* entry, FileTimeTicks time) override;
    bool Exists(FileSystemEntry* entry) override;
    bool ResolvesRelativePaths(const char*) override { return true; }

    std::string GetApplicationPath() override;
    std::string GetApplicationFolder() override;
    std::string GetManagedFolder() override;
    std::string GetDataFolder() override;
    std::string GetApplicationPathAlias() override;
    std::string GetCachesFolder() override;
    std::string GetLibraryFolder() override;
    std::string GetUserConfigFolder() override;
    std::string ReservedTextC() override { return std::string(); }
    std::string GetLastErrorText() override { return std::string(); }
    uint64_t ReservedQueryC() override { return 0; }
    bool GetAvailableDiskSpace(const char* path, uint64_t& outBytes) override;

    // The process-wide application path that GetApplicationPath answers.
    static void SetApplicationPath(const char* path);

private:
    const std::string& HomeDirectory();
    std::string m_HomeDirectory;
    bool m_HomeDirectoryKnown = false;
};

// The class the registry creates: platform folders come from the host, file
// flags map onto the backup-exclusion attribute.
class LocalFileSystemiPhone : public LocalFileSystemPosix
{
public:
    bool SetFlags(FileSystemEntry* entry, uint32_t mask, uint32_t flags) override;
    std::string GetApplicationPath() override;
    std::string GetApplicationFolder() override;
    std::string GetCachesFolder() override;
    std::string GetLibraryFolder() override;

    // The host's platform folders. Until the host layer provides them they are
    // the application path, and the user configuration folder's "Library" and
    // "Library/Caches"; tests and the host may set them.
    static void SetHostFolders(const char* bundlePath, const char* libraryPath, const char* cachesPath);
};

// The backup-exclusion extended attribute (with the "user." prefix Linux needs).
extern const char* const kBackupExclusionAttribute;
