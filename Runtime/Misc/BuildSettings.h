#pragma once
// What the build pipeline decided for this player: scenes in build order, build
// identity and tags, the rendering features built in, the engine version that
// produced the data, layout hashes of classes and scripts, and the graphics
// APIs in order of preference. Loaded into manager slot 10; reading it is the
// player's compatibility gate (data older than 5.0.0a1 is refused).
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "Runtime/Serialize/SerializeObjectDeclare.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Misc/SettingsSerializeTraits.h"
#include "Runtime/Utilities/dynamic_array.h"

// One stored runtimeClassHashes entry: the persistent class id (-1 for none)
// stored under the type name "Type*".
struct ClassHashEntry
{
    int32_t classID = -1;
    Hash128 hash;
    static const char* GetTypeString() { return "pair"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferWithTypeString(classID, "first", "Type*");
        transfer.Transfer(hash, "second");
    }
};

struct ScriptHashEntry
{
    Hash128 key;
    Hash128 value;
    static const char* GetTypeString() { return "pair"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(key, "first");
        transfer.Transfer(value, "second");
    }
};

class BuildSettings : public GlobalGameManager
{
    REGISTER_CLASS(BuildSettings);

public:
    BuildSettings(MemLabelIdentifier label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    DECLARE_OBJECT_SERIALIZE()
public:

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    core::string GetLevelName(int index) const;
    int GetSceneIndex(const core::string& name) const;
    int GetSceneCount() const { return int(scenes.size()); }
    const Hash128& GetRuntimeClassHash(const Type* type) const;
    const Hash128& GetScriptHash(const Hash128& key) const;
    const std::vector<core::string>& GetBuildTags() const { return buildTags; }
    void SetBuildTags(const std::vector<core::string>& tags) { buildTags = tags; }
    // Whether the last read refused the data as built by an engine too old.
    bool IsIncompatibleData() const { return m_IncompatibleData; }

    std::vector<core::string> scenes;
    std::vector<core::string> preloadedPlugins;
    std::vector<core::string> enabledVRDevices;
    std::vector<core::string> buildTags;
    GUID buildGUID;
    bool hasShadows = true;
    bool hasSoftShadows = true;
    bool hasLocalLightShadows = true;
    bool enableDynamicBatching = true;
    bool isDebugBuild = true;
    bool usesOnMouseEvents = true;
    bool hasClusterRendering = false;
    core::string m_Version;
    // Sorted by type record, ties by hash.
    std::vector<std::pair<const Type*, Hash128>> runtimeClassHashes;
    // Sorted by key (two unsigned 64-bit words).
    std::vector<ScriptHashEntry> scriptHashes;
    dynamic_array<int32_t> m_GraphicsAPIs;
    std::vector<core::string> levelNames; // not stored

private:
    bool CheckVersion();
    template<class TransferFunction>
    void TransferClassHashes(TransferFunction& transfer);
    void SortScriptHashes();

    bool m_IncompatibleData = false;
};

template<class TransferFunction>
void BuildSettings::TransferClassHashes(TransferFunction& transfer)
{
    std::vector<ClassHashEntry> entries;
    if (!transfer.IsReading())
        for (const auto& e : runtimeClassHashes)
            entries.push_back({e.first ? e.first->GetPersistentTypeID() : -1, e.second});
    transfer.TransferWithTypeString(entries, "runtimeClassHashes", "map");
    if (transfer.IsReading())
    {
        runtimeClassHashes.clear();
        for (const ClassHashEntry& e : entries)
        {
            const Type* type = TypeManager::Get().FindTypeByClassID(e.classID);
            // Classes this player does not contain keep their id through a placeholder.
            if (type == nullptr && e.classID != -1)
                type = TypeManager::Get().GetUnregisteredType(e.classID);
            runtimeClassHashes.emplace_back(type, e.hash);
        }
        std::sort(runtimeClassHashes.begin(), runtimeClassHashes.end());
    }
}

template<class TransferFunction>
void BuildSettings::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(scenes, "scenes");
    transfer.Align();
    transfer.Transfer(preloadedPlugins, "preloadedPlugins");
    transfer.Align();
    transfer.Transfer(enabledVRDevices, "enabledVRDevices");
    transfer.Align();
    transfer.Transfer(buildTags, "buildTags");
    transfer.Align();
    transfer.Transfer(buildGUID, "buildGUID");
    transfer.Transfer(hasShadows, "hasShadows");
    transfer.Transfer(hasSoftShadows, "hasSoftShadows");
    transfer.Transfer(hasLocalLightShadows, "hasLocalLightShadows");
    transfer.Transfer(enableDynamicBatching, "enableDynamicBatching");
    transfer.Transfer(isDebugBuild, "isDebugBuild");
    transfer.Transfer(usesOnMouseEvents, "usesOnMouseEvents");
    transfer.Transfer(hasClusterRendering, "hasClusterRendering");
    transfer.Align();
    transfer.Transfer(m_Version, "m_Version");
    if (transfer.IsReading())
    {
        m_IncompatibleData = !CheckVersion();
        // Refused data is not read further: the maps of an engine this old
        // have another layout.
        if (m_IncompatibleData)
            return;
    }
    TransferClassHashes(transfer);
    transfer.TransferWithTypeString(scriptHashes, "scriptHashes", "map");
    if (transfer.IsReading())
        SortScriptHashes();
    transfer.Transfer(m_GraphicsAPIs, "m_GraphicsAPIs");
    transfer.Align();
}

BuildSettings& GetBuildSettings();
BuildSettings* GetBuildSettingsPtr();

// Path helpers of the scene lookups.
bool StartsWithPath(const core::string& path, const core::string& prefix);
core::string GetShortScenePath(const core::string& path);
core::string GetFullScenePath(const core::string& name);

// Called when build settings refuse their data (the error is logged already).
// The start-up installs a handler that shuts the engine down cleanly and
// exits with status 1; without one, the refusal is only recorded.
typedef void (*IncompatibleBuildDataHandler)();
void SetIncompatibleBuildDataHandler(IncompatibleBuildDataHandler handler);
