#pragma once
// Plain binary writing: fields in declaration order, little-endian, 32-bit
// counts before arrays, zero padding to 4 after aligned fields (counted on the
// absolute stream position).
#include <cstdint>
#include <type_traits>

#include "Runtime/Serialize/SerializationCaching/CachedWriter.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"

class BinaryWriteTransfer : public TransferBase
{
public:
    explicit BinaryWriteTransfer(uint32_t flags = 0, int32_t targetPlatform = -2, int32_t extra = 0)
        : TransferBase(flags), m_TargetPlatform(targetPlatform), m_Extra(extra)
    {
    }

    bool IsWriting() const { return true; }
    CachedWriter& GetCachedWriter() { return m_Cache; }
    int32_t GetTargetPlatform() const { return m_TargetPlatform; }
    int32_t GetExtraSetting() const { return m_Extra; }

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
        m_Cache.Write(&data, sizeof(T));
    }
    void TransferStringData(core::string& data)
    {
        const uint32_t size = uint32_t(data.size());
        m_Cache.Write(size);
        m_Cache.WriteLarge(data.c_str(), size);
        m_Cache.Align();
    }
    template<class Container>
    void TransferSTLStyleArray(Container& data, uint32_t = 0)
    {
        typedef typename Container::value_type E;
        const uint32_t size = uint32_t(data.size());
        m_Cache.Write(size);
        if constexpr (SerializeTraits<E>::kIsBasicType && !std::is_same_v<E, bool>)
        {
            if (size)
                m_Cache.WriteLarge(&data[0], size_t(size) * sizeof(E));
        }
        else
        {
            for (auto& e : data)
                Transfer(e, "data");
        }
    }
    void TransferPPtr(int32_t& instanceID, const Type*)
    {
        int32_t fileID = instanceID;
        int64_t pathID = 0;
        if (NeedsInstanceIDRemapping())
            InstanceIDToSerializedReference(instanceID, fileID, pathID);
        m_Cache.Write(fileID);
        m_Cache.Write(pathID);
    }

    void TransferString(core::string& data, const char*, uint32_t) { TransferStringData(data); }
    void TransferTypelessData(uint32_t count) { m_Cache.Write(count); }
    void WriteTypelessBytes(uint32_t count, const void* data)
    {
        m_Cache.WriteLarge(data, count);
        m_Cache.Align();
    }
    void TransferStreamingInfo(const char*, StreamingInfo& info)
    {
        m_Cache.Write(info.offset);
        m_Cache.Write(info.size);
        const uint32_t length = uint32_t(info.path.size());
        m_Cache.Write(length);
        for (uint32_t i = 0; i < length; ++i)
            m_Cache.Write(&info.path.c_str()[i], 1);
        m_Cache.Align();
    }

    void Align() { m_Cache.Align(); }

private:
    CachedWriter m_Cache;
    int32_t m_TargetPlatform;
    int32_t m_Extra;
};
