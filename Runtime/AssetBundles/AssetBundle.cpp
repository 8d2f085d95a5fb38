#include "Runtime/AssetBundles/AssetBundle.h"

#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/VirtualFileSystem/AssetBundleFileSystem/AssetBundleFileSystem.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"

IMPLEMENT_REGISTER_CLASS(AssetBundle, 142, NamedObject, ClassRegistrationOptions().Module("AssetBundle"));
IMPLEMENT_OBJECT_SERIALIZE(AssetBundle)

namespace
{
core::string LowerASCII(const core::string& text)
{
    core::string out(text);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = ToLowerASCII(out[i]);
    return out;
}

void AppendRange(const AssetBundle::AssetMap& map, const core::string& key, AssetBundle::AssetRange& out)
{
    auto range = map.equal_range(key);
    for (auto it = range.first; it != range.second; ++it)
        out.push_back(&it->second);
}
} // namespace

AssetBundle::AssetBundle(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode)
{
    Object::SetHideFlags(61);
}

// A bundle object normally goes through UnloadAssetBundle; one destroyed
// otherwise (engine shutdown) still leaves no registry entry, mount or copy behind.
AssetBundle::~AssetBundle()
{
    if (m_InRegistry)
        if (AssetBundleManager* manager = GetAssetBundleManagerPtr())
            manager->ForgetAssetBundle(this);
    if (m_Archive != nullptr)
    {
        if (FileSystemExists())
            GetAssetBundleFileSystem()->UnmountArchiveReader(m_Archive);
        m_Archive->Release();
    }
    if (!m_ConversionFolder.empty() && FileSystemExists())
    {
        GetFileSystem().DeletePath(m_ConversionFolder.c_str(), true);
        GetFileSystem().ReleaseMemoryFileSystem();
    }
}

void AssetBundle::RebuildLookupTables()
{
    if ((m_PathFlags & (kShortNameWithoutExtension | kShortNameWithExtension)) != 0 || !m_ExplicitDataLayout)
        m_PathFlags |= kCaseInsensitive;
    m_ShortNames.clear();
    m_ShortNamesWithExt.clear();
    m_AssetInfos.clear();
    m_AssetTypes.clear();

    dynamic_array<int32_t> ids(kMemTempAlloc);
    for (const auto& entry : m_Container)
    {
        const int32_t id = entry.second.asset.GetInstanceID();
        ids.push_back(id);
        if (m_PathFlags & (kShortNameWithoutExtension | kShortNameWithExtension))
        {
            const core::string fileName = GetLastPathNameComponent(entry.first);
            if (m_PathFlags & kShortNameWithoutExtension)
                m_ShortNames.emplace(DeletePathNameExtension(fileName), entry.second);
            if (m_PathFlags & kShortNameWithExtension)
                m_ShortNamesWithExt.emplace(fileName, entry.second);
        }
        m_AssetInfos.emplace(id, &entry.second);
    }

    dynamic_array<const Type*> types(kMemTempAlloc);
    PersistentManager* pm = GetPersistentManager();
    if (pm != nullptr && !ids.empty())
        pm->GetObjectTypesForInstanceIDs(ids.data(), ids.size(), types);
    for (size_t i = 0; i < ids.size(); ++i)
    {
        const Type* type = i < types.size() ? types[i] : nullptr;
        if (type == nullptr)
            if (Object* loaded = Object::FindLoadedObject(ids[i]))
                type = loaded->GetType();
        m_AssetTypes.emplace(ids[i], type);
    }
}

void AssetBundle::LookupAsset(const core::string& name, AssetRange& out) const
{
    out.clear();
    core::string key(name);
    for (size_t i = 0; i < key.size(); ++i)
        if (key[i] == '\\')
            key[i] = '/';
    if (m_PathFlags & kCaseInsensitive)
        key = LowerASCII(key);
    AppendRange(m_Container, key, out);
    if (!out.empty() || key.find('/') != core::string::npos)
        return;
    AppendRange(m_ShortNames, key, out);
    if (out.empty())
        AppendRange(m_ShortNamesWithExt, key, out);
}

bool AssetBundle::Contains(const core::string& name) const
{
    AssetRange range;
    LookupAsset(LowerASCII(name), range);
    return !range.empty();
}

std::vector<core::string> AssetBundle::GetAllAssetNames() const
{
    std::vector<core::string> names;
    if (m_IsStreamedSceneAssetBundle)
        return names;
    for (auto it = m_Container.begin(); it != m_Container.end(); it = m_Container.upper_bound(it->first))
        names.push_back(it->first);
    return names;
}

std::vector<core::string> AssetBundle::GetAllScenePaths() const
{
    std::vector<core::string> paths;
    if (!m_IsStreamedSceneAssetBundle)
        return paths;
    for (const auto& entry : m_Container)
        paths.push_back(entry.first);
    return paths;
}

void AssetBundle::AppendPreloadSlice(const AssetInfo& info, dynamic_array<int32_t>& out) const
{
    // Slices come from the file: one outside the table names nothing.
    const int64_t begin = info.preloadIndex;
    const int64_t end = begin + int64_t(info.preloadSize);
    if (begin < 0 || info.preloadSize < 0 || end > int64_t(m_PreloadTable.size()))
        return;
    for (int64_t i = begin; i < end; ++i)
        out.push_back(m_PreloadTable[size_t(i)].GetInstanceID());
}

bool AssetBundle::GetPreloadSlice(int32_t instanceID, dynamic_array<int32_t>& out) const
{
    auto it = m_AssetInfos.find(instanceID);
    if (it == m_AssetInfos.end())
        return false;
    AppendPreloadSlice(*it->second, out);
    return true;
}

const Type* AssetBundle::GetAssetType(int32_t instanceID) const
{
    auto it = m_AssetTypes.find(instanceID);
    return it == m_AssetTypes.end() ? nullptr : it->second;
}
