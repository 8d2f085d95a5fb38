#pragma once
// Re-packs an archive that arrives as a stream of bytes (a bundle being
// downloaded) into a file while the bytes arrive: copied unchanged, or
// recompressed through the archive creator.

#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageCreator.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"

#include <atomic>
#include <memory>

class ArchiveStorageConverter;
class MemoryFile;
class RingBufferMemoryFileData;
class Thread;

class IArchiveStorageConverterListener
{
public:
    virtual ~IArchiveStorageConverterListener() = default;
    virtual bool OnSourceHeaderRead(ArchiveStorageConverter* converter, ArchiveStorageReader* source) = 0;
    virtual bool OnSourceDirectoryRead(ArchiveStorageConverter* converter, ArchiveStorageReader* source) = 0;
};

class ArchiveStorageConverter
{
public:
    ArchiveStorageConverter(IArchiveStorageConverterListener* listener, bool useWorker);
    ~ArchiveStorageConverter();
    ArchiveStorageConverter(const ArchiveStorageConverter&) = delete;
    ArchiveStorageConverter& operator=(const ArchiveStorageConverter&) = delete;

    // 0 done (or nothing more to do now), 1 more input needed, -1 failure.
    int ProcessData(const void* bytes, uint64_t size);
    bool BeginConversion(const char* outputPath, uint32_t targetCompression, uint32_t chunkSize, int level);
    bool EndConversion(uint32_t* outChecksum);

    float GetProgress() const;
    uint64_t GetSourceArchiveSize() const;
    const ArchiveStorageNodes* GetSourceDirectory() const;
    uint64_t GetMaxConvertedSize() const;
    bool NeedsRecompression(uint32_t target) const;
    void SetThreadPriority(int priority);
    ArchiveStorageReader* GetSourceReader() const { return m_Source; }

private:
    int ProcessPending();
    int ReadSourceHeader();
    void ConversionWorker();
    static void* ConversionWorkerEntry(void* self);
    void StopWorker();

    IArchiveStorageConverterListener* m_Listener;
    RingBufferMemoryFileData* m_Input;
    uint64_t m_BytesReceived;
    uint64_t m_InputConsumed;
    MemoryFile* m_InputFile;
    MemoryFile* m_SourceInputFile; // the source reader's view of the input (owned by its entry)
    ArchiveStorageReader* m_Source;
    uint64_t m_BytesNeeded;
    std::atomic<uint64_t> m_Processed;
    uint64_t m_End;
    std::atomic<bool> m_HeaderParsed;
    bool m_DirectoryAnnounced;
    std::unique_ptr<FileAccessor> m_PlainOutput;
    std::unique_ptr<ArchiveStorageCreator> m_Creator;
    std::vector<uint8_t> m_TransferBuffer;
    uint32_t m_ChunkSize;
    Thread* m_Worker;
    int m_WorkerPriority;
    bool m_UseWorker;
    std::atomic<bool> m_WorkerFailed;
    std::atomic<bool> m_WorkerQuit;
    std::atomic<bool> m_WorkerRunning;
};
