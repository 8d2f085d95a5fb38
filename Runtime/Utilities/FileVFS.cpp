#include "Runtime/Utilities/File.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/Thread.h"

bool File::Open(const core::string& path, int mode, int flags)
{
    Close();
    m_Position = 0;
    CoreFileSystem& fs = GetCoreFileSystem();
    core::string absolute = fs.ToAbsolutePath(path.c_str());
    const int attempts = (flags & kFileOpenFlagRetry) ? 5 : 1;
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        if (attempt > 0)
            Thread::Sleep(0.2);
        int32_t error = 0;
        m_Handle = fs.Open(absolute.c_str(), mode, &error);
        if (m_Handle)
        {
            m_Path.assign(absolute.c_str(), absolute.size());
            if (mode == 3)
                m_Position = fs.GetSize(m_Handle);
            return true;
        }
    }
    return false;
}

bool File::Close()
{
    if (!m_Handle)
        return true;
    bool ok = GetCoreFileSystem().Close(m_Handle);
    if (!ok)
    {
        core::string message("Closing file ", kMemResource);
        message.append(m_Path);
        DebugStringToFile(message, "./Runtime/Utilities/FileVFS.cpp", __LINE__, kError);
    }
    m_Handle = nullptr;
    m_Position = 0;
    return ok;
}

size_t File::Read(uint64_t position, void* buffer, size_t size)
{
    m_Position = position;
    if (size == 0 || !m_Handle)
        return 0;
    CoreFileSystem& fs = GetCoreFileSystem();
    size_t total = 0;
    while (total < size)
    {
        uint64_t got = 0;
        if (!fs.Read(m_Handle, m_Position, size - total, static_cast<char*>(buffer) + total, &got) || got == 0)
            break;
        total += size_t(got);
        m_Position += got;
    }
    return total;
}

size_t File::Write(const void* buffer, size_t size)
{
    if (!m_Handle)
        return 0;
    uint64_t written = 0;
    GetCoreFileSystem().Write(m_Handle, m_Position, size, buffer, &written);
    m_Position += written;
    return size_t(written);
}

bool File::Seek(int64_t offset, int origin)
{
    if (!m_Handle)
        return false;
    int64_t position = GetCoreFileSystem().Seek(m_Handle, offset, origin, m_Position);
    if (position < 0)
        return false;
    m_Position = uint64_t(position);
    return true;
}

bool File::Lock(int mode)
{
    return m_Handle && GetCoreFileSystem().Lock(m_Handle, mode);
}

uint64_t File::GetFileLength()
{
    return m_Handle ? GetCoreFileSystem().GetSize(m_Handle) : 0;
}
