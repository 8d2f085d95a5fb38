// Fuzz entry for loading arbitrary bytes as a bundle from memory: every input
// ends with a result code or a bundle, never a crash or a huge allocation. A
// bundle that loads has its table of contents read and its assets loaded,
// then is unloaded. The fuzz target fuzz_asset_bundle_memory calls it; the
// test suite runs it over mutated bundles.
#include <cstdint>

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/AssetBundles/AssetBundleUtility.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"

namespace
{
// What the engine start provides, once per process (the test suite has it already).
void EnsureEngine()
{
    static bool ready = false;
    if (ready)
        return;
    ready = true;
    if (!Object::IsRegistryInitialized())
    {
        SetConsoleHook([](int, const char*, va_list) { return false; });
        InitializeObjectModel();
        InitializeObjectModelPostGraphics();
        RegisterBuiltinTypeConverters();
        RegisterBuiltinNameConversions();
    }
    if (GetPersistentManager() == nullptr)
        CreatePathNamePersistentManager();
    InitializeAssetBundleModule();
}
} // namespace

int AssetBundleFromMemoryFuzzOneInput(const uint8_t* data, size_t size)
{
    EnsureEngine();
    AssetBundle* bundle = AssetBundleUtility::LoadFromMemory(data, size, 0);
    if (bundle == nullptr)
        return 0;
    for (const core::string& name : bundle->GetAllAssetNames())
    {
        AssetBundle::AssetRange range;
        bundle->LookupAsset(name, range);
        dynamic_array<int32_t> preload(kMemTempAlloc);
        for (const AssetInfo* info : range)
        {
            bundle->AppendPreloadSlice(*info, preload);
            LoadObjectFromPersistentManager(info->asset.GetInstanceID());
        }
        GetAssetBundleManager().CollectDependencies(bundle, bundle->m_Dependencies, preload, false);
    }
    UnloadAssetBundle(*bundle, true);
    return 0;
}
