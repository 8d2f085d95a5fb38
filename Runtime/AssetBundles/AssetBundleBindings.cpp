#include "Runtime/AssetBundles/AssetBundleBindings.h"

#include <cstring>
#include <vector>

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleLoadAssetOperation.h"
#include "Runtime/AssetBundles/AssetBundleLoadFromAsyncOperation.h"
#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/AssetBundles/AssetBundleUtility.h"
#include "Runtime/AssetBundles/ScriptManagedStream.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/EngineRegistration.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"

namespace
{
constexpr const char* kModule = "QueltEngine.AssetBundleModule.dll";

ScriptingFieldPtr PointerField(ScriptingClassPtr klass)
{
    ScriptingFieldPtr field = klass != nullptr ? ScriptingClassGetField(klass, "m_Ptr") : nullptr;
    return field != nullptr && ScriptingFieldGetOffset(field) >= int32_t(sizeof(scriptruntime::Object)) ? field : nullptr;
}

::AssetBundle& BundleOrRaise(ScriptingObjectPtr self) { return Scripting::GetNativeOrRaise<::AssetBundle>(self); }

ScriptingObjectPtr Wrap(::Object* object) { return object != nullptr ? Scripting::GetOrCreateScriptingWrapper(object) : nullptr; }

ScriptingClassPtr EngineObjectClass() { return FindScriptingClass("QueltEngine.CoreModule.dll", "QueltEngine", "Object"); }

ScriptingArrayPtr StringsToArray(const std::vector<core::string>& strings)
{
    std::vector<const char*> texts;
    for (const core::string& s : strings)
        texts.push_back(s.c_str());
    return Scripting::StringVectorToArray(texts);
}

std::vector<uint8_t> BytesOf(ScriptingArrayPtr binary)
{
    std::vector<uint8_t> bytes;
    if (binary != nullptr)
    {
        const size_t length = size_t(ScriptingArrayLength(binary));
        bytes.resize(length);
        if (length)
            std::memcpy(bytes.data(), ScriptingArrayElementAddress(binary, 0, 1), length);
    }
    return bytes;
}

ScriptingClassPtr RequestedClass(ScriptingObjectPtr type) { return type != nullptr ? ScriptingClassFromSystemType(type) : nullptr; }

void RefuseStreamedScene(const ::AssetBundle& bundle)
{
    if (bundle.GetIsStreamedSceneAssetBundle())
        Scripting::RaiseInvalidOperationException("This method cannot be used on a streamed scene AssetBundle.");
}

ScriptingObjectPtr CreateRequest(AssetBundleLoadFromAsyncOperation* operation)
{
    return operation != nullptr ? AssetBundleBindings::CreateRequestObject("AssetBundleCreateRequest", operation) : nullptr;
}

ScriptingObjectPtr LoadAsync(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr type, bool single)
{
    ::AssetBundle& bundle = BundleOrRaise(self);
    RefuseStreamedScene(bundle);
    AssetBundleLoadAssetOperation* op = AssetBundleAssets::LoadAssetAsync(&bundle, bundle.GetInstanceID(), bundle.m_AssetBundleName,
                                                                          Scripting::StringToCore(name), type, single);
    return AssetBundleBindings::CreateRequestObject("AssetBundleRequest", op);
}
} // namespace

namespace AssetBundleBindings
{
void* GetNativePointerOrRaise(ScriptingObjectPtr self)
{
    ScriptingFieldPtr field = self != nullptr ? PointerField(ScriptingObjectGetClassFast(self)) : nullptr;
    void* native = field != nullptr ? *reinterpret_cast<void**>(reinterpret_cast<char*>(self) + ScriptingFieldGetOffset(field)) : nullptr;
    if (native == nullptr)
        Scripting::RaiseArgumentNullException("_quelt_self");
    return native;
}

ScriptingObjectPtr CreateRequestObject(const char* className, AsyncOperation* operation)
{
    ScriptingClassPtr klass = FindScriptingClass(kModule, "QueltEngine", className);
    ScriptingFieldPtr field = PointerField(klass);
    if (field == nullptr)
    {
        operation->Release();
        Scripting::RaiseInvalidOperationException("The script API has no %s class.", className);
    }
    ScriptingObjectPtr request = Scripting::NewObject(klass);
    *reinterpret_cast<void**>(reinterpret_cast<char*>(request) + ScriptingFieldGetOffset(field)) = operation;
    operation->SetCachedScriptingObject(request);
    return request;
}

ScriptingArrayPtr ObjectsToScriptingArray(const ScriptingObjectPtr* objects, size_t count, ScriptingClassPtr elementClass)
{
    return Scripting::CreateObjectArray(objects, count, elementClass);
}
} // namespace AssetBundleBindings

namespace ScriptBindings::QueltEngine::AssetBundle
{
ScriptingObjectPtr returnMainAsset(ScriptingObjectPtr bundle) { return AssetBundleAssets::LoadMainObject(BundleOrRaise(bundle)); }

void UnloadAllAssetBundles(bool unloadAllObjects) { GetAssetBundleManager().UnloadAllAssetBundles(unloadAllObjects); }

ScriptingArrayPtr GetAllLoadedAssetBundles_Native()
{
    std::vector<::AssetBundle*> bundles;
    GetAssetBundleManager().GetAllAssetBundles(bundles);
    std::vector<ScriptingObjectPtr> wrappers;
    for (::AssetBundle* bundle : bundles)
        if (ScriptingObjectPtr wrapper = Wrap(bundle))
            wrappers.push_back(wrapper);
    return AssetBundleBindings::ObjectsToScriptingArray(wrappers.data(), wrappers.size(), FindScriptingClass(kModule, "QueltEngine", "AssetBundle"));
}

ScriptingObjectPtr LoadFromFileAsync_Internal(ScriptingStringPtr path, uint32_t crc, uint64_t offset)
{
    return CreateRequest(AssetBundleUtility::LoadFromFileAsync(Scripting::StringToCore(path), crc, offset));
}

ScriptingObjectPtr LoadFromFile_Internal(ScriptingStringPtr path, uint32_t crc, uint64_t offset)
{
    return Wrap(AssetBundleUtility::LoadFromFile(Scripting::StringToCore(path), crc, offset));
}

ScriptingObjectPtr LoadFromMemoryAsync_Internal(ScriptingArrayPtr binary, uint32_t crc)
{
    const std::vector<uint8_t> bytes = BytesOf(binary);
    return CreateRequest(AssetBundleUtility::LoadFromMemoryAsync(bytes.data(), bytes.size(), crc));
}

ScriptingObjectPtr LoadFromMemory_Internal(ScriptingArrayPtr binary, uint32_t crc)
{
    const std::vector<uint8_t> bytes = BytesOf(binary);
    return Wrap(AssetBundleUtility::LoadFromMemory(bytes.data(), bytes.size(), crc));
}

ScriptingObjectPtr LoadFromStreamAsyncInternal(ScriptingObjectPtr stream, uint32_t crc, uint32_t bufferSize)
{
    return CreateRequest(AssetBundleUtility::LoadFromStreamAsync(CreateScriptManagedStream(stream), crc, bufferSize));
}

ScriptingObjectPtr LoadFromStreamInternal(ScriptingObjectPtr stream, uint32_t crc, uint32_t bufferSize)
{
    return Wrap(AssetBundleUtility::LoadFromStream(CreateScriptManagedStream(stream), crc, bufferSize));
}

bool get_isStreamedSceneAssetBundle(ScriptingObjectPtr self) { return BundleOrRaise(self).GetIsStreamedSceneAssetBundle(); }

bool Contains(ScriptingObjectPtr self, ScriptingStringPtr name) { return BundleOrRaise(self).Contains(Scripting::StringToCore(name)); }

ScriptingObjectPtr LoadAsset_Internal(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr type)
{
    ::AssetBundle& bundle = BundleOrRaise(self);
    RefuseStreamedScene(bundle);
    return AssetBundleAssets::LoadAsset(bundle, Scripting::StringToCore(name), RequestedClass(type));
}

ScriptingObjectPtr LoadAssetAsync_Internal(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr type)
{
    return LoadAsync(self, name, type, true);
}

void Unload(ScriptingObjectPtr self, bool unloadAllLoadedObjects) { UnloadAssetBundle(BundleOrRaise(self), unloadAllLoadedObjects); }

ScriptingArrayPtr GetAllAssetNames(ScriptingObjectPtr self) { return StringsToArray(BundleOrRaise(self).GetAllAssetNames()); }

ScriptingArrayPtr GetAllScenePaths(ScriptingObjectPtr self) { return StringsToArray(BundleOrRaise(self).GetAllScenePaths()); }

ScriptingArrayPtr LoadAssetWithSubAssets_Internal(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr type)
{
    ::AssetBundle& bundle = BundleOrRaise(self);
    RefuseStreamedScene(bundle);
    std::vector<ScriptingObjectPtr> objects = AssetBundleAssets::LoadAssetWithSubAssets(bundle, Scripting::StringToCore(name), RequestedClass(type));
    return AssetBundleBindings::ObjectsToScriptingArray(objects.data(), objects.size(), EngineObjectClass());
}

ScriptingObjectPtr LoadAssetWithSubAssetsAsync_Internal(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr type)
{
    return LoadAsync(self, name, type, false);
}
} // namespace ScriptBindings::QueltEngine::AssetBundle

namespace ScriptBindings::QueltEngine::AssetBundleCreateRequest
{
ScriptingObjectPtr get_assetBundle(ScriptingObjectPtr self)
{
    auto* operation = static_cast<AssetBundleLoadFromAsyncOperation*>(static_cast<::AsyncOperation*>(AssetBundleBindings::GetNativePointerOrRaise(self)));
    return Wrap(AssetBundleUtility::GetAssetBundleBlocking(*operation));
}
} // namespace ScriptBindings::QueltEngine::AssetBundleCreateRequest

namespace ScriptBindings::QueltEngine::AssetBundleRequest
{
AssetBundleLoadAssetOperation& Operation(ScriptingObjectPtr self)
{
    return *static_cast<AssetBundleLoadAssetOperation*>(static_cast<::AsyncOperation*>(AssetBundleBindings::GetNativePointerOrRaise(self)));
}

ScriptingObjectPtr get_asset(ScriptingObjectPtr self) { return Operation(self).GetLoadedAsset(); }

ScriptingArrayPtr get_allAssets(ScriptingObjectPtr self)
{
    std::vector<ScriptingObjectPtr> objects = Operation(self).GetAllLoadedAssets();
    return AssetBundleBindings::ObjectsToScriptingArray(objects.data(), objects.size(), EngineObjectClass());
}
} // namespace ScriptBindings::QueltEngine::AssetBundleRequest

namespace AB = ScriptBindings::QueltEngine::AssetBundle;
QUELT_INTERNAL_CALL("QueltEngine.AssetBundle::returnMainAsset", &AB::returnMainAsset);
QUELT_INTERNAL_CALL("QueltEngine.AssetBundle::UnloadAllAssetBundles", &AB::UnloadAllAssetBundles);
QUELT_INTERNAL_CALL("QueltEngine.AssetBundle::GetAllLoadedAssetBundles_Native", &AB::GetAllLoadedAssetBundles_Native);
QUELT_INTERNAL_CALL("QueltEngine.AssetBundle::LoadFromFileAsync_Internal", &AB::LoadFromFileAsync_Internal);
QUELT_INTERNAL_CALL("QueltEngine.AssetBundle::LoadFromFile_Internal", &AB::LoadFromFile_Internal);
QUELT_INTERNAL_CALL("QueltEngine.AssetBundle::LoadFromMemoryAsync_Internal", &AB::LoadFromMemoryAsync_Internal);
QUELT_INTERNAL_CALL("QueltEngine.AssetBundle::LoadFromMemory_Internal", &AB::LoadFromMemory_Internal);
QUELT_INTERNAL_CALL("QueltEngine.AssetBundle::LoadFromStreamAsyncInternal", &AB::LoadFromStreamAsyncInternal);
QUELT_INTERNAL_CALL("QueltEngine.AssetBundle::LoadFromStreamInternal", &AB::LoadFromStreamInternal);
QUELT_INTERNAL_CALL("QueltEngine.AssetBundle::get_isStreamedSceneAssetBundle", &AB::get_isStreamedSceneAssetBundle);
QUELT_INTERNAL_CALL("QueltEngine.AssetBundle::Contains", &AB::Contains);
QUELT_INTERNAL_CALL("QueltEngine.AssetBundle::LoadAsset_Internal", &AB::LoadAsset_Internal);
QUELT_INTERNAL_CALL("QueltEngine.AssetBundle::LoadAssetAsync_Internal", &AB::LoadAssetAsync_Internal);
QUELT_INTERNAL_CALL("QueltEngine.AssetBundle::Unload", &AB::Unload);
QUELT_INTERNAL_CALL("QueltEngine.AssetBundle::GetAllAssetNames", &AB::GetAllAssetNames);
QUELT_INTERNAL_CALL("QueltEngine.AssetBundle::GetAllScenePaths", &AB::GetAllScenePaths);
QUELT_INTERNAL_CALL("QueltEngine.AssetBundle::LoadAssetWithSubAssets_Internal", &AB::LoadAssetWithSubAssets_Internal);
QUELT_INTERNAL_CALL("QueltEngine.AssetBundle::LoadAssetWithSubAssetsAsync_Internal", &AB::LoadAssetWithSubAssetsAsync_Internal);
QUELT_INTERNAL_CALL("QueltEngine.AssetBundleCreateRequest::get_assetBundle", &ScriptBindings::QueltEngine::AssetBundleCreateRequest::get_assetBundle);
QUELT_INTERNAL_CALL("QueltEngine.AssetBundleRequest::get_asset", &ScriptBindings::QueltEngine::AssetBundleRequest::get_asset);
QUELT_INTERNAL_CALL("QueltEngine.AssetBundleRequest::get_allAssets", &ScriptBindings::QueltEngine::AssetBundleRequest::get_allAssets);
