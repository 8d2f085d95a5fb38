#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"

#include <algorithm>
#include <cstring>

bool MemoryCacheWriter::FinishWriting(size_t finalSize)
{
    m_Buffer.resize_uninitialized(finalSize);
    m_Buffer.shrink_to_fit();
    return true;
}

void MemoryCacheWriter::AcquireBlock(size_t block, uint8_t** begin, uint8_t** end)
{
    size_t size = (block + 1) * kCacheSize;
    if (size > 0x3FFFFFFFu)
    {
        const size_t step = 0x10000000u;
        size = (size + step - 1) / step * step;
    }
    if (m_Buffer.size() < size)
    {
        // Grow geometrically: raising the capacity to exactly one more block
        // each time would copy the whole buffer for every block written.
        // FinishWriting trims the capacity to the final size.
        if (m_Buffer.capacity() < size)
            m_Buffer.reserve(std::max(size, m_Buffer.capacity() * 2), true);
        m_Buffer.resize_uninitialized(size);
    }
    *begin = m_Buffer.data() + block * kCacheSize;
    *end = *begin + kCacheSize;
    ++m_LockCount;
}

void MemoryCacheReader::ReadUncached(void* destination, size_t position, size_t size)
{
    if (position >= m_Buffer.size())
    {
        std::memset(destination, 0, size);
        return;
    }
    const size_t n = std::min(size, m_Buffer.size() - position);
    std::memcpy(destination, m_Buffer.data() + position, n);
    if (n < size)
        std::memset(static_cast<uint8_t*>(destination) + n, 0, size - n);
}

void MemoryCacheReader::AcquireBlock(size_t block, uint8_t** begin, uint8_t** end)
{
    const size_t offset = block * kCacheSize;
    if (offset < m_Buffer.size())
    {
        // The data is one contiguous block in memory: hand out everything up
        // to its end, so a reader changes blocks only when it seeks backwards.
        *begin = const_cast<uint8_t*>(m_Buffer.data()) + offset;
        *end = const_cast<uint8_t*>(m_Buffer.data()) + m_Buffer.size();
    }
    else
    {
        *begin = nullptr;
        *end = nullptr;
    }
    ++m_LockCount;
}

void MemoryCacherReadBlocks::AcquireBlock(size_t block, uint8_t** begin, uint8_t** end)
{
    *begin = m_Blocks[block];
    const size_t offset = block * m_BlockSize;
    *end = *begin + (offset < m_DataLength ? std::min(m_BlockSize, m_DataLength - offset) : 0);
}
