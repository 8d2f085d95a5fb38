#include "Runtime/Serialize/SerializationCaching/FileCacherRead.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace
{
// Reads straight through the virtual file system when no async read manager runs.
bool ReadDirect(const core::string& path, void* buffer, uint64_t offset, uint64_t size)
{
    FileAccessor file;
    if (!file.OpenPath(path.c_str(), kFileOpenRead))
        return false;
    uint64_t read = 0;
    const bool ok = file.ReadAt(offset, size, buffer, &read) && read == size;
    file.Close();
    return ok;
}
} // namespace

FileCacherRead::FileCacherRead(MemLabelIdentifier label, const core::string& path, size_t blockSize, bool readAhead)
    : m_Label(label), m_BlockSize(blockSize), m_ReadAhead(readAhead)
{
    const std::string absolute = GetFileSystem().ToAbsolutePath(path.c_str());
    m_Path = core::string(absolute.c_str(), absolute.size());
    FileSystemEntry entry(m_Path.c_str());
    m_FileSize = size_t(entry.Size());
    for (Slot& s : m_Slots)
        s.buffer = static_cast<uint8_t*>(QUELT_MALLOC_ALIGNED(m_Label, m_BlockSize ? m_BlockSize : 1, 16));
}

FileCacherRead::~FileCacherRead()
{
    for (Slot& s : m_Slots)
    {
        WaitPending(s);
        QUELT_FREE(m_Label, s.buffer);
    }
    if (AsyncReadManagerThreaded* manager = AsyncReadManagerThreaded::Get())
        manager->CloseCachedFile(m_Path);
}

void FileCacherRead::OnReadDone(AsyncReadRequest* request, int32_t)
{
    static_cast<Slot*>(request->userData)->done.Signal();
}

void FileCacherRead::WaitPending(Slot& slot)
{
    if (!slot.pending)
        return;
    slot.done.WaitForSignal(-1);
    slot.pending = false;
    if (slot.request.status.load() != kAsyncReadComplete)
        slot.failed = true;
}

bool FileCacherRead::RunSync(AsyncReadRequest& request)
{
    request.callback = nullptr;
    request.userData = nullptr;
    if (AsyncReadManagerThreaded* manager = AsyncReadManagerThreaded::Get())
    {
        manager->SyncRequest(&request);
        return request.status.load() == kAsyncReadComplete;
    }
    const bool ok = ReadDirect(request.path, request.buffer, request.offset, request.size);
    request.status.store(ok ? kAsyncReadComplete : kAsyncReadFailed);
    return ok;
}

bool FileCacherRead::ReadBlockInto(Slot& slot, size_t block, bool async)
{
    const uint64_t offset = uint64_t(block) * m_BlockSize;
    if (offset >= m_FileSize)
        return false;
    WaitPending(slot);
    slot.request.path = m_Path;
    slot.request.buffer = slot.buffer;
    slot.request.size = std::min<uint64_t>(m_BlockSize, m_FileSize - offset);
    slot.request.offset = offset;
    slot.block = int32_t(block);
    slot.failed = false;
    AsyncReadManagerThreaded* manager = AsyncReadManagerThreaded::Get();
    if (async && manager != nullptr)
    {
        slot.request.callback = &OnReadDone;
        slot.request.userData = &slot;
        slot.pending = true;
        manager->Request(&slot.request);
        return true;
    }
    if (!RunSync(slot.request))
        slot.failed = true;
    return !slot.failed;
}

void FileCacherRead::AcquireBlock(size_t block, uint8_t** begin, uint8_t** end)
{
    Slot* chosen = nullptr;
    for (Slot& s : m_Slots)
        if (s.block == int32_t(block))
        {
            chosen = &s;
            break;
        }
    if (chosen != nullptr)
        WaitPending(*chosen);
    if (chosen == nullptr || chosen->failed)
    {
        if (chosen == nullptr)
        {
            // The higher slot whose read is not in flight; slot 0 when both are.
            chosen = &m_Slots[0];
            for (int i = 1; i >= 0; --i)
                if (m_Slots[i].request.status.load() != kAsyncReadInProgress)
                {
                    chosen = &m_Slots[i];
                    break;
                }
        }
        WaitPending(*chosen);
        if (!ReadBlockInto(*chosen, block, false))
        {
            // Nothing of an earlier block may pass for this one's data.
            chosen->block = -1;
            chosen->locked = 1;
            *begin = chosen->buffer;
            *end = chosen->buffer;
            return;
        }
    }
    if (m_ReadAhead)
    {
        Slot& other = chosen == &m_Slots[0] ? m_Slots[1] : m_Slots[0];
        if (other.request.status.load() != kAsyncReadInProgress && other.block != int32_t(block + 1) && !other.locked)
            ReadBlockInto(other, block + 1, true);
    }
    chosen->locked = 1;
    *begin = chosen->buffer;
    *end = chosen->buffer + chosen->request.size;
}

void FileCacherRead::ReleaseBlock(size_t block)
{
    for (Slot& s : m_Slots)
        if (s.locked == 1 && (s.block == int32_t(block) || s.block == -1))
        {
            s.locked = 0;
            return;
        }
}

void FileCacherRead::ReadUncached(void* destination, size_t position, size_t size)
{
    if (position > m_FileSize || m_FileSize - position < size)
        ErrorString("m_FileSize - position < size");
    m_UncachedRequest.path = m_Path;
    m_UncachedRequest.buffer = destination;
    m_UncachedRequest.size = size;
    m_UncachedRequest.offset = position;
    if (!RunSync(m_UncachedRequest))
        std::memset(destination, 0, size);
}

ResourceImage::ResourceImage(const core::string& path)
{
    FileSystemEntry entry(path.c_str());
    const uint64_t length = entry.Size();
    m_Size = uint32_t(std::min<uint64_t>(length, 0xFFFFFFFFu));
    m_Data = static_cast<uint8_t*>(QUELT_MALLOC_ALIGNED(kMemResource, m_Size ? m_Size : 1, 16));
    if (m_Size == 0)
        return;
    FileAccessor file;
    uint64_t read = 0;
    const bool ok = file.OpenPath(path.c_str(), kFileOpenRead) && file.ReadAt(0, m_Size, m_Data, &read) && read == m_Size;
    file.Close();
    if (!ok)
    {
        std::memset(m_Data + read, 0, m_Size - size_t(read));
        ErrorString("Resource image couldn't be loaded completely");
    }
}

ResourceImage::~ResourceImage()
{
    QUELT_FREE(kMemResource, m_Data);
}
