#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageCreator.h"

#include "Runtime/VirtualFileSystem/Internal/VfsLog.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFile.h"

#include <algorithm>
#include <cstring>
#include "Runtime/Utilities/CRC32.h"

static const char* kCreatorSource = "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageCreator";
static const uint64_t kStreamOutputSize = 131072;
static const uint64_t kMaxStreamedBlockSize = 4294967295ULL;

ArchiveStorageCreator::ArchiveStorageCreator()
    : m_TotalUncompressed(0), m_TotalStored(0), m_DataOffset(0), m_Checksum(0), m_Level(5), m_ChunkSize(0), m_StreamState(nullptr),
      m_InputRef(nullptr), m_InputRefSize(0), m_BlockBegun(false)
{
    InitArchiveHeader(m_Header);
}

ArchiveStorageCreator::~ArchiveStorageCreator() { DestroyCompressor(); }

void ArchiveStorageCreator::DestroyCompressor()
{
    if (m_Compressor && m_StreamState)
        m_Compressor->DestroyStreamState(m_StreamState);
    m_StreamState = nullptr;
    m_Compressor.reset();
}

void ArchiveStorageCreator::UpdateChecksum(const void* data, uint64_t size)
{
    if (m_Header.flags & kArchiveBlocksInfoAtTheEnd)
        return;
    m_Checksum = CRC32::Update(m_Checksum, data, static_cast<size_t>(size));
}

bool ArchiveStorageCreator::Initialize(const char* path, bool blocksInfoFirst)
{
    m_Path = path;
    m_NodeIndex.clear();
    m_BlocksInfo = ArchiveStorageBlocksInfo();
    m_Nodes.clear();
    m_TotalUncompressed = m_TotalStored = m_DataOffset = 0;
    m_Input.clear();
    m_InputRef = nullptr;
    m_InputRefSize = 0;
    m_Current = ArchiveStorageBlock();
    m_BlockBegun = false;
    InitArchiveHeader(m_Header);
    if (!blocksInfoFirst)
        m_Header.flags |= kArchiveBlocksInfoAtTheEnd;
    m_Checksum = blocksInfoFirst ? CRC32::Begin() : 0;

    std::string openPath = blocksInfoFirst ? m_Path + ".tmp" : m_Path;
    m_Output.reset(new FileAccessor());
    if (!m_Output->OpenPath(openPath.c_str(), kFileOpenWrite, 0))
    {
        VFS_LOG_ERROR(kCreatorSource, "Unable to open archive file for writing: '%s', error: %d", openPath.c_str(), m_Output->GetEntry().error);
        m_Output.reset();
        return false;
    }
    if (!blocksInfoFirst)
    {
        uint32_t headerLength = GetArchiveHeaderLength(m_Header);
        if (!m_Output->SetLength(headerLength) || !m_Output->Seek(0, kFileSeekEnd))
        {
            VFS_LOG_ERROR(kCreatorSource, "Unable to reserve header in the archive file: '%s'", m_Path.c_str());
            return false;
        }
    }
    return true;
}

bool ArchiveStorageCreator::BeginBlock(bool streamed, uint32_t compressionType, int level, uint64_t chunkSize)
{
    if (m_BlockBegun && !EndBlock(true))
        return false;
    if (m_Compressor && m_Compressor->GetCompressionType() == compressionType)
    {
        if (streamed && !m_Compressor->CreateStreamState(&m_StreamState, level))
        {
            m_Compressor->DestroyStreamState(m_StreamState);
            m_StreamState = nullptr;
        }
    }
    else
        DestroyCompressor();
    m_ChunkSize = chunkSize;
    m_Level = level;
    if (compressionType != kCompressionNone && !m_Compressor)
    {
        m_Compressor.reset(CreateCompressor(compressionType));
        if (!m_Compressor)
            return false;
    }
    if (streamed && m_Compressor && !m_StreamState)
        if (!m_Compressor->CreateStreamState(&m_StreamState, level))
            return false;
    if (!streamed && m_ChunkSize == 0)
        return false; // a chunked block needs a chunk size
    m_Current = ArchiveStorageBlock();
    m_Current.flags = static_cast<uint16_t>((compressionType & kArchiveBlockCompressionMask) | (streamed ? kArchiveBlockStreamed : 0));
    m_BlockBegun = true;
    return true;
}

bool ArchiveStorageCreator::WriteOutput(const void* data, uint64_t size)
{
    const uint8_t* in = static_cast<const uint8_t*>(data);
    uint64_t done = 0;
    while (done < size)
    {
        uint64_t put = 0;
        if (!m_Output || !m_Output->Write(size - done, in + done, &put) || put == 0)
            return false;
        done += put;
    }
    return true;
}

bool ArchiveStorageCreator::AddData(const void* bytes, uint64_t size)
{
    if (!m_BlockBegun)
    {
        VFS_LOG_ERROR(kCreatorSource, "BeginBlock must be called before adding any data to the archive '%s'!", m_Path.c_str());
        return false;
    }
    if (m_Current.flags & kArchiveBlockStreamed)
    {
        if (!m_Input.empty())
        {
            VFS_LOG_ERROR(kCreatorSource, "Compression buffer must not be used for the streamed block!");
            return false;
        }
        m_InputRef = static_cast<const uint8_t*>(bytes);
        m_InputRefSize = size;
        bool ok = WriteStreamData(false);
        m_InputRef = nullptr;
        m_InputRefSize = 0;
        return ok;
    }
    const uint8_t* in = static_cast<const uint8_t*>(bytes);
    uint64_t remaining = size;
    while (remaining)
    {
        uint64_t room = m_ChunkSize - m_Input.size();
        uint64_t take = std::min(room, remaining);
        bool ok = true;
        if (m_Input.empty() && take == m_ChunkSize)
        {
            m_InputRef = in;
            m_InputRefSize = take;
            ok = WriteChunkBlock();
            m_InputRef = nullptr;
            m_InputRefSize = 0;
        }
        else
        {
            m_Input.insert(m_Input.end(), in, in + take);
            if (m_Input.size() == m_ChunkSize)
                ok = WriteChunkBlock();
        }
        if (!ok)
            return false;
        in += take;
        remaining -= take;
    }
    return true;
}

bool ArchiveStorageCreator::WriteChunkBlock()
{
    uint64_t size = InputSize();
    if (size == 0)
        return true;
    const uint8_t* data = InputData();
    UpdateChecksum(data, size);
    const void* toWrite = data;
    uint64_t writeSize = size;
    uint32_t typeWritten = kCompressionNone;
    if (m_Compressor)
    {
        m_OutputBuffer.resize(static_cast<size_t>(size));
        uint64_t produced = size;
        if (m_Compressor->Compress(data, size, m_OutputBuffer.data(), &produced, m_Level) && produced < size)
        {
            toWrite = m_OutputBuffer.data();
            writeSize = produced;
            typeWritten = m_Compressor->GetCompressionType();
        }
    }
    if (!WriteOutput(toWrite, writeSize))
    {
        VFS_LOG_ERROR(kCreatorSource, "Failed to write compressed chunk to the archive '%s'! Error: %d", m_Path.c_str(), m_Output ? m_Output->GetEntry().error : 0);
        return false;
    }
    m_Input.clear();
    m_TotalUncompressed += size;
    m_TotalStored += writeSize;
    ArchiveStorageBlock block;
    block.uncompressedSize = static_cast<uint32_t>(size);
    block.compressedSize = static_cast<uint32_t>(writeSize);
    block.flags = static_cast<uint16_t>((m_Current.flags & ~kArchiveBlockCompressionMask) | typeWritten);
    m_BlocksInfo.blocks.push_back(block);
    m_Current.uncompressedSize = 0;
    m_Current.compressedSize = 0;
    return true;
}

bool ArchiveStorageCreator::WriteStreamData(bool final)
{
    uint64_t size = InputSize();
    if (size == 0 && !final)
        return true;
    const uint8_t* data = InputData();
    uint64_t consumed = 0, stored = 0;
    UpdateChecksum(data, size);
    do
    {
        const uint8_t* chunk;
        uint64_t chunkConsumed, produced;
        if (m_Compressor)
        {
            m_OutputBuffer.resize(kStreamOutputSize);
            chunkConsumed = size - consumed;
            produced = kStreamOutputSize;
            bool last = consumed == size;
            if (!m_Compressor->CompressStream(m_StreamState, consumed < size ? data + consumed : nullptr, &chunkConsumed, m_OutputBuffer.data(), &produced,
                                              last))
            {
                VFS_LOG_ERROR(kCreatorSource, "Failed to compress stream when creating archive '%s'!", m_Path.c_str());
                return false;
            }
            if (produced == 0)
            {
                if (chunkConsumed == 0)
                    break;
                consumed += chunkConsumed;
                continue;
            }
            chunk = m_OutputBuffer.data();
        }
        else
        {
            if (consumed == size)
                break;
            chunk = data + consumed;
            chunkConsumed = produced = size - consumed;
        }
        if (!WriteOutput(chunk, produced))
        {
            VFS_LOG_ERROR(kCreatorSource, "Failed to write compressed stream to the archive '%s'!", m_Path.c_str());
            return false;
        }
        consumed += chunkConsumed;
        stored += produced;
    } while (consumed < size || (final && m_Compressor));
    m_Input.clear();
    m_TotalUncompressed += size;
    m_TotalStored += stored;
    m_Current.uncompressedSize += static_cast<uint32_t>(size);
    m_Current.compressedSize += static_cast<uint32_t>(stored);
    if (final && m_Current.uncompressedSize > 0)
    {
        m_BlocksInfo.blocks.push_back(m_Current);
        m_Current.uncompressedSize = 0;
        m_Current.compressedSize = 0;
    }
    return true;
}

bool ArchiveStorageCreator::EndBlock(bool final)
{
    if (!m_BlockBegun)
    {
        VFS_LOG_ERROR(kCreatorSource, "BeginBlock must be called before adding any data to the archive '%s'!", m_Path.c_str());
        return false;
    }
    if (!(m_Current.flags & kArchiveBlockStreamed))
        return WriteChunkBlock();
    if (uint64_t(m_Current.uncompressedSize) + InputSize() > kMaxStreamedBlockSize)
    {
        // Finish the block at exactly the largest size a block records.
        uint64_t fits = kMaxStreamedBlockSize - m_Current.uncompressedSize;
        std::vector<uint8_t> rest(m_Input.begin() + static_cast<ptrdiff_t>(fits), m_Input.end());
        m_Input.resize(static_cast<size_t>(fits));
        if (!WriteStreamData(true))
            return false;
        m_Input.swap(rest);
    }
    return WriteStreamData(final);
}

bool ArchiveStorageCreator::AddNode(const char* path, uint32_t flags, uint64_t offset, uint64_t size)
{
    if (!m_NodeIndex.emplace(path, m_Nodes.size()).second)
    {
        VFS_LOG_ERROR(kCreatorSource, "Node '%s' already exists in the archive", path);
        return false;
    }
    for (const ArchiveStorageNode& node : m_Nodes)
    {
        if (node.offset < offset + size && node.offset + node.size > offset)
        {
            VFS_LOG_ERROR(kCreatorSource, "Node '%s' overlaps with existing node '%s' in the archive", path, node.path.c_str());
            return false;
        }
    }
    ArchiveStorageNode node;
    node.path = path;
    node.flags = flags;
    node.offset = offset;
    node.size = size;
    m_NodeIndex[path] = m_Nodes.size();
    m_Nodes.push_back(std::move(node));
    return true;
}

bool ArchiveStorageCreator::WriteBlocksInfoAndDirectory()
{
    uint64_t size = GetBlocksInfoAndDirectorySize(m_BlocksInfo.blocks.size(), m_Nodes);
    std::vector<uint8_t> buffer(static_cast<size_t>(size));
    {
        FileSystemEntry entry = CreateMemoryFileEntry(kFileOpenReadWrite, buffer.data(), size, false);
        FileAccessor accessor;
        if (!accessor.Open(entry, kFileOpenReadWrite, 0))
            return false;
        if (!WriteArchiveBlocksInfo(accessor, m_BlocksInfo) || !WriteArchiveDirectory(accessor, m_Nodes))
            return false;
    }
    uint32_t headerLength = GetArchiveHeaderLength(m_Header);
    m_Header.flags = (m_Header.flags & ~0x7Fu) | kArchiveBlocksAndDirectoryInfoCombined;
    m_Header.compressedBlocksInfoSize = static_cast<uint32_t>(size);
    m_Header.uncompressedBlocksInfoSize = static_cast<uint32_t>(size);
    m_Header.size = headerLength + size + m_TotalStored;
    return WriteOutput(buffer.data(), size);
}

bool ArchiveStorageCreator::Finalize(uint32_t* outChecksum)
{
    if (!m_Output || !EndBlock(true))
    {
        VFS_LOG_ERROR(kCreatorSource, "Unable to process final block of to archive file: '%s'", m_Path.c_str());
        return false;
    }
    m_BlockBegun = false;
    uint32_t headerLength = GetArchiveHeaderLength(m_Header);
    bool blocksInfoFirst = !(m_Header.flags & kArchiveBlocksInfoAtTheEnd);
    std::string temporaryPath = m_Path + ".tmp";
    if (blocksInfoFirst)
    {
        if (!m_Output->Close())
        {
            VFS_LOG_ERROR(kCreatorSource, "Failed to close temporary archive file: '%s'", m_Path.c_str());
            return false;
        }
        m_Output.reset(new FileAccessor());
        if (!m_Output->OpenPath(m_Path.c_str(), kFileOpenWrite, 0))
        {
            VFS_LOG_ERROR(kCreatorSource, "Unable to open final archive file for writing: %s", m_Path.c_str());
            return false;
        }
        if (!m_Output->SetLength(headerLength) || !m_Output->Seek(0, kFileSeekEnd))
        {
            VFS_LOG_ERROR(kCreatorSource, "Unable to reserve header in the archive file: '%s'", m_Path.c_str());
            return false;
        }
    }
    if (!WriteBlocksInfoAndDirectory())
    {
        VFS_LOG_ERROR(kCreatorSource, "Unable to write directory to archive file: '%s'", m_Path.c_str());
        return false;
    }
    if (blocksInfoFirst)
    {
        // The data now follows the blocks info: the header flag keeps it so.
        FileAccessor temporary;
        if (!temporary.OpenPath(temporaryPath.c_str(), kFileOpenRead, 0))
        {
            VFS_LOG_ERROR(kCreatorSource, "Unable to open temporary archive file for reading: '%s'", temporaryPath.c_str());
            return false;
        }
        std::vector<uint8_t> piece(32768);
        uint64_t copied = 0;
        for (;;)
        {
            uint64_t got = 0;
            if (!temporary.Read(piece.size(), piece.data(), &got) || got == 0)
                break;
            if (!WriteOutput(piece.data(), got))
                break;
            copied += got;
        }
        if (copied != m_TotalStored)
        {
            VFS_LOG_ERROR(kCreatorSource, "Copying data failed when creating archive file: '%s'", m_Path.c_str());
            return false;
        }
        temporary.Close();
        GetFileSystem().DeletePath(temporaryPath.c_str(), false);
    }
    if (!m_Output->Seek(0, kFileSeekBegin))
    {
        VFS_LOG_ERROR(kCreatorSource, "Unable to seek archive file: '%s'", m_Path.c_str());
        return false;
    }
    if (!WriteArchiveHeader(*m_Output, m_Header))
    {
        VFS_LOG_ERROR(kCreatorSource, "Unable to write header to archive file: '%s'", m_Path.c_str());
        return false;
    }
    uint64_t expected = m_TotalStored + headerLength + m_Header.compressedBlocksInfoSize;
    uint64_t actual = m_Output->Size();
    if (actual != expected)
    {
        VFS_LOG_ERROR(kCreatorSource, "Mismatching archive size: '%s'. Expected %llu, got %llu", m_Path.c_str(), static_cast<unsigned long long>(expected),
                      static_cast<unsigned long long>(actual));
        return false;
    }
    if (!m_Output->Close())
    {
        VFS_LOG_ERROR(kCreatorSource, "Failed to close archive file: '%s'", m_Path.c_str());
        return false;
    }
    m_Output.reset();
    m_DataOffset = headerLength + m_Header.compressedBlocksInfoSize;
    if (outChecksum)
        *outChecksum = blocksInfoFirst ? CRC32::End(m_Checksum) : 0;
    return true;
}
