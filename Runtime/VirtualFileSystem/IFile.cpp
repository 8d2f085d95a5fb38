#include "Runtime/VirtualFileSystem/IFile.h"

IFileAdapter::~IFileAdapter() = default;

bool IFileAdapter::Open(FileSystemEntry* entry, int32_t, uint32_t)
{
    if (!m_File || !m_File->IsOpen())
        return false;
    entry->handle = m_File;
    return true;
}

bool IFileAdapter::ReadAt(FileSystemEntry*, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return m_File && m_File->ReadAt(position, size, buffer, bytesRead);
}
bool IFileAdapter::Read(FileSystemEntry*, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return m_File && m_File->Read(size, buffer, bytesRead);
}
bool IFileAdapter::WriteAt(FileSystemEntry*, uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    return m_File && m_File->WriteAt(position, size, data, bytesWritten);
}
bool IFileAdapter::Write(FileSystemEntry*, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    return m_File && m_File->Write(size, data, bytesWritten);
}
bool IFileAdapter::Seek(FileSystemEntry*, int64_t offset, int32_t origin) { return m_File && m_File->Seek(offset, origin); }
int64_t IFileAdapter::GetPosition(FileSystemEntry*) { return m_File ? m_File->GetPosition() : 0; }
bool IFileAdapter::SetLength(FileSystemEntry*, uint64_t size) { return m_File && m_File->SetLength(size); }
uint64_t IFileAdapter::Size(FileSystemEntry*) { return m_File ? m_File->Size() : 0; }

bool IFileAdapter::Close(FileSystemEntry* entry)
{
    bool result = true;
    if (m_OwnsFile && m_File)
    {
        result = m_File->Close();
        delete m_File;
    }
    m_File = nullptr;
    entry->handle = nullptr;
    entry->accessorHandler = nullptr;
    delete this;
    return result;
}

FileSystemEntry MakeFileEntryForIFile(IFile* file, bool ownsFile)
{
    FileSystemEntry entry;
    entry.accessorHandler = new IFileAdapter(file, ownsFile);
    return entry;
}
