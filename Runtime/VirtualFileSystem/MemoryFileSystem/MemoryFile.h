#pragma once

#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileData.h"

// The IFile over one MemoryFileData.
class MemoryFile : public IFile
{
public:
    // Takes a reference to `data`; without data the file makes its own
    // multi-block data (blocks of 8192 bytes).
    MemoryFile(MemoryFileData* data, int32_t mode);
    ~MemoryFile() override;

    bool IsOpen() override { return m_Data != nullptr; }
    bool Close() override;
    bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Write(uint64_t size, const void* data, uint64_t* bytesWritten) override;
    // Origin 3 counts back from the end: size - offset.
    bool Seek(int64_t offset, int32_t origin) override;
    int64_t GetPosition() override { return static_cast<int64_t>(m_Position); }
    bool SetLength(uint64_t size) override;
    uint64_t Size() override { return m_Data ? m_Data->GetSize() : 0; }
    bool ReservedFileQuery() override { return true; }

    MemoryFileData* GetData() { return m_Data; }

private:
    MemoryFileData* m_Data;
    int32_t m_Mode;
    uint64_t m_Position;
};

// Wraps a caller's buffer as a file entry that a FileAccessor can open.
FileSystemEntry CreateMemoryFileEntry(int32_t mode, void* buffer, uint64_t length, bool takeOwnership);
