#include "Runtime/Serialize/SerializationCaching/BlockMemoryCacheWriter.h"

#include <algorithm>

BlockMemoryCacheWriter::BlockMemoryCacheWriter(MemLabelIdentifier label) : m_Label(label), m_Blocks(label)
{
    m_Blocks.reserve(256);
}

BlockMemoryCacheWriter::~BlockMemoryCacheWriter()
{
    ResizeBlocks(0);
}

void BlockMemoryCacheWriter::ResizeBlocks(size_t n)
{
    const size_t old = m_Blocks.size();
    for (size_t i = n; i < old; ++i)
        FreeWithLabel(m_Blocks[i], m_Label);
    if (m_Blocks.capacity() < n)
        m_Blocks.reserve(std::max(n, m_Blocks.capacity() * 2));
    m_Blocks.resize_initialized(n, nullptr);
    for (size_t i = old; i < n; ++i)
        m_Blocks[i] = static_cast<uint8_t*>(MallocWithLabel(kBlockSize, 16, m_Label, kAllocateOptionNone, __FILE__, __LINE__));
}

bool BlockMemoryCacheWriter::CompleteWriting(size_t size)
{
    m_Size = size;
    ResizeBlocks(size / kBlockSize + 1);
    return true;
}

void BlockMemoryCacheWriter::LockCacheBlock(size_t index, uint8_t** begin, uint8_t** end)
{
    if (m_Blocks.size() < index + 1)
        ResizeBlocks(index + 1);
    *begin = m_Blocks[index];
    *end = m_Blocks[index] + kBlockSize;
    ++m_LockedBlocks;
}

void BlockMemoryCacheWriter::UnlockCacheBlock(size_t)
{
    --m_LockedBlocks;
}
