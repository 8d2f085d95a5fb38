#pragma once
// Lets a FileAccessor drive a single IFile that is not a path of any handler.

#include "Runtime/VirtualFileSystem/FileSystem.h"

class IFileAdapter : public FileAccessorHandler
{
public:
    IFileAdapter(IFile* file, bool ownsFile) : m_File(file), m_OwnsFile(ownsFile) {}
    ~IFileAdapter() override;

    bool Open(FileSystemEntry* entry, int32_t mode, uint32_t options) override;
    bool ReadAt(FileSystemEntry* entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(FileSystemEntry* entry, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(FileSystemEntry* entry, uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Write(FileSystemEntry* entry, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    // Ends the adapter: the owned file is closed and destroyed, then the adapter
    // itself; the entry's handle and accessorHandler are cleared.
    bool Close(FileSystemEntry* entry) override;
    bool Seek(FileSystemEntry* entry, int64_t offset, int32_t origin) override;
    int64_t GetPosition(FileSystemEntry* entry) override;
    bool SetLength(FileSystemEntry* entry, uint64_t size) override;
    uint64_t Size(FileSystemEntry* entry) override;

    IFile* GetFile() { return m_File; }

private:
    IFile* m_File;
    bool m_OwnsFile;
};

// An entry with an empty path whose open-file operations go to `file` through a
// new adapter. Open it with a FileAccessor; closing it ends the adapter. An
// entry that is never opened and closed leaks its adapter, as the caller chose
// not to use it.
FileSystemEntry MakeFileEntryForIFile(IFile* file, bool ownsFile);
