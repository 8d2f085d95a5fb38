#include "Runtime/Serialize/SerializedFile.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/SerializationCaching/FileCacherRead.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Utilities/Word.h"

const char* const kSerializedFileEngineVersion = "4027.1.16e2";

namespace
{
ScriptObjectSerializationHooks s_ScriptHooks;

template<class T>
T SwapValue(T v)
{
    return SwapEndianBytes(v);
}

// Cursor over the metadata buffer; every read is checked against its end.
template<bool kSwap>
struct MetaCursor
{
    const uint8_t* begin;
    const uint8_t* p;
    const uint8_t* end;
    bool ok = true;

    template<class T>
    T Read()
    {
        T v{};
        if (!ok || size_t(end - p) < sizeof(T))
        {
            ok = false;
            return v;
        }
        std::memcpy(&v, p, sizeof(T));
        p += sizeof(T);
        if constexpr (kSwap)
            v = SwapValue(v);
        return v;
    }
    void Skip(size_t n)
    {
        if (!ok || size_t(end - p) < n)
            ok = false;
        else
            p += n;
    }
    void Align()
    {
        const size_t off = size_t(p - begin);
        Skip(((off + 3) & ~size_t(3)) - off);
    }
    // A NUL-terminated string that must end inside the buffer.
    core::string ReadString()
    {
        if (!ok || p == end) // an empty metadata block has no buffer at all
        {
            ok = false;
            return core::string();
        }
        const void* nul = std::memchr(p, 0, size_t(end - p));
        if (nul == nullptr)
        {
            ok = false;
            return core::string();
        }
        core::string s(reinterpret_cast<const char*>(p), size_t(static_cast<const uint8_t*>(nul) - p));
        p = static_cast<const uint8_t*>(nul) + 1;
        return s;
    }
    // A count of records of at least `minSize` bytes each that must fit in what is left.
    bool CheckCount(int32_t count, size_t minSize)
    {
        if (!ok || count < 0 || uint64_t(count) * minSize > uint64_t(end - p))
            ok = false;
        return ok;
    }
};

std::map<int32_t, int32_t>& ClassIdRemaps()
{
    static std::map<int32_t, int32_t>* s_Table = new std::map<int32_t, int32_t>();
    return *s_Table;
}

const Type* FindClass(int32_t classID)
{
    if (classID < 0 || TypeManager::GetPtr() == nullptr)
        return nullptr;
    return TypeManager::Get().FindTypeByClassID(classID);
}

bool HashIsZero(const uint32_t (&w)[4])
{
    return (w[0] | w[1] | w[2] | w[3]) == 0;
}

// Every string reference of a stored tree must name a string inside its buffer.
bool TypeTreeStringsValid(const TypeTree& tree)
{
    const TypeTreeShareableData* d = tree.GetData();
    const size_t size = d->m_StringBuffer.size();
    if (size > 0 && d->m_StringBuffer[size - 1] != 0)
        return false;
    for (const TypeTreeNode& n : d->m_Nodes)
    {
        for (uint32_t ref : {n.m_TypeStrOffset, n.m_NameStrOffset})
        {
            if (ref & kCommonStringBit)
            {
                if ((ref & ~kCommonStringBit) >= GetCommonStringBufferSize())
                    return false;
            }
            else if (ref >= size && !(ref == 0 && size == 0)) // an empty stored tree keeps its blank root
                return false;
        }
    }
    return true;
}

// The converting reader relies on the shape every written tree has: values of
// the fixed-size types have their sizes, and an array holds its "size" and
// then its "data". A stored tree without it is damaged: reading through it
// would silently leave fields at their defaults.
bool TypeTreeShapeValid(const TypeTree& tree)
{
    static const struct
    {
        const char* type;
        int32_t size;
    } kFixed[] = {{"bool", 1},         {"char", 1},   {"SInt8", 1},  {"UInt8", 1},  {"SInt16", 2},
                  {"UInt16", 2},       {"int", 4},    {"SInt32", 4}, {"UInt32", 4}, {"unsigned int", 4},
                  {"float", 4},        {"SInt64", 8}, {"UInt64", 8}, {"double", 8}};
    const size_t count = tree.NodeCount();
    for (size_t i = 0; i < count; ++i)
    {
        const TypeTreeIterator it(&tree, tree.GetData(), i);
        const TypeTreeNode& n = *it.GetNode();
        for (const auto& f : kFixed)
            if (std::strcmp(it.Type(), f.type) == 0 && n.m_ByteSize != f.size)
                return false;
        if (n.IsArray())
        {
            const TypeTreeIterator size = it.FirstChild();
            const TypeTreeIterator data = size.IsNull() ? size : size.Next();
            if (data.IsNull() || !data.Next().IsNull() || std::strcmp(size.Name(), "size") != 0 ||
                std::strcmp(data.Name(), "data") != 0)
                return false;
        }
    }
    return true;
}
} // namespace

StoredType& StoredType::operator=(StoredType&& o) noexcept
{
    if (this == &o)
        return *this;
    if (typeTree)
    {
        typeTree->~TypeTree();
        FreeWithLabel(typeTree, kMemTypeTree);
    }
    type = o.type;
    persistentTypeID = o.persistentTypeID;
    std::memcpy(scriptID, o.scriptID, sizeof scriptID);
    std::memcpy(typeSignature, o.typeSignature, sizeof typeSignature);
    stripped = o.stripped;
    comparisonAllowed = o.comparisonAllowed;
    needsConversionRead = o.needsConversionRead;
    scriptTypeIndex = o.scriptTypeIndex;
    typeTree = o.typeTree;
    layoutState = o.layoutState;
    o.typeTree = nullptr;
    return *this;
}

StoredType::~StoredType()
{
    if (typeTree)
    {
        typeTree->~TypeTree();
        FreeWithLabel(typeTree, kMemTypeTree);
    }
}

// ---------------------------------------------------------------- lifetime

SerializedFile::SerializedFile(MemLabelIdentifier label) : m_Label(label) {}

SerializedFile::~SerializedFile()
{
    delete m_Source;
    for (ResourceImage*& image : m_Images)
    {
        if (image)
        {
            image->~ResourceImage();
            FreeWithLabel(image, kMemFile);
        }
    }
}

void SerializedFile::Release()
{
    if (m_RefCount.fetch_sub(1) == 1)
    {
        this->~SerializedFile();
        FreeWithLabel(this, kMemSerialization);
    }
}

int SerializedFile::InitializeRead(const core::string& path, ResourceImage* images[3], size_t blockSize, bool readAhead,
                                   uint32_t options, uint32_t start, int64_t endPosition)
{
    return InitializeReadFromSource(new FileCacherRead(m_Label, path, blockSize, readAhead), path, images, options, start,
                                    endPosition);
}

int SerializedFile::InitializeReadFromSource(CacheReaderBase* source, const core::string& path, ResourceImage* images[3],
                                             uint32_t options, uint32_t start, int64_t endPosition)
{
    delete m_Source;
    m_Source = source;
    m_Path = path;
    int result = kInitFailed;
    const uint64_t length = m_Source->GetDataLength();
    if (length > 4294967294ull)
        result = kInitTooLarge;
    else
    {
        m_EndPosition = endPosition < 0 ? length : std::min<uint64_t>(uint64_t(endPosition), length);
        m_Start = start;
        if (images)
            for (int i = 0; i < 3; ++i)
                m_Images[i] = images[i];
        m_Options = options | kSerializedFileAlwaysOption;
        result = ReadHeader();
    }
    if (result == kInitNewerVersion)
        ErrorStringMsg("Failed to load '%s' because it was serialized with a newer version of Quelt. (Has a higher "
                       "SerializedFile version)",
                       path.c_str());
    else if (result == kInitTooLarge)
        ErrorStringMsg("Serialized file size of %s (%llu bytes) exceeds maximum. File name: '%s'.  Serialized files over "
                       "%s (%llu bytes) cannot be loaded by the player.  Some likely ways to reduce this are utilizing "
                       "asset bundles, re-balancing asset locations, or limiting their serialized size e.g. limiting the "
                       "maximum texture sizes.",
                       FormatBytes(int64_t(length)).c_str(), (unsigned long long)length, path.c_str(),
                       FormatBytes(4294967295ll).c_str(), 4294967295ull);
    else if (result != kInitOK)
        ErrorStringMsg("Unknown error occurred while loading '%s'.", path.c_str());
    return result;
}

int SerializedFile::ReadHeader()
{
    if (m_EndPosition < 20 || uint64_t(m_Start) + 20 > m_EndPosition)
        return kInitFailed;
    uint8_t h[20];
    ReadThroughBlocks(*m_Source, h, m_Start, 20);
    auto be32 = [&](int at) {
        return uint32_t(h[at]) << 24 | uint32_t(h[at + 1]) << 16 | uint32_t(h[at + 2]) << 8 | uint32_t(h[at + 3]);
    };
    const uint32_t metaSize = be32(0), fileSize = be32(4), version = be32(8);
    uint32_t dataOffset = be32(12);
    if (metaSize == 0xFFFFFFFFu || version == 1)
        return kInitFailed;
    if (version > kSerializedFileMaxVersion)
        return kInitNewerVersion;
    m_Version = int(version);
    uint8_t endian = 0;
    uint64_t metaStart = 0, metaLength = 0, objectLimit = fileSize;
    if (version >= 9)
    {
        if (dataOffset > fileSize || uint64_t(m_Start) + fileSize > m_EndPosition || fileSize == 0 ||
            fileSize == 0xFFFFFFFFu)
            return kInitFailed;
        // The metadata must lie inside the file.
        if (20ull + metaSize > fileSize)
            return kInitFailed;
        endian = h[16];
        metaStart = uint64_t(m_Start) + 20;
        metaLength = metaSize;
    }
    else
    {
        if (metaSize == 0 || fileSize < metaSize || uint64_t(m_Start) + fileSize > m_EndPosition)
            return kInitFailed;
        const uint64_t at = uint64_t(m_Start) + fileSize - metaSize;
        ReadThroughBlocks(*m_Source, &endian, size_t(at), 1);
        metaStart = at + 1;
        metaLength = metaSize - 1;
        dataOffset = 0;
        objectLimit = fileSize - metaSize;
    }
    if (endian > 1)
        return kInitFailed;
    m_Swap = endian == 1;
    dynamic_array<uint8_t> meta(kMemSerialization);
    meta.resize_uninitialized(size_t(metaLength));
    if (metaLength)
        ReadThroughBlocks(*m_Source, meta.data(), size_t(metaStart), size_t(metaLength));
    const uint8_t* b = meta.data();
    const bool ok = m_Swap ? ParseMetadata<true>(b, b + metaLength, dataOffset, objectLimit)
                           : ParseMetadata<false>(b, b + metaLength, dataOffset, objectLimit);
    if (!ok)
    {
        m_Objects.clear();
        return kInitFailed;
    }
    ReconcileClasses();
    return kInitOK;
}

template<bool kSwap>
bool SerializedFile::ReadStoredType(StoredType& type, const uint8_t*& cursor, const uint8_t* end, int32_t* rawClassID)
{
    SerializedType record;
    const bool ok = kSwap ? ReadSerializedTypeSwapped(record, m_Version, m_HasTypeTrees, cursor, end, rawClassID)
                          : ReadSerializedType(record, m_Version, m_HasTypeTrees, cursor, end, rawClassID);
    if (!ok)
        return false;
    if (record.m_OldType && (!TypeTreeStringsValid(*record.m_OldType) || !TypeTreeShapeValid(*record.m_OldType)))
        return false;
    type.type = record.m_Type;
    type.persistentTypeID = record.m_PersistentTypeID;
    std::memcpy(type.scriptID, record.m_ScriptID, sizeof type.scriptID);
    std::memcpy(type.typeSignature, record.m_OldTypeHash, sizeof type.typeSignature);
    type.stripped = record.m_IsStrippedType;
    type.scriptTypeIndex = record.m_ScriptTypeIndex;
    type.needsConversionRead = record.m_NeedsConversionRead;
    type.typeTree = record.m_OldType;
    record.m_OldType = nullptr;
    return true;
}

template<bool kSwap>
bool SerializedFile::ParseMetadata(const uint8_t* begin, const uint8_t* end, uint32_t dataOffset, uint64_t objectLimit)
{
    const int v = m_Version;
    MetaCursor<kSwap> c{begin, begin, end};
    if (v >= 7)
        m_EngineVersion = c.ReadString();
    if (v >= 8)
    {
        m_TargetPlatform = c.template Read<int32_t>();
        if (!c.ok)
            return false;
        if (m_TargetPlatform != int32_t(kSerializedFileTargetPlatform))
        {
            ErrorStringMsg("The file can not be loaded because it was created for another build target that is not "
                           "compatible with this platform.\nPlease make sure to build AssetBundles using the build "
                           "target platform that it is used by.\nFile's Build target is: %d\n",
                           m_TargetPlatform);
            return false;
        }
    }
    m_HasTypeTrees = true;
    if (v >= 13)
        m_HasTypeTrees = c.template Read<uint8_t>() != 0;

    const int32_t typeCount = c.template Read<int32_t>();
    if (!c.ok)
        return false;
    if (v <= 15 && typeCount <= 0)
    {
        ErrorString("Unable to load type information from this file.");
        return false;
    }
    if (!c.CheckCount(typeCount, 4))
        return false;
    m_Types.clear();
    m_Types.resize(size_t(typeCount));
    std::map<int32_t, uint32_t> classIdToRecord;
    for (int32_t i = 0; i < typeCount; ++i)
    {
        int32_t raw = 0;
        if (!ReadStoredType<kSwap>(m_Types[size_t(i)], c.p, c.end, &raw))
            return false;
        if (v < 16)
            classIdToRecord[raw] = uint32_t(i);
    }
    std::vector<uint8_t> seen(size_t(typeCount), uint8_t(v > 16));

    if (v >= 7 && v <= 13)
        c.Skip(4);
    const int32_t objectCount = c.template Read<int32_t>();
    if (!c.CheckCount(objectCount, 12))
        return false;
    m_Objects.clear();
    m_Objects.reserve(size_t(objectCount));
    for (int32_t i = 0; i < objectCount; ++i)
    {
        int64_t pathID = 0;
        if (v >= 14)
        {
            c.Align();
            pathID = c.template Read<int64_t>();
        }
        else
            pathID = c.template Read<int32_t>();
        uint32_t byteStart = c.template Read<uint32_t>();
        const uint32_t byteSize = c.template Read<uint32_t>();
        const uint32_t typeField = c.template Read<uint32_t>();
        int16_t classID = -1;
        int16_t scriptTypeIndex = -1;
        uint8_t stripped = 0;
        if (v < 16)
            classID = c.template Read<int16_t>();
        if (v < 11)
            c.Skip(2);
        if (v >= 11 && v <= 16)
            scriptTypeIndex = c.template Read<int16_t>();
        if (v == 15 || v == 16)
            stripped = c.template Read<uint8_t>();
        if (!c.ok)
            return false;

        uint32_t typeIndex = typeField;
        if (v < 16)
        {
            auto it = classIdToRecord.find(int32_t(typeField));
            typeIndex = it != classIdToRecord.end() ? it->second : 0;
            StoredType& record = m_Types[typeIndex];
            const Type* entryClass = FindClass(classID);
            if (record.type == nullptr || record.ClassID() == -1)
            {
                record.type = entryClass;
                record.comparisonAllowed = false;
            }
            else if (record.type != entryClass)
            {
                typeIndex = SplitType(entryClass, stripped != 0, scriptTypeIndex, -1);
                m_Types[typeIndex].comparisonAllowed = false;
            }
        }
        else if (typeIndex >= m_Types.size())
            return false; // a type index past the type records

        if (v <= 10 && m_Types[typeIndex].ClassID() == kClassID_MonoBehaviourStored)
        {
            LocalSerializedObjectIdentifier script;
            const StoredType& record = m_Types[typeIndex];
            if (record.typeTree == nullptr ||
                !FindScriptReferenceInObjectData(record.typeTree->Root(), size_t(m_Start) + dataOffset + byteStart,
                                                 *m_Source, m_Swap, script))
            {
                ErrorString("Script extraction failure");
                return false;
            }
            scriptTypeIndex = int16_t(AddExternalScriptType({script.localSerializedFileIndex, script.localIdentifierInFile}));
        }

        if (v <= 16 && typeIndex < seen.size())
        {
            StoredType& record = m_Types[typeIndex];
            if (!seen[typeIndex])
            {
                record.stripped = stripped != 0;
                record.scriptTypeIndex = scriptTypeIndex;
                seen[typeIndex] = 1;
            }
            if (record.stripped != (stripped != 0))
            {
                ErrorStringMsg("Invalid serialized file. File: \"%s\"", m_Source->GetDisplayPath().c_str());
                return false;
            }
            if (record.scriptTypeIndex != scriptTypeIndex)
                typeIndex = SplitType(record.type, record.stripped, scriptTypeIndex, int32_t(typeIndex));
        }

        const uint64_t startWithOffset = uint64_t(byteStart) + dataOffset;
        if (startWithOffset > 0xFFFFFFFFull || startWithOffset + byteSize > 0xFFFFFFFFull ||
            startWithOffset + byteSize > objectLimit)
            return false;
        byteStart = uint32_t(startWithOffset);
        m_Objects.push_back(ObjectEntry{pathID, byteStart, byteSize, typeIndex});
    }
    if (!m_Objects.empty() && !m_HasTypeTrees && !(m_Options & kSerializedFileBuiltinResources))
    {
        const char* stored = m_EngineVersion.c_str();
        const char* newline = std::strchr(stored, '\n');
        const bool match = newline ? std::strcmp(newline + 1, "2") == 0 : std::strcmp(stored, kSerializedFileEngineVersion) == 0;
        if (!match)
        {
            ErrorStringMsg("Invalid serialized file version. File: \"%s\". Expected version: 4027.1.16e2. Actual "
                           "version: %s.",
                           m_Source->GetDisplayPath().c_str(), stored);
            return false;
        }
    }

    if (v >= 11)
    {
        const int32_t count = c.template Read<int32_t>();
        if (!c.CheckCount(count, 8))
            return false;
        for (int32_t i = 0; i < count; ++i)
        {
            ScriptTypeReference r{};
            r.fileIndex = c.template Read<int32_t>();
            if (v >= 14)
            {
                c.Align();
                r.pathID = c.template Read<int64_t>();
            }
            else
                r.pathID = c.template Read<int32_t>();
            if (!c.ok)
                return false;
            m_ScriptTypes.push_back(r);
        }
    }
    const int32_t externalCount = c.template Read<int32_t>();
    if (!c.CheckCount(externalCount, 1))
        return false;
    for (int32_t i = 0; i < externalCount; ++i)
    {
        ExternalFile e;
        if (v >= 6)
            c.ReadString();
        if (v >= 5)
        {
            for (uint32_t& w : e.guid)
                w = c.template Read<uint32_t>();
            e.type = c.template Read<int32_t>();
        }
        e.pathName = c.ReadString();
        if (!c.ok)
            return false;
        m_Externals.push_back(e);
    }
    if (v >= 20)
    {
        const int32_t count = c.template Read<int32_t>();
        bool ok = c.CheckCount(count, 4);
        if (ok)
        {
            m_RefTypes.resize(size_t(count));
            for (int32_t i = 0; i < count && ok; ++i)
                ok = ReadStoredType<kSwap>(m_RefTypes[size_t(i)], c.p, c.end, nullptr);
        }
        if (!ok)
        {
            ErrorString("Unable to load reference type information from this file.");
            return false;
        }
    }
    if (v >= 5)
        c.ReadString();
    // Script type indexes must name script types.
    for (const StoredType& t : m_Types)
        if (t.scriptTypeIndex >= 0 && size_t(t.scriptTypeIndex) >= m_ScriptTypes.size())
            return false;
    return c.ok && c.p == c.end;
}

uint32_t SerializedFile::SplitType(const Type* type, bool stripped, int16_t scriptTypeIndex, int32_t source)
{
    const int32_t wantedID = type ? type->persistentTypeID : -1;
    for (size_t i = 0; i < m_Types.size(); ++i)
    {
        const StoredType& t = m_Types[i];
        if (t.ClassID() == wantedID && t.stripped == stripped && t.scriptTypeIndex == scriptTypeIndex &&
            (source < 0 || m_Types[size_t(source)].ClassID() == wantedID))
            return uint32_t(i);
    }
    StoredType added;
    added.type = type;
    added.persistentTypeID = wantedID;
    added.stripped = stripped;
    added.scriptTypeIndex = scriptTypeIndex;
    if (source >= 0)
    {
        const StoredType& from = m_Types[size_t(source)];
        if (!HashIsZero(from.typeSignature))
        {
            if (from.typeTree)
            {
                added.typeTree = QUELT_NEW(TypeTree, kMemTypeTree)(kMemTypeTree);
                *added.typeTree = *from.typeTree;
            }
            std::memcpy(added.typeSignature, from.typeSignature, sizeof added.typeSignature);
        }
    }
    m_Types.push_back(std::move(added));
    return uint32_t(m_Types.size() - 1);
}

void SerializedFile::ReconcileClasses()
{
    const Type* defaultScriptClass = nullptr;
    for (ObjectEntry& e : m_Objects)
    {
        StoredType& record = m_Types[e.typeIndex];
        if (record.type != nullptr && !IsScriptObjectClass(record.type))
        {
            const int32_t id = record.type->persistentTypeID;
            const int32_t mapped = RemapClassId(id);
            if (mapped != id)
                e.typeIndex = SplitType(FindClass(mapped), record.stripped, -1, int32_t(e.typeIndex));
            continue;
        }
        if (record.scriptTypeIndex < 0 || size_t(record.scriptTypeIndex) >= m_ScriptTypes.size())
            continue;
        const ScriptTypeReference& script = m_ScriptTypes[size_t(record.scriptTypeIndex)];
        if (script.fileIndex < 1 || size_t(script.fileIndex) > m_Externals.size())
            continue;
        const ExternalFile& ext = m_Externals[size_t(script.fileIndex) - 1];
        const bool defaultResources = (ext.guid[0] == 0 && ext.guid[1] == 0 && ext.guid[2] == 14 && ext.guid[3] == 0) ||
                                      ext.pathName == "library/quelt default resources";
        if (script.pathID == 12000 && defaultResources)
        {
            if (defaultScriptClass == nullptr)
                defaultScriptClass = FindClass(218);
            e.typeIndex = SplitType(defaultScriptClass, record.stripped, -1, int32_t(e.typeIndex));
        }
    }
}

// ---------------------------------------------------------------- queries

const ObjectEntry* SerializedFile::FindEntry(int64_t pathID) const
{
    auto it = std::lower_bound(m_Objects.begin(), m_Objects.end(), pathID,
                               [](const ObjectEntry& e, int64_t id) { return e.pathID < id; });
    return it != m_Objects.end() && it->pathID == pathID ? &*it : nullptr;
}

const Type* SerializedFile::GetTypeOfObject(int64_t pathID) const
{
    const ObjectEntry* e = FindEntry(pathID);
    return e ? m_Types[e->typeIndex].type : nullptr;
}

bool SerializedFile::GetProduceData(int64_t pathID, const Type*& type, ScriptTypeReference& script,
                                    MemLabelIdentifier& label) const
{
    const ObjectEntry* e = FindEntry(pathID);
    if (e == nullptr)
        return false;
    const StoredType& record = m_Types[e->typeIndex];
    type = record.type;
    script = ScriptTypeReference{-1, 0};
    if (record.scriptTypeIndex >= 0 && size_t(record.scriptTypeIndex) < m_ScriptTypes.size())
        script = m_ScriptTypes[size_t(record.scriptTypeIndex)];
    label = m_Label;
    return true;
}

void SerializedFile::GetLoadableObjectIds(dynamic_array<int64_t>& ids) const
{
    for (const ObjectEntry& e : m_Objects)
    {
        const Type* t = m_Types[e.typeIndex].type;
        if (t != nullptr && t->factory != nullptr)
            ids.push_back(e.pathID);
    }
}

int32_t SerializedFile::AddExternalScriptType(const ScriptTypeReference& reference)
{
    for (size_t i = 0; i < m_ScriptTypes.size(); ++i)
        if (m_ScriptTypes[i] == reference)
            return int32_t(i);
    m_ScriptTypes.push_back(reference);
    return int32_t(m_ScriptTypes.size() - 1);
}

// ---------------------------------------------------------------- class-id remapping

const char kFormerClassIdAttribute = 0;
const char kFormerClassIdListAttribute = 0;

void BuildClassIdRemapTable()
{
    if (TypeManager::GetPtr() == nullptr)
        return;
    std::vector<const Type*> all;
    TypeManager::Get().FindAllDerivedClasses(Object::GetTypeStatic(), all, false);
    for (const Type* t : all)
        for (uint64_t i = 0; t->attributes && i < t->attributeCount; ++i)
        {
            const TypeAttribute& a = t->attributes[i];
            if (a.attributeType == &kFormerClassIdAttribute && a.value)
                ClassIdRemaps()[*static_cast<const int32_t*>(a.value)] = t->persistentTypeID;
            else if (a.attributeType == &kFormerClassIdListAttribute && a.value)
            {
                const FormerClassIdList* list = static_cast<const FormerClassIdList*>(a.value);
                for (size_t k = 0; k < list->count; ++k)
                    ClassIdRemaps()[list->ids[k]] = t->persistentTypeID;
            }
        }
}

void AddClassIdRemap(int32_t formerID, int32_t currentID)
{
    ClassIdRemaps()[formerID] = currentID;
}

int32_t RemapClassId(int32_t classID)
{
    if (classID < 0)
        return -1;
    const auto& table = ClassIdRemaps();
    auto it = table.find(classID);
    return it != table.end() ? it->second : classID;
}

bool IsClassRemapped(const Type* type)
{
    return type != nullptr && RemapClassId(type->persistentTypeID) != type->persistentTypeID;
}

void ClearClassIdRemapTable()
{
    ClassIdRemaps().clear();
}

void RegisterStandardConversions()
{
    RegisterBuiltinTypeConverters();
}

void CleanupStandardConversions()
{
    ClearBuiltinTypeConverters();
}

void SetScriptObjectSerializationHooks(const ScriptObjectSerializationHooks& hooks)
{
    s_ScriptHooks = hooks;
}

const ScriptObjectSerializationHooks& GetScriptObjectSerializationHooks()
{
    return s_ScriptHooks;
}

bool IsScriptObjectClass(const Type* type)
{
    if (type == nullptr)
        return false;
    if (s_ScriptHooks.isScriptObjectClass)
        return s_ScriptHooks.isScriptObjectClass(type);
    for (const Type* t = type; t != nullptr; t = t->base)
        if (t->persistentTypeID == kClassID_MonoBehaviourStored)
            return true;
    return false;
}
