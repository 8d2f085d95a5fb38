#pragma once
// Loading assets out of a loaded bundle by name and script type: the asset,
// its preload slice and, transitively, what those need from other bundles,
// scripts first. Synchronous forms answer script objects; the asynchronous
// operation loads on the loading thread and is read through its getters.
#include <cstdint>
#include <set>
#include <vector>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/PreloadManager/LoadOperation.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/dynamic_array.h"

class AssetBundle;
struct AssetInfo;

class AssetBundleLoadAssetOperation : public LoadOperation
{
public:
    AssetBundleLoadAssetOperation(MemLabelIdentifier label, int32_t bundleInstanceID, const core::string& bundleName, const core::string& name,
                                  ScriptingObjectPtr type);
    ~AssetBundleLoadAssetOperation() override;

    void Perform() override;

    // Main thread: finishes the queued loads first when not done.
    ScriptingObjectPtr GetLoadedAsset();
    std::vector<ScriptingObjectPtr> GetAllLoadedAssets();

    // The ids this request keeps alive (the unused-asset collection reads them).
    void CopyPreloadIDs(std::set<int32_t>& out);

    dynamic_array<int32_t>& GetMatchedAssets() { return m_MatchedAssets; }
    dynamic_array<int32_t>& GetPreloadIDs() { return m_PreloadIDs; }
    ScriptingClassPtr GetRequestedClass() const { return m_RequestedClass; }

private:
    std::vector<ScriptingObjectPtr> Resolve(bool single);

    int32_t m_BundleInstanceID;
    core::string m_BundleName;
    core::string m_AssetName;
    ScriptingGCHandle m_Type;
    ScriptingClassPtr m_RequestedClass;
    dynamic_array<int32_t> m_MatchedAssets;
    dynamic_array<int32_t> m_PreloadIDs;
    Mutex m_PreloadMutex;
};

namespace AssetBundleAssets
{
// The candidates of a range for the requested class: matched asset ids (in
// order) and the preload ids they need. Script-backed objects are kept until
// their class is known; single stops at the first true match.
void SelectAssets(const AssetBundle& bundle, const std::vector<const AssetInfo*>& range, ScriptingClassPtr requested, bool single,
                  dynamic_array<int32_t>& matched, dynamic_array<int32_t>& preload);
ScriptingObjectPtr LoadAsset(AssetBundle& bundle, const core::string& name, ScriptingClassPtr requested);
// An empty name selects every entry.
std::vector<ScriptingObjectPtr> LoadAssetWithSubAssets(AssetBundle& bundle, const core::string& name, ScriptingClassPtr requested);
ScriptingObjectPtr LoadMainObject(AssetBundle& bundle);
// Queues the request on the preload manager; the caller owns one reference.
// `bundle` may be null (already unloaded): the request then completes empty.
AssetBundleLoadAssetOperation* LoadAssetAsync(AssetBundle* bundle, int32_t bundleInstanceID, const core::string& bundleName,
                                              const core::string& name, ScriptingObjectPtr type, bool single);
} // namespace AssetBundleAssets
