#pragma once
// Makes the nodes of loaded asset bundles reachable under the bundle mount
// point ("archive:/"): entries bound to its paths are rebound to the archive
// handler that holds the bytes.

#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveFileSystem.h"

#include <unordered_map>

class AssetBundleFileSystem : public FileSystemHandler
{
public:
    explicit AssetBundleFileSystem(const char* mountPoint);
    ~AssetBundleFileSystem() override;

    bool MountArchiveReader(ArchiveStorageReader* reader);
    bool UnmountArchiveReader(ArchiveStorageReader* reader);
    bool IsMounted() const { return m_IsMounted; }
    ArchiveFileSystem* GetArchiveHandler() { return m_ArchiveHandler; }
    // Sends one path below the mount point to another path.
    void AddRedirect(const char* relativePath, const char* targetPath);
    void RemoveRedirect(const char* relativePath);

    bool Open(FileSystemEntry*, int32_t, uint32_t) override { return false; }
    bool ReadAt(FileSystemEntry*, uint64_t, uint64_t, void*, uint64_t*) override { return false; }
    bool Read(FileSystemEntry*, uint64_t, void*, uint64_t*) override { return false; }
    bool WriteAt(FileSystemEntry*, uint64_t, uint64_t, const void*, uint64_t*) override { return false; }
    bool Write(FileSystemEntry*, uint64_t, const void*, uint64_t*) override { return false; }
    bool Close(FileSystemEntry*) override { return false; }
    bool Seek(FileSystemEntry*, int64_t, int32_t) override { return false; }
    int64_t GetPosition(FileSystemEntry*) override { return 0; }
    bool SetLength(FileSystemEntry*, uint64_t) override { return false; }
    uint64_t Size(FileSystemEntry*) override { return 0; }

    bool Handles(const char* path) override;
    std::string ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override { return Handles(path); }
    void BindEntry(FileSystemEntry* entry) override;
    void UnbindEntry(FileSystemEntry*) override {}
    const char* GetName() override { return "ArchiveRedirect"; }
    bool IsDirectory(FileSystemEntry*) override { return false; }
    bool ReservedQueryA(FileSystemEntry*, uint64_t) override { return false; }
    bool SetFlags(FileSystemEntry*, uint32_t, uint32_t) override { return false; }
    bool CreateAsFile(FileSystemEntry*) override { return false; }
    bool CreateAsDirectory(FileSystemEntry*) override { return false; }
    bool Delete(FileSystemEntry*, bool) override { return false; }
    bool CheckAccess(FileSystemEntry* entry, uint32_t) override
    {
        entry->error = kFileSystemErrorNotSupported;
        return false;
    }
    bool GetUnderlyingFileRange(FileSystemEntry* entry, std::string& outPath, uint64_t& outOffset, uint64_t& outSize) override;
    bool Enumerate(FileSystemEntry*, FileEntryInfoList&, bool, uint64_t&, uint32_t) override { return false; }
    bool Exists(FileSystemEntry*) override { return false; }

private:
    std::string RelativePath(const char* path) const;
    void IdleCheck();

    std::unordered_map<std::string, std::string> m_Redirects;
    ArchiveFileSystem* m_ArchiveHandler;
    std::string m_MountPoint;
    bool m_IsMounted;
};

// The process-wide instance on the bundle mount point ("archive:/").
AssetBundleFileSystem* GetAssetBundleFileSystem();
void DestroyAssetBundleFileSystem();
extern const char* const kAssetBundleMountPoint;
