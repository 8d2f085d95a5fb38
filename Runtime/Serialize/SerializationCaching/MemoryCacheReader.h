#pragma once
// Block caches over a growable byte buffer in memory (256-byte blocks), the
// source and sink of WriteObjectToVector / ReadObjectFromVector.
#include "Runtime/Serialize/SerializationCaching/CacheReaderBase.h"
#include "Runtime/Utilities/dynamic_array.h"

class MemoryCacheWriter : public CacheWriterBase
{
public:
    enum { kCacheSize = 256 };
    explicit MemoryCacheWriter(dynamic_array<uint8_t>& buffer) : m_Buffer(buffer) {}

    bool FinishWriting(size_t finalSize) override;
    void AcquireBlock(size_t block, uint8_t** begin, uint8_t** end) override;
    void ReleaseBlock(size_t) override { --m_LockCount; }
    size_t GetBlockSize() const override { return kCacheSize; }
    core::string GetDisplayPath() const override { return core::string("MemoryStream"); }
    int32_t GetLockCount() const { return m_LockCount; }

private:
    dynamic_array<uint8_t>& m_Buffer;
    int32_t m_LockCount = 0;
};

class MemoryCacheReader : public CacheReaderBase
{
public:
    enum { kCacheSize = 256 };
    explicit MemoryCacheReader(const dynamic_array<uint8_t>& buffer) : m_Buffer(buffer) {}

    void ReadUncached(void* destination, size_t position, size_t size) override;
    void AcquireBlock(size_t block, uint8_t** begin, uint8_t** end) override;
    void ReleaseBlock(size_t) override { --m_LockCount; }
    size_t GetBlockSize() const override { return kCacheSize; }
    core::string GetDisplayPath() const override { return core::string("MemoryStream"); }
    size_t GetDataLength() const override { return m_Buffer.size(); }
    uint8_t* GetAddressOfMemory() override { return const_cast<uint8_t*>(m_Buffer.data()); }
    int32_t GetLockCount() const { return m_LockCount; }

private:
    const dynamic_array<uint8_t>& m_Buffer;
    int32_t m_LockCount = 0;
};

// A read-only view over data kept as an array of equal blocks.
class MemoryCacherReadBlocks : public CacheReaderBase
{
public:
    MemoryCacherReadBlocks(uint8_t** blocks, size_t dataLength, size_t blockSize)
        : m_Blocks(blocks), m_DataLength(dataLength), m_BlockSize(blockSize)
    {
    }
    void ReadUncached(void* destination, size_t position, size_t size) override
    {
        ReadThroughBlocks(*this, destination, position, size);
    }
    void AcquireBlock(size_t block, uint8_t** begin, uint8_t** end) override;
    void ReleaseBlock(size_t) override {}
    size_t GetBlockSize() const override { return m_BlockSize; }
    core::string GetDisplayPath() const override { return core::string("none"); }
    size_t GetDataLength() const override { return m_DataLength; }
    uint8_t* GetAddressOfMemory() override { return m_Blocks ? m_Blocks[0] : nullptr; }

private:
    uint8_t** m_Blocks;
    size_t m_DataLength;
    size_t m_BlockSize;
};
