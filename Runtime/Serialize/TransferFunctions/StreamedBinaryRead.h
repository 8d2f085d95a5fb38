#pragma once
// Plain binary reading of the stream BinaryWriteTransfer produces. Counts read
// from the stream are checked against the bytes left before anything is
// reserved, so a corrupt count cannot make a huge allocation.
#include <cstdint>
#include <type_traits>

#include "Runtime/Serialize/SerializationCaching/CachedReader.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"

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
            m_Cache.Read(&data, sizeof(T));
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
    CachedReader m_Cache;
    MemLabelIdentifier m_Label;
};
