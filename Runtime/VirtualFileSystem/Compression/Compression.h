#pragma once
// Block codecs by type code: LZ4 (written and read) and LZMA (read only).

#include <cstddef>
#include <cstdint>

enum CompressionType : uint32_t
{
    kCompressionNone = 0,
    kCompressionLzma = 1,
    kCompressionLz4 = 2,
    kCompressionLz4HC = 3,
    kCompressionCount = 5, // codes 0-4 have a slot in per-type caches
};

class ICompressor
{
public:
    virtual ~ICompressor() = default;
    virtual CompressionType GetCompressionType() const = 0;
    virtual uint64_t GetMaxCompressedSize(uint64_t inputSize) const = 0;
    virtual bool Compress(const void* source, uint64_t sourceSize, void* destination, uint64_t* destinationSize, int level) const = 0;
    virtual bool CreateStreamState(void** state, int level) const = 0;
    virtual void DestroyStreamState(void* state) const = 0;
    virtual bool CompressStream(void* state, const void* source, uint64_t* sourceSize, void* destination, uint64_t* destinationSize, bool lastInput) const = 0;
};

class IDecompressor
{
public:
    virtual ~IDecompressor() = default;
    virtual CompressionType GetCompressionType() const = 0;
    virtual bool Decompress(const void* source, uint64_t* sourceSize, void* destination, uint64_t* destinationSize) const = 0;
    virtual bool CreateStreamState(void** state) const = 0;
    virtual void DestroyStreamState(void* state) const = 0;
    virtual bool DecompressStream(void* state, const void* source, uint64_t* sourceSize, void* destination, uint64_t* destinationSize, bool lastInput) const = 0;
};

// Type 0 gives none silently; unsupported types log and give none. The caller
// owns (deletes) the object.
ICompressor* CreateCompressor(uint32_t type);
IDecompressor* CreateDecompressor(uint32_t type);

class Lz4Compressor : public ICompressor
{
public:
    CompressionType GetCompressionType() const override { return kCompressionLz4; }
    uint64_t GetMaxCompressedSize(uint64_t inputSize) const override;
    bool Compress(const void* source, uint64_t sourceSize, void* destination, uint64_t* destinationSize, int level) const override;
    bool CreateStreamState(void**, int) const override { return false; }
    void DestroyStreamState(void*) const override {}
    bool CompressStream(void*, const void*, uint64_t*, void*, uint64_t*, bool) const override { return false; }
};

class Lz4Decompressor : public IDecompressor
{
public:
    CompressionType GetCompressionType() const override { return kCompressionLz4; }
    bool Decompress(const void* source, uint64_t* sourceSize, void* destination, uint64_t* destinationSize) const override;
    bool CreateStreamState(void**) const override { return false; }
    void DestroyStreamState(void*) const override {}
    bool DecompressStream(void*, const void*, uint64_t*, void*, uint64_t*, bool) const override { return false; }
};

// An LZMA block is the 5-byte properties header followed by the raw stream.
class LzmaDecompressor : public IDecompressor
{
public:
    CompressionType GetCompressionType() const override { return kCompressionLzma; }
    bool Decompress(const void* source, uint64_t* sourceSize, void* destination, uint64_t* destinationSize) const override;
    bool CreateStreamState(void** state) const override;
    void DestroyStreamState(void* state) const override;
    bool DecompressStream(void* state, const void* source, uint64_t* sourceSize, void* destination, uint64_t* destinationSize, bool lastInput) const override;

    // Dictionaries above this size are refused: archives (downloaded ones too)
    // must not make the decoder allocate without bound.
    static const uint32_t kMaxDictionarySize = 1u << 28;
};
