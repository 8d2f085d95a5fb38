#pragma once
// Streams a download straight into the bundle converter (no copy of the
// download is kept) and produces the AssetBundle on the main thread. The
// transport thread feeds and completes; the main thread asks for the bundle,
// aborts or destroys the handler: the state is atomic and the operation is
// only touched under the handler's mutex.
#include <atomic>
#include <cstdint>
#include <mutex>

#include "Runtime/AssetBundles/DownloadHandler.h"
#include "Runtime/Core/Containers/String.h"

class AssetBundle;
class AssetBundleLoadFromStreamAsyncOperation;

class DownloadHandlerAssetBundle : public DownloadHandler
{
public:
    enum State
    {
        kFailed = -1,
        kCreated = 0,
        kReceiving = 1,
        kConverted = 2,
        kBundleProduced = 3,
    };

    DownloadHandlerAssetBundle(const core::string& url, uint32_t crc);
    ~DownloadHandlerAssetBundle() override;

    uint32_t OnReceiveData(const void* bytes, uint32_t count) override;
    void OnCompleteContent() override;
    const uint8_t* GetData() override { return nullptr; }
    uint64_t GetCapacity() override;
    uint64_t GetDataLength() override { return GetCapacity(); }
    float GetProgress() override;
    void OnStartReceiving() override;
    void Abort() override;
    bool IsDone() override;
    int GetErrorCode() override;

    // Main thread: the bundle of a finished download, created on the first call.
    AssetBundle* GetAssetBundle();
    int GetState() const { return m_State.load(std::memory_order_acquire); }

private:
    void DropOperationLocked();

    std::mutex m_Mutex;
    AssetBundleLoadFromStreamAsyncOperation* m_Operation;
    // The produced bundle by instance id: it may be unloaded while the handler lives.
    int32_t m_BundleID = 0;
    bool m_BundleProduced = false;
    AssetBundle* ProducedBundle() const;
    std::atomic<int> m_State{kCreated};
};

// Whether the engine has set up the bundle-download module.
bool IsAssetBundleDownloadModuleLoaded();
