#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"

#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
typedef std::map<std::pair<std::string, std::string>, ConversionFunction*> ConverterTable;
ConverterTable& Converters()
{
    static ConverterTable* s_Table = new ConverterTable();
    return *s_Table;
}
bool s_BuiltinConvertersCleared = false;
bool s_BuiltinConvertersRegistered = false;

bool IsAligned(const TypeTreeNode* n)
{
    return (n->m_MetaFlag & (kAlignBytesFlag | kAnyChildUsesAlignBytesFlag)) != 0;
}
} // namespace

void RegisterTypeConverter(const char* storedType, const char* requestedType, ConversionFunction* converter)
{
    Converters()[std::make_pair(std::string(storedType), std::string(requestedType))] = converter;
}

ConversionFunction* FindTypeConverter(const char* storedType, const char* requestedType)
{
    const ConverterTable& t = Converters();
    auto it = t.find(std::make_pair(std::string(storedType), std::string(requestedType)));
    return it == t.end() ? nullptr : it->second;
}

void ClearTypeConverters()
{
    Converters().clear();
}

// ---------------------------------------------------------------------------

SafeBinaryRead::SafeBinaryRead()
{
    m_StackCapacity = 64;
    m_Stack = static_cast<StackedInfo*>(QUELT_MALLOC(kMemTempAlloc, sizeof(StackedInfo) * m_StackCapacity));
    m_ArrayCapacity = 64;
    m_Arrays = static_cast<ArrayPositionInfo*>(QUELT_MALLOC(kMemTempAlloc, sizeof(ArrayPositionInfo) * m_ArrayCapacity));
}

SafeBinaryRead::~SafeBinaryRead()
{
    QUELT_FREE(kMemTempAlloc, m_Stack);
    QUELT_FREE(kMemTempAlloc, m_Arrays);
}

CachedReader& SafeBinaryRead::InitRead(TypeTreeIterator oldBase, size_t start, size_t byteCount, uint32_t flags,
                                       MemLabelIdentifier label)
{
    m_OldBaseType = oldBase;
    m_BaseBytePosition = start;
    m_BaseByteSize = byteCount;
    m_Flags = flags;
    m_Label = label;
    m_StackSize = 0;
    m_ArraySize = 0;
    m_CurrentStackInfo = nullptr;
    m_CurrentArrayPosition = nullptr;
    m_DidReadLastProperty = false;
    m_LocalNameConversions = nullptr;
    return m_Cache;
}

void SafeBinaryRead::PushStack(const StackedInfo& info)
{
    if (m_StackSize == m_StackCapacity)
    {
        StackedInfo* grown = static_cast<StackedInfo*>(QUELT_MALLOC(kMemTempAlloc, sizeof(StackedInfo) * m_StackCapacity * 2));
        for (size_t i = 0; i < m_StackSize; ++i)
            grown[i] = m_Stack[i];
        QUELT_FREE(kMemTempAlloc, m_Stack);
        m_Stack = grown;
        m_StackCapacity *= 2;
    }
    m_Stack[m_StackSize] = info;
    m_CurrentStackInfo = &m_Stack[m_StackSize];
    ++m_StackSize;
}

uint32_t SafeBinaryRead::ReadCount(uint64_t position)
{
    uint32_t count = 0;
    m_Cache.ReadAt(size_t(position), &count, 4);
    return ConvertEndianess() ? SwapEndianBytes(count) : count;
}

bool SafeBinaryRead::CountFits(int32_t count, size_t minSize, uint64_t from)
{
    const uint64_t end = m_BaseBytePosition + m_BaseByteSize;
    const uint64_t left = from <= end ? end - from : 0;
    if (count >= 0 && uint64_t(count) * minSize <= left)
        return true;
    ErrorStringMsg("Serialized count %d does not fit in the %llu bytes left of the object", count,
                   static_cast<unsigned long long>(left));
    return false;
}

uint64_t SafeBinaryRead::WalkNode(TypeTreeIterator node, uint64_t position)
{
    const uint64_t end = m_BaseBytePosition + m_BaseByteSize;
    const TypeTreeNode* n = node.GetNode();
    if (n->m_ByteSize != -1 && !(n->m_MetaFlag & kAnyChildUsesAlignBytesFlag))
        position += uint64_t(uint32_t(n->m_ByteSize));
    else if (n->IsArray())
    {
        const uint32_t count = ReadCount(position);
        position += 4;
        TypeTreeIterator element = node.Children(1);
        if (!element.IsNull() && int32_t(count) > 0)
        {
            const TypeTreeNode* e = element.GetNode();
            if (e->m_ByteSize != -1 && !IsAligned(e))
                position += uint64_t(count) * uint64_t(uint32_t(e->m_ByteSize));
            else
            {
                for (uint32_t i = 0; i < count && position <= end; ++i)
                {
                    const uint64_t before = position;
                    position = WalkNode(element, position);
                    // An element that takes no bytes takes none for every element.
                    if (position == before)
                        break;
                }
            }
        }
    }
    else
    {
        for (TypeTreeIterator c = node.FirstChild(); !c.IsNull() && position <= end; c = c.Next())
            position = WalkNode(c, position);
    }
    if (n->m_MetaFlag & kAlignBytesFlag)
        position = (position + 3) & ~uint64_t(3);
    return position;
}

int SafeBinaryRead::EnterField(const char* name, const char* typeName, ConversionFunction** converter, int allowOtherType)
{
    if (converter != nullptr)
        *converter = nullptr;
    m_DidReadLastProperty = false;

    if (m_StackSize == 0)
    {
        if (!TypeTreeNamesEqual(name, m_OldBaseType.Name()))
            ErrorString("name != m_OldBaseType.Name()");
        StackedInfo root{m_OldBaseType, typeName, m_BaseBytePosition, 1, m_BaseBytePosition, m_OldBaseType.FirstChild()};
        PushStack(root);
        return kMatchesType;
    }

    StackedInfo& cur = *m_CurrentStackInfo;
    const uint64_t end = m_BaseBytePosition + m_BaseByteSize;

    // Fast search from where the last lookup matched.
    uint64_t position = cur.cachedBytePosition;
    TypeTreeIterator it = cur.cachedIterator;
    while (!it.IsNull())
    {
        if (TypeTreeNamesEqual(it.Name(), name))
            break;
        position = WalkNode(it, position);
        it = it.Next();
        if (position > end)
        {
            it = TypeTreeIterator();
            break;
        }
    }

    // Full search with renames.
    if (it.IsNull())
    {
        const TransferNameConversions::OldNames* local =
            TransferNameConversions::Find(m_LocalNameConversions, cur.currentTypeName, name);
        const TransferNameConversions::OldNames* global = TransferNameConversions::Get().Find(cur.currentTypeName, name);
        position = cur.bytePosition;
        it = cur.type.FirstChild();
        while (!it.IsNull())
        {
            const char* stored = it.Name();
            if (TypeTreeNamesEqual(stored, name) || (local && local->count(stored)) || (global && global->count(stored)))
                break;
            position = WalkNode(it, position);
            it = it.Next();
            if (position > end)
                return kNotFound;
        }
        if (it.IsNull())
            return kNotFound;
    }

    cur.cachedIterator = it;
    cur.cachedBytePosition = position;

    // The element node of an array: address element k.
    const TypeTreeNode* matched = it.GetNode();
    if (cur.type.GetNode()->IsArray() && it != cur.type.FirstChild() && m_CurrentArrayPosition != nullptr)
    {
        ArrayPositionInfo& array = *m_CurrentArrayPosition;
        const int32_t k = array.arrayPosition;
        if (matched->m_ByteSize == -1 || IsAligned(matched))
        {
            int32_t index;
            uint64_t p;
            if (k < array.cachedArrayPosition)
            {
                index = 0;
                p = position;
            }
            else
            {
                index = array.cachedArrayPosition;
                p = array.cachedBytePosition;
            }
            while (index < k && p <= end)
            {
                p = WalkNode(it, p);
                ++index;
            }
            array.cachedArrayPosition = k;
            array.cachedBytePosition = p;
            position = p;
        }
        else
            position += uint64_t(uint32_t(matched->m_ByteSize)) * uint64_t(uint32_t(k));
        ++array.arrayPosition;
    }

    StackedInfo info{it, typeName, position, 1, position, it.FirstChild()};
    PushStack(info);

    if (!allowOtherType && !TypeTreeNamesEqual(it.Type(), typeName))
    {
        if (converter != nullptr)
            *converter = FindTypeConverter(it.Type(), typeName);
        return kNeedConversion;
    }
    if (matched->m_ByteSize == -1 || IsAligned(matched))
        return kMatchesType;
    return kFastPathMatchesType;
}

void SafeBinaryRead::LeaveField()
{
    if (m_StackSize > 0)
        --m_StackSize;
    m_CurrentStackInfo = m_StackSize ? &m_Stack[m_StackSize - 1] : nullptr;
    m_DidReadLastProperty = true;
}

int SafeBinaryRead::EnterArrayField(const char* name, const char* typeName, int32_t& count)
{
    if (EnterField(name, typeName, nullptr, 0) == kNotFound)
        return kNotFound;
    ConversionFunction* converter = nullptr;
    const int r = EnterField(CommonString::size, CommonString::int_, &converter, 0);
    if (r == kMatchesType || r == kFastPathMatchesType)
        count = int32_t(ReadCount(m_CurrentStackInfo->bytePosition));
    else if (r == kNeedConversion && converter != nullptr)
        converter(&count, *this);
    if (r != kNotFound)
        LeaveField();

    if (m_ArraySize == m_ArrayCapacity)
    {
        ArrayPositionInfo* grown =
            static_cast<ArrayPositionInfo*>(QUELT_MALLOC(kMemTempAlloc, sizeof(ArrayPositionInfo) * m_ArrayCapacity * 2));
        for (size_t i = 0; i < m_ArraySize; ++i)
            grown[i] = m_Arrays[i];
        QUELT_FREE(kMemTempAlloc, m_Arrays);
        m_Arrays = grown;
        m_ArrayCapacity *= 2;
    }
    m_Arrays[m_ArraySize] = ArrayPositionInfo{0, ~uint64_t(0), 0x7FFFFFFF};
    m_CurrentArrayPosition = &m_Arrays[m_ArraySize];
    ++m_ArraySize;
    return 1;
}

void SafeBinaryRead::LeaveArrayField()
{
    if (m_ArraySize > 0)
        --m_ArraySize;
    m_CurrentArrayPosition = m_ArraySize ? &m_Arrays[m_ArraySize - 1] : nullptr;
    LeaveField();
}

void SafeBinaryRead::SetVersion(int version)
{
    if (m_CurrentStackInfo)
        m_CurrentStackInfo->version = version;
}

bool SafeBinaryRead::IsCurrentVersion() const
{
    return m_CurrentStackInfo && m_CurrentStackInfo->type.GetNode()->m_Version == m_CurrentStackInfo->version;
}

bool SafeBinaryRead::IsStoredVersion(int version) const
{
    return m_CurrentStackInfo && m_CurrentStackInfo->type.GetNode()->m_Version == version;
}

bool SafeBinaryRead::IsStoredVersionAtMost(int version) const
{
    return m_CurrentStackInfo && m_CurrentStackInfo->type.GetNode()->m_Version <= version;
}

void SafeBinaryRead::SetCurrentTypeName(const char* typeName)
{
    if (m_CurrentStackInfo)
        m_CurrentStackInfo->currentTypeName = typeName;
}

void SafeBinaryRead::TransferStringData(core::string& data)
{
    int32_t count = int32_t(data.size());
    if (EnterArrayField(CommonString::Array, CommonString::Array, count) == kNotFound)
        return;
    if (!CountFits(count, 1, m_CurrentStackInfo->bytePosition + 4))
    {
        LeaveArrayField();
        return;
    }
    data.resize(size_t(count));
    if (count > 0)
    {
        const int r = EnterField(CommonString::data, CommonString::char_, nullptr, 0);
        if (r == kFastPathMatchesType && m_CurrentStackInfo->type.GetNode()->m_ByteSize == 1)
        {
            m_Cache.SetPosition(size_t(m_CurrentStackInfo->bytePosition));
            m_Cache.ReadLarge(data.data(), size_t(count));
            LeaveField();
        }
        else
        {
            if (r != kNotFound)
                LeaveField();
            m_CurrentArrayPosition->arrayPosition = 0;
            for (int32_t i = 0; i < count; ++i)
            {
                ConversionFunction* converter = nullptr;
                const int re = EnterField(CommonString::data, CommonString::char_, &converter, 0);
                if (re == kNotFound)
                    continue;
                char c = data[size_t(i)];
                if (re > 0)
                    TransferBasicData(c);
                else if (converter)
                    converter(&c, *this);
                data[size_t(i)] = c;
                LeaveField();
            }
        }
    }
    LeaveArrayField();
}

void SafeBinaryRead::TransferPPtr(int32_t& instanceID, const Type*)
{
    int32_t fileID = 0;
    int64_t pathID = 0;
    Transfer(fileID, "m_FileID");
    Transfer(pathID, "m_PathID");
    instanceID = NeedsInstanceIDRemapping() ? SerializedReferenceToInstanceID(fileID, pathID) : fileID;
}

void SafeBinaryRead::TransferTypelessData(uint32_t& count, const char* name)
{
    int32_t stored = 0;
    if (EnterArrayField(name, CommonString::TypelessData, stored) == kNotFound)
    {
        count = 0;
        return;
    }
    LeaveArrayField();
    // Reading the count left the reader just after it, where the bytes start.
    count = uint32_t(stored);
}

void SafeBinaryRead::ReadTypelessBytes(uint32_t count, void* destination)
{
    if (count == 0 || destination == nullptr)
        return;
    const uint64_t from = m_Cache.GetPosition();
    if (!CountFits(int32_t(count), 1, from))
        return;
    m_Cache.ReadLarge(destination, count);
}

void SafeBinaryRead::TransferStreamingInfo(const char* name, StreamingInfo& info)
{
    ConversionFunction* converter = nullptr;
    if (EnterField(name, "StreamingInfo", &converter, 1) == kNotFound)
        return;
    info.Transfer(*this);
    LeaveField();
}

// ---------------------------------------------------------------------------
// Built-in converters.

namespace
{
template<class S, class D>
bool ConvertNumber(void* data, SafeBinaryRead& transfer)
{
    const S stored = transfer.ReadStoredValue<S>();
    if constexpr (std::is_same_v<D, bool>)
        *static_cast<bool*>(data) = stored != 0;
    else if constexpr (std::is_same_v<S, bool>)
        *static_cast<D*>(data) = static_cast<D>(stored ? 1 : 0);
    else
        *static_cast<D*>(data) = static_cast<D>(stored);
    return true;
}

// bool is stored as one byte; read it as such to avoid loading an invalid bool.
template<class D>
bool ConvertStoredBool(void* data, SafeBinaryRead& transfer)
{
    const uint8_t stored = transfer.ReadStoredValue<uint8_t>();
    if constexpr (std::is_same_v<D, bool>)
        *static_cast<bool*>(data) = stored != 0;
    else
        *static_cast<D*>(data) = static_cast<D>(stored);
    return true;
}

template<class S>
bool ConvertClassID(void* data, SafeBinaryRead& transfer)
{
    const S stored = transfer.ReadStoredValue<S>();
    const int32_t id = int32_t(stored);
    const Type* type = nullptr;
    if (id != -1 && TypeManager::GetPtr() != nullptr)
        type = TypeManager::Get().FindTypeByClassID(id);
    *static_cast<const Type**>(data) = type;
    return true;
}

template<class S>
void RegisterIntegerTargets(const char* stored)
{
    RegisterTypeConverter(stored, "UInt64", &ConvertNumber<S, uint64_t>);
    RegisterTypeConverter(stored, "SInt64", &ConvertNumber<S, int64_t>);
    RegisterTypeConverter(stored, "int", &ConvertNumber<S, int32_t>);
    RegisterTypeConverter(stored, "unsigned int", &ConvertNumber<S, uint32_t>);
    RegisterTypeConverter(stored, "UInt16", &ConvertNumber<S, uint16_t>);
    RegisterTypeConverter(stored, "SInt16", &ConvertNumber<S, int16_t>);
    RegisterTypeConverter(stored, "UInt8", &ConvertNumber<S, uint8_t>);
    RegisterTypeConverter(stored, "SInt8", &ConvertNumber<S, int8_t>);
    RegisterTypeConverter(stored, "bool", &ConvertNumber<S, bool>);
}
} // namespace

void RegisterBuiltinTypeConverters()
{
    if (s_BuiltinConvertersCleared || s_BuiltinConvertersRegistered)
        return;
    s_BuiltinConvertersRegistered = true;
    RegisterTypeConverter("float", "double", &ConvertNumber<float, double>);
    RegisterTypeConverter("double", "float", &ConvertNumber<double, float>);
    RegisterTypeConverter("int", "float", &ConvertNumber<int32_t, float>);

    RegisterIntegerTargets<uint64_t>("UInt64");
    RegisterIntegerTargets<int32_t>("int");
    RegisterIntegerTargets<uint32_t>("unsigned int");
    RegisterIntegerTargets<uint16_t>("UInt16");
    RegisterIntegerTargets<int16_t>("SInt16");
    RegisterIntegerTargets<uint8_t>("UInt8");
    RegisterIntegerTargets<int8_t>("SInt8");
    RegisterTypeConverter("bool", "UInt64", &ConvertStoredBool<uint64_t>);
    RegisterTypeConverter("bool", "SInt64", &ConvertStoredBool<int64_t>);
    RegisterTypeConverter("bool", "int", &ConvertStoredBool<int32_t>);
    RegisterTypeConverter("bool", "unsigned int", &ConvertStoredBool<uint32_t>);
    RegisterTypeConverter("bool", "UInt16", &ConvertStoredBool<uint16_t>);
    RegisterTypeConverter("bool", "SInt16", &ConvertStoredBool<int16_t>);
    RegisterTypeConverter("bool", "UInt8", &ConvertStoredBool<uint8_t>);
    RegisterTypeConverter("bool", "SInt8", &ConvertStoredBool<int8_t>);
    RegisterTypeConverter("bool", "bool", &ConvertStoredBool<bool>);

    RegisterTypeConverter("SInt16", "Type*", &ConvertClassID<int16_t>);
    RegisterTypeConverter("UInt16", "Type*", &ConvertClassID<uint16_t>);
    RegisterTypeConverter("int", "Type*", &ConvertClassID<int32_t>);
    RegisterTypeConverter("unsigned int", "Type*", &ConvertClassID<uint32_t>);
}

void ClearBuiltinTypeConverters()
{
    ClearTypeConverters();
    s_BuiltinConvertersCleared = true;
}
