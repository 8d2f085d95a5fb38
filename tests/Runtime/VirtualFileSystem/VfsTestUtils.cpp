#include "VfsTestUtils.h"

#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFile.h"

#include <lz4.h>

extern "C" {
#include <LzmaEnc.h>
}

namespace vfstest
{
namespace
{
void* EncAlloc(void*, size_t size) { return malloc(size); }
void EncFree(void*, void* address) { free(address); }
ISzAlloc g_Alloc = {EncAlloc, EncFree};
}

std::vector<uint8_t> LzmaCompressBlock(const std::vector<uint8_t>& data)
{
    CLzmaEncProps props;
    LzmaEncProps_Init(&props);
    props.level = 5;
    props.dictSize = 1 << 20;
    props.numThreads = 1;
    std::vector<uint8_t> out(data.size() + data.size() / 2 + 1024 + LZMA_PROPS_SIZE);
    SizeT outSize = out.size() - LZMA_PROPS_SIZE;
    SizeT propsSize = LZMA_PROPS_SIZE;
    SRes result = LzmaEncode(out.data() + LZMA_PROPS_SIZE, &outSize, data.data(), data.size(), &props, out.data(), &propsSize, 0, nullptr, &g_Alloc, &g_Alloc);
    if (result != SZ_OK)
        abort();
    out.resize(outSize + LZMA_PROPS_SIZE);
    return out;
}

std::vector<uint8_t> Lz4CompressBlock(const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> out(static_cast<size_t>(LZ4_compressBound(static_cast<int>(data.size()))));
    int n = LZ4_compress_default(reinterpret_cast<const char*>(data.data()), reinterpret_cast<char*>(out.data()), static_cast<int>(data.size()),
                                 static_cast<int>(out.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

std::vector<TestBlock> MakeBlocks(const std::vector<uint8_t>& data, size_t blockSize, uint32_t type, bool streamed)
{
    std::vector<TestBlock> blocks;
    for (size_t start = 0; start < data.size(); start += blockSize)
    {
        std::vector<uint8_t> piece(data.begin() + static_cast<ptrdiff_t>(start),
                                   data.begin() + static_cast<ptrdiff_t>(std::min(data.size(), start + blockSize)));
        TestBlock block;
        block.uncompressedSize = static_cast<uint32_t>(piece.size());
        block.flags = static_cast<uint16_t>(type | (streamed ? 0x40u : 0u));
        block.stored = type == 1 ? LzmaCompressBlock(piece) : type == 2 ? Lz4CompressBlock(piece) : piece;
        blocks.push_back(std::move(block));
    }
    return blocks;
}

std::vector<uint8_t> BuildArchive(const std::vector<TestBlock>& blocks, const ArchiveStorageNodes& nodes, bool blocksInfoAtEnd)
{
    ArchiveStorageBlocksInfo info;
    uint64_t dataSize = 0;
    for (const TestBlock& block : blocks)
    {
        ArchiveStorageBlock b;
        b.uncompressedSize = block.uncompressedSize;
        b.compressedSize = static_cast<uint32_t>(block.stored.size());
        b.flags = block.flags;
        info.blocks.push_back(b);
        dataSize += block.stored.size();
    }
    uint64_t infoSize = GetBlocksInfoAndDirectorySize(info.blocks.size(), nodes);
    ArchiveStorageHeader header;
    InitArchiveHeader(header);
    header.flags = kArchiveBlocksAndDirectoryInfoCombined | (blocksInfoAtEnd ? 0x80u : 0u);
    header.compressedBlocksInfoSize = header.uncompressedBlocksInfoSize = static_cast<uint32_t>(infoSize);
    header.size = GetArchiveHeaderLength(header) + infoSize + dataSize;

    FileSystemEntry entry = CreateMemoryFileEntry(kFileOpenReadWrite, nullptr, 0, true);
    FileAccessor accessor;
    accessor.Open(entry, kFileOpenReadWrite);
    WriteArchiveHeader(accessor, header);
    if (!blocksInfoAtEnd)
    {
        WriteArchiveBlocksInfo(accessor, info);
        WriteArchiveDirectory(accessor, nodes);
    }
    for (const TestBlock& block : blocks)
    {
        uint64_t written;
        accessor.Write(block.stored.size(), block.stored.data(), &written);
    }
    if (blocksInfoAtEnd)
    {
        WriteArchiveBlocksInfo(accessor, info);
        WriteArchiveDirectory(accessor, nodes);
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(accessor.Size()));
    uint64_t got;
    accessor.ReadAt(0, bytes.size(), bytes.data(), &got);
    return bytes;
}
}
