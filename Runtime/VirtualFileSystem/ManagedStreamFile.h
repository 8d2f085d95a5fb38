#pragma once
// Reads a script-side stream object as a read-only file, through a script-side
// byte buffer so that the engine can read at any position with few calls.

#include "Runtime/VirtualFileSystem/FileSystem.h"

// The script stream as the runtime's core method table reaches it: its read,
// seek and size methods (each call runs inside an execution scope and reports a
// script exception as failure), the strong handles on the stream and on the
// byte buffer, and the buffer's creation.
class IManagedStream
{
public:
    virtual ~IManagedStream() = default;
    virtual bool IsValid() = 0; // the strong handle on the stream is held
    virtual bool HasReadMethod() = 0;
    virtual bool HasSeekMethod() = 0;
    virtual bool HasSizeMethod() = 0;
    // Creates the byte array of `size` elements and holds it; its first element, or null.
    virtual uint8_t* CreateBuffer(int32_t size) = 0;
    // read (buffer, 0, count, stream, out bytes read); false when it raised.
    virtual bool Read(int32_t count, int32_t* bytesRead) = 0;
    // seek (offset, script origin 0 begin / 1 current / 2 end, stream, out position).
    virtual bool Seek(int64_t offset, int32_t scriptOrigin, int64_t* newPosition) = 0;
    virtual bool GetSize(int64_t* size) = 0;
    // Releases both handles.
    virtual void Release() = 0;
};

class ManagedStreamFile : public IFile
{
public:
    // Takes ownership of `stream`; a buffer size of 0 means 32768 bytes.
    ManagedStreamFile(IManagedStream* stream, int32_t bufferSize);
    ~ManagedStreamFile() override;

    bool IsOpen() override;
    bool Close() override;
    bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(uint64_t, uint64_t, const void*, uint64_t*) override { return false; }
    bool Write(uint64_t, const void*, uint64_t*) override { return false; }
    bool Seek(int64_t offset, int32_t origin) override;
    int64_t GetPosition() override { return static_cast<int64_t>(m_Position); }
    bool SetLength(uint64_t) override { return false; }
    uint64_t Size() override;
    bool ReservedFileQuery() override { return false; }

private:
    bool Refill(uint64_t position);
    bool ReadChunk(int32_t count, int32_t& outRead);

    IManagedStream* m_Stream;
    uint8_t* m_BufferData;
    uint8_t* m_NewBuffer = nullptr;
    bool m_BufferCreated;
    int32_t m_BufferSize;
    uint64_t m_BufferStart;
    uint64_t m_BufferedBytes;
    uint64_t m_Position;
    uint64_t m_StreamPosition;
    uint64_t m_CachedSize;
};

FileSystemEntry CreateManagedStreamFileEntry(IManagedStream* stream, int32_t bufferSize);
