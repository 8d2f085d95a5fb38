#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileData.h"

#include "Runtime/Allocator/MemoryManager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

// Every block of in-memory file data lives under the "File" label, 16-byte aligned.
static uint8_t* AllocateBlock(uint64_t size)
{
    return static_cast<uint8_t*>(QUELT_MALLOC(kMemFile, static_cast<size_t>(size)));
}

static void FreeBlock(void* block)
{
    if (block)
        QUELT_FREE(kMemFile, block);
}

// ---------------------------------------------------------------------------
// MultiBlocksMemoryFileData

MultiBlocksMemoryFileData::MultiBlocksMemoryFileData(uint64_t blockSize)
    : m_BlockSize(blockSize ? blockSize : 8192), m_Size(0)
{
    m_Blocks.reserve(64);
}

MultiBlocksMemoryFileData::~MultiBlocksMemoryFileData()
{
    for (uint8_t* block : m_Blocks)
        FreeBlock(block);
}

bool MultiBlocksMemoryFileData::MapContents(void*& outPointer)
{
    m_Mutex.lock();
    if (m_Size == 0)
        outPointer = nullptr;
    else if (m_Size <= m_BlockSize)
    {
        if (!m_Blocks[0])
        {
            m_Blocks[0] = AllocateBlock(m_BlockSize);
            memset(m_Blocks[0], 0, static_cast<size_t>(m_BlockSize));
        }
        outPointer = m_Blocks[0];
    }
    else
    {
        uint8_t* buffer = AllocateBlock(m_Size);
        Read(0, m_Size, buffer);
        outPointer = buffer;
    }
    return true;
}

void MultiBlocksMemoryFileData::UnmapContents(void* pointer)
{
    if (pointer && (m_Blocks.empty() || pointer != m_Blocks[0]))
        FreeBlock(pointer);
    m_Mutex.unlock();
}

uint64_t MultiBlocksMemoryFileData::Read(uint64_t position, uint64_t size, void* destination)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    if (position > m_Size)
        return 0;
    size = std::min(size, m_Size - position);
    uint8_t* out = static_cast<uint8_t*>(destination);
    uint64_t done = 0;
    uint64_t index = position / m_BlockSize;
    uint64_t offset = position % m_BlockSize;
    while (done < size && index < m_Blocks.size())
    {
        uint64_t n = std::min(size - done, m_BlockSize - offset);
        if (m_Blocks[index])
            memcpy(out + done, m_Blocks[index] + offset, static_cast<size_t>(n));
        else
            memset(out + done, 0, static_cast<size_t>(n));
        done += n;
        offset = 0;
        ++index;
    }
    return done;
}

uint64_t MultiBlocksMemoryFileData::Write(uint64_t position, uint64_t size, const void* source)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    if (size == 0)
        return 0;
    if (position + size < position)
        return 0; // wraps around: refuse rather than corrupt
    uint64_t needed = (position + size) / m_BlockSize + 1;
    if (m_Blocks.size() < needed)
        m_Blocks.resize(static_cast<size_t>(needed), nullptr);
    const uint8_t* in = static_cast<const uint8_t*>(source);
    uint64_t done = 0;
    uint64_t index = position / m_BlockSize;
    uint64_t offset = position % m_BlockSize;
    while (done < size)
    {
        uint64_t n = std::min(size - done, m_BlockSize - offset);
        if (!m_Blocks[index])
        {
            m_Blocks[index] = AllocateBlock(m_BlockSize);
            memset(m_Blocks[index], 0, static_cast<size_t>(m_BlockSize));
        }
        memcpy(m_Blocks[index] + offset, in + done, static_cast<size_t>(n));
        done += n;
        offset = 0;
        ++index;
    }
    m_Size = std::max(m_Size, position + done);
    return done;
}

void MultiBlocksMemoryFileData::SetSize(uint64_t size)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    size_t count = static_cast<size_t>(size / m_BlockSize + 1);
    for (size_t i = count; i < m_Blocks.size(); ++i)
        FreeBlock(m_Blocks[i]);
    m_Blocks.resize(count, nullptr);
    // Bytes beyond a shrunk end must read as zeros when the file grows again.
    if (size < m_Size && m_Blocks[count - 1])
    {
        uint64_t keep = size % m_BlockSize;
        memset(m_Blocks[count - 1] + keep, 0, static_cast<size_t>(m_BlockSize - keep));
    }
    m_Size = size;
}

uint64_t MultiBlocksMemoryFileData::GetSize()
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    return m_Size;
}

MemoryFileData* MultiBlocksMemoryFileData::Clone()
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    MultiBlocksMemoryFileData* copy = new MultiBlocksMemoryFileData(m_BlockSize);
    copy->m_Size = m_Size;
    copy->m_Blocks.resize(m_Blocks.size(), nullptr);
    for (size_t i = 0; i < m_Blocks.size(); ++i)
    {
        if (m_Blocks[i])
        {
            copy->m_Blocks[i] = AllocateBlock(m_BlockSize);
            memcpy(copy->m_Blocks[i], m_Blocks[i], static_cast<size_t>(m_BlockSize));
        }
    }
    return copy;
}

bool MultiBlocksMemoryFileData::HasBlock(size_t index)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    return index < m_Blocks.size() && m_Blocks[index] != nullptr;
}

// ---------------------------------------------------------------------------
// SingleBlockMemoryFileData

SingleBlockMemoryFileData::SingleBlockMemoryFileData(void* buffer, uint64_t length, bool takeOwnership)
    : m_Data(nullptr), m_Size(0), m_Capacity(0), m_Borrowed(false)
{
    if (buffer && length)
    {
        m_Data = static_cast<uint8_t*>(buffer);
        m_Size = m_Capacity = length;
        m_Borrowed = !takeOwnership;
    }
    else if (length)
        Grow(length);
}

SingleBlockMemoryFileData::~SingleBlockMemoryFileData()
{
    if (!m_Borrowed)
        FreeBlock(m_Data);
}

void SingleBlockMemoryFileData::Grow(uint64_t capacity)
{
    m_Data = static_cast<uint8_t*>(QUELT_REALLOC(kMemFile, m_Data, static_cast<size_t>(capacity)));
    m_Capacity = capacity;
}

bool SingleBlockMemoryFileData::MapContents(void*& outPointer)
{
    m_Mutex.lock();
    outPointer = m_Size ? m_Data : nullptr;
    return true;
}

void SingleBlockMemoryFileData::UnmapContents(void*) { m_Mutex.unlock(); }

uint64_t SingleBlockMemoryFileData::Read(uint64_t position, uint64_t size, void* destination)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    if (position > m_Size)
        return 0;
    uint64_t n = std::min(size, m_Size - position);
    if (n)
        memcpy(destination, m_Data + position, static_cast<size_t>(n));
    return n;
}

uint64_t SingleBlockMemoryFileData::Write(uint64_t position, uint64_t size, const void* source)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    if (position + size < position)
        return 0;
    if (m_Borrowed && position + size > m_Capacity)
    {
        if (position >= m_Capacity)
            return 0;
        size = m_Capacity - position;
    }
    if (size == 0)
        return 0;
    uint64_t end = position + size;
    if (m_Size < end)
    {
        if (m_Capacity < end)
            Grow(end);
        if (position > m_Size)
            memset(m_Data + m_Size, 0, static_cast<size_t>(position - m_Size));
        m_Size = end;
    }
    memcpy(m_Data + position, source, static_cast<size_t>(size));
    return size;
}

void SingleBlockMemoryFileData::SetSize(uint64_t size)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    if (m_Borrowed && size > m_Capacity)
        size = m_Capacity; // a borrowed buffer cannot grow
    if (size > m_Capacity)
    {
        uint64_t capacity = m_Capacity ? m_Capacity : 1;
        while (capacity < size)
            capacity *= 2;
        Grow(capacity);
    }
    if (size > m_Size)
        memset(m_Data + m_Size, 0, static_cast<size_t>(size - m_Size));
    m_Size = size;
}

uint64_t SingleBlockMemoryFileData::GetSize()
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    return m_Size;
}

MemoryFileData* SingleBlockMemoryFileData::Clone()
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    SingleBlockMemoryFileData* copy = new SingleBlockMemoryFileData(nullptr, m_Size, true);
    if (m_Size)
        memcpy(copy->m_Data, m_Data, static_cast<size_t>(m_Size));
    copy->m_Size = m_Size;
    return copy;
}

// ---------------------------------------------------------------------------
// RingBufferMemoryFileData

RingBufferMemoryFileData::RingBufferMemoryFileData()
    : m_AllocatedBlocks(0), m_MaxBlocks(4), m_WriteOffset(0), m_WriteBlock(nullptr), m_BasePosition(0), m_CommittedBytes(0),
      m_Unbounded(true), m_WriteFinished(false), m_Blocking(false)
{
    m_Committed.reserve(4);
    m_FreeBlocks.reserve(4);
}

RingBufferMemoryFileData::~RingBufferMemoryFileData()
{
    m_Blocking.store(false);
    m_BlockFreed.Signal();
    m_DataAvailable.Signal();
    FreeBlock(m_WriteBlock);
    for (uint8_t* block : m_Committed)
        FreeBlock(block);
    for (uint8_t* block : m_FreeBlocks)
        FreeBlock(block);
}

void RingBufferMemoryFileData::SetBlocking(bool blocking)
{
    m_Blocking.store(blocking);
    if (!blocking)
    {
        m_BlockFreed.Signal();
        m_DataAvailable.Signal();
    }
}

void RingBufferMemoryFileData::SetMaxBlocks(uint64_t count)
{
    std::lock_guard<std::mutex> lock(m_FreeMutex);
    m_MaxBlocks = std::max(m_MaxBlocks, count);
}

uint64_t RingBufferMemoryFileData::GetSize()
{
    std::lock_guard<std::mutex> lock(m_CommittedMutex);
    return m_BasePosition + m_CommittedBytes;
}

uint64_t RingBufferMemoryFileData::GetBasePosition()
{
    std::lock_guard<std::mutex> lock(m_CommittedMutex);
    return m_BasePosition;
}

uint64_t RingBufferMemoryFileData::GetAllocatedBlocks()
{
    std::lock_guard<std::mutex> lock(m_FreeMutex);
    return m_AllocatedBlocks;
}

uint64_t RingBufferMemoryFileData::Read(uint64_t position, uint64_t size, void* destination)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    uint64_t copied = 0;
    while (copied < size)
    {
        uint8_t* block = nullptr;
        uint64_t available = 0, inBlock = 0;
        {
            std::lock_guard<std::mutex> lock(m_CommittedMutex);
            if (position + copied < m_BasePosition)
                return copied;
            uint64_t offset = position + copied - m_BasePosition;
            uint64_t index = offset / kBlockSize;
            uint64_t remaining = size - copied;
            if (index < m_Committed.size() && offset < m_CommittedBytes)
            {
                block = m_Committed[index];
                available = std::min(remaining, m_CommittedBytes - offset);
                inBlock = offset - index * kBlockSize;
            }
        }
        if (!block || available == 0)
        {
            if (!m_Blocking.load() || m_WriteFinished.load())
                return copied;
            // A reader may need more bytes in one call than the bounded window
            // holds while the blocks before them are not yet released; the
            // writer then gets blocks past the bound (see AcquireWriteBlock).
            m_StarvedAt.store(position + copied);
            m_BlockFreed.Signal();
            m_DataAvailable.Wait();
            m_StarvedAt.store(kNotStarved);
            continue;
        }
        uint64_t n = std::min(available, kBlockSize - inBlock);
        memcpy(out + copied, block + inBlock, static_cast<size_t>(n));
        copied += n;
    }
    return copied;
}

uint8_t* RingBufferMemoryFileData::AcquireWriteBlock()
{
    for (;;)
    {
        // The reader waits for a byte past everything committed, and no block
        // can be freed before its read returns: only a new block lets both go on.
        bool readerStarved = false;
        if (uint64_t starvedAt = m_StarvedAt.load(); starvedAt != kNotStarved)
        {
            std::lock_guard<std::mutex> lock(m_CommittedMutex);
            readerStarved = starvedAt >= m_BasePosition + m_CommittedBytes;
        }
        {
            std::lock_guard<std::mutex> lock(m_FreeMutex);
            if (!m_FreeBlocks.empty())
            {
                uint8_t* block = m_FreeBlocks.back();
                m_FreeBlocks.pop_back();
                return block;
            }
            if (m_Unbounded.load() || m_AllocatedBlocks < m_MaxBlocks || readerStarved)
            {
                ++m_AllocatedBlocks;
                return AllocateBlock(kBlockSize);
            }
        }
        if (!m_Blocking.load())
            return nullptr;
        m_BlockFreed.Wait();
    }
}

uint64_t RingBufferMemoryFileData::Write(uint64_t, uint64_t size, const void* source)
{
    if (m_WriteFinished.load() || size == 0)
        return 0;
    const uint8_t* in = static_cast<const uint8_t*>(source);
    uint64_t written = 0;
    while (written < size)
    {
        if (!m_WriteBlock)
        {
            m_WriteBlock = AcquireWriteBlock();
            m_WriteOffset = 0;
            if (!m_WriteBlock)
                break;
        }
        uint64_t n = std::min(kBlockSize - m_WriteOffset, size - written);
        memcpy(m_WriteBlock + m_WriteOffset, in + written, static_cast<size_t>(n));
        m_WriteOffset += n;
        written += n;
        if (m_WriteOffset == kBlockSize)
        {
            {
                std::lock_guard<std::mutex> lock(m_CommittedMutex);
                m_Committed.push_back(m_WriteBlock);
                m_CommittedBytes += kBlockSize;
            }
            m_WriteBlock = nullptr;
            m_WriteOffset = 0;
            m_DataAvailable.Signal();
        }
    }
    return written;
}

void RingBufferMemoryFileData::ReleaseUpTo(uint64_t position)
{
    std::vector<uint8_t*> released;
    {
        std::lock_guard<std::mutex> lock(m_CommittedMutex);
        if (position < m_BasePosition + kBlockSize)
            return;
        size_t count = 0;
        // Only full blocks are released: the final partial block stays readable.
        while (count < m_Committed.size() && m_BasePosition + kBlockSize <= position && m_CommittedBytes >= kBlockSize)
        {
            released.push_back(m_Committed[count]);
            m_BasePosition += kBlockSize;
            m_CommittedBytes -= kBlockSize;
            ++count;
        }
        m_Committed.erase(m_Committed.begin(), m_Committed.begin() + static_cast<ptrdiff_t>(count));
    }
    if (released.empty())
        return;
    {
        std::lock_guard<std::mutex> lock(m_FreeMutex);
        m_FreeBlocks.insert(m_FreeBlocks.end(), released.begin(), released.end());
    }
    m_BlockFreed.Signal();
}

void RingBufferMemoryFileData::EndWrite()
{
    if (m_WriteOffset != 0)
    {
        std::lock_guard<std::mutex> lock(m_CommittedMutex);
        m_Committed.push_back(m_WriteBlock);
        m_CommittedBytes += m_WriteOffset;
        m_WriteBlock = nullptr;
    }
    else
    {
        std::lock_guard<std::mutex> lock(m_FreeMutex);
        if (m_WriteBlock)
            m_FreeBlocks.push_back(m_WriteBlock);
        m_WriteBlock = nullptr;
    }
    m_WriteOffset = 0;
    m_WriteFinished.store(true);
    m_DataAvailable.Signal();
}
