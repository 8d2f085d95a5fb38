#pragma once
// The write cursor of the serialization caches: appends bytes to the blocks of
// a CacheWriterBase, handing on full blocks and starting new ones.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Serialize/SerializationCaching/CacheReaderBase.h"

class CachedWriter
{
public:
    CachedWriter() = default;
    CachedWriter(const CachedWriter&) = delete;
    CachedWriter& operator=(const CachedWriter&) = delete;
    ~CachedWriter();

    void InitWrite(CacheWriterBase& sink);
    // Releases the held block and lets the sink take its final size.
    bool FinishWrite();
    // Same, the name the transfer utilities use.
    bool CompleteWriting() { return FinishWrite(); }

    // Fast path inline: the value fits strictly before the block end.
    void Write(const void* source, size_t size)
    {
        if (m_Current + size < m_BlockEnd)
        {
            std::memcpy(m_Current, source, size);
            m_Current += size;
        }
        else
            WriteSlow(source, size);
    }
    template<class T>
    void Write(const T& value)
    {
        Write(&value, sizeof(T));
    }
    void WriteLarge(const void* source, size_t size) { WriteSlow(source, size); }
    void Align();
    size_t GetPosition() const { return size_t(m_Current - m_BlockBegin) + m_Block * m_BlockSize; }
    void SetPosition(size_t position);
    CacheWriterBase* GetSink() const { return m_Sink; }

private:
    void WriteSlow(const void* source, size_t size);
    void LockBlock(size_t block);

    uint8_t* m_Current = nullptr;
    uint8_t* m_BlockBegin = nullptr;
    uint8_t* m_BlockEnd = nullptr;
    int32_t m_BlockIndex = -1;
    size_t m_Block = 0;
    size_t m_BlockSize = 0;
    CacheWriterBase* m_Sink = nullptr;
};
