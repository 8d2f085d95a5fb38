#pragma once
// Helpers of the serialized-file metadata reader: stored type records in
// either byte order, the script reference of an object found from its stored
// type tree, the script-reference table and the object lookup by local id.
#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/Type.h"
#include "Runtime/Serialize/SerializationCaching/CacheReaderBase.h"
#include "Runtime/Serialize/TypeTree.h"

enum : int32_t
{
    kClassID_MonoBehaviourStored = 114,
    kClassID_AlwaysConvertRead = 2089858483,
};

struct SerializedType
{
    const Type* m_Type = nullptr;
    int32_t m_PersistentTypeID = -1;
    uint32_t m_ScriptID[4] = {0, 0, 0, 0};
    uint32_t m_OldTypeHash[4] = {0, 0, 0, 0};
    bool m_IsStrippedType = false;
    int16_t m_ScriptTypeIndex = -1;
    TypeTree* m_OldType = nullptr; // owned; label "TypeTree"
    bool m_NeedsConversionRead = false;

    SerializedType() = default;
    SerializedType(const SerializedType&) = delete;
    SerializedType& operator=(const SerializedType&) = delete;
    ~SerializedType();
};

// Reads one stored type record of file format `version`. False when the
// record runs past `end` or its type tree fails to read.
bool ReadSerializedType(SerializedType& record, int version, bool hasTypeTrees, const uint8_t*& cursor,
                        const uint8_t* end, int32_t* rawClassID);
bool ReadSerializedTypeSwapped(SerializedType& record, int version, bool hasTypeTrees, const uint8_t*& cursor,
                               const uint8_t* end, int32_t* rawClassID);

struct LocalSerializedObjectIdentifier
{
    int32_t localSerializedFileIndex = 0;
    int64_t localIdentifierInFile = 0;
    bool operator==(const LocalSerializedObjectIdentifier& o) const
    {
        return localSerializedFileIndex == o.localSerializedFileIndex && localIdentifierInFile == o.localIdentifierInFile;
    }
};

// The "m_Script" reference of an object, read straight from its stored data
// when every field before it has a fixed size.
bool FindScriptReferenceInObjectData(TypeTreeIterator storedRoot, size_t objectStart, CacheReaderBase& cache, bool swap,
                                     LocalSerializedObjectIdentifier& reference);

int32_t AddScriptReference(std::vector<LocalSerializedObjectIdentifier>& table, const LocalSerializedObjectIdentifier& pair);

struct SerializedObjectInfo
{
    int64_t localIdentifierInFile;
    uint64_t byteStart;
    uint32_t byteSize;
    uint32_t typeID;
};
// Binary search by local id in a table sorted by local id; end when absent.
std::vector<SerializedObjectInfo>::iterator FindObjectInfo(std::vector<SerializedObjectInfo>& table, int64_t localID);
