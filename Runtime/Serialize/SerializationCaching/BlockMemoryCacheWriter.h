#pragma once
// In-memory sink of the serialization writers: the written stream is kept as
// a list of 256-byte blocks, which MemoryCacherReadBlocks reads back over the
// same list. Cloning moves each object's state into its clone through it.
#include <cstddef>
#include <cstdint>

#include "Runtime/Serialize/SerializationCaching/CacheReaderBase.h"
#include "Runtime/Utilities/dynamic_array.h"

class BlockMemoryCacheWriter : public CacheWriterBase
{
public:
    enum { kBlockSize = 256 };

    explicit BlockMemoryCacheWriter(MemLabelIdentifier label);
    ~BlockMemoryCacheWriter() override;
    BlockMemoryCacheWriter(const BlockMemoryCacheWriter&) = delete;
    BlockMemoryCacheWriter& operator=(const BlockMemoryCacheWriter&) = delete;

    // Records the size and keeps exactly size / 256 + 1 blocks.
    bool CompleteWriting(size_t size);
    // Makes sure block `index` exists; [begin, end) is its memory.
    void LockCacheBlock(size_t index, uint8_t** begin, uint8_t** end);
    void UnlockCacheBlock(size_t index);
    size_t GetCacheSize() const { return kBlockSize; }
    core::string GetPathName() const { return core::string("MemoryStream"); }
    size_t GetFileSize() const { return size_t(m_Size); }

    uint8_t** GetCacheBlocks() { return m_Blocks.data(); }
    size_t GetBlockCount() const { return m_Blocks.size(); }
    uint32_t GetLockedBlockCount() const { return m_LockedBlocks; }
    size_t GetBlockCapacity() const { return m_Blocks.capacity(); }

    // The serialization caches' sink interface.
    bool FinishWriting(size_t finalSize) override { return CompleteWriting(finalSize); }
    void AcquireBlock(size_t block, uint8_t** begin, uint8_t** end) override { LockCacheBlock(block, begin, end); }
    void ReleaseBlock(size_t block) override { UnlockCacheBlock(block); }
    size_t GetBlockSize() const override { return kBlockSize; }
    core::string GetDisplayPath() const override { return GetPathName(); }

private:
    void ResizeBlocks(size_t n);

    uint64_t m_Size = 0;
    uint32_t m_LockedBlocks = 0;
    MemLabelIdentifier m_Label;
    dynamic_array<uint8_t*> m_Blocks;
};
