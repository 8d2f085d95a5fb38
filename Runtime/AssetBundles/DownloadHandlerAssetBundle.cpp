#include "Runtime/AssetBundles/DownloadHandlerAssetBundle.h"

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleLoadFromAsyncOperation.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/EngineRegistration.h"

namespace
{
// The bundle-download module's loaded flag, set and cleared by its module callbacks.
bool s_ModuleLoaded = false;
struct InstallModuleSetup
{
    InstallModuleSetup()
    {
        SetEngineModuleSetup("QueltWebRequestAssetBundle", [] { s_ModuleLoaded = true; }, [] { s_ModuleLoaded = false; });
    }
} s_InstallModuleSetup;

void LogDownloadError(const char* format, const core::string& message)
{
    QUELT_LOG_AT(kError | kDontExtractStacktrace, 0, format, message.c_str());
}
} // namespace

DownloadHandlerAssetBundle::DownloadHandlerAssetBundle(const core::string& url, uint32_t crc) : DownloadHandler(kMemWebRequest)
{
    m_Operation = AsyncOperation::Create<AssetBundleLoadFromStreamAsyncOperation>(kMemDefault, true);
    m_Operation->SetDisplayName(url);
    m_Operation->SetExpectedCRC(crc);
}

DownloadHandlerAssetBundle::~DownloadHandlerAssetBundle()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Operation != nullptr)
    {
        if (GetState() == kFailed)
            m_Operation->CancelConversion();
        m_Operation->Release();
        m_Operation->Release();
        m_Operation = nullptr;
    }
}

void DownloadHandlerAssetBundle::DropOperationLocked()
{
    if (m_Operation == nullptr)
        return;
    m_Operation->CancelConversion();
    m_Operation->Release();
    m_Operation->Release();
    m_Operation = nullptr;
}

uint32_t DownloadHandlerAssetBundle::OnReceiveData(const void* bytes, uint32_t count)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Operation == nullptr || m_BundleProduced)
    {
        DropOperationLocked();
        return 0;
    }
    switch (GetState())
    {
    case kReceiving:
        if (m_Operation->FeedConverter(bytes, count))
        {
            AddReceivedBytes(count);
            return count;
        }
        LogDownloadError("Error while downloading Asset Bundle: %s", m_Operation->GetResultMessage());
        m_State.store(kFailed, std::memory_order_release);
        return 0;
    case kFailed:
        DropOperationLocked();
        return 0;
    default:
        return count;
    }
}

void DownloadHandlerAssetBundle::OnCompleteContent()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Operation == nullptr || m_BundleProduced)
    {
        DropOperationLocked();
        return;
    }
    const int state = GetState();
    if (state == kReceiving && GetReceivedBytes() > 0)
    {
        if (m_Operation->FinishConversion())
            m_State.store(kConverted, std::memory_order_release);
        else
        {
            LogDownloadError("Error while downloading Asset Bundle: %s", m_Operation->GetResultMessage());
            m_State.store(kFailed, std::memory_order_release);
        }
    }
    else if (state == kReceiving)
    {
        m_State.store(kFailed, std::memory_order_release);
        QUELT_LOG_AT(kError | kDontExtractStacktrace, 0, "Asset Bundle download is complete, but no data have been received");
    }
    else if (state == kFailed)
        DropOperationLocked();
}

uint64_t DownloadHandlerAssetBundle::GetCapacity()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Operation != nullptr ? m_Operation->GetConverterTotalSize() : 0;
}

float DownloadHandlerAssetBundle::GetProgress()
{
    if (GetState() == kFailed)
        return 1.0f;
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Operation != nullptr ? m_Operation->GetProgress() : 0.0f;
}

void DownloadHandlerAssetBundle::OnStartReceiving()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (GetState() != kCreated)
        return;
    const bool nothingLeft = m_Operation != nullptr && m_Operation->IsNothingLeftToDownload();
    m_State.store(nothingLeft ? kConverted : kReceiving, std::memory_order_release);
}

void DownloadHandlerAssetBundle::Abort()
{
    int state = GetState();
    while (state != kFailed && state != kBundleProduced && !m_State.compare_exchange_weak(state, kFailed, std::memory_order_acq_rel))
    {
    }
}

bool DownloadHandlerAssetBundle::IsDone()
{
    const int state = GetState();
    if (state == kFailed || state == kConverted || state == kBundleProduced)
        return true;
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Operation != nullptr && m_Operation->IsDone();
}

int DownloadHandlerAssetBundle::GetErrorCode()
{
    return GetState() == kFailed && GetReceivedBytes() == 0 ? kWebErrorNoData : 0;
}

AssetBundle* DownloadHandlerAssetBundle::GetAssetBundle()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (GetState() != kConverted || m_Operation == nullptr)
        return ProducedBundle();
    m_Operation->Retain();
    m_Operation->FinishLoad();
    m_BundleID = m_Operation->GetBundleInstanceID();
    m_BundleProduced = m_BundleID != 0;
    if (m_Operation->GetResult() != 0)
    {
        m_State.store(kFailed, std::memory_order_release);
        LogDownloadError("Error while getting Asset Bundle: %s", m_Operation->GetResultMessage());
    }
    else
        m_State.store(kBundleProduced, std::memory_order_release);
    return ProducedBundle();
}

AssetBundle* DownloadHandlerAssetBundle::ProducedBundle() const
{
    Object* o = m_BundleID != 0 ? Object::IDToPointer(m_BundleID) : nullptr;
    return o != nullptr && o->Is<AssetBundle>() ? static_cast<AssetBundle*>(o) : nullptr;
}

bool IsAssetBundleDownloadModuleLoaded() { return s_ModuleLoaded; }
