#include "ScriptAPI/AssetBundle/QueltEngineAssetBundle.h"

namespace sr = scriptruntime;

namespace QueltEngine {

namespace {
constexpr const char* kModule = "QueltEngine.AssetBundleModule.dll";

[[noreturn]] void RaiseArgumentNull(const char* parameter)
{
    sr::Raise(sr::NewException(sr::GetCorlib(), "System", "ArgumentNullException", parameter));
}

void Require(const void* argument, const char* parameter)
{
    if (argument == nullptr)
        RaiseArgumentNull(parameter);
}
} // namespace

AssetBundle* AssetBundleCreateRequest::get_assetBundle()
{
    return QUELT_SCRIPT_ICALL(AssetBundle* (*)(AssetBundleCreateRequest*), "QueltEngine.AssetBundleCreateRequest::get_assetBundle")(this);
}

QueltEngine::Object* AssetBundleRequest::get_asset()
{
    return QUELT_SCRIPT_ICALL(QueltEngine::Object* (*)(AssetBundleRequest*), "QueltEngine.AssetBundleRequest::get_asset")(this);
}

sr::Array* AssetBundleRequest::get_allAssets()
{
    return QUELT_SCRIPT_ICALL(sr::Array* (*)(AssetBundleRequest*), "QueltEngine.AssetBundleRequest::get_allAssets")(this);
}

AssetBundle* AssetBundle::LoadFromFile(String* path, uint32_t crc, uint64_t offset)
{
    return QUELT_SCRIPT_ICALL(AssetBundle* (*)(String*, uint32_t, uint64_t), "QueltEngine.AssetBundle::LoadFromFile_Internal")(path, crc, offset);
}

AssetBundleCreateRequest* AssetBundle::LoadFromFileAsync(String* path, uint32_t crc, uint64_t offset)
{
    return QUELT_SCRIPT_ICALL(AssetBundleCreateRequest* (*)(String*, uint32_t, uint64_t), "QueltEngine.AssetBundle::LoadFromFileAsync_Internal")(
        path, crc, offset);
}

AssetBundle* AssetBundle::LoadFromMemory(sr::Array* binary, uint32_t crc)
{
    return QUELT_SCRIPT_ICALL(AssetBundle* (*)(sr::Array*, uint32_t), "QueltEngine.AssetBundle::LoadFromMemory_Internal")(binary, crc);
}

AssetBundleCreateRequest* AssetBundle::LoadFromMemoryAsync(sr::Array* binary, uint32_t crc)
{
    return QUELT_SCRIPT_ICALL(AssetBundleCreateRequest* (*)(sr::Array*, uint32_t), "QueltEngine.AssetBundle::LoadFromMemoryAsync_Internal")(binary,
                                                                                                                                          crc);
}

AssetBundle* AssetBundle::LoadFromStream(sr::Object* stream, uint32_t crc, uint32_t managedReadBufferSize)
{
    Require(stream, "stream");
    return QUELT_SCRIPT_ICALL(AssetBundle* (*)(sr::Object*, uint32_t, uint32_t), "QueltEngine.AssetBundle::LoadFromStreamInternal")(
        stream, crc, managedReadBufferSize);
}

AssetBundleCreateRequest* AssetBundle::LoadFromStreamAsync(sr::Object* stream, uint32_t crc, uint32_t managedReadBufferSize)
{
    Require(stream, "stream");
    return QUELT_SCRIPT_ICALL(AssetBundleCreateRequest* (*)(sr::Object*, uint32_t, uint32_t), "QueltEngine.AssetBundle::LoadFromStreamAsyncInternal")(
        stream, crc, managedReadBufferSize);
}

void AssetBundle::UnloadAllAssetBundles(bool unloadAllObjects)
{
    QUELT_SCRIPT_ICALL(void (*)(bool), "QueltEngine.AssetBundle::UnloadAllAssetBundles")(unloadAllObjects);
}

sr::Array* AssetBundle::GetAllLoadedAssetBundles()
{
    return QUELT_SCRIPT_ICALL(sr::Array* (*)(), "QueltEngine.AssetBundle::GetAllLoadedAssetBundles_Native")();
}

AssetBundleRecompressOperation* AssetBundle::RecompressAssetBundleAsync(String* inputPath, String* outputPath, BuildCompression method,
                                                                        uint32_t expectedCRC, int32_t priority)
{
    return QUELT_SCRIPT_ICALL(AssetBundleRecompressOperation* (*)(String*, String*, BuildCompression*, uint32_t, int32_t),
                              "QueltEngine.AssetBundle::RecompressAssetBundleAsync_Internal_Injected")(inputPath, outputPath, &method, expectedCRC,
                                                                                                       priority);
}

Object* AssetBundle::get_mainAsset()
{
    return QUELT_SCRIPT_ICALL(Object* (*)(AssetBundle*), "QueltEngine.AssetBundle::returnMainAsset")(this);
}

bool AssetBundle::get_isStreamedSceneAssetBundle()
{
    return QUELT_SCRIPT_ICALL(bool (*)(AssetBundle*), "QueltEngine.AssetBundle::get_isStreamedSceneAssetBundle")(this);
}

bool AssetBundle::Contains(String* name)
{
    return QUELT_SCRIPT_ICALL(bool (*)(AssetBundle*, String*), "QueltEngine.AssetBundle::Contains")(this, name);
}

Object* AssetBundle::LoadAsset(String* name, sr::Object* type)
{
    Require(name, "name");
    Require(type, "type");
    return QUELT_SCRIPT_ICALL(Object* (*)(AssetBundle*, String*, sr::Object*), "QueltEngine.AssetBundle::LoadAsset_Internal")(this, name, type);
}

AssetBundleRequest* AssetBundle::LoadAssetAsync(String* name, sr::Object* type)
{
    Require(name, "name");
    Require(type, "type");
    return QUELT_SCRIPT_ICALL(AssetBundleRequest* (*)(AssetBundle*, String*, sr::Object*), "QueltEngine.AssetBundle::LoadAssetAsync_Internal")(
        this, name, type);
}

sr::Array* AssetBundle::LoadAssetWithSubAssets(String* name, sr::Object* type)
{
    Require(name, "name");
    Require(type, "type");
    return QUELT_SCRIPT_ICALL(sr::Array* (*)(AssetBundle*, String*, sr::Object*), "QueltEngine.AssetBundle::LoadAssetWithSubAssets_Internal")(
        this, name, type);
}

AssetBundleRequest* AssetBundle::LoadAssetWithSubAssetsAsync(String* name, sr::Object* type)
{
    Require(name, "name");
    Require(type, "type");
    return QUELT_SCRIPT_ICALL(AssetBundleRequest* (*)(AssetBundle*, String*, sr::Object*),
                              "QueltEngine.AssetBundle::LoadAssetWithSubAssetsAsync_Internal")(this, name, type);
}

sr::Array* AssetBundle::LoadAllAssets(sr::Object* type)
{
    Require(type, "type");
    return QUELT_SCRIPT_ICALL(sr::Array* (*)(AssetBundle*, String*, sr::Object*), "QueltEngine.AssetBundle::LoadAssetWithSubAssets_Internal")(
        this, QueltString(""), type);
}

AssetBundleRequest* AssetBundle::LoadAllAssetsAsync(sr::Object* type)
{
    Require(type, "type");
    return QUELT_SCRIPT_ICALL(AssetBundleRequest* (*)(AssetBundle*, String*, sr::Object*),
                              "QueltEngine.AssetBundle::LoadAssetWithSubAssetsAsync_Internal")(this, QueltString(""), type);
}

void AssetBundle::Unload(bool unloadAllLoadedObjects)
{
    QUELT_SCRIPT_ICALL(void (*)(AssetBundle*, bool), "QueltEngine.AssetBundle::Unload")(this, unloadAllLoadedObjects);
}

sr::Array* AssetBundle::GetAllAssetNames()
{
    return QUELT_SCRIPT_ICALL(sr::Array* (*)(AssetBundle*), "QueltEngine.AssetBundle::GetAllAssetNames")(this);
}

sr::Array* AssetBundle::GetAllScenePaths()
{
    return QUELT_SCRIPT_ICALL(sr::Array* (*)(AssetBundle*), "QueltEngine.AssetBundle::GetAllScenePaths")(this);
}

} // namespace QueltEngine

namespace QueltEngine::Networking {

DownloadHandlerTexture* DownloadHandlerTexture::New(bool readable)
{
    auto* handler = static_cast<DownloadHandlerTexture*>(sr::NewObject(sr::ClassOf<DownloadHandlerTexture>::Get()));
    handler->m_Ptr = QUELT_SCRIPT_ICALL(void* (*)(DownloadHandlerTexture*, bool), "QueltEngine.Networking.DownloadHandlerTexture::Create")(handler,
                                                                                                                                           readable);
    return handler;
}

QueltEngine::Object* DownloadHandlerTexture::get_texture()
{
    return QUELT_SCRIPT_ICALL(QueltEngine::Object* (*)(DownloadHandlerTexture*), "QueltEngine.Networking.DownloadHandlerTexture::InternalGetTextureNative")(this);
}

DownloadHandlerAssetBundle* DownloadHandlerAssetBundle::New(String* url, uint32_t crc)
{
    auto* handler = static_cast<DownloadHandlerAssetBundle*>(sr::NewObject(sr::ClassOf<DownloadHandlerAssetBundle>::Get()));
    handler->m_Ptr = QUELT_SCRIPT_ICALL(void* (*)(DownloadHandlerAssetBundle*, String*, uint32_t),
                                        "QueltEngine.Networking.DownloadHandlerAssetBundle::Create")(handler, url, crc);
    return handler;
}

AssetBundle* DownloadHandlerAssetBundle::get_assetBundle()
{
    return QUELT_SCRIPT_ICALL(AssetBundle* (*)(DownloadHandlerAssetBundle*), "QueltEngine.Networking.DownloadHandlerAssetBundle::get_assetBundle")(
        this);
}

} // namespace QueltEngine::Networking

QUELT_SCRIPT_CLASS(QueltEngine::AssetBundleCreateRequest, "QueltEngine.AssetBundleModule.dll", "QueltEngine", "AssetBundleCreateRequest")
{
    decl.Parent<QueltEngine::AsyncOperation>().ReadOnlyProperty<&QueltEngine::AssetBundleCreateRequest::get_assetBundle>("assetBundle");
}
QUELT_SCRIPT_CLASS(QueltEngine::AssetBundleRequest, "QueltEngine.AssetBundleModule.dll", "QueltEngine", "AssetBundleRequest")
{
    decl.Parent<QueltEngine::AsyncOperation>()
        .ReadOnlyProperty<&QueltEngine::AssetBundleRequest::get_asset>("asset")
        .ReadOnlyProperty<&QueltEngine::AssetBundleRequest::get_allAssets>("allAssets");
}
QUELT_SCRIPT_CLASS(QueltEngine::AssetBundleRecompressOperation, "QueltEngine.AssetBundleModule.dll", "QueltEngine",
                   "AssetBundleRecompressOperation")
{
    decl.Parent<QueltEngine::AsyncOperation>();
}
QUELT_SCRIPT_CLASS(QueltEngine::BuildCompression, "QueltEngine.AssetBundleModule.dll", "QueltEngine", "BuildCompression")
{
    using B = QueltEngine::BuildCompression;
    decl.Field<&B::compression>("compression").Field<&B::level>("level").Field<&B::blockSize>("blockSize");
}
QUELT_SCRIPT_CLASS(QueltEngine::AssetBundle, "QueltEngine.AssetBundleModule.dll", "QueltEngine", "AssetBundle")
{
    using A = QueltEngine::AssetBundle;
    decl.Parent<QueltEngine::Object>()
        .Method<&A::LoadFromFile>("LoadFromFile", {"path", "crc", "offset"})
        .Method<&A::LoadFromFileAsync>("LoadFromFileAsync", {"path", "crc", "offset"})
        .Method<&A::LoadFromMemory>("LoadFromMemory", {"binary", "crc"})
        .Method<&A::LoadFromMemoryAsync>("LoadFromMemoryAsync", {"binary", "crc"})
        .Method<&A::LoadFromStream>("LoadFromStream", {"stream", "crc", "managedReadBufferSize"})
        .Method<&A::LoadFromStreamAsync>("LoadFromStreamAsync", {"stream", "crc", "managedReadBufferSize"})
        .Method<&A::UnloadAllAssetBundles>("UnloadAllAssetBundles", {"unloadAllObjects"})
        .Method<&A::GetAllLoadedAssetBundles>("GetAllLoadedAssetBundles")
        .Method<&A::RecompressAssetBundleAsync>("RecompressAssetBundleAsync", {"inputPath", "outputPath", "method", "expectedCRC", "priority"})
        .ReadOnlyProperty<&A::get_mainAsset>("mainAsset")
        .ReadOnlyProperty<&A::get_isStreamedSceneAssetBundle>("isStreamedSceneAssetBundle")
        .Method<&A::Contains>("Contains", {"name"})
        .Method<&A::LoadAsset>("LoadAsset", {"name", "type"})
        .Method<&A::LoadAssetAsync>("LoadAssetAsync", {"name", "type"})
        .Method<&A::LoadAssetWithSubAssets>("LoadAssetWithSubAssets", {"name", "type"})
        .Method<&A::LoadAssetWithSubAssetsAsync>("LoadAssetWithSubAssetsAsync", {"name", "type"})
        .Method<&A::LoadAllAssets>("LoadAllAssets", {"type"})
        .Method<&A::LoadAllAssetsAsync>("LoadAllAssetsAsync", {"type"})
        .Method<&A::Unload>("Unload", {"unloadAllLoadedObjects"})
        .Method<&A::GetAllAssetNames>("GetAllAssetNames")
        .Method<&A::GetAllScenePaths>("GetAllScenePaths");
}
QUELT_SCRIPT_CLASS(QueltEngine::Networking::DownloadHandler, "QueltEngine.QueltWebRequestModule.dll", "QueltEngine.Networking", "DownloadHandler")
{
    decl.Field<&QueltEngine::Networking::DownloadHandler::m_Ptr>("m_Ptr", scriptruntime::kFieldAttrPrivate);
}
QUELT_SCRIPT_CLASS(QueltEngine::Networking::DownloadHandlerTexture, "QueltEngine.QueltWebRequestTextureModule.dll", "QueltEngine.Networking",
                   "DownloadHandlerTexture")
{
    decl.Parent<QueltEngine::Networking::DownloadHandler>()
        .Method<&QueltEngine::Networking::DownloadHandlerTexture::New>("New", {"readable"})
        .ReadOnlyProperty<&QueltEngine::Networking::DownloadHandlerTexture::get_texture>("texture");
}
QUELT_SCRIPT_CLASS(QueltEngine::Networking::DownloadHandlerAssetBundle, "QueltEngine.QueltWebRequestAssetBundleModule.dll", "QueltEngine.Networking",
                   "DownloadHandlerAssetBundle")
{
    decl.Parent<QueltEngine::Networking::DownloadHandler>()
        .Method<&QueltEngine::Networking::DownloadHandlerAssetBundle::New>("New", {"url", "crc"})
        .ReadOnlyProperty<&QueltEngine::Networking::DownloadHandlerAssetBundle::get_assetBundle>("assetBundle");
}
