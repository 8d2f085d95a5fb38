#pragma once
// Writes an archive in the current layout from data blocks and a node list.

#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageFormat.h"
#include "Runtime/VirtualFileSystem/Compression/Compression.h"

#include <map>
#include <memory>

class ArchiveStorageCreator
{
public:
    ArchiveStorageCreator();
    ~ArchiveStorageCreator();
    ArchiveStorageCreator(const ArchiveStorageCreator&) = delete;
    ArchiveStorageCreator& operator=(const ArchiveStorageCreator&) = delete;

    // blocksInfoFirst: header, blocks info, then the data (written through a
    // ".tmp" file, CRC-32 computed); otherwise the blocks info goes last.
    bool Initialize(const char* path, bool blocksInfoFirst);
    bool BeginBlock(bool streamed, uint32_t compressionType, int level, uint64_t chunkSize);
    bool AddData(const void* bytes, uint64_t size);
    bool AddNode(const char* path, uint32_t flags, uint64_t offset, uint64_t size);
    bool Finalize(uint32_t* outChecksum);

    const ArchiveStorageHeader& GetHeader() const { return m_Header; }
    const ArchiveStorageNodes& GetNodes() const { return m_Nodes; }
    const ArchiveStorageBlocksInfo& GetBlocksInfo() const { return m_BlocksInfo; }
    uint64_t GetTotalUncompressed() const { return m_TotalUncompressed; }
    uint64_t GetTotalStored() const { return m_TotalStored; }
    uint64_t GetDataOffset() const { return m_DataOffset; }

private:
    bool EndBlock(bool final);
    bool WriteChunkBlock();
    bool WriteStreamData(bool final);
    bool WriteOutput(const void* data, uint64_t size);
    bool WriteBlocksInfoAndDirectory();
    void DestroyCompressor();
    void UpdateChecksum(const void* data, uint64_t size);
    const uint8_t* InputData() const { return m_InputRef ? m_InputRef : m_Input.data(); }
    uint64_t InputSize() const { return m_InputRef ? m_InputRefSize : m_Input.size(); }

    std::string m_Path;
    std::unique_ptr<FileAccessor> m_Output;
    std::map<std::string, size_t> m_NodeIndex;
    ArchiveStorageHeader m_Header;
    ArchiveStorageBlocksInfo m_BlocksInfo;
    ArchiveStorageNodes m_Nodes;
    uint64_t m_TotalUncompressed;
    uint64_t m_TotalStored;
    uint64_t m_DataOffset;
    uint32_t m_Checksum;
    int m_Level;
    uint64_t m_ChunkSize;
    std::unique_ptr<ICompressor> m_Compressor;
    void* m_StreamState;
    std::vector<uint8_t> m_Input;
    const uint8_t* m_InputRef;
    uint64_t m_InputRefSize;
    std::vector<uint8_t> m_OutputBuffer;
    ArchiveStorageBlock m_Current;
    bool m_BlockBegun;
};
