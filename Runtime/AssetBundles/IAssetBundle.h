#pragma once
// The narrow interface through which engine code outside the asset-bundle
// library reaches it (GetIAssetBundle, null when bundles are not supported).
#include <cstdint>
#include <vector>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

class Object;
class Type;

class IAssetBundle
{
public:
    virtual ~IAssetBundle() = default;
    // "archive:/".
    virtual const char* GetArchivePrefix() = 0;
    // A scene of a loaded bundle by name or path: its path, its file and its shared-assets file.
    virtual bool GetSceneFilePaths(const core::string& nameOrPath, core::string& scenePath, core::string& sceneFile,
                                   core::string& sharedAssetsFile) = 0;
    // Replaces the ids by their closure over the named bundles, in load order.
    virtual void CollectDependencies(const std::vector<core::string>& dependencies, dynamic_array<int32_t>& ids,
                                     bool scriptsOnly) = 0;
    // The ids the pending asset loads keep alive, ascending.
    virtual void CollectPendingLoadIDs(dynamic_array<int32_t>& out) = 0;
    virtual bool IsAssetBundleType(const Type* type) = 0;
    // Appends the preload slices of what the name selects in the bundle object.
    virtual bool GetPreloadIDsForName(Object* bundle, const core::string& name, dynamic_array<int32_t>& out) = 0;
};
