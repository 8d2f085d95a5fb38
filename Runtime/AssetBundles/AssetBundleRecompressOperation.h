#pragma once
// Rewrites a bundle file with another block compression: the input is read
// on a background job through the archive converter into "<output>.tmp",
// an expected CRC is verified, and the temporary file then replaces the
// output in one rename, so the old output is never lost (also when input and
// output are the same file). A bundle in use is refused.
#include <atomic>
#include <cstdint>

#include "Runtime/AssetBundles/AssetBundleLoadFromAsyncOperation.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Misc/AsyncOperation.h"

class AssetBundleRecompressOperation : public AsyncOperation, public IArchiveStorageConverterListener
{
public:
    AssetBundleRecompressOperation(MemLabelIdentifier label, const core::string& input, const core::string& output, uint32_t compression,
                                   int32_t level, uint32_t blockSize, uint32_t expectedCRC);
    ~AssetBundleRecompressOperation() override;

    bool IsDone() override { return m_Progress.load() >= 1.0f || GetResult() != 0; }
    float GetProgress() override { return m_Progress.load(); }
    void SetPriority(int priority) override;

    bool OnArchiveHeaderRead(ArchiveStorageConverter* converter, ArchiveStorageReader* source);
    bool OnArchiveDirectoryRead(ArchiveStorageConverter* converter, ArchiveStorageReader* source);
    bool OnSourceHeaderRead(ArchiveStorageConverter* converter, ArchiveStorageReader* source) override
    {
        return OnArchiveHeaderRead(converter, source);
    }
    bool OnSourceDirectoryRead(ArchiveStorageConverter* converter, ArchiveStorageReader* source) override
    {
        return OnArchiveDirectoryRead(converter, source);
    }

    // Schedules the job (one reference is held until it ends).
    void Schedule();
    // The job's body; public for synchronous use by tests and tools.
    void Run();

    int GetResult() const { return m_Result.GetResult(); }
    core::string GetResultMessage() { return m_Result.GetResultMessage(); }
    const core::string& GetTemporaryPath() const { return m_TemporaryPath; }

private:
    static void JobEntry(void* self);
    static void CompletionEntry(void* self);
    int Precheck();
    void Abort();
    void SetResult(int code) { m_Result.SetResult(code, m_InputPath); }

    ArchiveStorageConverter* m_Converter = nullptr;
    std::atomic<float> m_Progress{0.0f};
    core::string m_InputPath, m_OutputPath, m_TemporaryPath;
    uint32_t m_ExpectedCRC;
    uint32_t m_ComputedCRC = 0;
    uint32_t m_Compression;
    int32_t m_Level;
    uint32_t m_BlockSize;
    AssetBundleLoadResultHolder m_Result;
    PrioritizedBackgroundJob m_Job;
};

// Null with `outError` set when the compression is neither 0 nor 2.
AssetBundleRecompressOperation* RecompressAssetBundleAsync(const core::string& input, const core::string& output, uint32_t compression,
                                                           int32_t level, uint32_t blockSize, uint32_t expectedCRC, int priority,
                                                           core::string& outError);
