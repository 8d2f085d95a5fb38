#pragma once
// Turning a bundle archive into a loaded, registered AssetBundle: opened in
// place when its blocks allow random reads, else pushed through the archive
// converter into a readable copy under "mem:/"; the CRC is checked, the
// archive mounted under "archive:/", its serialized files registered with the
// persistent manager, and the bundle object created and registered.
//
// A new operation holds two references: one the background work gives up
// when it hands the operation to the preload manager (QueueAndRelease), one
// for the creator (script request, synchronous caller, download handler).
#include <atomic>
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageConverter.h"

class ArchiveStorageReader;
class AssetBundle;
class FileAccessor;
struct FileSystemEntry;
class IManagedStream;

enum AssetBundleLoadResult
{
    kAssetBundleLoadSuccess = 0,
    kAssetBundleLoadCancelled = 1,
    kAssetBundleLoadInvalidCRC = 2,
    kAssetBundleLoadFailedCache = 3,
    kAssetBundleLoadNotValid = 4,
    kAssetBundleLoadNoSerializedData = 5,
    kAssetBundleLoadNotCompatible = 6,
    kAssetBundleLoadAlreadyLoaded = 7,
    kAssetBundleLoadFailedRead = 8,
    kAssetBundleLoadFailedDecompression = 9,
    kAssetBundleLoadInternalError = 10,
    kAssetBundleFailedDeleteRecompressionTarget = 11,
    kAssetBundleRecompressionInUse = 12,
    kAssetBundleRecompressionHeaderUnreadable = 13,
};

// The message of a result code, with "%s" for the display name.
const char* GetAssetBundleLoadResultFormat(int code);

// The first failure wins; the message has its own mutex.
class AssetBundleLoadResultHolder
{
public:
    // Sets the code unless one is set; a non-zero code keeps `message`, or
    // the table text formatted with `displayName`.
    bool SetResult(int code, const core::string& displayName, const char* message = nullptr);
    int GetResult() const { return m_Result.load(std::memory_order_acquire); }
    core::string GetResultMessage();

private:
    std::atomic<int> m_Result{0};
    core::string m_Message;
    Mutex m_MessageMutex;
};

class AssetBundleLoadFromAsyncOperation : public PreloadManagerOperation
{
public:
    explicit AssetBundleLoadFromAsyncOperation(MemLabelIdentifier label);
    ~AssetBundleLoadFromAsyncOperation() override;

    bool IsDone() override;
    void Perform() override {}
    void IntegrateMainThread() override;
    core::string GetDebugName() override { return m_DisplayName; }
    virtual void Cancel();

    // 0 opened in place, 1 must be converted, -1 failed.
    int OpenArchive(const FileSystemEntry& entry, uint64_t start, bool pathFile);
    int OpenArchiveAtPath(const core::string& path, uint64_t start = 0);
    bool VerifyCRC();
    bool CreateAssetBundleFromArchive();
    void SetResult(int code, const char* message = nullptr) { m_Result.SetResult(code, m_DisplayName, message); }
    int GetResult() const { return m_Result.GetResult(); }
    core::string GetResultMessage() { return m_Result.GetResultMessage(); }
    void LogResult();
    void FinishLoad();
    void QueueAndRelease();
    bool IsCancelled() const { return GetResult() == kAssetBundleLoadCancelled; }

    int32_t GetBundleInstanceID() const { return m_BundleInstanceID.load(std::memory_order_acquire); }
    AssetBundle* GetAssetBundle() const;
    void SetExpectedCRC(uint32_t crc) { m_ExpectedCRC = crc; }
    uint32_t GetExpectedCRC() const { return m_ExpectedCRC; }
    void SetDisplayName(const core::string& name) { m_DisplayName = name; }
    const core::string& GetDisplayName() const { return m_DisplayName; }
    const core::string& GetConversionFolder() const { return m_ConversionFolder; }

protected:
    void DestroyArchive();

    core::string m_ConversionFolder;
    // Whether this operation holds a use of the in-memory file system for its folder.
    bool m_RetainsMemoryFileSystem = false;
    ArchiveStorageReader* m_Archive = nullptr;
    std::atomic<int32_t> m_BundleInstanceID{0};
    uint32_t m_ExpectedCRC = 0;
    AssetBundleLoadResultHolder m_Result;
    core::string m_DisplayName;
};

// Drives the archive converter: bytes arrive in order (from a file read on a
// background job, a script stream, memory or a download) and leave as a
// block-compressed "__data" in a private "mem:/" folder, which is then opened
// like any archive. The converter is guarded by its own mutex, so a cancel
// from another thread never destroys it while bytes are being fed.
class AssetBundleLoadFromStreamAsyncOperation : public AssetBundleLoadFromAsyncOperation, public IArchiveStorageConverterListener
{
public:
    AssetBundleLoadFromStreamAsyncOperation(MemLabelIdentifier label, bool inputBuffering);
    ~AssetBundleLoadFromStreamAsyncOperation() override;

    float GetProgress() override;
    void SetPriority(int priority) override;
    void Cancel() override;
    // The download handler asks when receiving starts; true would mean nothing is left to download.
    virtual bool IsNothingLeftToDownload() { return false; }
    bool OnArchiveHeaderRead(ArchiveStorageConverter* converter, ArchiveStorageReader* source);
    bool OnArchiveDirectoryRead(ArchiveStorageConverter* converter, ArchiveStorageReader* source);

    bool FeedConverter(const void* bytes, size_t count);
    bool FinishConversion();
    void CancelConversion();
    uint64_t GetConverterTotalSize();

    bool OnSourceHeaderRead(ArchiveStorageConverter* converter, ArchiveStorageReader* source) override
    {
        return OnArchiveHeaderRead(converter, source);
    }
    bool OnSourceDirectoryRead(ArchiveStorageConverter* converter, ArchiveStorageReader* source) override
    {
        return OnArchiveDirectoryRead(converter, source);
    }

private:
    void DestroyConverter();

    ArchiveStorageConverter* m_Converter = nullptr;
    Mutex m_ConverterMutex;
    std::atomic<float> m_ConversionProgress{0.0f};
    FileAccessor* m_LockFile = nullptr;
    bool m_InputBuffering;
};

class AssetBundleLoadFromFileAsyncOperation : public AssetBundleLoadFromStreamAsyncOperation
{
public:
    explicit AssetBundleLoadFromFileAsyncOperation(MemLabelIdentifier label) : AssetBundleLoadFromStreamAsyncOperation(label, false) {}
    void SetPath(const core::string& path, uint64_t offset);
    const core::string& GetPath() const { return m_Path; }
    uint64_t GetOffset() const { return m_Offset; }
    // Reads the file from the start offset in 128 KiB pieces into the converter.
    void ReadFileAndConvert();

private:
    core::string m_Path;
    uint64_t m_Offset = 0;
};

class AssetBundleLoadFromMemoryAsyncOperation : public AssetBundleLoadFromStreamAsyncOperation
{
public:
    explicit AssetBundleLoadFromMemoryAsyncOperation(MemLabelIdentifier label);
};

// Reads a script stream through the engine's script-stream file.
class AssetBundleLoadFromManagedStreamAsyncOperation : public AssetBundleLoadFromStreamAsyncOperation
{
public:
    explicit AssetBundleLoadFromManagedStreamAsyncOperation(MemLabelIdentifier label);
    ~AssetBundleLoadFromManagedStreamAsyncOperation() override;
    // Takes ownership of the stream adapter.
    void SetStream(IManagedStream* stream, uint32_t bufferSize);
    // Opens the stream as an archive (0 in place, 1 convert, -1 failed).
    int OpenStreamArchive();
    void ReadManagedStreamAndConvert();

private:
    IManagedStream* m_Stream = nullptr;
    uint32_t m_BufferSize = 0;
};

// The size of the read buffer for files and streams.
const size_t kAssetBundleReadBufferSize = 131072;
