#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"

#include "Runtime/Allocator/MemoryManager.h"

#include "Runtime/VirtualFileSystem/IFile.h"
#include "Runtime/VirtualFileSystem/Internal/VfsLog.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFile.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>
#include <thread>

static const char* kReaderSource = "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader";
static const uint32_t kStreamChunkSize = 65536;
// Blocks decompressed whole into the cache must stay within this size, so a
// damaged or hostile block table cannot make the reader allocate without bound.
static const uint32_t kMaxCachedBlockSize = 256u << 20;
static const uint32_t kMaxBlocksInfoSize = 64u << 20;

bool ArchiveBlockCacheEntry::SizeOutput(uint32_t size)
{
    if (borrowsOutput)
    {
        if (size > outputCapacity)
            return false;
        return true;
    }
    if (ownedOutput.size() < size)
        ownedOutput.resize(size);
    output = ownedOutput.data();
    outputCapacity = static_cast<uint32_t>(ownedOutput.size());
    return true;
}

ArchiveStorageReader::ArchiveStorageReader()
    : m_RefCount(1), m_ReadAheadSize(0), m_LegacyDirectoryBuffer(nullptr), m_DirectoryComplete(false), m_CloseWhenUnused(true), m_DataStart(0),
      m_BytesRead(0), m_OpenCount(0), m_LegacySizeFieldSkip(false), m_NextStamp(0)
{
}

ArchiveStorageReader::~ArchiveStorageReader()
{
    delete m_LegacyDirectoryBuffer;
    FreeCache();
    m_Accessor.Close();
}

void ArchiveStorageReader::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

int ArchiveStorageReader::ReadArchiveFromPath(const char* path)
{
    FileSystemEntry entry(path);
    return Initialize(entry, 0, true, true);
}

int ArchiveStorageReader::Initialize(const FileSystemEntry& archiveEntry, uint64_t archiveStart, bool closeWhenUnused, bool reportErrors)
{
    m_ArchiveEntry = archiveEntry;
    m_CloseWhenUnused = closeWhenUnused;
    if (!AcquireFile(reportErrors))
    {
        ReleaseFile();
        return -1;
    }
    int code = ReadArchiveLayout(archiveStart);
    if (code == 0)
        code = ValidateLayout();
    if (code != 0)
    {
        if (code == -1 && reportErrors)
            VFS_LOG_ERROR(kReaderSource, "Unable to read header from archive file: %s", m_ArchiveEntry.path);
        ReleaseFile();
        return code;
    }
    BuildStartTables();
    return 0;
}

int ArchiveStorageReader::ReadArchiveLayout(uint64_t archiveStart)
{
    std::lock_guard<std::recursive_mutex> lock(m_FileMutex);
    if (!m_Accessor.Seek(static_cast<int64_t>(archiveStart), kFileSeekBegin))
        return -1;
    if (ReadArchiveSignature(m_Accessor, m_Header) != 0)
        return -1;

    bool complete = false;
    if (m_Header.signature == kArchiveSignatureArchive || m_Header.signature == kArchiveSignatureRaw)
    {
        int code = ReadArchiveLegacyLayout(m_Accessor, m_Header, m_BlocksInfo, m_Nodes);
        if (code != 0)
            return code;
        complete = true;
    }
    else if (m_Header.signature == kArchiveSignatureWeb)
    {
        int code = ReadArchiveLegacyHeader(m_Accessor, m_Header, m_BlocksInfo);
        if (code != 0)
            return code;
        complete = false;
    }
    else
    {
        int code = ReadArchiveHeader(m_Accessor, m_Header);
        if (code != 0)
            return code;
        uint64_t blocksInfoOffset = GetBlocksInfoOffset(m_Header);
        if (blocksInfoOffset == UINT64_MAX || archiveStart + blocksInfoOffset > static_cast<uint64_t>(INT64_MAX) ||
            !m_Accessor.Seek(static_cast<int64_t>(archiveStart + blocksInfoOffset), kFileSeekBegin))
            return 1;
        uint32_t type = m_Header.flags & kArchiveBlocksInfoCompressionMask;
        if (type != kCompressionNone)
        {
            std::unique_ptr<IDecompressor> decompressor(type < kCompressionCount ? CreateDecompressor(type) : nullptr);
            if (!decompressor)
                return -1;
            // The stored table must lie inside the file before it drives an allocation.
            if (archiveStart + blocksInfoOffset + m_Header.compressedBlocksInfoSize > m_Accessor.Size() ||
                m_Header.uncompressedBlocksInfoSize > kMaxBlocksInfoSize)
                return 1;
            if (m_Header.uncompressedBlocksInfoSize < 20)
                return -1; // smaller than the table's fixed fields
            std::vector<uint8_t> compressed(m_Header.compressedBlocksInfoSize);
            uint8_t* uncompressed = static_cast<uint8_t*>(QUELT_MALLOC_NULL(kMemFile, std::max<uint32_t>(m_Header.uncompressedBlocksInfoSize, 1)));
            if (!uncompressed)
                return -1;
            uint64_t done = 0;
            while (done < compressed.size())
            {
                uint64_t got = 0;
                if (!m_Accessor.Read(compressed.size() - done, compressed.data() + done, &got) || got == 0)
                    break;
                done += got;
            }
            uint64_t sourceSize = compressed.size();
            uint64_t producedSize = m_Header.uncompressedBlocksInfoSize;
            if (done != compressed.size() || !decompressor->Decompress(compressed.data(), &sourceSize, uncompressed, &producedSize) ||
                producedSize != m_Header.uncompressedBlocksInfoSize)
            {
                QUELT_FREE(kMemFile, uncompressed);
                return 1;
            }
            FileSystemEntry memoryEntry = CreateMemoryFileEntry(kFileOpenRead, uncompressed, producedSize, true);
            FileAccessor memoryAccessor;
            if (!memoryAccessor.Open(memoryEntry, kFileOpenRead, 0))
                return 1;
            code = ReadArchiveBlocksInfo(memoryAccessor, m_BlocksInfo);
            if (code != 0)
                return code;
            if (m_Header.flags & kArchiveBlocksAndDirectoryInfoCombined)
            {
                code = ReadArchiveDirectory(memoryAccessor, m_Header, m_Nodes);
                if (code != 0)
                    return code;
            }
            complete = true;
        }
        else
        {
            code = ReadArchiveBlocksInfo(m_Accessor, m_BlocksInfo);
            if (code != 0)
                return code;
            if (m_Header.flags & kArchiveBlocksAndDirectoryInfoCombined)
            {
                code = ReadArchiveDirectory(m_Accessor, m_Header, m_Nodes);
                if (code != 0)
                    return code;
            }
            complete = true;
        }
    }

    m_DataStart = archiveStart + GetDataOffset(m_Header);
    if (m_DataStart > static_cast<uint64_t>(INT64_MAX) || !m_Accessor.Seek(static_cast<int64_t>(m_DataStart), kFileSeekBegin))
        return 1;
    m_BytesRead = m_DataStart;
    if (m_Header.signature == kArchiveSignatureWeb && !m_BlocksInfo.blocks.empty() && m_BlocksInfo.blocks[0].compressedSize >= 9)
    {
        m_LegacySizeFieldSkip = true;
        m_BlocksInfo.blocks[0].compressedSize -= 8;
    }
    m_DirectoryComplete.store(complete, std::memory_order_release);
    return 0;
}

int ArchiveStorageReader::ValidateLayout()
{
    uint64_t uncompressed = 0, stored = 0;
    for (const ArchiveStorageBlock& block : m_BlocksInfo.blocks)
    {
        uncompressed += block.uncompressedSize;
        stored += block.compressedSize;
        bool streamed = (block.flags & kArchiveBlockStreamed) != 0;
        uint32_t type = block.flags & kArchiveBlockCompressionMask;
        // A whole compressed block is decompressed into the cache or the caller's
        // buffer in one piece: refuse sizes no writer produces.
        if (!streamed && type != kCompressionNone && (block.uncompressedSize > kMaxCachedBlockSize || block.compressedSize > kMaxCachedBlockSize))
            return -1;
    }
    (void)uncompressed;
    (void)stored;
    return 0;
}

void ArchiveStorageReader::BuildStartTables()
{
    size_t count = m_BlocksInfo.blocks.size();
    m_UncompressedStarts.assign(count + 1, 0);
    m_StoredStarts.assign(count + 1, 0);
    uint64_t maxCompressed = 65536;
    float minRatio = std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < count; ++i)
    {
        const ArchiveStorageBlock& block = m_BlocksInfo.blocks[i];
        m_UncompressedStarts[i + 1] = m_UncompressedStarts[i] + block.uncompressedSize;
        m_StoredStarts[i + 1] = m_StoredStarts[i] + block.compressedSize;
        if (!(block.flags & kArchiveBlockStreamed))
            maxCompressed = std::max<uint64_t>(maxCompressed, block.compressedSize);
        if (block.uncompressedSize > 0 && block.compressedSize > 0)
            minRatio = std::min(minRatio, static_cast<float>(block.compressedSize) / static_cast<float>(block.uncompressedSize));
    }
    if (count == 0)
        m_ReadAheadSize = 0;
    else
    {
        if (!(minRatio > 0.0f) || minRatio == std::numeric_limits<float>::infinity())
            minRatio = 1.0f;
        float value = static_cast<float>(maxCompressed) / minRatio;
        m_ReadAheadSize = value >= 4294967295.0f ? 0xFFFFFFFFu : static_cast<uint32_t>(value);
    }
}

bool ArchiveStorageReader::AcquireFile(bool reportErrors)
{
    std::lock_guard<std::recursive_mutex> lock(m_FileMutex);
    bool first = m_OpenCount++ == 0;
    bool isOpen = m_Accessor.GetEntry().handle != nullptr;
    if (first || !isOpen)
    {
        if (!m_Accessor.Open(m_ArchiveEntry, kFileOpenRead, 0))
        {
            if (reportErrors)
                VFS_LOG_ERROR(kReaderSource, "Unable to open archive file: %s", m_ArchiveEntry.path);
            return false;
        }
    }
    return true;
}

void ArchiveStorageReader::ReleaseFile()
{
    if (!m_CloseWhenUnused)
        return;
    std::lock_guard<std::recursive_mutex> lock(m_FileMutex);
    if (m_OpenCount <= 0)
        return;
    if (--m_OpenCount == 0)
    {
        m_Accessor.Close();
        FreeCache();
    }
}

int32_t ArchiveStorageReader::GetOpenCount()
{
    std::lock_guard<std::recursive_mutex> lock(m_FileMutex);
    return m_OpenCount;
}

size_t ArchiveStorageReader::GetCacheEntryCount()
{
    std::lock_guard<std::mutex> lock(m_CacheMutex);
    return m_Cache.size();
}

void ArchiveStorageReader::FreeCacheEntry(ArchiveBlockCacheEntry* entry)
{
    if (entry->streamState)
    {
        bool available;
        if (IDecompressor* d = GetDecompressor(entry->streamStateType, available))
            d->DestroyStreamState(entry->streamState);
        entry->streamState = nullptr;
    }
    delete entry;
}

void ArchiveStorageReader::FreeCache()
{
    std::vector<ArchiveBlockCacheEntry*> entries;
    {
        std::lock_guard<std::mutex> lock(m_CacheMutex);
        entries.swap(m_Cache);
    }
    for (ArchiveBlockCacheEntry* entry : entries)
        FreeCacheEntry(entry);
}

IDecompressor* ArchiveStorageReader::GetDecompressor(uint32_t type, bool& outAvailable)
{
    outAvailable = false;
    if (type == kCompressionNone)
    {
        outAvailable = true;
        return nullptr;
    }
    if (type >= kCompressionCount)
        return nullptr;
    std::lock_guard<std::mutex> lock(m_DecompressorMutex);
    if (!m_Decompressors[type])
        m_Decompressors[type].reset(CreateDecompressor(type));
    outAvailable = m_Decompressors[type] != nullptr;
    return m_Decompressors[type].get();
}

bool ArchiveStorageReader::FindBlockIndex(uint64_t offset, size_t& outIndex) const
{
    if (m_BlocksInfo.blocks.empty() || m_UncompressedStarts.empty() || offset >= m_UncompressedStarts.back())
        return false;
    auto it = std::upper_bound(m_UncompressedStarts.begin(), m_UncompressedStarts.end(), offset);
    outIndex = static_cast<size_t>(it - m_UncompressedStarts.begin()) - 1;
    return true;
}

bool ArchiveStorageReader::HasStreamedCompressedBlocks() const
{
    for (const ArchiveStorageBlock& block : m_BlocksInfo.blocks)
        if ((block.flags & kArchiveBlockStreamed) && (block.flags & kArchiveBlockCompressionMask) != kCompressionNone)
            return true;
    return false;
}

bool ArchiveStorageReader::Read(uint64_t offset, uint64_t size, void* destination, uint64_t* bytesRead)
{
    if (bytesRead)
        *bytesRead = 0;
    size_t first;
    if (m_BlocksInfo.blocks.empty() || !FindBlockIndex(offset, first))
        return false;
    if (size == 0)
        return true;
    uint8_t* out = static_cast<uint8_t*>(destination);
    uint64_t total = 0;
    for (size_t block = first; total < size && block < m_BlocksInfo.blocks.size(); ++block)
    {
        uint64_t blockStart = m_UncompressedStarts[block];
        uint64_t blockSize = m_UncompressedStarts[block + 1] - blockStart;
        uint64_t inBlock = block == first ? offset - blockStart : 0;
        uint64_t length = std::min(size - total, blockSize - inBlock);
        uint64_t got = 0;
        if (IsPlainStored(block))
        {
            // Stored blocks lie back to back in the file: one read serves a run.
            size_t last = block;
            while (last + 1 < m_BlocksInfo.blocks.size() && IsPlainStored(last + 1) && m_UncompressedStarts[last + 1] - blockStart - inBlock < size - total)
                ++last;
            uint64_t runLength = std::min(size - total, m_UncompressedStarts[last + 1] - blockStart - inBlock);
            if (!ReadStoredBytes(m_StoredStarts[block] + inBlock, runLength, out + total, &got))
                return false;
            total += got;
            if (got < runLength)
                break;
            block = last;
            continue;
        }
        bool ok = (inBlock == 0 && length == blockSize) ? ReadWholeBlock(block, out + total, &got)
                                                        : ReadBlockPart(block, inBlock, length, out + total, &got);
        if (!ok)
            return false;
        total += got;
        if (got < length)
            break;
    }
    if (total > 0 && !IsDirectoryComplete())
        FeedLegacyDirectory(offset, destination, total);
    if (bytesRead)
        *bytesRead = total;
    return true;
}

bool ArchiveStorageReader::ReadStoredBytes(uint64_t position, uint64_t size, void* destination, uint64_t* bytesRead)
{
    std::lock_guard<std::recursive_mutex> lock(m_FileMutex);
    uint8_t* out = static_cast<uint8_t*>(destination);
    uint64_t reported = 0;
    if (m_LegacySizeFieldSkip)
    {
        if (position <= 4)
        {
            uint64_t n = std::min<uint64_t>(5 - position, size);
            uint64_t got = 0;
            if (n && !m_Accessor.ReadAt(m_DataStart + position, n, out, &got))
            {
                *bytesRead = 0;
                return false;
            }
            reported += got;
            out += got;
            size -= got;
            position += got;
            m_BytesRead += got;
            if (got < n)
            {
                *bytesRead = reported;
                return true;
            }
        }
        position += 8;
    }
    uint64_t done = 0;
    while (done < size)
    {
        uint64_t got = 0;
        if (!m_Accessor.ReadAt(m_DataStart + position + done, size - done, out + done, &got) || got == 0)
        {
            // Bytes that are not there (yet) make a short read; only a failing
            // read inside the file is an error.
            if (done == 0 && reported == 0 && m_DataStart + position < m_Accessor.Size())
            {
                *bytesRead = 0;
                return false;
            }
            break;
        }
        done += got;
    }
    m_BytesRead += done;
    *bytesRead = reported + done;
    return true;
}

void ArchiveStorageReader::AssignCachedBlock(ArchiveBlockCacheEntry* entry, uint32_t block)
{
    bool newStreamedCompressed = block != ArchiveBlockCacheEntry::kNoBlock && IsStreamed(block) && BlockType(block) != kCompressionNone;
    if (entry->streamState && !(newStreamedCompressed && BlockType(block) == entry->streamStateType))
    {
        bool available;
        if (IDecompressor* d = GetDecompressor(entry->streamStateType, available))
            d->DestroyStreamState(entry->streamState);
        entry->streamState = nullptr;
    }
    entry->blockIndex = block;
    entry->windowStart = 0;
    entry->windowLength = 0;
    if (newStreamedCompressed)
    {
        bool available;
        IDecompressor* d = GetDecompressor(BlockType(block), available);
        if (d && d->CreateStreamState(&entry->streamState))
            entry->streamStateType = BlockType(block);
    }
    entry->input.clear();
    entry->consumed = 0;
    entry->compressedBytesRead = 0;
    entry->stamp = m_NextStamp++;
}

int ArchiveStorageReader::DecompressWholeBlock(ArchiveBlockCacheEntry* entry)
{
    uint32_t block = entry->blockIndex;
    const ArchiveStorageBlock& info = m_BlocksInfo.blocks[block];
    uint32_t type = BlockType(block);
    bool available;
    IDecompressor* decompressor = GetDecompressor(type, available);
    if (!available)
        return -1;
    // Bytes that are not in the file (yet) are an incomplete read, found before
    // any buffer is sized from the block table.
    {
        std::lock_guard<std::recursive_mutex> lock(m_FileMutex);
        if (!m_LegacySizeFieldSkip && m_DataStart + m_StoredStarts[block] + info.compressedSize > m_Accessor.Size())
            return 1;
    }
    if (!entry->SizeOutput(info.uncompressedSize))
        return -1;
    uint64_t got = 0;
    if (type == kCompressionNone || info.compressedSize == info.uncompressedSize)
    {
        if (!ReadStoredBytes(m_StoredStarts[block], info.uncompressedSize, entry->output, &got))
            return -2;
        if (got != info.uncompressedSize)
            return 1;
    }
    else
    {
        entry->input.resize(info.compressedSize);
        if (!ReadStoredBytes(m_StoredStarts[block], info.compressedSize, entry->input.data(), &got))
            return -2;
        if (got != info.compressedSize)
            return 1;
        uint64_t sourceSize = info.compressedSize;
        uint64_t produced = info.uncompressedSize;
        m_DecompressionCount.fetch_add(1);
        if (!decompressor->Decompress(entry->input.data(), &sourceSize, entry->output, &produced) || produced != info.uncompressedSize)
            return -1;
    }
    entry->windowStart = 0;
    entry->windowLength = info.uncompressedSize;
    return 0;
}

int ArchiveStorageReader::DecompressStreamedChunk(ArchiveBlockCacheEntry* entry, uint32_t maximum)
{
    uint32_t block = entry->blockIndex;
    const ArchiveStorageBlock& info = m_BlocksInfo.blocks[block];
    uint32_t type = BlockType(block);
    bool available;
    IDecompressor* decompressor = GetDecompressor(type, available);
    if (!available || (decompressor && !entry->streamState))
        return -1;
    entry->windowStart += entry->windowLength;
    entry->windowLength = 0;
    uint32_t target = std::min<uint32_t>(maximum, info.uncompressedSize - entry->windowStart);
    if (!entry->SizeOutput(target))
        return -1;
    if (target == 0)
        return 0;
    uint32_t produced = 0;
    int code = 0;
    while (produced < target)
    {
        if (entry->consumed >= entry->input.size() && entry->compressedBytesRead < info.compressedSize)
        {
            uint32_t n = std::min<uint32_t>(info.compressedSize - entry->compressedBytesRead, maximum);
            entry->input.resize(n);
            uint64_t got = 0;
            if (!ReadStoredBytes(m_StoredStarts[block] + entry->compressedBytesRead, n, entry->input.data(), &got))
            {
                entry->input.clear();
                code = -2;
                break;
            }
            entry->input.resize(static_cast<size_t>(got));
            entry->compressedBytesRead += static_cast<uint32_t>(got);
            entry->consumed = 0;
        }
        uint32_t unconsumed = static_cast<uint32_t>(entry->input.size()) - entry->consumed;
        bool last = entry->compressedBytesRead == info.compressedSize && entry->windowStart + target == info.uncompressedSize;
        if (unconsumed == 0 && !last)
        {
            code = 1;
            break;
        }
        if (!decompressor)
        {
            uint32_t n = std::min(unconsumed, target - produced);
            if (n == 0)
            {
                code = 1;
                break;
            }
            memcpy(entry->output + produced, entry->input.data() + entry->consumed, n);
            entry->consumed += n;
            produced += n;
            continue;
        }
        uint64_t in = unconsumed;
        uint64_t out = target - produced;
        m_DecompressionCount.fetch_add(1);
        if (!decompressor->DecompressStream(entry->streamState, entry->input.data() + entry->consumed, &in, entry->output + produced, &out, last))
        {
            code = -1;
            break;
        }
        if (in == 0 && out == 0)
        {
            code = 1;
            break;
        }
        entry->consumed += static_cast<uint32_t>(in);
        produced += static_cast<uint32_t>(out);
    }
    entry->windowLength = produced;
    return code;
}

bool ArchiveStorageReader::ReadWholeBlock(size_t block, void* destination, uint64_t* bytesRead)
{
    const ArchiveStorageBlock& info = m_BlocksInfo.blocks[block];
    uint32_t type = BlockType(static_cast<uint32_t>(block));
    *bytesRead = 0;
    if (type == kCompressionNone && !IsStreamed(static_cast<uint32_t>(block)))
        return ReadStoredBytes(m_StoredStarts[block], info.uncompressedSize, destination, bytesRead);
    if (type == kCompressionNone)
        return ReadStoredBytes(m_StoredStarts[block], info.uncompressedSize, destination, bytesRead);

    // Whole-block reads reuse one input buffer per thread.
    thread_local ArchiveScratchBuffer t_Input;
    ArchiveBlockCacheEntry temporary;
    temporary.input.swap(t_Input);
    temporary.borrowsOutput = true;
    temporary.output = static_cast<uint8_t*>(destination);
    temporary.outputCapacity = info.uncompressedSize;
    AssignCachedBlock(&temporary, static_cast<uint32_t>(block));
    int code = IsStreamed(static_cast<uint32_t>(block)) ? DecompressStreamedChunk(&temporary, info.uncompressedSize) : DecompressWholeBlock(&temporary);
    if (temporary.streamState)
    {
        bool available;
        if (IDecompressor* d = GetDecompressor(temporary.streamStateType, available))
            d->DestroyStreamState(temporary.streamState);
        temporary.streamState = nullptr;
    }
    temporary.input.swap(t_Input);
    if (code == 0)
        *bytesRead = info.uncompressedSize;
    return code == 0 || code == 1;
}

ArchiveBlockCacheEntry* ArchiveStorageReader::FindCachedBlock(size_t block, uint64_t offsetInBlock)
{
    std::unique_lock<std::mutex> lock(m_CacheMutex);
    bool streamed = IsStreamed(static_cast<uint32_t>(block));
    for (ArchiveBlockCacheEntry* entry : m_Cache)
    {
        if (entry->blockIndex != block)
            continue;
        if (!streamed)
        {
            entry->readerCount.fetch_add(1);
            lock.unlock();
            for (int spin = 0; entry->busy.load(std::memory_order_acquire) != 0; ++spin)
            {
                if (spin < 64)
                    std::this_thread::yield();
                else
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            lock.lock();
            if (entry->blockIndex == ArchiveBlockCacheEntry::kNoBlock)
            {
                entry->readerCount.fetch_sub(1);
                return nullptr;
            }
            entry->stamp = m_NextStamp++;
            return entry;
        }
        int32_t expected = 0;
        if (!entry->busy.compare_exchange_strong(expected, 1))
            continue;
        if (entry->windowStart <= offsetInBlock && uint64_t(entry->windowStart) + entry->windowLength >= offsetInBlock)
        {
            entry->readerCount.fetch_add(1);
            entry->stamp = m_NextStamp++;
            return entry;
        }
        entry->busy.store(0, std::memory_order_release);
    }
    return nullptr;
}

ArchiveBlockCacheEntry* ArchiveStorageReader::AcquireCachedBlock(size_t block, int& outCode)
{
    ArchiveBlockCacheEntry* chosen = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_CacheMutex);
        for (ArchiveBlockCacheEntry* entry : m_Cache)
        {
            int32_t expected = 0;
            if (!entry->busy.compare_exchange_strong(expected, 1))
                continue;
            if (entry->readerCount.load() != 0)
            {
                entry->busy.store(0, std::memory_order_release);
                continue;
            }
            if (!chosen || entry->stamp < chosen->stamp)
            {
                if (chosen)
                    chosen->busy.store(0, std::memory_order_release);
                chosen = entry;
            }
            else
                entry->busy.store(0, std::memory_order_release);
        }
        if (!chosen)
        {
            chosen = new ArchiveBlockCacheEntry();
            m_Cache.push_back(chosen);
        }
        AssignCachedBlock(chosen, static_cast<uint32_t>(block));
        chosen->readerCount.store(1);
    }
    bool streamed = IsStreamed(static_cast<uint32_t>(block));
    outCode = streamed ? DecompressStreamedChunk(chosen, kStreamChunkSize) : DecompressWholeBlock(chosen);
    if (outCode < 0 || (outCode == 1 && !streamed))
    {
        std::lock_guard<std::mutex> lock(m_CacheMutex);
        AssignCachedBlock(chosen, ArchiveBlockCacheEntry::kNoBlock);
        chosen->readerCount.fetch_sub(1);
        chosen->busy.store(0, std::memory_order_release);
        return nullptr;
    }
    if (!streamed)
        chosen->busy.store(0, std::memory_order_release);
    return chosen;
}

void ArchiveStorageReader::ReleaseCachedBlock(ArchiveBlockCacheEntry* entry)
{
    bool streamed = entry->blockIndex != ArchiveBlockCacheEntry::kNoBlock && IsStreamed(entry->blockIndex);
    entry->readerCount.fetch_sub(1);
    if (streamed)
        entry->busy.store(0, std::memory_order_release);
}

bool ArchiveStorageReader::ReadBlockPart(size_t block, uint64_t offsetInBlock, uint64_t size, void* destination, uint64_t* bytesRead)
{
    *bytesRead = 0;
    if (BlockType(static_cast<uint32_t>(block)) == kCompressionNone && !IsStreamed(static_cast<uint32_t>(block)))
        return ReadStoredBytes(m_StoredStarts[block] + offsetInBlock, size, destination, bytesRead);
    if (BlockType(static_cast<uint32_t>(block)) == kCompressionNone && m_BlocksInfo.blocks[block].compressedSize == m_BlocksInfo.blocks[block].uncompressedSize)
        return ReadStoredBytes(m_StoredStarts[block] + offsetInBlock, size, destination, bytesRead);

    int code = 0;
    ArchiveBlockCacheEntry* entry = FindCachedBlock(block, offsetInBlock);
    if (!entry)
        entry = AcquireCachedBlock(block, code);
    if (!entry)
        return code >= 0;
    uint8_t* out = static_cast<uint8_t*>(destination);
    uint64_t copied = 0;
    code = 0;
    while (copied < size)
    {
        uint64_t p = offsetInBlock + copied;
        uint64_t windowEnd = uint64_t(entry->windowStart) + entry->windowLength;
        if (p >= entry->windowStart && p < windowEnd)
        {
            uint64_t n = std::min(size - copied, windowEnd - p);
            memcpy(out + copied, entry->output + (p - entry->windowStart), static_cast<size_t>(n));
            copied += n;
            continue;
        }
        code = DecompressStreamedChunk(entry, kStreamChunkSize);
        if (code != 0 || entry->windowLength == 0)
            break;
    }
    if (code < 0)
    {
        // The stream state is no longer usable: make the entry start over.
        std::lock_guard<std::mutex> lock(m_CacheMutex);
        AssignCachedBlock(entry, ArchiveBlockCacheEntry::kNoBlock);
    }
    ReleaseCachedBlock(entry);
    *bytesRead = copied;
    return code >= 0;
}

bool ArchiveStorageReader::ParseDirectoryFromFile(IFile* file)
{
    FileSystemEntry entry = MakeFileEntryForIFile(file, false);
    FileAccessor accessor;
    if (!accessor.Open(entry, kFileOpenRead, 0))
        return false;
    accessor.Seek(0, kFileSeekBegin);
    ArchiveStorageNodes nodes;
    if (ReadArchiveDirectory(accessor, m_Header, nodes) != 0)
        return false;
    m_Nodes.swap(nodes);
    return true;
}

void ArchiveStorageReader::FeedLegacyDirectory(uint64_t offset, const void* bytes, uint64_t count)
{
    std::lock_guard<std::mutex> lock(m_LegacyMutex);
    if (IsDirectoryComplete())
        return;
    if (offset == 0 && !m_LegacyDirectoryBuffer)
    {
        SingleBlockMemoryFileData* data = new SingleBlockMemoryFileData(const_cast<void*>(bytes), count, false);
        MemoryFile file(data, kFileOpenRead);
        data->Release();
        if (ParseDirectoryFromFile(&file))
        {
            m_DirectoryComplete.store(true, std::memory_order_release);
            return;
        }
    }
    if (!m_LegacyDirectoryBuffer)
        m_LegacyDirectoryBuffer = new MemoryFile(nullptr, kFileOpenReadWrite);
    if (offset == m_LegacyDirectoryBuffer->Size())
    {
        uint64_t written = 0;
        m_LegacyDirectoryBuffer->WriteAt(offset, count, bytes, &written);
        if (ParseDirectoryFromFile(m_LegacyDirectoryBuffer))
        {
            m_DirectoryComplete.store(true, std::memory_order_release);
            delete m_LegacyDirectoryBuffer;
            m_LegacyDirectoryBuffer = nullptr;
        }
    }
}

bool ArchiveStorageReader::GetNodeFileRange(const ArchiveStorageNode& node, std::string& outPath, uint64_t& outOffset, uint64_t& outSize)
{
    std::string underlyingPath;
    uint64_t underlyingOffset = 0, underlyingSize = 0;
    FileSystemEntry entry(m_ArchiveEntry);
    if (m_LegacySizeFieldSkip || !entry.GetUnderlyingFileRange(underlyingPath, underlyingOffset, underlyingSize))
        return false;
    size_t first, last;
    if (!FindBlockIndex(node.offset, first))
        return false;
    if (!FindBlockIndex(node.offset + (node.size ? node.size - 1 : 0), last))
        return false;
    for (size_t i = first; i <= last; ++i)
        if (BlockType(static_cast<uint32_t>(i)) != kCompressionNone)
            return false;
    outPath = underlyingPath;
    outOffset = underlyingOffset + m_DataStart + node.offset + (m_StoredStarts[first] - m_UncompressedStarts[first]);
    outSize = node.size;
    return true;
}

// ---------------------------------------------------------------------------
// ArchiveReadFile

ArchiveReadFile::ArchiveReadFile(ArchiveStorageReader* reader, const ArchiveStorageNode* node)
    : m_Reader(nullptr), m_PendingReader(reader), m_Node(node), m_Position(0)
{
}

ArchiveReadFile::~ArchiveReadFile() { Close(); }

bool ArchiveReadFile::Open()
{
    if (!m_PendingReader)
        return false;
    m_PendingReader->AddRef();
    if (!m_PendingReader->AcquireFile(true))
    {
        m_PendingReader->ReleaseFile();
        m_PendingReader->Release();
        return false;
    }
    m_Reader = m_PendingReader;
    m_Position = 0;
    return true;
}

bool ArchiveReadFile::Close()
{
    if (m_Reader)
    {
        m_Reader->ReleaseFile();
        m_Reader->Release();
    }
    m_Reader = nullptr;
    m_PendingReader = nullptr;
    return true;
}

bool ArchiveReadFile::ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    if (bytesRead)
        *bytesRead = 0;
    if (!m_Reader || position > m_Node->size)
        return false;
    uint64_t n = std::min(size, m_Node->size - position);
    if (n == 0)
    {
        m_Position = position;
        return true;
    }
    uint64_t got = 0;
    bool ok = m_Reader->Read(m_Node->offset + position, n, buffer, &got);
    m_Position = position + (ok ? got : 0);
    if (bytesRead)
        *bytesRead = ok ? got : 0;
    return ok;
}

bool ArchiveReadFile::Read(uint64_t size, void* buffer, uint64_t* bytesRead) { return ReadAt(m_Position, size, buffer, bytesRead); }

bool ArchiveReadFile::Seek(int64_t offset, int32_t origin)
{
    int64_t size = static_cast<int64_t>(Size());
    int64_t target;
    switch (origin)
    {
        case kFileSeekBegin: target = offset; break;
        case kFileSeekCurrent: target = static_cast<int64_t>(m_Position) + offset; break;
        case kFileSeekEnd: target = size - offset; break; // counts back from the end
        default: return false;
    }
    if (target < 0 || target > size)
        return false;
    m_Position = static_cast<uint64_t>(target);
    return true;
}
