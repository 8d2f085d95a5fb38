#pragma once
// The persistent manager's table between (file index, local id) pairs and
// instance ids. File objects get positive even ids, two apart, that never
// meet the negative ids of objects created at run time; ids are never reused.
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "Runtime/Utilities/dynamic_array.h"

struct SerializedObjectIdentifier
{
    int32_t serializedFileIndex = -1;
    int64_t localIdentifierInFile = 0;

    SerializedObjectIdentifier() = default;
    SerializedObjectIdentifier(int32_t file, int64_t local) : serializedFileIndex(file), localIdentifierInFile(local) {}
    bool operator<(const SerializedObjectIdentifier& o) const
    {
        if (serializedFileIndex != o.serializedFileIndex)
            return serializedFileIndex < o.serializedFileIndex;
        return localIdentifierInFile < o.localIdentifierInFile;
    }
    bool operator==(const SerializedObjectIdentifier& o) const
    {
        return serializedFileIndex == o.serializedFileIndex && localIdentifierInFile == o.localIdentifierInFile;
    }
};

struct SerializedObjectIdentifierHash
{
    size_t operator()(const SerializedObjectIdentifier& id) const
    {
        return std::hash<int64_t>()(id.localIdentifierInFile * 0x9E3779B97F4A7C15ull + uint32_t(id.serializedFileIndex));
    }
};

class Remapper
{
public:
    Remapper() = default;

    int32_t GetOrCreateInstanceID(const SerializedObjectIdentifier& identifier);
    bool InstanceIDToIdentifier(int32_t instanceID, SerializedObjectIdentifier& identifier) const;
    // Reserves count + 1 consecutive even ids for one file (replacing an earlier range).
    void PreallocateIDs(int32_t count, int32_t fileIndex, int32_t& first, int32_t& last);
    void Remove(int32_t instanceID);
    void RemoveFile(int32_t fileIndex, std::vector<int32_t>& removedIDs);
    // Ids of the file's pairs whose objects are loaded, ascending, no duplicates.
    void GetLoadedInstanceIDs(int32_t fileIndex, dynamic_array<int32_t>& ids) const;

    bool IsFileMapped(int32_t fileIndex) const;
    size_t GetMappedCount() const { return m_SerializedObjectToInstanceID.size(); }
    int32_t GetHighestInstanceID() const { return m_HighestInstanceID; }

private:
    void IncrementHighestInstanceID(int32_t amount);

    // Hash tables: a load looks an id up for every reference it reads. The
    // per-file queries walk the whole table and sort what they find.
    std::unordered_map<SerializedObjectIdentifier, int32_t, SerializedObjectIdentifierHash> m_SerializedObjectToInstanceID;
    std::unordered_map<int32_t, SerializedObjectIdentifier> m_InstanceIDToSerializedObject;
    // Pairs mapped per file index.
    std::unordered_map<int32_t, size_t> m_MappedPerFile;
    int32_t m_HighestInstanceID = 0;
    int32_t m_PreallocatedFirst = 0;
    int32_t m_PreallocatedLast = 0;
    int32_t m_PreallocatedFile = -1;
};
