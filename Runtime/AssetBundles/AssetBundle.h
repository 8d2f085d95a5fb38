#pragma once
// The table of contents of an asset bundle: one engine object (class 142)
// inside the bundle's first serialized file that maps asset names to the
// bundle's objects, names the bundles it depends on, holds one flat preload
// table of which every asset owns a slice, and, for scene bundles, the scenes
// it carries. Lookup tables are rebuilt after every transfer and are
// read-only once the object is published.
#include <cstdint>
#include <cstring>
#include <map>
#include <unordered_map>
#include <vector>

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Serialize/SerializeObject.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Utilities/dynamic_array.h"

class ArchiveStorageReader;

struct AssetInfo
{
    int32_t preloadIndex = 0;
    int32_t preloadSize = 0;
    PPtr<Object> asset;

    static const char* GetTypeString() { return "AssetInfo"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(preloadIndex, "preloadIndex");
        transfer.Transfer(preloadSize, "preloadSize");
        transfer.Transfer(asset, "asset");
    }
};

// Byte-wise order of names (a name may hold any byte, NUL included).
struct AssetNameLess
{
    bool operator()(const core::string& a, const core::string& b) const
    {
        const size_t n = a.size() < b.size() ? a.size() : b.size();
        const int c = n ? std::memcmp(a.c_str(), b.c_str(), n) : 0;
        return c != 0 ? c < 0 : a.size() < b.size();
    }
};

class AssetBundle : public NamedObject
{
    REGISTER_CLASS(AssetBundle);
    DECLARE_OBJECT_SERIALIZE();

public:
    typedef std::multimap<core::string, AssetInfo, AssetNameLess> AssetMap;
    // Entries a name selects, in key order.
    typedef std::vector<const AssetInfo*> AssetRange;

    enum PathFlags
    {
        kShortNameWithoutExtension = 1 << 0,
        kShortNameWithExtension = 1 << 1,
        kCaseInsensitive = 1 << 2,
    };

    AssetBundle(MemLabelIdentifier label, ObjectCreationMode mode);
    ~AssetBundle() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The entries a script-facing name selects: the exact key (backslashes
    // read as "/", lower-cased when lookups are case-insensitive), else for a
    // name without "/" the short names without and with extension.
    void LookupAsset(const core::string& name, AssetRange& out) const;
    // Lower-cases the name first (ASCII), whatever the path flags say.
    bool Contains(const core::string& name) const;
    std::vector<core::string> GetAllAssetNames() const;
    std::vector<core::string> GetAllScenePaths() const;
    bool GetIsStreamedSceneAssetBundle() const { return m_IsStreamedSceneAssetBundle; }
    // Appends the asset's slice of the preload table; false when the id is no asset of the bundle.
    bool GetPreloadSlice(int32_t instanceID, dynamic_array<int32_t>& out) const;
    // Appends one entry's slice (nothing when the slice lies outside the table).
    void AppendPreloadSlice(const AssetInfo& info, dynamic_array<int32_t>& out) const;
    // The native type of an asset of the bundle, or null when unknown.
    const Type* GetAssetType(int32_t instanceID) const;

    // Rebuilds the short-name, asset-info and asset-type indexes.
    void RebuildLookupTables();

    // Stored fields, public for the loader, the writers of test bundles and the tools.
    uint32_t m_RuntimeCompatibility = 0;
    AssetInfo m_MainAsset;
    std::vector<PPtr<Object>> m_PreloadTable;
    AssetMap m_Container;
    core::string m_AssetBundleName;
    std::vector<core::string> m_Dependencies;
    bool m_IsStreamedSceneAssetBundle = false;
    bool m_ExplicitDataLayout = false;
    int32_t m_PathFlags = 7;
    std::map<core::string, core::string, AssetNameLess> m_SceneHashes;

    // The archive serving the bundle's files (one reference) and the
    // in-memory folder of its converted copy; both go at unload.
    ArchiveStorageReader* m_Archive = nullptr;
    // Set while the bundle manager's registry holds it (main thread).
    bool m_InRegistry = false;
    core::string m_ConversionFolder;

private:
    AssetMap m_ShortNames;         // file name without extension
    AssetMap m_ShortNamesWithExt;  // file name with extension
    std::unordered_map<int32_t, const AssetInfo*> m_AssetInfos;
    std::unordered_map<int32_t, const Type*> m_AssetTypes;
};

template<class TransferFunction>
void AssetBundle::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    if (transfer.IsReading())
    {
        m_RuntimeCompatibility = 0;
        m_PathFlags = 7;
    }
    NamedObject::Transfer(transfer);
    if (transfer.IsOldVersion(1))
    {
        // The first layout: asset references without preload slices.
        std::vector<std::pair<core::string, PPtr<Object>>> container;
        transfer.TransferWithTypeString(container, "m_Container", "map");
        PPtr<Object> mainAsset;
        transfer.Transfer(mainAsset, "m_MainAsset");
        m_Container.clear();
        for (auto& entry : container)
        {
            AssetInfo info;
            info.asset = entry.second;
            m_Container.emplace_hint(m_Container.end(), entry.first, info);
        }
        m_MainAsset = AssetInfo();
        m_MainAsset.asset = mainAsset;
        RebuildLookupTables();
        return;
    }
    transfer.Transfer(m_PreloadTable, "m_PreloadTable");
    std::vector<std::pair<core::string, AssetInfo>> container;
    if (!transfer.IsReading())
        container.assign(m_Container.begin(), m_Container.end());
    transfer.TransferWithTypeString(container, "m_Container", "map");
    if (transfer.IsReading() || transfer.IsRemapPPtrTransfer())
    {
        m_Container.clear();
        for (auto& entry : container)
            m_Container.emplace_hint(m_Container.end(), entry.first, entry.second);
    }
    transfer.Transfer(m_MainAsset, "m_MainAsset");
    if (!transfer.IsOldVersion(2))
        transfer.Transfer(m_RuntimeCompatibility, "m_RuntimeCompatibility");
    transfer.Transfer(m_AssetBundleName, "m_AssetBundleName");
    transfer.Transfer(m_Dependencies, "m_Dependencies");
    transfer.Transfer(m_IsStreamedSceneAssetBundle, "m_IsStreamedSceneAssetBundle");
    transfer.Align();
    int32_t explicitDataLayout = m_ExplicitDataLayout ? 1 : 0;
    transfer.Transfer(explicitDataLayout, "m_ExplicitDataLayout");
    if (transfer.IsReading())
        m_ExplicitDataLayout = explicitDataLayout != 0;
    transfer.Transfer(m_PathFlags, "m_PathFlags");
    std::vector<std::pair<core::string, core::string>> hashes;
    if (!transfer.IsReading())
        hashes.assign(m_SceneHashes.begin(), m_SceneHashes.end());
    transfer.TransferWithTypeString(hashes, "m_SceneHashes", "map");
    if (transfer.IsReading())
    {
        m_SceneHashes.clear();
        for (auto& entry : hashes)
            m_SceneHashes.emplace(entry.first, entry.second);
    }
    if (transfer.IsReading() || transfer.IsRemapPPtrTransfer())
        RebuildLookupTables();
}
