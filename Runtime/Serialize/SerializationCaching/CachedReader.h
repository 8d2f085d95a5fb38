#pragma once
// The read cursor of the serialization caches: one absolute byte position
// walked across the blocks of a CacheReaderBase, holding one block at a time.
// Reads outside the range given to InitRead report the source as corrupted
// once and deliver zero bytes from then on.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Serialize/SerializationCaching/CacheReaderBase.h"

class ResourceImage;

class CachedReader
{
public:
    CachedReader() = default;
    CachedReader(const CachedReader&) = delete;
    CachedReader& operator=(const CachedReader&) = delete;
    ~CachedReader();

    void InitRead(CacheReaderBase& source, size_t start, size_t size);
    // Final absolute position; releases the held block.
    size_t End();

    void SetPosition(size_t position);
    size_t GetPosition() const { return size_t(m_Current - m_BlockBegin) + m_Block * m_BlockSize; }

    // Fast path inline: one compare and a copy inside the held block.
    void Read(void* destination, size_t size)
    {
        if (m_Current + size <= m_BlockEnd && !m_OutOfBounds)
        {
            std::memcpy(destination, m_Current, size);
            m_Current += size;
        }
        else
            ReadSlow(destination, size);
    }
    // Typed fast path: the value goes through a local, so the store into the
    // destination is a store of T and the compiler keeps the cursor in a
    // register across consecutive fields instead of reloading it after each.
    template<class T>
    void Read(T& value)
    {
        if (ptrdiff_t(sizeof(T)) <= m_BlockEnd - m_Current && !m_OutOfBounds)
        {
            T v;
            std::memcpy(&v, m_Current, sizeof(T));
            m_Current += sizeof(T);
            value = v;
        }
        else
            ReadSlow(&value, sizeof(T));
    }
    // The unread part of the held block, for readers that decode many values
    // at once: [GetWindowBegin(), GetWindowEnd()), empty once the read went
    // out of bounds (the end may then lie before the begin). Consume moves the
    // cursor past bytes taken from it.
    const uint8_t* GetWindowBegin() const { return m_OutOfBounds ? nullptr : m_Current; }
    const uint8_t* GetWindowEnd() const { return m_OutOfBounds ? nullptr : m_BlockEnd; }
    const uint8_t* GetBlockBegin() const { return m_BlockBegin; }
    void Consume(size_t count) { m_Current += count; }
    void ReadLarge(void* destination, size_t size);
    void Skip(size_t count);
    void Align()
    {
        m_Current = m_BlockBegin + ((size_t(m_Current - m_BlockBegin) + 3) & ~size_t(3));
    }

    // Values at an absolute position (the built-in converters read this way).
    void ReadUInt8(size_t position, uint8_t* out) { ReadAt(position, out, 1); }
    void ReadUInt16(size_t position, uint16_t* out) { ReadAt(position, out, 2); }
    void ReadUInt32(size_t position, uint32_t* out) { ReadAt(position, out, 4); }
    void ReadUInt64(size_t position, uint64_t* out) { ReadAt(position, out, 8); }
    void ReadAt(size_t position, void* out, size_t width);

    bool IsOutOfBounds() const { return m_OutOfBounds; }
    size_t GetMinPosition() const { return m_MinPosition; }
    size_t GetMaxPosition() const { return m_MaxPosition; }
    // Bytes left before the end of the range this read may touch.
    size_t GetBytesLeft() const
    {
        const size_t p = GetPosition();
        return p < m_MaxPosition ? m_MaxPosition - p : 0;
    }
    CacheReaderBase* GetSource() const { return m_Source; }

    void SetActiveResourceImages(ResourceImage* a, ResourceImage* b, ResourceImage* c)
    {
        m_ResourceImages[0] = a;
        m_ResourceImages[1] = b;
        m_ResourceImages[2] = c;
    }
    ResourceImage* GetActiveResourceImage(int i) const { return m_ResourceImages[i]; }

private:
    void ReadSlow(void* destination, size_t size);
    bool CheckBounds(size_t position, size_t length);
    void LockBlock(size_t block);
    void ReleaseHeldBlock();

    uint8_t* m_Current = nullptr;
    uint8_t* m_BlockBegin = nullptr;
    uint8_t* m_BlockEnd = nullptr;
    CacheReaderBase* m_Source = nullptr;
    int32_t m_BlockIndex = -1;
    size_t m_Block = 0; // m_BlockIndex as a size for position arithmetic
    size_t m_BlockSize = 0;
    size_t m_MinPosition = 0;
    size_t m_MaxPosition = 0;
    bool m_OutOfBounds = false;
    ResourceImage* m_ResourceImages[3] = {nullptr, nullptr, nullptr};
};
