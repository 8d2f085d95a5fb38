#include "Runtime/VirtualFileSystem/Compression/Compression.h"

#include <memory>

#include "Runtime/VirtualFileSystem/Internal/VfsLog.h"

#include <lz4.h>

static const char* kCompressionSource = "Runtime/Utilities/Compression/Compression";
static const uint64_t kLz4MaxSize = 2147483646;

ICompressor* CreateCompressor(uint32_t type)
{
    if (type == kCompressionNone)
        return nullptr;
    if (type == kCompressionLz4)
        return new Lz4Compressor();
    VFS_LOG_ERROR(kCompressionSource, "Compressing this format (%d) is not supported on this platform.", static_cast<int>(type));
    return nullptr;
}

IDecompressor* CreateDecompressor(uint32_t type)
{
    switch (type)
    {
        case kCompressionNone: return nullptr;
        case kCompressionLzma: return new LzmaDecompressor();
        case kCompressionLz4:
        case kCompressionLz4HC: return new Lz4Decompressor();
        default:
            VFS_LOG_ERROR(kCompressionSource, "Decompressing this format (%d) is not supported on this platform.", static_cast<int>(type));
            return nullptr;
    }
}

uint64_t Lz4Compressor::GetMaxCompressedSize(uint64_t inputSize) const
{
    if (inputSize > static_cast<uint64_t>(LZ4_MAX_INPUT_SIZE))
        return 0;
    return static_cast<uint64_t>(LZ4_compressBound(static_cast<int>(inputSize)));
}

bool Lz4Compressor::Compress(const void* source, uint64_t sourceSize, void* destination, uint64_t* destinationSize, int) const
{
    if (sourceSize > kLz4MaxSize || *destinationSize > kLz4MaxSize)
        return false;
    // The compression state (16 KiB) lives on the heap, one per thread: the
    // background job threads that convert bundles have 32 KiB stacks.
    thread_local std::unique_ptr<char[]> state;
    if (!state)
        state.reset(new char[static_cast<size_t>(LZ4_sizeofState())]);
    int result = LZ4_compress_fast_extState(state.get(), static_cast<const char*>(source), static_cast<char*>(destination), static_cast<int>(sourceSize),
                                            static_cast<int>(*destinationSize), 1);
    *destinationSize = result > 0 ? static_cast<uint64_t>(result) : 0;
    return result > 0;
}

bool Lz4Decompressor::Decompress(const void* source, uint64_t* sourceSize, void* destination, uint64_t* destinationSize) const
{
    if (*sourceSize > kLz4MaxSize || *destinationSize > kLz4MaxSize)
        return false;
    int result = LZ4_decompress_safe(static_cast<const char*>(source), static_cast<char*>(destination), static_cast<int>(*sourceSize),
                                     static_cast<int>(*destinationSize));
    *destinationSize = result > 0 ? static_cast<uint64_t>(result) : 0;
    return result > 0;
}
