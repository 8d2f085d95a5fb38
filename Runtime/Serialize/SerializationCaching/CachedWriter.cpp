#include "Runtime/Serialize/SerializationCaching/CachedWriter.h"

#include <algorithm>

CachedWriter::~CachedWriter()
{
    if (m_Sink != nullptr && m_BlockIndex >= 0)
        m_Sink->ReleaseBlock(size_t(m_BlockIndex));
}

void CachedWriter::LockBlock(size_t block)
{
    if (m_BlockIndex >= 0)
        m_Sink->ReleaseBlock(size_t(m_BlockIndex));
    uint8_t* begin = nullptr;
    uint8_t* end = nullptr;
    m_Sink->AcquireBlock(block, &begin, &end);
    m_BlockIndex = int32_t(block);
    m_Block = block;
    m_BlockBegin = begin;
    m_BlockEnd = end;
}

void CachedWriter::InitWrite(CacheWriterBase& sink)
{
    m_Sink = &sink;
    m_BlockSize = sink.GetBlockSize();
    m_BlockIndex = -1;
    LockBlock(0);
    m_Current = m_BlockBegin;
}

void CachedWriter::SetPosition(size_t position)
{
    const size_t block = position / m_BlockSize;
    if (m_BlockIndex < 0 || block != m_Block)
        LockBlock(block);
    m_Current = m_BlockBegin + (position - m_Block * m_BlockSize);
}

void CachedWriter::WriteSlow(const void* source, size_t size)
{
    const uint8_t* in = static_cast<const uint8_t*>(source);
    size_t position = GetPosition();
    while (size)
    {
        SetPosition(position);
        const size_t n = std::min(size, size_t(m_BlockEnd - m_Current));
        std::memcpy(m_Current, in, n);
        m_Current += n;
        in += n;
        size -= n;
        position += n;
    }
}

void CachedWriter::Align()
{
    static const uint8_t kZero = 0;
    while ((GetPosition() & 3u) != 0)
        Write(&kZero, 1);
}

bool CachedWriter::FinishWrite()
{
    const size_t position = GetPosition();
    if (m_BlockIndex >= 0)
        m_Sink->ReleaseBlock(size_t(m_BlockIndex));
    m_BlockIndex = -1;
    return m_Sink->FinishWriting(position);
}
