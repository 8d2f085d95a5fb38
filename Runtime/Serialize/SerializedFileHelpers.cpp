#include "Runtime/Serialize/SerializedFileHelpers.h"

#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/TypeManager.h"

SerializedType::~SerializedType()
{
    if (m_OldType)
    {
        m_OldType->~TypeTree();
        FreeWithLabel(m_OldType, kMemTypeTree);
    }
}

namespace
{
template<class T>
bool ReadValue(const uint8_t*& cursor, const uint8_t* end, bool swap, T& out)
{
    if (size_t(end - cursor) < sizeof(T))
        return false;
    std::memcpy(&out, cursor, sizeof(T));
    cursor += sizeof(T);
    if (swap && sizeof(T) > 1)
    {
        uint8_t b[sizeof(T)];
        std::memcpy(b, &out, sizeof(T));
        std::reverse(b, b + sizeof(T));
        std::memcpy(&out, b, sizeof(T));
    }
    return true;
}

bool ReadHash(const uint8_t*& cursor, const uint8_t* end, bool swap, uint32_t (&words)[4])
{
    for (auto& w : words)
        if (!ReadValue(cursor, end, swap, w))
            return false;
    return true;
}

bool ReadType(SerializedType& record, int version, bool hasTypeTrees, const uint8_t*& cursor, const uint8_t* end,
              int32_t* rawClassID, bool swap)
{
    int32_t classID = 0;
    if (!ReadValue(cursor, end, swap, classID))
        return false;
    if (rawClassID)
        *rawClassID = classID;
    if (version < 16 && classID < 0)
        classID = -1;
    record.m_PersistentTypeID = classID;
    record.m_Type = TypeManager::GetPtr() ? TypeManager::Get().FindTypeByClassID(classID) : nullptr;

    uint8_t stripped = 0;
    if (version >= 16 && !ReadValue(cursor, end, swap, stripped))
        return false;
    record.m_IsStrippedType = stripped != 0;
    int16_t scriptIndex = -1;
    if (version >= 17 && !ReadValue(cursor, end, swap, scriptIndex))
        return false;
    record.m_ScriptTypeIndex = scriptIndex;

    if (version >= 13)
    {
        if (classID == -1 || classID == kClassID_MonoBehaviourStored || scriptIndex >= 0)
            if (!ReadHash(cursor, end, swap, record.m_ScriptID))
                return false;
        if (classID == kClassID_AlwaysConvertRead)
            record.m_NeedsConversionRead = true;
        if (!ReadHash(cursor, end, swap, record.m_OldTypeHash))
            return false;
    }
    if (hasTypeTrees)
    {
        TypeTree* tree = QUELT_NEW(TypeTree, kMemTypeTree)(kMemTypeTree);
        if (!tree->ReadFromFile(cursor, end, version, swap))
        {
            tree->~TypeTree();
            FreeWithLabel(tree, kMemTypeTree);
            return false;
        }
        record.m_OldType = tree;
    }
    return true;
}
} // namespace

bool ReadSerializedType(SerializedType& record, int version, bool hasTypeTrees, const uint8_t*& cursor,
                        const uint8_t* end, int32_t* rawClassID)
{
    return ReadType(record, version, hasTypeTrees, cursor, end, rawClassID, false);
}

bool ReadSerializedTypeSwapped(SerializedType& record, int version, bool hasTypeTrees, const uint8_t*& cursor,
                               const uint8_t* end, int32_t* rawClassID)
{
    return ReadType(record, version, hasTypeTrees, cursor, end, rawClassID, true);
}

bool FindScriptReferenceInObjectData(TypeTreeIterator storedRoot, size_t objectStart, CacheReaderBase& cache, bool swap,
                                     LocalSerializedObjectIdentifier& reference)
{
    if (storedRoot.IsNull())
        return false;
    size_t offset = 0;
    for (TypeTreeIterator c = storedRoot.FirstChild(); !c.IsNull(); c = c.Next())
    {
        const TypeTreeNode* n = c.GetNode();
        if (n->m_ByteSize == -1)
            return false;
        if (std::strcmp(c.Name(), "m_Script") == 0)
        {
            // The path id is read at its stored width (8 bytes; 4 in old layouts, sign-extended).
            TypeTreeIterator pathNode = c.Children(1);
            const size_t pathSize = !pathNode.IsNull() && pathNode.GetNode()->m_ByteSize == 4 ? 4 : 8;
            const size_t position = objectStart + offset;
            if (position + 4 + pathSize > cache.GetDataLength())
                return false;
            uint8_t bytes[12] = {};
            ReadThroughBlocks(cache, bytes, position, 4 + pathSize);
            const uint8_t* cursor = bytes;
            const uint8_t* end = bytes + 4 + pathSize;
            int32_t fileID = 0;
            ReadValue(cursor, end, swap, fileID);
            int64_t pathID = 0;
            if (pathSize == 4)
            {
                int32_t p32 = 0;
                ReadValue(cursor, end, swap, p32);
                pathID = p32;
            }
            else
                ReadValue(cursor, end, swap, pathID);
            reference.localSerializedFileIndex = fileID;
            reference.localIdentifierInFile = pathID;
            return true;
        }
        offset += size_t(uint32_t(n->m_ByteSize));
        if (n->m_MetaFlag & kAlignBytesFlag)
            offset = (offset + 3) & ~size_t(3);
    }
    return false;
}

int32_t AddScriptReference(std::vector<LocalSerializedObjectIdentifier>& table, const LocalSerializedObjectIdentifier& pair)
{
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i] == pair)
            return int32_t(i);
    table.push_back(pair);
    return int32_t(table.size() - 1);
}

std::vector<SerializedObjectInfo>::iterator FindObjectInfo(std::vector<SerializedObjectInfo>& table, int64_t localID)
{
    auto it = std::lower_bound(table.begin(), table.end(), localID,
                               [](const SerializedObjectInfo& e, int64_t id) { return e.localIdentifierInFile < id; });
    return it != table.end() && it->localIdentifierInFile == localID ? it : table.end();
}
