#pragma once
// Files and folders that exist only in memory, under a prefix ("mem:/").
// Keys are case-insensitive; copies share their data until one is written.

#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFile.h"

#include <map>

class MemoryFileSystem : public FileSystemHandler
{
public:
    explicit MemoryFileSystem(const char* prefix);
    ~MemoryFileSystem() override;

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

    bool Handles(const char* path) override;
    std::string ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override;
    void BindEntry(FileSystemEntry* entry) override;
    void UnbindEntry(FileSystemEntry*) override {}
    const char* GetName() override { return "Memory"; }
    bool GetParentPath(const char* path, std::string& out) override;
    const char* GetLastPathNameComponent(const char* path) override;
    bool IsDirectory(FileSystemEntry* entry) override;
    bool TestFlagBit2(FileSystemEntry* entry) override;
    bool IsSymbolicLink(FileSystemEntry*) override { return false; }
    FileTimeTicks GetLastModified(FileSystemEntry* entry) override;
    bool IsLocked(FileSystemEntry* entry) override;
    bool ReservedQueryA(FileSystemEntry*, uint64_t) override { return false; }
    bool SetFlags(FileSystemEntry* entry, uint32_t mask, uint32_t flags) override;
    bool CreateAsFile(FileSystemEntry* entry) override;
    bool CreateAsDirectory(FileSystemEntry* entry) override;
    bool Delete(FileSystemEntry* entry, bool recursive) override;
    bool DeleteRecursive(FileSystemEntry*) override { return false; }
    bool Canonicalize(FileSystemEntry*) override { return false; }
    bool Lock(FileSystemEntry*, int32_t) override { return false; }
    bool Copy(FileSystemEntry* from, FileSystemEntry* to) override;
    bool Move(FileSystemEntry* from, FileSystemEntry* to) override;
    FileSystemReservedValue ReservedQueryB(FileSystemEntry*) override { return FileSystemReservedValue{}; }
    bool CheckAccess(FileSystemEntry*, uint32_t) override { return false; }
    bool GetUnderlyingFileRange(FileSystemEntry*, std::string&, uint64_t&, uint64_t&) override { return false; }
    bool Enumerate(FileSystemEntry* entry, FileEntryInfoList& records, bool recursive, uint64_t& total, uint32_t filter) override;
    bool Touch(FileSystemEntry*) override { return false; }
    bool Exists(FileSystemEntry* entry) override;

    std::string KeyOf(const char* path) const;

private:
    enum NodeState : int32_t
    {
        kNodeOpenRead = 1,
        kNodeOpenWrite = 2,
        kNodeClosed = 8,
    };
    struct Node
    {
        MemoryFileData* data = nullptr;
        FileTimeTicks time = 0;
        int32_t state = kNodeClosed;
        uint32_t flags = 0;
        bool shared = false;
        std::string name;
    };
    typedef std::map<std::string, Node*> NodeMap;

    Node* FindNode(const std::string& key);
    Node* FindOrCreateNode(const char* path, bool asFolder);
    void RemoveNode(NodeMap::iterator it);
    static MemoryFile* OpenFileOf(FileSystemEntry* entry) { return static_cast<MemoryFile*>(entry->handle); }

    NodeMap m_Nodes;
    std::recursive_mutex m_Mutex;
    std::string m_Prefix;
};
