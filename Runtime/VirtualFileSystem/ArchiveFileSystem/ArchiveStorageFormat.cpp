#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageFormat.h"

#include "Runtime/VirtualFileSystem/Compression/Compression.h"

#include <algorithm>
#include <cstring>

const char* const kArchiveSignatureFS = "QueltFS";
const char* const kArchiveSignatureWeb = "QueltWeb";
const char* const kArchiveSignatureRaw = "QueltRaw";
const char* const kArchiveSignatureArchive = "QueltArchive";

namespace
{
bool ReadExact(FileAccessor& accessor, void* buffer, uint64_t size)
{
    uint8_t* out = static_cast<uint8_t*>(buffer);
    uint64_t done = 0;
    while (done < size)
    {
        uint64_t got = 0;
        if (!accessor.Read(size - done, out + done, &got) || got == 0)
            return false;
        done += got;
    }
    return true;
}

bool WriteExact(FileAccessor& accessor, const void* data, uint64_t size)
{
    const uint8_t* in = static_cast<const uint8_t*>(data);
    uint64_t done = 0;
    while (done < size)
    {
        uint64_t put = 0;
        if (!accessor.Write(size - done, in + done, &put) || put == 0)
            return false;
        done += put;
    }
    return true;
}

bool ReadU64(FileAccessor& accessor, uint64_t& value)
{
    uint8_t b[8];
    if (!ReadExact(accessor, b, 8))
        return false;
    value = 0;
    for (int i = 0; i < 8; ++i)
        value = (value << 8) | b[i];
    return true;
}

bool ReadU16(FileAccessor& accessor, uint16_t& value)
{
    uint8_t b[2];
    if (!ReadExact(accessor, b, 2))
        return false;
    value = static_cast<uint16_t>((b[0] << 8) | b[1]);
    return true;
}

bool Skip(FileAccessor& accessor, uint64_t count)
{
    uint8_t scratch[32];
    while (count)
    {
        uint64_t n = std::min<uint64_t>(count, sizeof(scratch));
        if (!ReadExact(accessor, scratch, n))
            return false;
        count -= n;
    }
    return true;
}

// 0 success, 1 no byte at all, -1 longer than any archive string may be.
int ReadStringCode(FileAccessor& accessor, std::string& value)
{
    value.clear();
    value.reserve(64);
    int64_t start = accessor.GetPosition();
    char chunk[64];
    bool any = false;
    for (;;)
    {
        uint64_t got = 0;
        if (!accessor.Read(sizeof(chunk), chunk, &got) || got == 0)
            break;
        any = true;
        const char* zero = static_cast<const char*>(memchr(chunk, 0, static_cast<size_t>(got)));
        size_t take = zero ? static_cast<size_t>(zero - chunk) : static_cast<size_t>(got);
        value.append(chunk, take);
        if (value.size() > kArchiveMaxStringLength)
            return -1;
        if (zero)
            break;
    }
    if (!any)
        return 1;
    accessor.Seek(start + static_cast<int64_t>(value.size()) + 1, kFileSeekBegin);
    return 0;
}

bool WriteU32(FileAccessor& accessor, uint32_t v)
{
    uint8_t b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    return WriteExact(accessor, b, 4);
}

bool WriteU64(FileAccessor& accessor, uint64_t v)
{
    uint8_t b[8];
    for (int i = 0; i < 8; ++i)
        b[i] = uint8_t(v >> (56 - 8 * i));
    return WriteExact(accessor, b, 8);
}

bool WriteU16(FileAccessor& accessor, uint16_t v)
{
    uint8_t b[2] = {uint8_t(v >> 8), uint8_t(v)};
    return WriteExact(accessor, b, 2);
}

bool IsLegacyStreamSignature(const std::string& signature)
{
    return signature == kArchiveSignatureWeb || signature == kArchiveSignatureRaw;
}

uint32_t LegacyNodeFlags(const std::string& path)
{
    const char* last = FileSystemEntry::GetLastPathNameComponent(path.c_str());
    const char* dot = strrchr(last, '.');
    const char* extension = dot ? dot + 1 : "";
    if (*extension == '\0' || strcmp(extension, "assets") == 0 || strcmp(extension, "sharedAssets") == 0)
        return kArchiveNodeSerializedFile;
    return 0;
}

int ReadNode(FileAccessor& accessor, ArchiveStorageNode& node)
{
    if (!ReadU64(accessor, node.offset) || !ReadU64(accessor, node.size) || !ReadBigEndianU32(accessor, node.flags))
        return 1;
    int code = ReadStringCode(accessor, node.path);
    if (code != 0)
        return code;
    if (node.offset + node.size < node.offset)
        return -1; // a range that wraps around names no bytes of the stream
    return 0;
}

int ReadNodes(FileAccessor& accessor, ArchiveStorageNodes& nodes)
{
    uint32_t count;
    if (!ReadBigEndianU32(accessor, count))
        return 1;
    if (count > kArchiveMaxNodeCount)
        return -1;
    nodes.clear();
    nodes.reserve(std::min<uint32_t>(count, 1024));
    for (uint32_t i = 0; i < count; ++i)
    {
        ArchiveStorageNode node;
        int code = ReadNode(accessor, node);
        if (code != 0)
            return code;
        nodes.push_back(std::move(node));
    }
    return 0;
}
}

void InitArchiveHeader(ArchiveStorageHeader& header)
{
    header.signature = kArchiveSignatureFS;
    header.version = kArchiveFormatVersion;
    header.playerVersion = "5.x.x";
    header.engineVersion = "4027.1.16e2";
    header.size = 0;
    header.compressedBlocksInfoSize = 0;
    header.uncompressedBlocksInfoSize = 0;
    header.flags = 0;
}

uint32_t GetArchiveHeaderLength(const ArchiveStorageHeader& header)
{
    uint32_t tail = (header.flags & kArchiveOldWebPluginCompatibility) ? 31u : static_cast<uint32_t>(header.signature.size()) + 22u;
    return static_cast<uint32_t>(header.playerVersion.size() + header.engineVersion.size()) + 5u + tail;
}

bool ReadBigEndianU32(FileAccessor& accessor, uint32_t& value)
{
    uint8_t b[4];
    if (!ReadExact(accessor, b, 4))
        return false;
    value = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
    return true;
}

bool ReadArchiveString(FileAccessor& accessor, std::string& value) { return ReadStringCode(accessor, value) == 0; }

int ReadArchiveSignature(FileAccessor& accessor, ArchiveStorageHeader& header)
{
    if (ReadStringCode(accessor, header.signature) != 0)
        return -1;
    if (header.signature == kArchiveSignatureFS)
        return 0;
    if (header.signature == kArchiveSignatureArchive || header.signature == kArchiveSignatureRaw)
    {
        header.flags = (header.flags & ~0x7Fu) | kArchiveBlocksAndDirectoryInfoCombined;
        return 0;
    }
    if (header.signature == kArchiveSignatureWeb)
    {
        int64_t position = accessor.GetPosition();
        uint32_t version = 0;
        if (ReadBigEndianU32(accessor, version))
        {
            header.version = version;
            if (version == 6)
            {
                header.signature = kArchiveSignatureFS;
                header.flags |= kArchiveOldWebPluginCompatibility;
            }
        }
        accessor.Seek(position, kFileSeekBegin);
        header.flags &= ~0x7Fu;
        return 0;
    }
    return -1;
}

int ReadArchiveHeader(FileAccessor& accessor, ArchiveStorageHeader& header)
{
    if (header.signature != kArchiveSignatureFS)
        return -1;
    if (!ReadBigEndianU32(accessor, header.version))
        return 1;
    if (header.version > kArchiveFormatVersion)
        return -1;
    int code = ReadStringCode(accessor, header.playerVersion);
    if (code == 0)
        code = ReadStringCode(accessor, header.engineVersion);
    if (code != 0)
        return code;
    uint32_t flags;
    if (!ReadU64(accessor, header.size) || !ReadBigEndianU32(accessor, header.compressedBlocksInfoSize) ||
        !ReadBigEndianU32(accessor, header.uncompressedBlocksInfoSize) || !ReadBigEndianU32(accessor, flags))
        return 1;
    // Keep the header-length rule found while reading the signature.
    header.flags = flags | (header.flags & kArchiveOldWebPluginCompatibility);
    if (header.compressedBlocksInfoSize > header.uncompressedBlocksInfoSize)
        return -1;
    if (header.uncompressedBlocksInfoSize > kArchiveMaxBlocksInfoSize)
        return -1;
    return 0;
}

int ReadArchiveLegacyHeader(FileAccessor& accessor, ArchiveStorageHeader& header, ArchiveStorageBlocksInfo& blocksInfo)
{
    if (!ReadBigEndianU32(accessor, header.version))
        return 1;
    int code = ReadStringCode(accessor, header.playerVersion);
    if (code == 0)
        code = ReadStringCode(accessor, header.engineVersion);
    if (code != 0)
        return code;
    uint32_t ignored, dataOffset, firstCount, levelCount;
    if (header.version >= 4 && (!Skip(accessor, 16) || !ReadBigEndianU32(accessor, ignored)))
        return 1;
    if (!ReadBigEndianU32(accessor, ignored) || !ReadBigEndianU32(accessor, dataOffset) || !ReadBigEndianU32(accessor, firstCount) ||
        !ReadBigEndianU32(accessor, levelCount))
        return 1;
    if (firstCount > levelCount)
        return 1;
    if (levelCount > kArchiveMaxBlockCount)
        return -1;
    uint32_t compressedEnd = 0, uncompressedEnd = 0;
    for (uint32_t i = 0; i < levelCount; ++i)
        if (!ReadBigEndianU32(accessor, compressedEnd) || !ReadBigEndianU32(accessor, uncompressedEnd))
            return 1;
    uint32_t completeSize = 0;
    if (header.version >= 2 && !ReadBigEndianU32(accessor, completeSize))
        return 1;
    if (header.version >= 3 && !ReadBigEndianU32(accessor, ignored))
        return 1;
    header.size = header.version >= 2 ? completeSize : 0;
    header.compressedBlocksInfoSize = dataOffset;
    header.uncompressedBlocksInfoSize = dataOffset;
    header.flags = 0;
    blocksInfo.blocks.clear();
    if (levelCount > 0)
    {
        ArchiveStorageBlock block;
        block.compressedSize = compressedEnd;
        block.uncompressedSize = uncompressedEnd;
        block.flags = static_cast<uint16_t>(kArchiveBlockStreamed | (header.signature == kArchiveSignatureWeb ? static_cast<uint32_t>(kCompressionLzma) : 0u));
        blocksInfo.blocks.push_back(block);
    }
    return 0;
}

int ReadArchiveLegacyLayout(FileAccessor& accessor, ArchiveStorageHeader& header, ArchiveStorageBlocksInfo& blocksInfo, ArchiveStorageNodes& nodes)
{
    if (header.signature == kArchiveSignatureRaw)
    {
        int code = ReadArchiveLegacyHeader(accessor, header, blocksInfo);
        if (code != 0)
            return code;
        if (!accessor.Seek(static_cast<int64_t>(GetDataOffset(header)), kFileSeekBegin))
            return 1;
        return ReadArchiveLegacyDirectory(accessor, nodes);
    }
    if (header.signature != kArchiveSignatureArchive)
        return -1;

    uint64_t headerPosition;
    if (!ReadU64(accessor, headerPosition))
        return 1;
    if (headerPosition > INT64_MAX || !accessor.Seek(static_cast<int64_t>(headerPosition), kFileSeekBegin))
        return 1;
    if (!ReadBigEndianU32(accessor, header.version))
        return 1;
    if (header.version != 5)
        return -1;
    int code = ReadStringCode(accessor, header.playerVersion);
    if (code == 0)
        code = ReadStringCode(accessor, header.engineVersion);
    if (code != 0)
        return code;
    uint32_t ignored, directoryPosition, dataOffset;
    if (!Skip(accessor, 16) || !ReadBigEndianU32(accessor, ignored) || !ReadBigEndianU32(accessor, ignored) ||
        !ReadBigEndianU32(accessor, directoryPosition))
        return 1;
    if (!accessor.Seek(static_cast<int64_t>(headerPosition + directoryPosition), kFileSeekBegin))
        return 1;
    if (!ReadBigEndianU32(accessor, dataOffset))
        return 1;
    code = ReadNodes(accessor, nodes);
    if (code != 0)
        return code;
    uint32_t blockCount;
    if (!ReadBigEndianU32(accessor, blockCount))
        return 1;
    if (blockCount > kArchiveMaxBlockCount)
        return -1;
    blocksInfo.blocks.clear();
    if (blockCount > 0)
    {
        std::vector<uint64_t> ends;
        ends.reserve(std::min<uint32_t>(blockCount + 1, 1024));
        for (uint32_t i = 0; i <= blockCount; ++i)
        {
            uint64_t end;
            if (!ReadU64(accessor, end))
                return 1;
            ends.push_back(end);
        }
        uint64_t previousPosition = 0;
        uint32_t previousType = 0, previousStreamed = 0;
        for (uint32_t i = 0; i <= blockCount; ++i)
        {
            uint64_t position;
            uint32_t type, streamed;
            if (!ReadU64(accessor, position) || !ReadBigEndianU32(accessor, type) || !ReadBigEndianU32(accessor, streamed))
                return 1;
            if (i > 0)
            {
                uint64_t compressed = position - previousPosition;
                uint64_t uncompressed = ends[i] - ends[i - 1];
                if (position < previousPosition || ends[i] < ends[i - 1] || compressed > UINT32_MAX || uncompressed > UINT32_MAX)
                    return -1;
                ArchiveStorageBlock block;
                block.compressedSize = static_cast<uint32_t>(compressed);
                block.uncompressedSize = static_cast<uint32_t>(uncompressed);
                block.flags = static_cast<uint16_t>((previousType & kArchiveBlockCompressionMask) | ((previousStreamed & 1) << 6));
                blocksInfo.blocks.push_back(block);
            }
            previousPosition = position;
            previousType = type;
            previousStreamed = streamed;
        }
    }
    header.compressedBlocksInfoSize = dataOffset;
    header.uncompressedBlocksInfoSize = dataOffset;
    header.flags = kArchiveBlocksAndDirectoryInfoCombined;
    return 0;
}

int ReadArchiveBlocksInfo(FileAccessor& accessor, ArchiveStorageBlocksInfo& blocksInfo)
{
    if (!ReadExact(accessor, blocksInfo.hash, 16))
        return 1;
    uint32_t count;
    if (!ReadBigEndianU32(accessor, count))
        return 1;
    if (count > kArchiveMaxBlockCount)
        return -1;
    blocksInfo.blocks.clear();
    blocksInfo.blocks.reserve(std::min<uint32_t>(count, 4096));
    for (uint32_t i = 0; i < count; ++i)
    {
        ArchiveStorageBlock block;
        if (!ReadBigEndianU32(accessor, block.uncompressedSize) || !ReadBigEndianU32(accessor, block.compressedSize) ||
            !ReadU16(accessor, block.flags))
            return 1;
        blocksInfo.blocks.push_back(block);
    }
    return 0;
}

int ReadArchiveDirectory(FileAccessor& accessor, const ArchiveStorageHeader& header, ArchiveStorageNodes& nodes)
{
    if (IsLegacyStreamSignature(header.signature))
        return ReadArchiveLegacyDirectory(accessor, nodes);
    if (header.signature == kArchiveSignatureArchive)
        return -1;
    return ReadNodes(accessor, nodes);
}

int ReadArchiveLegacyDirectory(FileAccessor& accessor, ArchiveStorageNodes& nodes)
{
    uint32_t count;
    if (!ReadBigEndianU32(accessor, count))
        return 1;
    if (count > kArchiveMaxNodeCount)
        return -1;
    nodes.clear();
    nodes.reserve(std::min<uint32_t>(count, 1024));
    for (uint32_t i = 0; i < count; ++i)
    {
        ArchiveStorageNode node;
        int code = ReadStringCode(accessor, node.path);
        if (code != 0)
            return code;
        uint32_t offset, size;
        if (!ReadBigEndianU32(accessor, offset) || !ReadBigEndianU32(accessor, size))
            return 1;
        node.offset = offset;
        node.size = size;
        node.flags = LegacyNodeFlags(node.path);
        nodes.push_back(std::move(node));
    }
    return 0;
}

uint64_t GetBlocksInfoOffset(const ArchiveStorageHeader& header)
{
    if (header.flags & kArchiveBlocksInfoAtTheEnd)
    {
        if (header.size == 0 || header.size < header.compressedBlocksInfoSize)
            return UINT64_MAX;
        return header.size - header.compressedBlocksInfoSize;
    }
    if (IsLegacyStreamSignature(header.signature))
        return 9;
    return GetArchiveHeaderLength(header);
}

uint64_t GetDataOffset(const ArchiveStorageHeader& header)
{
    if (header.signature == kArchiveSignatureArchive)
        return header.compressedBlocksInfoSize;
    if (header.signature == kArchiveSignatureFS)
    {
        uint64_t offset = GetArchiveHeaderLength(header);
        if (!(header.flags & kArchiveBlocksInfoAtTheEnd))
            offset += header.compressedBlocksInfoSize;
        return offset;
    }
    if (header.flags & kArchiveBlocksInfoAtTheEnd)
        return 0;
    return header.compressedBlocksInfoSize;
}

uint64_t GetBytesNeededForHeader(const ArchiveStorageHeader& header)
{
    if ((header.flags & kArchiveBlocksInfoAtTheEnd) && header.size == 0)
        return 0;
    if (IsLegacyStreamSignature(header.signature))
        return header.compressedBlocksInfoSize;
    uint64_t offset = GetBlocksInfoOffset(header);
    if (offset == UINT64_MAX)
        return 0;
    return offset + header.compressedBlocksInfoSize;
}

bool WriteArchiveString(FileAccessor& accessor, const std::string& value)
{
    return WriteExact(accessor, value.c_str(), value.size() + 1);
}

bool WriteArchiveHeader(FileAccessor& accessor, const ArchiveStorageHeader& header)
{
    return WriteArchiveString(accessor, header.signature) && WriteU32(accessor, header.version) && WriteArchiveString(accessor, header.playerVersion) &&
           WriteArchiveString(accessor, header.engineVersion) && WriteU64(accessor, header.size) &&
           WriteU32(accessor, header.compressedBlocksInfoSize) && WriteU32(accessor, header.uncompressedBlocksInfoSize) &&
           WriteU32(accessor, header.flags);
}

bool WriteArchiveBlocksInfo(FileAccessor& accessor, const ArchiveStorageBlocksInfo& blocksInfo)
{
    if (!WriteExact(accessor, blocksInfo.hash, 16) || !WriteU32(accessor, static_cast<uint32_t>(blocksInfo.blocks.size())))
        return false;
    for (const ArchiveStorageBlock& block : blocksInfo.blocks)
        if (!WriteU32(accessor, block.uncompressedSize) || !WriteU32(accessor, block.compressedSize) || !WriteU16(accessor, block.flags))
            return false;
    return true;
}

bool WriteArchiveDirectory(FileAccessor& accessor, const ArchiveStorageNodes& nodes)
{
    if (!WriteU32(accessor, static_cast<uint32_t>(nodes.size())))
        return false;
    for (const ArchiveStorageNode& node : nodes)
        if (!WriteU64(accessor, node.offset) || !WriteU64(accessor, node.size) || !WriteU32(accessor, node.flags) ||
            !WriteArchiveString(accessor, node.path))
            return false;
    return true;
}

uint64_t GetBlocksInfoAndDirectorySize(size_t blockCount, const ArchiveStorageNodes& nodes)
{
    uint64_t size = 24 + 10 * static_cast<uint64_t>(blockCount);
    for (const ArchiveStorageNode& node : nodes)
        size += 21 + node.path.size();
    return size;
}
