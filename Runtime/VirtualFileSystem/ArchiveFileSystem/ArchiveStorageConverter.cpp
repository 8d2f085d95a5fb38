#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageConverter.h"

#include "Runtime/Threads/Thread.h"
#include "Runtime/VirtualFileSystem/IFile.h"
#include "Runtime/VirtualFileSystem/Internal/VfsLog.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFile.h"

#include <algorithm>

static const char* kConverterSource = "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageConverter";

ArchiveStorageConverter::ArchiveStorageConverter(IArchiveStorageConverterListener* listener, bool useWorker)
    : m_Listener(listener), m_Input(new RingBufferMemoryFileData()), m_BytesReceived(0), m_InputConsumed(0), m_InputFile(nullptr), m_SourceInputFile(nullptr), m_Source(nullptr),
      m_BytesNeeded(0), m_Processed(0), m_End(0), m_HeaderParsed(false), m_DirectoryAnnounced(false), m_ChunkSize(0), m_Worker(nullptr), m_WorkerPriority(kNormalPriority), m_UseWorker(useWorker),
      m_WorkerFailed(false), m_WorkerQuit(false), m_WorkerRunning(false)
{
    m_Input->SetUnbounded(true);
    m_Input->SetBlocking(useWorker);
    m_InputFile = new MemoryFile(m_Input, kFileOpenRead);
}

ArchiveStorageConverter::~ArchiveStorageConverter()
{
    m_Input->SetBlocking(false);
    StopWorker();
    m_PlainOutput.reset();
    m_Creator.reset();
    if (m_Source)
    {
        m_Source->ReleaseFile();
        m_Source->Release();
    }
    delete m_InputFile;
    m_Input->Release();
}

void ArchiveStorageConverter::StopWorker()
{
    m_WorkerQuit.store(true);
    if (m_Worker)
    {
        m_Worker->WaitForExit(true);
        delete m_Worker;
        m_Worker = nullptr;
    }
}

int ArchiveStorageConverter::ProcessData(const void* bytes, uint64_t size)
{
    if (m_WorkerFailed.load())
        return -1;
    uint64_t written = m_Input->Write(m_BytesReceived, size, bytes);
    if (written != size)
        return -1;
    m_BytesReceived += size;
    if (!m_UseWorker)
        return ProcessPending();
    if (m_WorkerFailed.load())
        return -1;
    if (!m_WorkerRunning.load())
    {
        m_WorkerRunning.store(true);
        m_Worker = new Thread();
        m_Worker->SetName("ArchiveConvert");
        if (!m_Worker->Run(&ArchiveStorageConverter::ConversionWorkerEntry, this))
        {
            delete m_Worker;
            m_Worker = nullptr;
            m_WorkerFailed.store(true);
            return -1;
        }
        m_Worker->SetPriority(m_WorkerPriority);
    }
    return 0;
}

void* ArchiveStorageConverter::ConversionWorkerEntry(void* self)
{
    static_cast<ArchiveStorageConverter*>(self)->ConversionWorker();
    return nullptr;
}

void ArchiveStorageConverter::SetThreadPriority(int priority)
{
    m_WorkerPriority = priority;
    if (m_Worker)
        m_Worker->SetPriority(priority);
}

void ArchiveStorageConverter::ConversionWorker()
{
    while (!m_WorkerQuit.load())
    {
        if (ProcessPending() == -1)
        {
            m_WorkerFailed.store(true);
            // Drop the input so that a downloader waiting for room is released.
            m_Input->SetBlocking(false);
            m_Input->SetUnbounded(true);
            m_Input->ReleaseUpTo(m_Input->GetSize());
            return;
        }
        Thread::YieldProcessor();
    }
}

int ArchiveStorageConverter::ReadSourceHeader()
{
    uint64_t received = m_Input->GetSize();
    while (m_BytesNeeded == 0)
    {
        if (received <= 12)
            return 1;
        MemoryFile* peek = new MemoryFile(m_Input, kFileOpenRead);
        FileSystemEntry entry = MakeFileEntryForIFile(peek, true);
        FileAccessor accessor;
        if (!accessor.Open(entry, kFileOpenRead, 0))
            return -1;
        ArchiveStorageHeader header;
        ArchiveStorageBlocksInfo blocks;
        int code = ReadArchiveSignature(accessor, header);
        if (code == 0)
        {
            if (header.signature == kArchiveSignatureWeb || header.signature == kArchiveSignatureRaw)
                code = ReadArchiveLegacyHeader(accessor, header, blocks);
            else
                code = ReadArchiveHeader(accessor, header);
        }
        if (code != 0)
            return code;
        m_BytesNeeded = GetBytesNeededForHeader(header);
        if (m_BytesNeeded == 0)
            return 1;
    }
    if (received < m_BytesNeeded)
        return 1;
    ArchiveStorageReader* reader = new ArchiveStorageReader();
    MemoryFile* file = new MemoryFile(m_Input, kFileOpenRead);
    FileSystemEntry entry = MakeFileEntryForIFile(file, true);
    int code = reader->Initialize(entry, 0, true, true);
    if (code != 0)
    {
        reader->Release();
        return code;
    }
    m_Source = reader;
    m_SourceInputFile = file;
    m_InputConsumed = 0;
    m_Processed.store(0);
    m_End = reader->GetDataSize();
    m_HeaderParsed.store(true);
    return 0;
}

int ArchiveStorageConverter::ProcessPending()
{
    if (!m_HeaderParsed.load())
    {
        int code = ReadSourceHeader();
        if (code != 0)
            return code;
        if (m_Listener && !m_Listener->OnSourceHeaderRead(this, m_Source))
            return -1;
    }
    if (!m_DirectoryAnnounced && m_Source->IsDirectoryComplete())
    {
        m_DirectoryAnnounced = true;
        if (m_Listener && !m_Listener->OnSourceDirectoryRead(this, m_Source))
            return -1;
    }
    if (m_PlainOutput)
    {
        if (m_TransferBuffer.size() != 65536)
            m_TransferBuffer.resize(65536);
        while (m_Processed.load() < m_End)
        {
            uint64_t processed = m_Processed.load();
            uint64_t want = std::min<uint64_t>(m_End - processed, m_TransferBuffer.size());
            uint64_t got = m_Input->Read(processed, want, m_TransferBuffer.data());
            if (got == 0)
                return 1;
            uint64_t put = 0;
            if (!m_PlainOutput->Write(got, m_TransferBuffer.data(), &put) || put != got)
                return -1;
            m_Processed.store(processed + got);
            m_InputConsumed = processed + got;
            m_Input->ReleaseUpTo(m_InputConsumed);
        }
        return 0;
    }
    if (m_Creator)
    {
        if (m_TransferBuffer.size() != m_ChunkSize)
            m_TransferBuffer.resize(m_ChunkSize);
        while (m_Processed.load() < m_End)
        {
            uint64_t processed = m_Processed.load();
            uint64_t want = std::min<uint64_t>(m_End - processed, m_ChunkSize);
            uint64_t got = 0;
            if (!m_Source->Read(processed, want, m_TransferBuffer.data(), &got))
                return -1;
            if (got == 0)
                return 1;
            if (!m_Creator->AddData(m_TransferBuffer.data(), got))
                return -1;
            m_Processed.store(processed + got);
            // The source is read strictly forward (blocks being decompressed
            // keep their own copy of what they read): input before the source's
            // read position is never needed again, so the downloader may reuse it.
            m_InputConsumed = static_cast<uint64_t>(m_SourceInputFile->GetPosition());
            m_Input->ReleaseUpTo(m_InputConsumed);
        }
        return 0;
    }
    return -1;
}

bool ArchiveStorageConverter::NeedsRecompression(uint32_t target) const
{
    if (!m_Source)
        return false;
    for (const ArchiveStorageBlock& block : m_Source->GetBlocksInfo().blocks)
        if ((block.flags & kArchiveBlockStreamed) && (block.flags & kArchiveBlockCompressionMask) != kCompressionNone)
            return true;
    for (const ArchiveStorageBlock& block : m_Source->GetBlocksInfo().blocks)
    {
        uint32_t type = block.flags & kArchiveBlockCompressionMask;
        if (target == kCompressionLz4 && (type == kCompressionLz4 || type == kCompressionLz4HC))
            continue;
        if (type != target)
            return true;
    }
    return false;
}

bool ArchiveStorageConverter::BeginConversion(const char* outputPath, uint32_t targetCompression, uint32_t chunkSize, int level)
{
    if (m_PlainOutput || m_Creator || !m_Source)
        return false;
    if (NeedsRecompression(targetCompression))
    {
        if (targetCompression != kCompressionNone && chunkSize == 0)
            return false;
        m_ChunkSize = targetCompression == kCompressionNone ? 65536 : chunkSize;
        std::unique_ptr<ArchiveStorageCreator> creator(new ArchiveStorageCreator());
        if (!creator->Initialize(outputPath, false))
        {
            VFS_LOG_ERROR(kConverterSource, "Failed to initialize storage creator for file: '%s'", outputPath);
            return false;
        }
        bool ok = targetCompression == kCompressionNone ? creator->BeginBlock(true, kCompressionNone, level, 4294967295ULL)
                                                        : creator->BeginBlock(false, targetCompression, level, chunkSize);
        if (!ok)
        {
            VFS_LOG_ERROR(kConverterSource, "Failed to write archive for %s file: '%s'", targetCompression == kCompressionNone ? "stream based" : "block based",
                          outputPath);
            return false;
        }
        m_Creator = std::move(creator);
        if (m_UseWorker)
        {
            m_Input->SetUnbounded(false);
            uint32_t window = std::max<uint32_t>(3u * m_Source->GetReadAheadSize(), chunkSize);
            m_Input->SetMaxBlocks(uint64_t(window) * 2 / RingBufferMemoryFileData::kBlockSize + 2);
        }
        return true;
    }
    std::unique_ptr<FileAccessor> output(new FileAccessor());
    if (!output->OpenPath(outputPath, kFileOpenWrite, 0))
    {
        VFS_LOG_ERROR(kConverterSource, "Unable to open archive file for writing: '%s'", outputPath);
        return false;
    }
    m_PlainOutput = std::move(output);
    m_End = m_Source->GetHeader().size;
    return true;
}

bool ArchiveStorageConverter::EndConversion(uint32_t* outChecksum)
{
    m_Input->EndWrite();
    m_Input->SetBlocking(false);
    StopWorker();
    if (m_WorkerFailed.load() || ProcessPending() != 0)
        return false;
    if (m_PlainOutput)
    {
        bool closed = m_PlainOutput->Close();
        m_PlainOutput.reset();
        if (!closed)
        {
            VFS_LOG_ERROR(kConverterSource, "Failed to close archive file after conversion");
            return false;
        }
        if (outChecksum)
            *outChecksum = 0;
        return true;
    }
    if (!m_Creator || !m_Source->IsDirectoryComplete())
        return false;
    for (const ArchiveStorageNode& node : m_Source->GetNodes())
        m_Creator->AddNode(node.path.c_str(), node.flags, node.offset, node.size);
    bool ok = m_Creator->Finalize(outChecksum);
    return ok;
}

float ArchiveStorageConverter::GetProgress() const
{
    if (!m_HeaderParsed.load() || m_End == 0)
        return 0.0f;
    return static_cast<float>(m_Processed.load()) / static_cast<float>(m_End);
}

uint64_t ArchiveStorageConverter::GetSourceArchiveSize() const { return m_HeaderParsed.load() ? m_Source->GetHeader().size : 0; }

const ArchiveStorageNodes* ArchiveStorageConverter::GetSourceDirectory() const
{
    return m_HeaderParsed.load() && m_Source->IsDirectoryComplete() ? &m_Source->GetNodes() : nullptr;
}

uint64_t ArchiveStorageConverter::GetMaxConvertedSize() const
{
    if (!m_HeaderParsed.load())
        return 0;
    uint64_t size = m_End + GetArchiveHeaderLength(m_Source->GetHeader()) + 20 + 10 * m_Source->GetBlocksInfo().blocks.size() + 4;
    for (const ArchiveStorageNode& node : m_Source->GetNodes())
        size += 21 + node.path.size();
    return size;
}
