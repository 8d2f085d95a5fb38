#pragma once
// File: one open file by path, with a read/write position. Opening reports
// failure by result only (callers word their own messages).

#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/File/CoreFileSystem.h"

enum FileOpenFlags
{
    kFileOpenFlagNone = 0,
    // Retry a failed open up to four more times, 0.2 s apart.
    kFileOpenFlagRetry = 2,
};

class File
{
public:
    File() : m_Handle(nullptr), m_Position(0), m_Path(kMemResource) {}
    ~File() { Close(); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Mode 0 read, 1 write, 2 read-write, 3 append.
    bool Open(const core::string& path, int mode, int flags = kFileOpenFlagNone);
    bool Open(const char* path, int mode, int flags = kFileOpenFlagNone) { return Open(core::string(path, kMemResource), mode, flags); }
    // Logs "Closing file <path>" when the close fails; always releases the file.
    bool Close();

    // Reads at a position until size bytes arrived, a read failed or returned
    // nothing; returns the bytes read and leaves the position after them.
    size_t Read(uint64_t position, void* buffer, size_t size);
    size_t Read(void* buffer, size_t size) { return Read(m_Position, buffer, size); }
    // One write at the current position; returns the bytes written.
    size_t Write(const void* buffer, size_t size);
    // True only when every byte was written.
    bool WriteAll(const void* buffer, size_t size) { return Write(buffer, size) == size; }
    // Origin 1 begin, 2 current, 3 end.
    bool Seek(int64_t offset, int origin);
    uint64_t GetPosition() const { return m_Position; }
    // 1 shared, 2 exclusive, 8 release; never waits.
    bool Lock(int mode);
    uint64_t GetFileLength();
    bool IsOpen() const { return m_Handle != nullptr; }
    const core::string& GetPath() const { return m_Path; }

private:
    CoreFileSystem::Handle m_Handle;
    uint64_t m_Position;
    core::string m_Path;
};
