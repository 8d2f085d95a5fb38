#pragma once
// Conversion reading: walks an object's stored type tree alongside the class's
// field declarations, finding each declared field by name (renames included),
// converting other stored types, byte-swapping big-endian data, and leaving
// absent fields unchanged.
#include <cstdint>
#include <type_traits>

#include "Runtime/Serialize/SerializationCaching/CachedReader.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"
#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Runtime/Serialize/TypeTree.h"

class SafeBinaryRead;
typedef bool ConversionFunction(void* data, SafeBinaryRead& transfer);

// The converter table: (stored type name, requested type name) -> converter.
void RegisterTypeConverter(const char* storedType, const char* requestedType, ConversionFunction* converter);
ConversionFunction* FindTypeConverter(const char* storedType, const char* requestedType);
void ClearTypeConverters();
// The built-in numeric and class-id converters; once, until cleared for good.
void RegisterBuiltinTypeConverters();
void ClearBuiltinTypeConverters();

template<class T>
inline T SwapEndianBytes(T value)
{
    if constexpr (sizeof(T) == 1)
        return value;
    else
    {
        unsigned char b[sizeof(T)];
        __builtin_memcpy(b, &value, sizeof(T));
        for (size_t i = 0; i < sizeof(T) / 2; ++i)
        {
            unsigned char t = b[i];
            b[i] = b[sizeof(T) - 1 - i];
            b[sizeof(T) - 1 - i] = t;
        }
        __builtin_memcpy(&value, b, sizeof(T));
        return value;
    }
}

class SafeBinaryRead : public TransferBase
{
public:
    enum
    {
        kNotFound = 0,
        kMatchesType = 1,
        kFastPathMatchesType = 2,
        kNeedConversion = -1,
    };

    struct StackedInfo
    {
        TypeTreeIterator type;
        const char* currentTypeName;
        uint64_t bytePosition;
        int32_t version;
        uint64_t cachedBytePosition;
        TypeTreeIterator cachedIterator;
    };
    struct ArrayPositionInfo
    {
        int32_t arrayPosition;
        uint64_t cachedBytePosition;
        int32_t cachedArrayPosition;
    };

    SafeBinaryRead();
    ~SafeBinaryRead();
    SafeBinaryRead(const SafeBinaryRead&) = delete;
    SafeBinaryRead& operator=(const SafeBinaryRead&) = delete;

    // Sets up a read of one object; the caller opens the returned reader on its source.
    CachedReader& InitRead(TypeTreeIterator oldBase, size_t start, size_t byteCount, uint32_t flags,
                           MemLabelIdentifier label = kMemDefault);
    CachedReader& GetCachedReader() { return m_Cache; }
    MemLabelIdentifier GetMemoryLabel() const { return m_Label; }
    void SetLocalNameConversions(const TransferNameConversions* table) { m_LocalNameConversions = table; }

    bool IsReading() const { return true; }
    bool DidReadLastField() const { return m_DidReadLastProperty; }

    // Field protocol.
    int EnterField(const char* name, const char* typeName, ConversionFunction** converter, int allowOtherType);
    void LeaveField();
    int EnterArrayField(const char* name, const char* typeName, int32_t& count);
    void LeaveArrayField();

    void SetVersion(int version);
    bool IsCurrentVersion() const;
    bool IsStoredVersion(int version) const;
    bool IsOldVersion(int version) const { return IsStoredVersion(version); }
    bool IsStoredVersionAtMost(int version) const;
    bool IsVersionSmallerOrEqual(int version) const { return IsStoredVersionAtMost(version); }
    void SetCurrentTypeName(const char* typeName);

    template<class T>
    void Transfer(T& data, const char* name, uint32_t = 0)
    {
        TransferWithTypeString(data, name, SerializeTraits<T>::GetTypeString(&data));
    }
    template<class T>
    void TransferWithTypeString(T& data, const char* name, const char* typeName, uint32_t = 0)
    {
        ConversionFunction* converter = nullptr;
        const int r = EnterField(name, typeName, &converter, 0);
        if (r == kNotFound)
            return;
        if (r > 0)
            SerializeTraits<T>::Transfer(data, *this);
        else if (converter != nullptr)
            converter(&data, *this);
        LeaveField();
    }

    template<class T>
    void TransferBasicData(T& data)
    {
        if constexpr (std::is_same_v<T, bool>)
        {
            uint8_t b = 0;
            m_Cache.ReadAt(size_t(m_CurrentStackInfo->bytePosition), &b, 1);
            data = b != 0;
        }
        else
        {
            m_Cache.ReadAt(size_t(m_CurrentStackInfo->bytePosition), &data, sizeof(T));
            if (ConvertEndianess())
                data = SwapEndianBytes(data);
        }
    }
    void TransferStringData(core::string& data);
    template<class Container>
    void TransferSTLStyleArray(Container& data, uint32_t = 0);
    void TransferPPtr(int32_t& instanceID, const Type* type);

    void TransferString(core::string& data, const char* name, uint32_t)
    {
        TransferWithTypeString(data, name, CommonString::string);
    }
    // Stored count of a typeless block (0 when absent); ReadTypelessBytes must follow.
    void TransferTypelessData(uint32_t& count, const char* name);
    void ReadTypelessBytes(uint32_t count, void* destination);
    void TransferStreamingInfo(const char* name, StreamingInfo& info);
    void Align() {}

    // For converters: the current entry's stored node and data position.
    const StackedInfo* GetCurrentStackInfo() const { return m_CurrentStackInfo; }
    TypeTreeIterator GetCurrentStoredNode() const { return m_CurrentStackInfo->type; }
    uint64_t GetCurrentBytePosition() const { return m_CurrentStackInfo->bytePosition; }
    // Reads a stored value of type T at the current position, byte-swapped as needed.
    template<class T>
    T ReadStoredValue()
    {
        T v{};
        m_Cache.ReadAt(size_t(m_CurrentStackInfo->bytePosition), &v, sizeof(T));
        return ConvertEndianess() ? SwapEndianBytes(v) : v;
    }
    // The type name that keys former field names inside the current entry.
    const char* GetCurrentTypeName() const { return m_CurrentStackInfo ? m_CurrentStackInfo->currentTypeName : nullptr; }
    size_t GetStackDepth() const { return m_StackSize; }
    size_t GetArrayStackDepth() const { return m_ArraySize; }

private:
    uint64_t WalkNode(TypeTreeIterator node, uint64_t position);
    uint32_t ReadCount(uint64_t position);
    void PushStack(const StackedInfo& info);
    // False when `count` elements of at least `minSize` bytes cannot fit before the end of the object.
    bool CountFits(int32_t count, size_t minSize, uint64_t from);

    CachedReader m_Cache;
    MemLabelIdentifier m_Label = kMemDefault;
    uint64_t m_BaseBytePosition = 0;
    uint64_t m_BaseByteSize = 0;
    TypeTreeIterator m_OldBaseType;
    StackedInfo* m_CurrentStackInfo = nullptr;
    ArrayPositionInfo* m_CurrentArrayPosition = nullptr;
    StackedInfo* m_Stack = nullptr;
    size_t m_StackSize = 0;
    size_t m_StackCapacity = 0;
    ArrayPositionInfo* m_Arrays = nullptr;
    size_t m_ArraySize = 0;
    size_t m_ArrayCapacity = 0;
    bool m_DidReadLastProperty = false;
    const TransferNameConversions* m_LocalNameConversions = nullptr;
};

template<class Container>
void SafeBinaryRead::TransferSTLStyleArray(Container& data, uint32_t)
{
    typedef typename Container::value_type E;
    int32_t count = int32_t(data.size());
    if (EnterArrayField(CommonString::Array, CommonString::Array, count) == kNotFound)
        return;
    constexpr size_t minSize = SerializeTraits<E>::kIsBasicType ? sizeof(E) : 1;
    if (!CountFits(count, minSize, m_CurrentStackInfo->bytePosition + 4))
    {
        LeaveArrayField();
        return;
    }
    SerializeTraits<Container>::ResizeForRead(data, size_t(count));
    if (count > 0)
    {
        const int r = EnterField(CommonString::data, SerializeTraits<E>::GetTypeString(static_cast<E*>(nullptr)), nullptr, 0);
        if (r == kFastPathMatchesType)
        {
            const int32_t elementSize = m_CurrentStackInfo->type.GetNode()->m_ByteSize;
            const uint64_t start = m_CurrentStackInfo->bytePosition;
            const TypeTreeIterator firstChild = m_CurrentStackInfo->type.FirstChild();
            m_CurrentArrayPosition->arrayPosition = 0;
            if constexpr (SerializeTraits<E>::kIsBasicType && !std::is_same_v<E, bool>)
            {
                if (size_t(elementSize) == sizeof(E) && !ConvertEndianess())
                {
                    m_Cache.SetPosition(size_t(start));
                    m_Cache.ReadLarge(&data[0], size_t(count) * sizeof(E));
                    LeaveField();
                    LeaveArrayField();
                    return;
                }
            }
            int32_t i = 0;
            for (auto& e : data)
            {
                const uint64_t p = start + uint64_t(elementSize) * uint64_t(i++);
                m_CurrentStackInfo->bytePosition = p;
                m_CurrentStackInfo->cachedBytePosition = p;
                m_CurrentStackInfo->cachedIterator = firstChild;
                ++m_CurrentArrayPosition->arrayPosition;
                SerializeTraits<E>::Transfer(e, *this);
            }
            LeaveField();
        }
        else
        {
            if (r != kNotFound)
                LeaveField();
            m_CurrentArrayPosition->arrayPosition = 0;
            for (auto& e : data)
            {
                ConversionFunction* converter = nullptr;
                const int re = EnterField(CommonString::data, SerializeTraits<E>::GetTypeString(&e), &converter, 0);
                if (re == kNotFound)
                    continue;
                if (re > 0)
                    SerializeTraits<E>::Transfer(e, *this);
                else if (converter != nullptr)
                    converter(&e, *this);
                LeaveField();
            }
        }
    }
    LeaveArrayField();
}
