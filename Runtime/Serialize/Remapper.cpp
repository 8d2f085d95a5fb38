#include "Runtime/Serialize/Remapper.h"

#include <algorithm>
#include <cstdlib>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Logging/LogAssert.h"

void Remapper::IncrementHighestInstanceID(int32_t amount)
{
    if (0x7FFFFFFF - m_HighestInstanceID >= amount)
    {
        m_HighestInstanceID += amount;
        return;
    }
    ErrorString("The highest instance ID in the Remapper has overflown. The application will now exit.");
    std::abort();
}

int32_t Remapper::GetOrCreateInstanceID(const SerializedObjectIdentifier& identifier)
{
    if (identifier.serializedFileIndex == -1)
        return 0;
    if (m_PreallocatedFile != -1 && identifier.serializedFileIndex == m_PreallocatedFile)
    {
        // Only local ids inside the range map into it; the rest get ordinary ids.
        const int64_t span = (int64_t(m_PreallocatedLast) - m_PreallocatedFirst) / 2;
        if (identifier.localIdentifierInFile >= 0 && identifier.localIdentifierInFile <= span)
            return m_PreallocatedFirst + int32_t(identifier.localIdentifierInFile) * 2;
    }
    auto it = m_SerializedObjectToInstanceID.find(identifier);
    if (it != m_SerializedObjectToInstanceID.end())
        return it->second;
    IncrementHighestInstanceID(2);
    m_SerializedObjectToInstanceID.emplace(identifier, m_HighestInstanceID);
    m_InstanceIDToSerializedObject.emplace(m_HighestInstanceID, identifier);
    ++m_MappedPerFile[identifier.serializedFileIndex];
    return m_HighestInstanceID;
}

bool Remapper::InstanceIDToIdentifier(int32_t instanceID, SerializedObjectIdentifier& identifier) const
{
    if (m_PreallocatedFile != -1 && instanceID >= m_PreallocatedFirst && instanceID <= m_PreallocatedLast)
    {
        identifier = SerializedObjectIdentifier(m_PreallocatedFile, (instanceID - m_PreallocatedFirst) / 2);
        return true;
    }
    auto it = m_InstanceIDToSerializedObject.find(instanceID);
    if (it == m_InstanceIDToSerializedObject.end())
    {
        identifier = SerializedObjectIdentifier(-1, 0);
        return false;
    }
    identifier = it->second;
    return true;
}

void Remapper::PreallocateIDs(int32_t count, int32_t fileIndex, int32_t& first, int32_t& last)
{
    IncrementHighestInstanceID(2);
    first = m_HighestInstanceID;
    if (count < 0 || count > (0x7FFFFFFF - m_HighestInstanceID) / 2)
        IncrementHighestInstanceID(0x7FFFFFFF); // reports the overflow and exits
    IncrementHighestInstanceID(count * 2);
    last = m_HighestInstanceID;
    m_PreallocatedFirst = first;
    m_PreallocatedLast = last;
    m_PreallocatedFile = fileIndex;
}

void Remapper::Remove(int32_t instanceID)
{
    auto it = m_InstanceIDToSerializedObject.find(instanceID);
    if (it == m_InstanceIDToSerializedObject.end())
        return;
    auto file = m_MappedPerFile.find(it->second.serializedFileIndex);
    if (file != m_MappedPerFile.end() && --file->second == 0)
        m_MappedPerFile.erase(file);
    m_SerializedObjectToInstanceID.erase(it->second);
    m_InstanceIDToSerializedObject.erase(it);
}

void Remapper::RemoveFile(int32_t fileIndex, std::vector<int32_t>& removedIDs)
{
    auto file = m_MappedPerFile.find(fileIndex);
    if (file == m_MappedPerFile.end())
        return;
    // The file's pairs in local-id order, as they are reported.
    std::vector<std::pair<int64_t, int32_t>> pairs;
    pairs.reserve(file->second);
    const bool wholeTable = file->second == m_SerializedObjectToInstanceID.size();
    m_MappedPerFile.erase(file);
    for (auto i = m_SerializedObjectToInstanceID.begin(); i != m_SerializedObjectToInstanceID.end();)
    {
        if (i->first.serializedFileIndex != fileIndex)
        {
            ++i;
            continue;
        }
        pairs.emplace_back(i->first.localIdentifierInFile, i->second);
        if (wholeTable)
        {
            ++i;
            continue;
        }
        m_InstanceIDToSerializedObject.erase(i->second);
        i = m_SerializedObjectToInstanceID.erase(i);
    }
    if (wholeTable)
    {
        m_SerializedObjectToInstanceID.clear();
        m_InstanceIDToSerializedObject.clear();
    }
    std::sort(pairs.begin(), pairs.end());
    for (const auto& p : pairs)
        removedIDs.push_back(p.second);
}

void Remapper::GetLoadedInstanceIDs(int32_t fileIndex, dynamic_array<int32_t>& ids) const
{
    for (const auto& entry : m_SerializedObjectToInstanceID)
        if (entry.first.serializedFileIndex == fileIndex && Object::FindLoadedObject(entry.second) != nullptr)
            ids.push_back(entry.second);
    std::stable_sort(ids.begin(), ids.end());
    ids.resize_uninitialized(size_t(std::unique(ids.begin(), ids.end()) - ids.begin()));
}

bool Remapper::IsFileMapped(int32_t fileIndex) const
{
    return m_MappedPerFile.find(fileIndex) != m_MappedPerFile.end();
}
