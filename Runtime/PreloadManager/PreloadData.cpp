#include "Runtime/PreloadManager/PreloadData.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Serialize/PersistentManager.h"

IMPLEMENT_REGISTER_CLASS(PreloadData, 150, NamedObject, ClassRegistrationOptions());
IMPLEMENT_OBJECT_SERIALIZE(PreloadData)

namespace
{
// The start-up loader reads the preload list through this accessor.
const std::vector<int32_t>* PreloadAssetsAccessor(Object& object)
{
    static thread_local std::vector<int32_t> s_IDs;
    s_IDs.clear();
    for (const PPtr<Object>& p : static_cast<PreloadData&>(object).m_Assets)
        s_IDs.push_back(p.GetInstanceID());
    return &s_IDs;
}
struct AccessorRegistration
{
    AccessorRegistration() { SetPreloadDataAssetsAccessor(&PreloadAssetsAccessor); }
} s_AccessorRegistration;

std::mutex s_ReferenceMutex;
std::unordered_map<int32_t, int32_t>& References()
{
    static auto* s_Map = new std::unordered_map<int32_t, int32_t>();
    return *s_Map;
}
} // namespace

AssetReferenceStorage& AssetReferenceStorage::Get()
{
    static AssetReferenceStorage s_Storage;
    return s_Storage;
}
void AssetReferenceStorage::Retain(int32_t instanceID)
{
    RetainAssetReference(instanceID);
}
void AssetReferenceStorage::Release(int32_t instanceID)
{
    ReleaseAssetReference(instanceID);
}
int32_t AssetReferenceStorage::GetCount(int32_t instanceID)
{
    return GetAssetReferenceCount(instanceID);
}
void AssetReferenceStorage::MarkReferenced(void (*mark)(int32_t, void*), void* userData)
{
    MarkAssetReferences(mark, userData);
}

void RetainAssetReference(int32_t instanceID)
{
    if (instanceID == 0)
        return;
    std::lock_guard<std::mutex> lock(s_ReferenceMutex);
    ++References()[instanceID];
}

void ReleaseAssetReference(int32_t instanceID)
{
    if (instanceID == 0)
        return;
    std::lock_guard<std::mutex> lock(s_ReferenceMutex);
    auto it = References().find(instanceID);
    if (it == References().end())
        return;
    if (--it->second <= 0)
        References().erase(it);
}

int32_t GetAssetReferenceCount(int32_t instanceID)
{
    std::lock_guard<std::mutex> lock(s_ReferenceMutex);
    auto it = References().find(instanceID);
    return it == References().end() ? 0 : it->second;
}

void MarkAssetReferences(void (*mark)(int32_t, void*), void* userData)
{
    std::lock_guard<std::mutex> lock(s_ReferenceMutex);
    for (const auto& e : References())
        mark(e.first, userData);
}

void SortObjectsForLoading(dynamic_array<int32_t>& ids, bool scriptsOnly)
{
    if (ids.size() == 0)
        return;
    PersistentManager* pm = GetPersistentManager();
    dynamic_array<const Type*> types(kMemTempAlloc);
    dynamic_array<SerializedObjectIdentifier> where(kMemTempAlloc);
    if (pm != nullptr)
        pm->GetObjectTypesForInstanceIDs(ids.data(), ids.size(), types, where);
    else
    {
        types.resize_initialized(ids.size(), nullptr);
        where.resize_initialized(ids.size());
    }
    const Type* monoScript = TypeManager::GetPtr() ? TypeManager::Get().FindTypeByName("MonoScript") : nullptr;
    struct Record
    {
        int32_t instanceID;
        int32_t fileIndex;
        int64_t localID;
        int32_t scriptFirst;
    };
    dynamic_array<Record> records(kMemTempAlloc);
    for (size_t i = 0; i < ids.size(); ++i)
    {
        const bool isScript = monoScript && types[i] && types[i]->runtimeTypeIndex != kUndefinedRuntimeTypeIndex &&
                              types[i]->IsDerivedFrom(monoScript);
        if (scriptsOnly && !isScript)
            continue;
        records.push_back(Record{ids[i], where[i].serializedFileIndex, where[i].localIdentifierInFile, isScript ? -1 : 0});
    }
    std::sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
        if (a.scriptFirst != b.scriptFirst)
            return a.scriptFirst < b.scriptFirst;
        if (a.fileIndex != b.fileIndex)
            return a.fileIndex < b.fileIndex;
        return a.localID < b.localID;
    });
    ids.resize_uninitialized(records.size());
    for (size_t i = 0; i < records.size(); ++i)
        ids[i] = records[i].instanceID;
}
