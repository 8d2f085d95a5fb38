#pragma once
// The bundle services of the asset pipeline over the engine's asset bundles:
// bundle files are opened through the script side of the asset-bundle module
// (synchronously, or by a create request the engine completes on a later
// frame), assets are loaded by name and class, one, with sub-assets or all,
// at once or through the engine's asset requests, and bundles unload with or
// without their objects. Dependencies between bundle files are the bundle
// manager's business: it loads them first, and the engine resolves an
// asset's references into them when the asset loads.
//
// Main thread only. Requests are watched by a routine of the coroutine host,
// so the player must tick the host and the engine's preload manager once per
// frame. Loaded engine objects come back as EngineAssets: name, engine class,
// instance id and, for text assets, the bytes.
#include <string>

#include "Game/Assets/BundleBackend.h"

namespace game {

class EngineBundleBackend : public BundleBackend {
public:
    EngineBundlePtr LoadFromFile(const std::string& path) override;
    BundleCreateRequestPtr LoadFromFileAsync(const std::string& path) override;

    // Installs a new engine backend as the pipeline's (BundleBackend::Install).
    static void InstallAsCurrent();
};

} // namespace game
