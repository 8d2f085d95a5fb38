#include "Runtime/Serialize/SerializationCaching/CachedReader.h"

#include <algorithm>

#include "Runtime/Logging/LogAssert.h"

CachedReader::~CachedReader()
{
    ReleaseHeldBlock();
}

void CachedReader::ReleaseHeldBlock()
{
    if (m_Source != nullptr && m_BlockIndex >= 0)
        m_Source->ReleaseBlock(size_t(m_BlockIndex));
    m_BlockIndex = -1;
}

void CachedReader::LockBlock(size_t block)
{
    ReleaseHeldBlock();
    uint8_t* begin = nullptr;
    uint8_t* end = nullptr;
    m_Source->AcquireBlock(block, &begin, &end);
    if (begin == nullptr)
        end = nullptr;
    m_BlockIndex = int32_t(block);
    m_Block = block;
    m_BlockBegin = begin;
    m_BlockEnd = end;
    // Never let the fast path run past the range of this read.
    if (begin != nullptr && m_MaxPosition >= block * m_BlockSize)
    {
        const size_t limit = m_MaxPosition - block * m_BlockSize;
        if (size_t(m_BlockEnd - m_BlockBegin) > limit)
            m_BlockEnd = m_BlockBegin + limit;
    }
    else if (begin != nullptr)
        m_BlockEnd = m_BlockBegin;
}

void CachedReader::InitRead(CacheReaderBase& source, size_t start, size_t size)
{
    ReleaseHeldBlock();
    m_Source = &source;
    m_BlockSize = source.GetBlockSize();
    m_MinPosition = start;
    m_MaxPosition = start + size;
    m_OutOfBounds = false;
    const size_t block = m_BlockSize ? start / m_BlockSize : 0;
    LockBlock(block);
    m_Current = m_BlockBegin;
    SetPosition(start);
}

bool CachedReader::CheckBounds(size_t position, size_t length)
{
    if (m_OutOfBounds)
        return false;
    const bool pastData = position + length > m_Source->GetDataLength();
    const bool pastRange = position + length > m_MaxPosition;
    const bool beforeRange = position < m_MinPosition;
    if (pastData || pastRange || beforeRange)
    {
        core::string message("The file '");
        message += m_Source->GetDisplayPath();
        message += "' is corrupted! Remove it and launch quelt again!\n[Position out of bounds!]";
        if (pastData)
            ErrorString(message);
        if (pastRange)
            ErrorString(message);
        if (beforeRange)
            ErrorString(message);
        m_OutOfBounds = true;
        return false;
    }
    return true;
}

void CachedReader::SetPosition(size_t position)
{
    CheckBounds(position, 0);
    if (m_OutOfBounds || m_BlockSize == 0)
        return;
    const size_t block = position / m_BlockSize;
    if (m_BlockIndex < 0 || block != m_Block)
        LockBlock(block);
    m_Current = m_BlockBegin + (position - m_Block * m_BlockSize);
}

void CachedReader::ReadSlow(void* destination, size_t size)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    const size_t position = GetPosition();
    if (!CheckBounds(position, size))
    {
        std::memset(out, 0, size);
        return;
    }
    // Walk block by block; a value may straddle any number of blocks.
    size_t done = 0;
    while (done < size)
    {
        SetPosition(position + done);
        if (m_OutOfBounds || m_BlockBegin == nullptr)
        {
            std::memset(out + done, 0, size - done);
            return;
        }
        const size_t avail = size_t(m_BlockEnd - m_Current);
        const size_t n = std::min(avail, size - done);
        if (n == 0)
        {
            std::memset(out + done, 0, size - done);
            m_OutOfBounds = true;
            return;
        }
        std::memcpy(out + done, m_Current, n);
        m_Current += n;
        done += n;
    }
}

void CachedReader::ReadLarge(void* destination, size_t size)
{
    if (m_Current + size <= m_BlockEnd && !m_OutOfBounds)
    {
        std::memcpy(destination, m_Current, size);
        m_Current += size;
        return;
    }
    uint8_t* out = static_cast<uint8_t*>(destination);
    size_t position = GetPosition();
    if (!CheckBounds(position, size))
    {
        std::memset(out, 0, size);
        return;
    }
    size_t remaining = size;
    if (m_BlockSize && position % m_BlockSize)
    {
        const size_t n = std::min(remaining, size_t(m_BlockEnd - m_Current));
        std::memcpy(out, m_Current, n);
        m_Current += n;
        out += n;
        remaining -= n;
        position += n;
    }
    if (m_BlockSize && remaining >= m_BlockSize)
    {
        const size_t whole = (remaining / m_BlockSize) * m_BlockSize;
        m_Source->ReadUncached(out, position, whole);
        out += whole;
        remaining -= whole;
        position += whole;
        SetPosition(position);
    }
    if (remaining)
        ReadSlow(out, remaining);
}

void CachedReader::Skip(size_t count)
{
    const size_t position = GetPosition();
    if (m_Current + count <= m_BlockEnd)
        m_Current += count;
    else
        SetPosition(position + count);
}

void CachedReader::ReadAt(size_t position, void* out, size_t width)
{
    // A held block past the end of the data has no memory: go the checked way.
    if (!m_OutOfBounds && m_BlockSize && position / m_BlockSize == m_Block && m_BlockIndex >= 0 &&
        m_BlockBegin != nullptr)
    {
        m_Current = m_BlockBegin + (position - m_Block * m_BlockSize);
        if (m_Current + width <= m_BlockEnd && position >= m_MinPosition)
        {
            std::memcpy(out, m_Current, width);
            m_Current += width;
            return;
        }
    }
    else
        SetPosition(position);
    ReadSlow(out, width);
}

size_t CachedReader::End()
{
    const size_t position = GetPosition();
    CheckBounds(position, 0);
    ReleaseHeldBlock();
    return position;
}
