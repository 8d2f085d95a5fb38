#pragma once
// Plain binary reading of the stream BinaryWriteTransfer produces. Counts read
// from the stream are checked against the bytes left before anything is
// reserved, so a corrupt count cannot make a huge allocation.
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Runtime/Serialize/SerializationCaching/CachedReader.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"

// Reads the fixed-size fields of array elements straight from the block a
// CachedReader holds, with the cursor in registers and one bounds check per
// field. It stops at the end of the block and at anything that is not a
// fixed-size field (strings, arrays, references, raw bytes); the caller then
// reads that element again the normal way, from its start, which overwrites
// whatever the window had written into it.
class BinaryReadWindow : public TransferBase
{
public:
    enum Stop : uint8_t
    {
        kRunning,
        kEndOfWindow,
        kUnsupported,
    };

    BinaryReadWindow(const TransferBase& from, MemLabelIdentifier label, const uint8_t* blockBegin,
                     const uint8_t* begin, const uint8_t* end)
        : TransferBase(from), m_BlockBegin(blockBegin), m_Cursor(begin), m_End(end), m_Label(label)
    {
    }

    bool IsReading() const { return true; }
    bool DidReadLastField() const { return true; }
    MemLabelIdentifier GetMemoryLabel() const { return m_Label; }
    void SetMemoryLabel(MemLabelIdentifier label) { m_Label = label; }

    template<class T>
    void Transfer(T& data, const char*, uint32_t = 0)
    {
        SerializeTraits<T>::Transfer(data, *this);
    }
    template<class T>
    void TransferWithTypeString(T& data, const char*, const char*, uint32_t = 0)
    {
        SerializeTraits<T>::Transfer(data, *this);
    }
    template<class T>
    void TransferBasicData(T& data)
    {
        // Compared as addresses: one add, one compare.
        const uintptr_t next = uintptr_t(m_Cursor) + sizeof(T);
        if (__builtin_expect(next > uintptr_t(m_End), 0))
        {
            StopAt(kEndOfWindow);
            return;
        }
        if constexpr (std::is_same_v<T, bool>)
            data = *m_Cursor != 0;
        else
        {
            T value;
            std::memcpy(&value, m_Cursor, sizeof(T));
            data = value;
        }
        m_Cursor = reinterpret_cast<const uint8_t*>(next);
    }
    void Align()
    {
        const size_t offset = (size_t(m_Cursor - m_BlockBegin) + 3) & ~size_t(3);
        if (ptrdiff_t(offset) > m_End - m_BlockBegin)
            StopAt(kEndOfWindow);
        else
            m_Cursor = m_BlockBegin + offset;
    }

    // Not fixed-size fields: the element is read the normal way.
    void TransferStringData(core::string&) { StopAt(kUnsupported); }
    template<class Container>
    void TransferSTLStyleArray(Container&, uint32_t = 0)
    {
        StopAt(kUnsupported);
    }
    void TransferPPtr(int32_t&, const Type*) { StopAt(kUnsupported); }
    void TransferString(core::string&, const char*, uint32_t) { StopAt(kUnsupported); }
    void TransferTypelessData(uint32_t&) { StopAt(kUnsupported); }
    void ReadTypelessBytes(uint32_t, void*) { StopAt(kUnsupported); }
    void TransferStreamingInfo(const char*, StreamingInfo&) { StopAt(kUnsupported); }
    void ReadBytes(void*, size_t) { StopAt(kUnsupported); }
    bool CheckCount(uint32_t, size_t)
    {
        StopAt(kUnsupported);
        return false;
    }

    const uint8_t* GetCursor() const { return m_Cursor; }
    Stop GetStop() const { return m_Stop; }

private:
    void StopAt(Stop stop)
    {
        if (m_Stop == kRunning)
            m_Stop = stop;
        m_End = m_Cursor; // every later field of the element stops too
    }

    const uint8_t* m_BlockBegin;
    const uint8_t* m_Cursor;
    const uint8_t* m_End;
    MemLabelIdentifier m_Label;
    Stop m_Stop = kRunning;
};

class BinaryReadTransfer : public TransferBase
{
public:
    explicit BinaryReadTransfer(uint32_t flags = 0, MemLabelIdentifier label = kMemDefault)
        : TransferBase(flags), m_Label(label)
    {
    }

    bool IsReading() const { return true; }
    bool DidReadLastField() const { return true; }
    CachedReader& GetCachedReader() { return m_Cache; }
    MemLabelIdentifier GetMemoryLabel() const { return m_Label; }
    void SetMemoryLabel(MemLabelIdentifier label) { m_Label = label; }

    template<class T>
    void Transfer(T& data, const char*, uint32_t = 0)
    {
        SerializeTraits<T>::Transfer(data, *this);
    }
    template<class T>
    void TransferWithTypeString(T& data, const char*, const char*, uint32_t = 0)
    {
        SerializeTraits<T>::Transfer(data, *this);
    }

    template<class T>
    void TransferBasicData(T& data)
    {
        if constexpr (std::is_same_v<T, bool>)
        {
            uint8_t b;
            m_Cache.Read(&b, 1);
            data = b != 0;
        }
        else
            m_Cache.Read(data);
    }
    void TransferStringData(core::string& data);
    template<class Container>
    void TransferSTLStyleArray(Container& data, uint32_t = 0)
    {
        typedef typename Container::value_type E;
        uint32_t size = 0;
        m_Cache.Read(size);
        constexpr size_t minElementSize = SerializeTraits<E>::kIsBasicType ? sizeof(E) : 1;
        if (!CheckCount(size, minElementSize))
        {
            SerializeTraits<Container>::ResizeForRead(data, 0);
            return;
        }
        SerializeTraits<Container>::ResizeForRead(data, size);
        if constexpr (SerializeTraits<E>::kIsBasicType && !std::is_same_v<E, bool>)
        {
            if (size)
                m_Cache.ReadLarge(&data[0], size_t(size) * sizeof(E));
        }
        else if constexpr (std::is_trivially_copyable_v<E>)
            ReadElementsThroughWindow(data);
        else
        {
            for (auto& e : data)
                Transfer(e, "data");
        }
    }
    void TransferPPtr(int32_t& instanceID, const Type*)
    {
        int32_t fileID = 0;
        int64_t pathID = 0;
        m_Cache.Read(fileID);
        m_Cache.Read(pathID);
        instanceID = NeedsInstanceIDRemapping() ? SerializedReferenceToInstanceID(fileID, pathID) : fileID;
    }

    void TransferString(core::string& data, const char*, uint32_t) { TransferStringData(data); }
    void TransferTypelessData(uint32_t& count) { m_Cache.Read(count); }
    void ReadTypelessBytes(uint32_t count, void* destination);
    void TransferStreamingInfo(const char*, StreamingInfo& info)
    {
        m_Cache.Read(info.offset);
        m_Cache.Read(info.size);
        TransferStringData(info.path);
    }
    void ReadBytes(void* destination, size_t count) { m_Cache.ReadLarge(destination, count); }

    void Align() { m_Cache.Align(); }

    // False (and the stream marked corrupted) when `count` elements of at
    // least `minElementSize` bytes cannot fit in what is left of the stream.
    bool CheckCount(uint32_t count, size_t minElementSize);

private:
    // Plain elements: as many as fit are read through a window on the held
    // block; the element at a block boundary (or one the window cannot read)
    // goes the normal way, then the window resumes in the next block.
    template<class Container>
    void ReadElementsThroughWindow(Container& data)
    {
        auto it = data.begin();
        const auto end = data.end();
        bool windowUsable = true;
        while (it != end)
        {
            if (windowUsable)
            {
                const uint8_t* begin = m_Cache.GetWindowBegin();
                BinaryReadWindow window(*this, m_Label, m_Cache.GetBlockBegin(), begin, m_Cache.GetWindowEnd());
                const uint8_t* elementEnd = begin;
                for (; it != end; ++it)
                {
                    SerializeTraits<typename Container::value_type>::Transfer(*it, window);
                    if (window.GetStop() != BinaryReadWindow::kRunning)
                        break;
                    elementEnd = window.GetCursor();
                }
                m_Cache.Consume(size_t(elementEnd - begin));
                if (it == end)
                    break;
                // An element the window cannot read at all: so are the others.
                windowUsable = window.GetStop() == BinaryReadWindow::kEndOfWindow;
            }
            Transfer(*it, "data");
            ++it;
        }
    }

    CachedReader m_Cache;
    MemLabelIdentifier m_Label;
};
