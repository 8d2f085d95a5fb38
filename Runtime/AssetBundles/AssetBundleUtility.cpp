#include "Runtime/AssetBundles/AssetBundleUtility.h"

#include <sched.h>

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleLoadFromAsyncOperation.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"

namespace
{
BackgroundJobQueue& Jobs()
{
    if (GetBackgroundJobQueue() == nullptr)
        InitializeJobSystem();
    return *GetBackgroundJobQueue();
}

void ReadFileJob(void* data)
{
    auto* op = static_cast<AssetBundleLoadFromFileAsyncOperation*>(data);
    if (!op->IsCancelled())
        op->ReadFileAndConvert();
    op->QueueAndRelease();
}

void OpenFileJob(void* data)
{
    auto* op = static_cast<AssetBundleLoadFromFileAsyncOperation*>(data);
    if (op->IsCancelled() || op->OpenArchiveAtPath(op->GetPath(), op->GetOffset()) != 1)
    {
        op->QueueAndRelease();
        return;
    }
    Jobs().ScheduleJob(&ReadFileJob, op);
}

void FinishMemoryJob(void* data)
{
    auto* op = static_cast<AssetBundleLoadFromMemoryAsyncOperation*>(data);
    if (!op->IsCancelled())
        op->FinishConversion();
    op->QueueAndRelease();
}

void ReadStreamJob(void* data)
{
    auto* op = static_cast<AssetBundleLoadFromManagedStreamAsyncOperation*>(data);
    if (!op->IsCancelled())
        op->ReadManagedStreamAndConvert();
    op->QueueAndRelease();
}

void OpenStreamJob(void* data)
{
    auto* op = static_cast<AssetBundleLoadFromManagedStreamAsyncOperation*>(data);
    if (op->IsCancelled() || op->OpenStreamArchive() != 1)
    {
        op->QueueAndRelease();
        return;
    }
    Jobs().ScheduleJob(&ReadStreamJob, op);
}

// The synchronous ending: the bundle of the operation, which is released.
AssetBundle* TakeBundle(AssetBundleLoadFromAsyncOperation* op)
{
    op->FinishLoad();
    AssetBundle* bundle = op->GetAssetBundle();
    op->Release();
    return bundle;
}
} // namespace

namespace AssetBundleUtility
{
AssetBundleLoadFromAsyncOperation* LoadFromFileAsync(const core::string& path, uint32_t crc, uint64_t offset)
{
    auto* op = AsyncOperation::Create<AssetBundleLoadFromFileAsyncOperation>(kMemDefault);
    op->SetExpectedCRC(crc);
    op->SetPath(path, offset);
    Jobs().ScheduleJob(&OpenFileJob, op);
    return op;
}

AssetBundle* LoadFromFile(const core::string& path, uint32_t crc, uint64_t offset)
{
    auto* op = AsyncOperation::Create<AssetBundleLoadFromFileAsyncOperation>(kMemTempAlloc);
    op->SetExpectedCRC(crc);
    op->SetPath(path, offset);
    if (op->OpenArchiveAtPath(path, offset) == 1)
        op->ReadFileAndConvert();
    return TakeBundle(op);
}

AssetBundleLoadFromAsyncOperation* LoadFromMemoryAsync(const uint8_t* bytes, size_t size, uint32_t crc)
{
    if (bytes == nullptr || size == 0)
        return nullptr;
    auto* op = AsyncOperation::Create<AssetBundleLoadFromMemoryAsyncOperation>(kMemDefault);
    op->SetExpectedCRC(crc);
    if (!op->FeedConverter(bytes, size))
        op->QueueAndRelease();
    else
        Jobs().ScheduleJob(&FinishMemoryJob, op);
    return op;
}

AssetBundle* LoadFromMemory(const uint8_t* bytes, size_t size, uint32_t crc)
{
    if (bytes == nullptr || size == 0)
        return nullptr;
    auto* op = AsyncOperation::Create<AssetBundleLoadFromMemoryAsyncOperation>(kMemTempAlloc);
    op->SetExpectedCRC(crc);
    if (op->FeedConverter(bytes, size))
        op->FinishConversion();
    return TakeBundle(op);
}

AssetBundleLoadFromAsyncOperation* LoadFromStreamAsync(IManagedStream* stream, uint32_t crc, uint32_t bufferSize)
{
    auto* op = AsyncOperation::Create<AssetBundleLoadFromManagedStreamAsyncOperation>(kMemDefault);
    op->SetExpectedCRC(crc);
    op->SetStream(stream, bufferSize);
    Jobs().ScheduleJob(&OpenStreamJob, op);
    return op;
}

AssetBundle* LoadFromStream(IManagedStream* stream, uint32_t crc, uint32_t bufferSize)
{
    auto* op = AsyncOperation::Create<AssetBundleLoadFromManagedStreamAsyncOperation>(kMemTempAlloc);
    op->SetExpectedCRC(crc);
    op->SetStream(stream, bufferSize);
    if (op->OpenStreamArchive() == 1)
        op->ReadManagedStreamAndConvert();
    return TakeBundle(op);
}

AssetBundle* GetAssetBundleBlocking(AssetBundleLoadFromAsyncOperation& operation)
{
    while (!operation.IsDone())
    {
        GetPreloadManager().UpdatePreloading();
        if (operation.GetStatus() != PreloadManagerOperation::kCompleted)
            sched_yield();
    }
    return operation.GetAssetBundle();
}
} // namespace AssetBundleUtility
