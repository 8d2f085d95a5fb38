#pragma once
// Serves the nodes of mounted archives as read-only files and folders.

#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"

#include <map>
#include <unordered_map>

class ArchiveFileSystem : public FileSystemHandler
{
public:
    explicit ArchiveFileSystem(const char* mountPoint);
    ~ArchiveFileSystem() override;

    bool MountArchive(const char* archivePath, const char* mountPrefix);
    bool AddReader(ArchiveStorageReader* reader);
    bool RemoveReader(ArchiveStorageReader* reader);
    bool HasReaders();
    bool FindNode(const char* path, ArchiveStorageReader*& outReader, const ArchiveStorageNode*& outNode);
    std::string StripMountPrefix(const char* path);
    const std::string& GetMountPoint() const { return m_MountPoint; }

    bool Open(FileSystemEntry* entry, int32_t mode, uint32_t options) override;
    bool ReadAt(FileSystemEntry* entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(FileSystemEntry* entry, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(FileSystemEntry* entry, uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Write(FileSystemEntry* entry, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Close(FileSystemEntry* entry) override;
    bool Seek(FileSystemEntry* entry, int64_t offset, int32_t origin) override;
    int64_t GetPosition(FileSystemEntry* entry) override;
    bool SetLength(FileSystemEntry*, uint64_t) override { return false; }
    uint64_t Size(FileSystemEntry* entry) override;

    bool Handles(const char* path) override;
    std::string ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override { return Handles(path); }
    void BindEntry(FileSystemEntry* entry) override;
    void UnbindEntry(FileSystemEntry*) override {}
    const char* GetName() override { return "Archive"; }
    bool GetParentPath(const char* path, std::string& out) override;
    const char* GetLastPathNameComponent(const char* path) override { return path; }
    bool IsDirectory(FileSystemEntry* entry) override;
    bool TestFlagBit2(FileSystemEntry*) override { return false; }
    bool IsSymbolicLink(FileSystemEntry*) override { return false; }
    FileTimeTicks GetLastModified(FileSystemEntry*) override { return 0; }
    bool IsLocked(FileSystemEntry*) override { return false; }
    bool ReservedQueryA(FileSystemEntry*, uint64_t) override { return false; }
    bool SetFlags(FileSystemEntry*, uint32_t, uint32_t) override { return false; }
    bool CreateAsFile(FileSystemEntry*) override { return false; }
    bool CreateAsDirectory(FileSystemEntry*) override { return false; }
    bool Delete(FileSystemEntry*, bool) override { return false; }
    bool DeleteRecursive(FileSystemEntry*) override { return false; }
    bool Canonicalize(FileSystemEntry*) override { return false; }
    bool Lock(FileSystemEntry*, int32_t) override { return false; }
    bool Copy(FileSystemEntry*, FileSystemEntry*) override { return false; }
    FileSystemReservedValue ReservedQueryB(FileSystemEntry*) override { return FileSystemReservedValue{}; }
    bool CheckAccess(FileSystemEntry*, uint32_t) override { return false; }
    bool GetUnderlyingFileRange(FileSystemEntry* entry, std::string& outPath, uint64_t& outOffset, uint64_t& outSize) override;
    bool Enumerate(FileSystemEntry* entry, FileEntryInfoList& records, bool recursive, uint64_t& total, uint32_t filter) override;
    bool Touch(FileSystemEntry*) override { return false; }
    bool Exists(FileSystemEntry* entry) override;
    bool ResolvesRelativePaths(const char*) override { return false; }

private:
    struct NodeRef
    {
        ArchiveStorageReader* reader;
        const ArchiveStorageNode* node;
    };
    bool HandlesLocked(const char* path);
    std::string StripMountPrefixLocked(const char* path);
    const NodeRef* FindNodeLocked(const char* path);
    void AddReaderLocked(ArchiveStorageReader* reader);
    static ArchiveReadFile* OpenFileOf(FileSystemEntry* entry) { return static_cast<ArchiveReadFile*>(entry->handle); }

    std::string m_MountPoint;
    std::vector<ArchiveStorageReader*> m_Readers;
    std::unordered_map<std::string, ArchiveStorageReader*> m_MountedArchives;
    std::map<std::string, NodeRef> m_NodeIndex;
    std::recursive_mutex m_Mutex;
};
