#pragma once
// Script-side classes of the asset-bundle module ("QueltEngine.AssetBundleModule.dll")
// and of the texture and bundle download handlers. Each method checks its
// script arguments and forwards to the internal call of the same name.
#include "Platform/ScriptRuntime/ClassDecl.h"
#include "Platform/ScriptRuntime/Corlib.h"
#include "ScriptAPI/Core/QueltEngineCore.h"

namespace QueltEngine {

struct AssetBundle;

struct AssetBundleCreateRequest : AsyncOperation {
    AssetBundle* get_assetBundle();
};

struct AssetBundleRequest : AsyncOperation {
    QueltEngine::Object* get_asset();
    scriptruntime::Array* get_allAssets();
};

struct AssetBundleRecompressOperation : AsyncOperation {};

// Compression 0 none, 2 LZ4.
struct BuildCompression {
    int32_t compression;
    int32_t level;
    uint32_t blockSize;
    static BuildCompression Uncompressed() { return {0, 5, 131072}; }
    static BuildCompression LZ4Runtime() { return {2, 5, 131072}; }
};

struct AssetBundle : Object {
    static AssetBundle* LoadFromFile(String* path, uint32_t crc = 0, uint64_t offset = 0);
    static AssetBundleCreateRequest* LoadFromFileAsync(String* path, uint32_t crc = 0, uint64_t offset = 0);
    static AssetBundle* LoadFromMemory(scriptruntime::Array* binary, uint32_t crc = 0);
    static AssetBundleCreateRequest* LoadFromMemoryAsync(scriptruntime::Array* binary, uint32_t crc = 0);
    // The stream must be readable and seekable.
    static AssetBundle* LoadFromStream(scriptruntime::Object* stream, uint32_t crc = 0, uint32_t managedReadBufferSize = 0);
    static AssetBundleCreateRequest* LoadFromStreamAsync(scriptruntime::Object* stream, uint32_t crc = 0, uint32_t managedReadBufferSize = 0);
    static void UnloadAllAssetBundles(bool unloadAllObjects);
    static scriptruntime::Array* GetAllLoadedAssetBundles();
    static AssetBundleRecompressOperation* RecompressAssetBundleAsync(String* inputPath, String* outputPath, BuildCompression method,
                                                                      uint32_t expectedCRC = 0, int32_t priority = 0);

    Object* get_mainAsset();
    bool get_isStreamedSceneAssetBundle();
    bool Contains(String* name);
    Object* LoadAsset(String* name, scriptruntime::Object* type);
    AssetBundleRequest* LoadAssetAsync(String* name, scriptruntime::Object* type);
    scriptruntime::Array* LoadAssetWithSubAssets(String* name, scriptruntime::Object* type);
    AssetBundleRequest* LoadAssetWithSubAssetsAsync(String* name, scriptruntime::Object* type);
    scriptruntime::Array* LoadAllAssets(scriptruntime::Object* type);
    AssetBundleRequest* LoadAllAssetsAsync(scriptruntime::Object* type);
    void Unload(bool unloadAllLoadedObjects);
    scriptruntime::Array* GetAllAssetNames();
    scriptruntime::Array* GetAllScenePaths();
};

} // namespace QueltEngine

namespace QueltEngine::Networking {

// A web request's receiver of bytes; m_Ptr is the native handler.
struct DownloadHandler : scriptruntime::Object {
    void* m_Ptr;
};

struct DownloadHandlerTexture : DownloadHandler {
    static DownloadHandlerTexture* New(bool readable);
    // Raises InvalidOperationException until the download has finished.
    QueltEngine::Object* get_texture();
};

struct DownloadHandlerAssetBundle : DownloadHandler {
    static DownloadHandlerAssetBundle* New(String* url, uint32_t crc);
    AssetBundle* get_assetBundle();
};

} // namespace QueltEngine::Networking
