#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFile.h"

#include "Runtime/VirtualFileSystem/IFile.h"

MemoryFile::MemoryFile(MemoryFileData* data, int32_t mode)
    : m_Data(data), m_Mode(mode), m_Position(0)
{
    if (m_Data)
        m_Data->AddRef();
    else
        m_Data = new MultiBlocksMemoryFileData(8192);
}

MemoryFile::~MemoryFile() { Close(); }

bool MemoryFile::Close()
{
    if (m_Data)
        m_Data->Release();
    m_Data = nullptr;
    return true;
}

bool MemoryFile::ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    if (bytesRead)
        *bytesRead = 0;
    if (!m_Data || (m_Mode != kFileOpenRead && m_Mode != kFileOpenReadWrite))
        return false;
    uint64_t n = m_Data->Read(position, size, buffer);
    if (bytesRead)
        *bytesRead = n;
    if (n > 0)
    {
        m_Position = position + n;
        return true;
    }
    return position <= m_Data->GetSize();
}

bool MemoryFile::Read(uint64_t size, void* buffer, uint64_t* bytesRead) { return ReadAt(m_Position, size, buffer, bytesRead); }

bool MemoryFile::WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    if (bytesWritten)
        *bytesWritten = 0;
    if (!m_Data || m_Mode == kFileOpenRead)
        return false;
    uint64_t n = m_Data->Write(position, size, data);
    m_Position = position + n;
    if (bytesWritten)
        *bytesWritten = n;
    return true;
}

bool MemoryFile::Write(uint64_t size, const void* data, uint64_t* bytesWritten) { return WriteAt(m_Position, size, data, bytesWritten); }

bool MemoryFile::Seek(int64_t offset, int32_t origin)
{
    if (!m_Data)
        return false;
    int64_t size = static_cast<int64_t>(m_Data->GetSize());
    int64_t target;
    switch (origin)
    {
        case kFileSeekBegin: target = offset; break;
        case kFileSeekCurrent: target = static_cast<int64_t>(m_Position) + offset; break;
        case kFileSeekEnd: target = size - offset; break; // counts back from the end
        default: return false;
    }
    if (target < 0 || target > size)
        return false;
    m_Position = static_cast<uint64_t>(target);
    return true;
}

bool MemoryFile::SetLength(uint64_t size)
{
    if (!m_Data || m_Mode == kFileOpenRead)
        return false;
    m_Data->SetSize(size);
    return true;
}

FileSystemEntry CreateMemoryFileEntry(int32_t mode, void* buffer, uint64_t length, bool takeOwnership)
{
    MemoryFileData* data = new SingleBlockMemoryFileData(buffer, length, takeOwnership);
    MemoryFile* file = new MemoryFile(data, mode);
    data->Release(); // the file holds the only reference now
    return MakeFileEntryForIFile(file, true);
}
