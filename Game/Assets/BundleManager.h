#pragma once
// Loads and unloads the game's asset bundle files by bundle key: looks the
// key up in the record table the update flow hands over, loads the file and
// the files it depends on (on-demand files are first downloaded through the
// download queue), keeps one reference-counted entry per loaded file and
// answers through a callback. Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Game/Assets/BundleBackend.h"
#include "Game/Assets/Nrbf.h"

namespace game {

// The flag word of resource and bundle requests.
namespace LoadFlags {
constexpr int32_t kDefault = 0x1;
constexpr int32_t kRoutine = 0x2;
constexpr int32_t kSync = 0x8;
constexpr int32_t kSceneScoped = 0x10;
constexpr int32_t kSubAssetSprites = 0x20;
constexpr int32_t kAllSprites = 0x40;
constexpr int32_t kBackground = 0x80;
constexpr int32_t kResident = 0x100;
constexpr int32_t kNoCache = 0x200;
} // namespace LoadFlags

using BundleInfoPtr = std::shared_ptr<BundleInfo>;

struct LoadedBundle {
    std::string name;
    EngineBundlePtr bundle;
    int32_t flags = 0;
    int32_t refCount = 0;
};
using LoadedBundlePtr = std::shared_ptr<LoadedBundle>;
using BundleCallback = std::function<void(const LoadedBundlePtr&)>;

struct BundleWaiter {
    BundleInfoPtr info;
    BundleCallback callback;
};

struct BundleLoadOperation {
    std::string name;
    BundleCreateRequestPtr request;
    int32_t flags = 0;
    std::function<void(BundleLoadOperation&)> onDone;
};

class BundleManager {
public:
    // Names of on-demand files begin with this (or end with the bundle suffix).
    static constexpr const char* kOnDemandPrefix = "ondemand_";
    // With the on-demand resource mode, files whose names begin with this are
    // fetched on demand too (and never by the update).
    static constexpr const char* kConfigOnDemandPrefix = "optional_";
    static constexpr const char* kFailureSuffix = " could not be loaded";

    // The component (null until Create).
    static BundleManager* Instance();
    static BundleManager& Create();
    static void Destroy();

    // Keeps the table; records whose file or dependency names would leave
    // the bundle folders are refused (logged and left out).
    void SetBundleInfos(std::map<std::string, BundleInfoPtr> table);
    void LoadBundle(const std::string& key, BundleCallback callback, int32_t flags);
    BundleInfoPtr GetBundleInfo(const std::string& key) const;
    LoadedBundlePtr GetLoadedBundle(const std::string& name) const;
    std::string GetBundlePath(const std::string& name) const;
    bool IsInDownloadFolder(const std::string& name) const;
    bool IsInDownloadFolder(const BundleInfo& info) const { return IsInDownloadFolder(info.name); }
    static bool IsOnDemand(const std::string& name);
    static bool IsOnDemandByConfig(const std::string& name);
    void AddRef(const std::string& key);
    void UnloadBundle(const std::string& key, bool unloadAllObjects);
    void ReleaseBundle(const std::string& name, bool unloadAllObjects);
    void ForceUnloadBundle(const std::string& key, bool unloadAllObjects);
    void UnloadBundleNow(const std::string& name, bool unloadAllObjects);
    void UnloadSceneBundles();
    void ClearFailuresWhenIdle();

    std::map<std::string, BundleInfoPtr> infos;
    std::map<std::string, std::string> keysByName;
    std::map<std::string, std::string> failures;
    std::map<std::string, LoadedBundlePtr> loaded;
    std::map<std::string, std::shared_ptr<BundleLoadOperation>> loading;
    std::map<std::string, std::vector<BundleWaiter>> waiters;
    std::vector<std::string> readyNames;

private:
    BundleManager() = default;
    bool IsReady(const BundleInfo& info) const;
    void StartAsyncLoad(const std::string& name, int32_t flags);
    void BeginFileLoad(const std::string& name, int32_t flags);
    void DownloadThenLoad(const std::string& name, int32_t flags);
    bool CanStartLoad(const std::string& name) const { return !loading.count(name) && !loaded.count(name); }
    void OnBundleLoaded(BundleLoadOperation& operation);
    void FlushWaiters();
    LoadedBundlePtr AddLoadedBundle(const std::string& name, EngineBundlePtr bundle, int32_t flags);
    BundleInfoPtr InfoOfName(const std::string& name) const;
};

// Holds one bundle for a scene object: destroying it releases the bundle
// (the lower-case key, objects kept).
class BundleHolder {
public:
    explicit BundleHolder(std::string key) : key_(std::move(key)) {}
    ~BundleHolder();
    BundleHolder(const BundleHolder&) = delete;
    BundleHolder& operator=(const BundleHolder&) = delete;

private:
    std::string key_;
};

} // namespace game
