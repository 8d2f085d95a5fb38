#include "Runtime/VirtualFileSystem/ManagedStreamFile.h"

#include "Runtime/VirtualFileSystem/IFile.h"
#include "Runtime/VirtualFileSystem/Internal/VfsLog.h"

#include <algorithm>
#include <cstring>

static const char* kStreamSource = "Runtime/VirtualFileSystem/ManagedStreamFile";

ManagedStreamFile::ManagedStreamFile(IManagedStream* stream, int32_t bufferSize)
    : m_Stream(stream), m_BufferData(nullptr), m_BufferCreated(false), m_BufferSize(bufferSize > 0 ? bufferSize : 32768), m_BufferStart(0),
      m_BufferedBytes(0), m_Position(0), m_StreamPosition(0), m_CachedSize(0)
{
}

ManagedStreamFile::~ManagedStreamFile()
{
    Close();
    delete m_Stream;
}

bool ManagedStreamFile::IsOpen() { return m_Stream && m_Stream->IsValid(); }

bool ManagedStreamFile::Close()
{
    if (m_Stream)
        m_Stream->Release();
    m_BufferData = nullptr;
    m_BufferCreated = false;
    m_BufferedBytes = 0;
    return true;
}

bool ManagedStreamFile::ReadChunk(int32_t count, int32_t& outRead)
{
    outRead = 0;
    if (!m_Stream || !m_Stream->HasReadMethod() || !m_Stream->IsValid())
    {
        VFS_LOG_ERROR(kStreamSource, "ManagedStreamFile: Stream Read method is not valid");
        return false;
    }
    if (!m_BufferCreated)
    {
        uint8_t* data = m_Stream->CreateBuffer(m_BufferSize);
        if (!data)
        {
            VFS_LOG_ERROR(kStreamSource, "ManagedStreamFile: failed to allocate managed read buffer %dKB %dB", m_BufferSize / 1024, m_BufferSize);
            return false;
        }
        m_BufferCreated = true;
        m_BufferData = nullptr;
        m_NewBuffer = data;
    }
    if (count == 0)
        return false;
    int32_t got = -1;
    if (!m_Stream->Read(count, &got))
        return false;
    if (got > count)
    {
        VFS_LOG_ERROR(kStreamSource, "ManagedStreamFile: stream Read returned more bytes read %d than requested %d", got, count);
        return false;
    }
    if (got <= 0)
        return false;
    m_BufferData = m_NewBuffer;
    outRead = got;
    return true;
}

bool ManagedStreamFile::Refill(uint64_t position)
{
    if (!m_BufferData || position != m_StreamPosition)
    {
        int64_t newPosition = -1;
        if (!m_Stream || !m_Stream->HasSeekMethod() || !m_Stream->IsValid())
        {
            VFS_LOG_ERROR(kStreamSource, "ManagedStreamFile: Stream Seek method is not valid");
            m_BufferedBytes = 0;
            return false;
        }
        if (!m_Stream->Seek(static_cast<int64_t>(position), 0, &newPosition) || newPosition < 0)
        {
            m_BufferedBytes = 0;
            return false;
        }
        m_StreamPosition = static_cast<uint64_t>(newPosition);
        m_Position = m_StreamPosition;
    }
    int32_t got = 0;
    if (!ReadChunk(m_BufferSize, got))
    {
        m_BufferedBytes = 0;
        return false;
    }
    m_BufferStart = m_StreamPosition;
    m_Position = m_StreamPosition + static_cast<uint64_t>(got);
    m_StreamPosition += static_cast<uint64_t>(got);
    m_BufferedBytes = static_cast<uint64_t>(got);
    return true;
}

bool ManagedStreamFile::ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    if (bytesRead)
        *bytesRead = 0;
    if (size == 0)
        return true;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    uint64_t total = 0;
    for (;;)
    {
        uint64_t n = 0;
        if (m_BufferData && position >= m_BufferStart && m_BufferedBytes > position - m_BufferStart)
        {
            uint64_t offset = position - m_BufferStart;
            m_Position = position;
            n = std::min(m_BufferedBytes - offset, size);
            memcpy(out, m_BufferData + offset, static_cast<size_t>(n));
            m_Position += n;
        }
        total += n;
        size -= n;
        if (size == 0)
        {
            if (bytesRead)
                *bytesRead = total;
            return true;
        }
        position += n;
        out += n;
        if (!Refill(position))
        {
            if (bytesRead)
                *bytesRead = total;
            return total != 0;
        }
    }
}

bool ManagedStreamFile::Read(uint64_t size, void* buffer, uint64_t* bytesRead) { return ReadAt(m_Position, size, buffer, bytesRead); }

bool ManagedStreamFile::Seek(int64_t offset, int32_t origin)
{
    int64_t target;
    switch (origin)
    {
        case kFileSeekEnd: target = static_cast<int64_t>(Size()) + offset; break;
        case kFileSeekCurrent: target = static_cast<int64_t>(m_Position) + offset; break;
        case kFileSeekBegin: target = offset; break;
        default: target = static_cast<int64_t>(m_Position); break;
    }
    m_Position = target < 0 ? 0 : static_cast<uint64_t>(target);
    return true;
}

uint64_t ManagedStreamFile::Size()
{
    if (m_CachedSize != 0)
        return m_CachedSize;
    if (!m_Stream || !m_Stream->HasSizeMethod() || !m_Stream->IsValid())
    {
        VFS_LOG_ERROR(kStreamSource, "ManagedStreamFile: Stream Size method is not valid");
        return 0;
    }
    int64_t size = -1;
    if (!m_Stream->GetSize(&size) || size < 0)
        return 0;
    m_CachedSize = static_cast<uint64_t>(size);
    return m_CachedSize;
}

FileSystemEntry CreateManagedStreamFileEntry(IManagedStream* stream, int32_t bufferSize)
{
    return MakeFileEntryForIFile(new ManagedStreamFile(stream, bufferSize), true);
}
