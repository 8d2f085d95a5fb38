#pragma once
// Opens one archive file and serves reads of its uncompressed data stream,
// decompressing blocks on demand through a small cache shared by all threads.

#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageFormat.h"
#include "Runtime/VirtualFileSystem/Compression/Compression.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>

class MemoryFile;

// A byte buffer that grows without clearing: block input is always overwritten
// by the read that fills it.
class ArchiveScratchBuffer
{
public:
    uint8_t* data() { return m_Data.get(); }
    const uint8_t* data() const { return m_Data.get(); }
    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    void clear() { m_Size = 0; }
    void resize(size_t size)
    {
        if (size > m_Capacity)
        {
            std::unique_ptr<uint8_t[]> grown(new uint8_t[size]);
            if (m_Size)
                memcpy(grown.get(), m_Data.get(), m_Size);
            m_Data = std::move(grown);
            m_Capacity = size;
        }
        m_Size = size;
    }
    void swap(ArchiveScratchBuffer& other)
    {
        m_Data.swap(other.m_Data);
        std::swap(m_Size, other.m_Size);
        std::swap(m_Capacity, other.m_Capacity);
    }

private:
    std::unique_ptr<uint8_t[]> m_Data;
    size_t m_Size = 0;
    size_t m_Capacity = 0;
};

struct ArchiveBlockCacheEntry
{
    static const uint32_t kNoBlock = 0xFFFFFFFFu;
    uint32_t blockIndex = kNoBlock;
    uint32_t windowStart = 0xFFFFFFFFu;
    std::vector<uint8_t> ownedOutput;
    uint8_t* output = nullptr;      // ownedOutput's data, or a borrowed destination
    uint32_t outputCapacity = 0;
    uint32_t windowLength = 0;
    std::atomic<int32_t> readerCount{0};
    std::atomic<int32_t> busy{1};
    int32_t stamp = 0;
    void* streamState = nullptr;
    uint32_t streamStateType = 0;
    ArchiveScratchBuffer input;
    uint32_t consumed = 0;
    uint32_t compressedBytesRead = 0;
    bool borrowsOutput = false;

    bool SizeOutput(uint32_t size);
};

class ArchiveStorageReader
{
public:
    ArchiveStorageReader();
    ArchiveStorageReader(const ArchiveStorageReader&) = delete;
    ArchiveStorageReader& operator=(const ArchiveStorageReader&) = delete;

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();

    int Initialize(const FileSystemEntry& archiveEntry, uint64_t archiveStart, bool closeWhenUnused, bool reportErrors);
    int ReadArchiveFromPath(const char* path);

    bool AcquireFile(bool reportErrors);
    void ReleaseFile();

    bool Read(uint64_t offset, uint64_t size, void* destination, uint64_t* bytesRead);
    bool FindBlockIndex(uint64_t offset, size_t& outIndex) const;
    bool HasStreamedCompressedBlocks() const;
    bool GetNodeFileRange(const ArchiveStorageNode& node, std::string& outPath, uint64_t& outOffset, uint64_t& outSize);

    const ArchiveStorageHeader& GetHeader() const { return m_Header; }
    const ArchiveStorageBlocksInfo& GetBlocksInfo() const { return m_BlocksInfo; }
    const ArchiveStorageNodes& GetNodes() const { return m_Nodes; }
    bool IsDirectoryComplete() const { return m_DirectoryComplete.load(std::memory_order_acquire); }
    const std::string& GetMountPrefix() const { return m_MountPrefix; }
    void SetMountPrefix(const std::string& prefix) { m_MountPrefix = prefix; }
    const std::string& GetArchiveRoot() const { return m_ArchiveRoot; }
    void SetArchiveRoot(const std::string& root) { m_ArchiveRoot = root; }
    uint32_t GetReadAheadSize() const { return m_ReadAheadSize; }
    const std::vector<uint64_t>& GetUncompressedBlockStarts() const { return m_UncompressedStarts; }
    const std::vector<uint64_t>& GetStoredBlockStarts() const { return m_StoredStarts; }
    uint64_t GetDataStart() const { return m_DataStart; }
    uint64_t GetDataSize() const { return m_UncompressedStarts.empty() ? 0 : m_UncompressedStarts.back(); }
    const FileSystemEntry& GetArchiveEntry() const { return m_ArchiveEntry; }

    // Test views of the block cache.
    size_t GetCacheEntryCount();
    int32_t GetOpenCount();
    uint64_t GetDecompressionCount() const { return m_DecompressionCount.load(); }

private:
    ~ArchiveStorageReader();

    int ReadArchiveLayout(uint64_t archiveStart);
    int ValidateLayout();
    void BuildStartTables();
    bool ReadStoredBytes(uint64_t position, uint64_t size, void* destination, uint64_t* bytesRead);
    bool ReadWholeBlock(size_t block, void* destination, uint64_t* bytesRead);
    bool ReadBlockPart(size_t block, uint64_t offsetInBlock, uint64_t size, void* destination, uint64_t* bytesRead);
    ArchiveBlockCacheEntry* FindCachedBlock(size_t block, uint64_t offsetInBlock);
    ArchiveBlockCacheEntry* AcquireCachedBlock(size_t block, int& outCode);
    void AssignCachedBlock(ArchiveBlockCacheEntry* entry, uint32_t block);
    void ReleaseCachedBlock(ArchiveBlockCacheEntry* entry);
    int DecompressWholeBlock(ArchiveBlockCacheEntry* entry);
    int DecompressStreamedChunk(ArchiveBlockCacheEntry* entry, uint32_t maximum);
    IDecompressor* GetDecompressor(uint32_t type, bool& outAvailable);
    void FreeCacheEntry(ArchiveBlockCacheEntry* entry);
    void FreeCache();
    void FeedLegacyDirectory(uint64_t offset, const void* bytes, uint64_t count);
    bool ParseDirectoryFromFile(IFile* file);
    bool IsStreamed(uint32_t block) const { return (m_BlocksInfo.blocks[block].flags & kArchiveBlockStreamed) != 0; }
    uint32_t BlockType(uint32_t block) const { return m_BlocksInfo.blocks[block].flags & kArchiveBlockCompressionMask; }
    // Uncompressed bytes kept as they are, at the same size in the file.
    bool IsPlainStored(size_t block) const
    {
        const ArchiveStorageBlock& b = m_BlocksInfo.blocks[block];
        return (b.flags & kArchiveBlockCompressionMask) == kCompressionNone && b.compressedSize == b.uncompressedSize && !m_LegacySizeFieldSkip;
    }

    std::atomic<int32_t> m_RefCount;
    ArchiveStorageHeader m_Header;
    ArchiveStorageBlocksInfo m_BlocksInfo;
    ArchiveStorageNodes m_Nodes;
    std::vector<uint64_t> m_UncompressedStarts;
    std::vector<uint64_t> m_StoredStarts;
    uint32_t m_ReadAheadSize;
    MemoryFile* m_LegacyDirectoryBuffer;
    std::atomic<bool> m_DirectoryComplete;
    std::mutex m_LegacyMutex;
    FileSystemEntry m_ArchiveEntry;
    FileAccessor m_Accessor;
    bool m_CloseWhenUnused;
    uint64_t m_DataStart;
    uint64_t m_BytesRead;
    int32_t m_OpenCount;
    std::recursive_mutex m_FileMutex;
    std::string m_MountPrefix;
    std::string m_ArchiveRoot;
    bool m_LegacySizeFieldSkip;
    std::vector<ArchiveBlockCacheEntry*> m_Cache;
    std::mutex m_CacheMutex;
    int32_t m_NextStamp;
    std::unique_ptr<IDecompressor> m_Decompressors[kCompressionCount];
    std::mutex m_DecompressorMutex;
    std::atomic<uint64_t> m_DecompressionCount{0};
};

// One directory node as a read-only file.
class ArchiveReadFile : public IFile
{
public:
    ArchiveReadFile(ArchiveStorageReader* reader, const ArchiveStorageNode* node);
    ~ArchiveReadFile() override;

    bool Open();
    bool IsOpen() override { return m_Reader != nullptr; }
    bool Close() override;
    bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(uint64_t, uint64_t, const void*, uint64_t*) override { return false; }
    bool Write(uint64_t, const void*, uint64_t*) override { return false; }
    // Origin 3 counts back from the end: size - offset.
    bool Seek(int64_t offset, int32_t origin) override;
    int64_t GetPosition() override { return static_cast<int64_t>(m_Position); }
    bool SetLength(uint64_t) override { return false; }
    uint64_t Size() override { return m_Node ? m_Node->size : 0; }
    bool ReservedFileQuery() override { return true; }

private:
    ArchiveStorageReader* m_Reader;
    ArchiveStorageReader* m_PendingReader;
    const ArchiveStorageNode* m_Node;
    uint64_t m_Position;
};
