#pragma once
// Read-only file system over the application's data assets, mounted under a
// prefix ("res:"): the prefix followed by an asset's name, with or without a
// "/" between them, opens the data asset of that name.
#include "Runtime/VirtualFileSystem/FileSystem.h"

#include <string>

class AssetCatalogFileSystemHandler : public FileSystemHandler
{
public:
    explicit AssetCatalogFileSystemHandler(const char* prefix);
    ~AssetCatalogFileSystemHandler() override;

    bool Open(FileSystemEntry* entry, int32_t mode, uint32_t options) override;
    bool ReadAt(FileSystemEntry* entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(FileSystemEntry* entry, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(FileSystemEntry*, uint64_t, uint64_t, const void*, uint64_t*) override { return false; }
    bool Write(FileSystemEntry*, uint64_t, const void*, uint64_t*) override { return false; }
    bool Close(FileSystemEntry* entry) override;
    bool Seek(FileSystemEntry* entry, int64_t offset, int32_t origin) override;
    int64_t GetPosition(FileSystemEntry* entry) override;
    bool SetLength(FileSystemEntry*, uint64_t) override { return false; }
    uint64_t Size(FileSystemEntry* entry) override;

    bool Handles(const char* path) override;
    std::string ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override;
    void BindEntry(FileSystemEntry* entry) override;
    void UnbindEntry(FileSystemEntry*) override {}
    const char* GetName() override { return "AssetCatalog"; }
    bool IsDirectory(FileSystemEntry*) override { return false; }
    bool CreateAsDirectory(FileSystemEntry*) override { return false; }
    bool Delete(FileSystemEntry*, bool) override { return false; }
    bool Lock(FileSystemEntry*, int32_t) override { return true; }
    bool CheckAccess(FileSystemEntry* entry, uint32_t) override { return Exists(entry); }
    bool GetUnderlyingFileRange(FileSystemEntry* entry, std::string&, uint64_t&, uint64_t&) override;
    bool Enumerate(FileSystemEntry*, FileEntryInfoList&, bool, uint64_t&, uint32_t) override { return false; }
    bool Exists(FileSystemEntry* entry) override;

    // The asset name of a path: the prefix's characters skipped as far as they
    // match, then any "/".
    std::string RelativePath(const char* path) const;

private:
    std::string m_Prefix;
};
