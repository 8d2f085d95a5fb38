#pragma once
// Block sources and sinks of the serialization caches. A source hands out
// fixed-size blocks of a file or of memory; a cursor (CachedReader) walks one
// byte position across them.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/String.h"

class CacheReaderBase
{
public:
    virtual ~CacheReaderBase() = default;
    // Copies `size` bytes at absolute `position` straight into `destination`.
    virtual void ReadUncached(void* destination, size_t position, size_t size) = 0;
    // Makes block `block` resident; [begin, end) is its memory.
    virtual void AcquireBlock(size_t block, uint8_t** begin, uint8_t** end) = 0;
    virtual void ReleaseBlock(size_t block) = 0;
    virtual size_t GetBlockSize() const = 0;
    virtual core::string GetDisplayPath() const = 0;
    virtual size_t GetDataLength() const = 0;
    // Start of the data when it is one contiguous block; the base has none.
    virtual uint8_t* GetAddressOfMemory();
};

class CacheWriterBase
{
public:
    virtual ~CacheWriterBase() = default;
    // The data is `finalSize` bytes long; trims or grows the store.
    virtual bool FinishWriting(size_t finalSize) = 0;
    virtual bool ReservedQuery() { return false; }
    virtual void AcquireBlock(size_t block, uint8_t** begin, uint8_t** end) = 0;
    virtual void ReleaseBlock(size_t block) = 0;
    virtual size_t GetBlockSize() const = 0;
    virtual core::string GetDisplayPath() const = 0;
    virtual uint8_t* GetAddressOfMemory();
};

// Copies [position, position + size) of any source block by block.
void ReadThroughBlocks(CacheReaderBase& source, void* destination, size_t position, size_t size);
