#pragma once
// The archive container: a big-endian header, a table of compressed blocks, a
// directory of named nodes and the block data. Current layout "QueltFS"
// (format version 6); "QueltWeb", "QueltRaw" and "QueltArchive" are read too.

#include "Runtime/VirtualFileSystem/FileSystem.h"

#include <string>
#include <vector>

enum ArchiveHeaderFlags : uint32_t
{
    kArchiveBlocksInfoCompressionMask = 0x3F,
    kArchiveBlocksAndDirectoryInfoCombined = 0x40,
    kArchiveBlocksInfoAtTheEnd = 0x80,
    kArchiveOldWebPluginCompatibility = 0x100,
};

enum ArchiveBlockFlags : uint16_t
{
    kArchiveBlockCompressionMask = 0x3F,
    kArchiveBlockStreamed = 0x40,
};

enum ArchiveNodeFlags : uint32_t
{
    kArchiveNodeDirectory = 0x1,
    kArchiveNodeSerializedFile = 0x4,
};

struct ArchiveStorageHeader
{
    std::string signature;
    uint32_t version = 0;
    std::string playerVersion;
    std::string engineVersion;
    uint64_t size = 0;
    uint32_t compressedBlocksInfoSize = 0;
    uint32_t uncompressedBlocksInfoSize = 0;
    uint32_t flags = 0;
};

struct ArchiveStorageBlock
{
    uint32_t uncompressedSize = 0;
    uint32_t compressedSize = 0;
    uint16_t flags = 0;
};

struct ArchiveStorageBlocksInfo
{
    uint8_t hash[16] = {};
    std::vector<ArchiveStorageBlock> blocks;
};

struct ArchiveStorageNode
{
    uint64_t offset = 0;
    uint64_t size = 0;
    uint32_t flags = 0;
    std::string path;
};
typedef std::vector<ArchiveStorageNode> ArchiveStorageNodes;

extern const char* const kArchiveSignatureFS;      // "QueltFS"
extern const char* const kArchiveSignatureWeb;     // "QueltWeb"
extern const char* const kArchiveSignatureRaw;     // "QueltRaw"
extern const char* const kArchiveSignatureArchive; // "QueltArchive"
const uint32_t kArchiveFormatVersion = 6;

// Limits that keep a damaged or hostile archive from driving huge allocations:
// counts and strings read from a file are checked against them before use.
const uint32_t kArchiveMaxBlockCount = 1u << 24;
const uint32_t kArchiveMaxNodeCount = 1u << 22;
const size_t kArchiveMaxStringLength = 4096;
const uint32_t kArchiveMaxBlocksInfoSize = 1u << 28;

void InitArchiveHeader(ArchiveStorageHeader& header);
uint32_t GetArchiveHeaderLength(const ArchiveStorageHeader& header);

// Read primitives: ReadBigEndianU32 and ReadArchiveString answer a boolean; the
// others 0 on success, 1 when the data ends early or a read fails, -1 when the
// content is not acceptable.
bool ReadBigEndianU32(FileAccessor& accessor, uint32_t& value);
bool ReadArchiveString(FileAccessor& accessor, std::string& value);
int ReadArchiveSignature(FileAccessor& accessor, ArchiveStorageHeader& header);
int ReadArchiveHeader(FileAccessor& accessor, ArchiveStorageHeader& header);
int ReadArchiveLegacyHeader(FileAccessor& accessor, ArchiveStorageHeader& header, ArchiveStorageBlocksInfo& blocksInfo);
int ReadArchiveLegacyLayout(FileAccessor& accessor, ArchiveStorageHeader& header, ArchiveStorageBlocksInfo& blocksInfo, ArchiveStorageNodes& nodes);
int ReadArchiveBlocksInfo(FileAccessor& accessor, ArchiveStorageBlocksInfo& blocksInfo);
int ReadArchiveDirectory(FileAccessor& accessor, const ArchiveStorageHeader& header, ArchiveStorageNodes& nodes);
int ReadArchiveLegacyDirectory(FileAccessor& accessor, ArchiveStorageNodes& nodes);

uint64_t GetBlocksInfoOffset(const ArchiveStorageHeader& header);
uint64_t GetDataOffset(const ArchiveStorageHeader& header);
uint64_t GetBytesNeededForHeader(const ArchiveStorageHeader& header);

bool WriteArchiveString(FileAccessor& accessor, const std::string& value);
bool WriteArchiveHeader(FileAccessor& accessor, const ArchiveStorageHeader& header);
bool WriteArchiveBlocksInfo(FileAccessor& accessor, const ArchiveStorageBlocksInfo& blocksInfo);
bool WriteArchiveDirectory(FileAccessor& accessor, const ArchiveStorageNodes& nodes);

// Size of the uncompressed blocks-info section with its directory.
uint64_t GetBlocksInfoAndDirectorySize(size_t blockCount, const ArchiveStorageNodes& nodes);
