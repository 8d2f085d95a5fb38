// Native side of the recompression call and of the texture and bundle
// download handlers' script classes.
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleBindings.h"
#include "Runtime/AssetBundles/AssetBundleRecompressOperation.h"
#include "Runtime/AssetBundles/DownloadHandlerAssetBundle.h"
#include "Runtime/AssetBundles/DownloadHandlerTexture.h"
#include "Runtime/Misc/BuiltinResourceClasses.h"
#include "Runtime/Scripting/EngineRegistration.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

// The script value type of the recompression settings.
struct ScriptBuildCompression
{
    int32_t compression;
    int32_t level;
    uint32_t blockSize;
};

namespace ScriptBindings::QueltEngine::AssetBundle
{
ScriptingObjectPtr RecompressAssetBundleAsync_Internal_Injected(ScriptingStringPtr inputPath, ScriptingStringPtr outputPath,
                                                                ScriptBuildCompression* method, uint32_t expectedCRC, int32_t priority)
{
    const ScriptBuildCompression settings = method != nullptr ? *method : ScriptBuildCompression{0, 5, 131072};
    core::string error;
    AssetBundleRecompressOperation* op =
        RecompressAssetBundleAsync(Scripting::StringToCore(inputPath), Scripting::StringToCore(outputPath), uint32_t(settings.compression),
                                   settings.level, settings.blockSize, expectedCRC, priority, error);
    if (op == nullptr)
        Scripting::RaiseManagedException(Scripting::CreateArgumentException("%s", error.c_str()));
    return AssetBundleBindings::CreateRequestObject("AssetBundleRecompressOperation", op);
}
} // namespace ScriptBindings::QueltEngine::AssetBundle

namespace ScriptBindings::QueltEngine::Networking
{
void* DownloadHandlerTexture_Create(ScriptingObjectPtr self, bool readable)
{
    auto* handler = new ::DownloadHandlerTexture(readable);
    handler->SetScriptingObject(self);
    return static_cast<::DownloadHandler*>(handler);
}

ScriptingObjectPtr DownloadHandlerTexture_InternalGetTextureNative(ScriptingObjectPtr self)
{
    auto* handler = static_cast<::DownloadHandlerTexture*>(static_cast<::DownloadHandler*>(AssetBundleBindings::GetNativePointerOrRaise(self)));
    if (!handler->IsDone())
        Scripting::RaiseInvalidOperationException("Texture has not yet finished downloading");
    ::Texture2D* texture = handler->GetTexture();
    return texture != nullptr ? Scripting::GetOrCreateScriptingWrapper(texture) : nullptr;
}

void* DownloadHandlerAssetBundle_Create(ScriptingObjectPtr self, ScriptingStringPtr url, uint32_t crc)
{
    auto* handler = new ::DownloadHandlerAssetBundle(Scripting::StringToCore(url), crc);
    handler->SetScriptingObject(self);
    return static_cast<::DownloadHandler*>(handler);
}

ScriptingObjectPtr DownloadHandlerAssetBundle_get_assetBundle(ScriptingObjectPtr self)
{
    auto* handler =
        static_cast<::DownloadHandlerAssetBundle*>(static_cast<::DownloadHandler*>(AssetBundleBindings::GetNativePointerOrRaise(self)));
    ::AssetBundle* bundle = handler->GetAssetBundle();
    return bundle != nullptr ? Scripting::GetOrCreateScriptingWrapper(bundle) : nullptr;
}
} // namespace ScriptBindings::QueltEngine::Networking

namespace NB = ScriptBindings::QueltEngine::Networking;
QUELT_INTERNAL_CALL("QueltEngine.AssetBundle::RecompressAssetBundleAsync_Internal_Injected",
                    &ScriptBindings::QueltEngine::AssetBundle::RecompressAssetBundleAsync_Internal_Injected);
QUELT_INTERNAL_CALL("QueltEngine.Networking.DownloadHandlerTexture::Create", &NB::DownloadHandlerTexture_Create);
QUELT_INTERNAL_CALL("QueltEngine.Networking.DownloadHandlerTexture::InternalGetTextureNative", &NB::DownloadHandlerTexture_InternalGetTextureNative);
QUELT_INTERNAL_CALL("QueltEngine.Networking.DownloadHandlerAssetBundle::Create", &NB::DownloadHandlerAssetBundle_Create);
QUELT_INTERNAL_CALL("QueltEngine.Networking.DownloadHandlerAssetBundle::get_assetBundle", &NB::DownloadHandlerAssetBundle_get_assetBundle);
