#include "Runtime/AssetBundles/AssetBundleRecompressOperation.h"

#include <algorithm>
#include <vector>

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleArchive.h"
#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"

namespace
{
core::string NormalizedAbsolute(const core::string& path)
{
    core::string p(path);
    ConvertSeparatorsToForward(p);
    const std::string absolute = GetFileSystem().ToAbsolutePath(p.c_str());
    return NormalizePathName(core::string(absolute.c_str()));
}
} // namespace

AssetBundleRecompressOperation::AssetBundleRecompressOperation(MemLabelIdentifier label, const core::string& input, const core::string& output,
                                                               uint32_t compression, int32_t level, uint32_t blockSize, uint32_t expectedCRC)
    : AsyncOperation(label), m_InputPath(input), m_OutputPath(output), m_TemporaryPath(output + ".tmp"), m_ExpectedCRC(expectedCRC),
      m_Compression(compression), m_Level(level), m_BlockSize(blockSize)
{
    m_Job.function = &JobEntry;
    m_Job.userData = this;
}

AssetBundleRecompressOperation::~AssetBundleRecompressOperation()
{
    delete m_Converter;
}

void AssetBundleRecompressOperation::SetPriority(int priority) { SetPrioritizedJobPriority(m_Job, priority); }

void AssetBundleRecompressOperation::Schedule()
{
    if (GetBackgroundJobQueue() == nullptr)
        InitializeJobSystem();
    Retain();
    GetBackgroundJobQueue()->SchedulePrioritizedJob(m_Job);
}

void AssetBundleRecompressOperation::JobEntry(void* self)
{
    auto* op = static_cast<AssetBundleRecompressOperation*>(self);
    op->Run();
    op->Release();
}

void AssetBundleRecompressOperation::CompletionEntry(void* self)
{
    auto* op = static_cast<AssetBundleRecompressOperation*>(self);
    op->InvokeCompletionEvent();
    op->Release();
}

int AssetBundleRecompressOperation::Precheck()
{
    const core::string input = NormalizedAbsolute(m_InputPath);
    if (AssetBundleManager* manager = GetAssetBundleManagerPtr())
    {
        std::vector<AssetBundle*> bundles;
        manager->GetAllAssetBundles(bundles);
        for (AssetBundle* bundle : bundles)
            if (bundle->m_Archive != nullptr &&
                NormalizedAbsolute(core::string(bundle->m_Archive->GetArchiveEntry().path)) == input)
                return kAssetBundleRecompressionInUse;
    }
    FileSystemEntry entry(m_InputPath.c_str());
    if (!entry.Exists())
        return 0;
    ArchiveStorageReader* reader = new ArchiveStorageReader();
    if (reader->Initialize(entry, 0, true, false) != 0)
    {
        reader->Release();
        return kAssetBundleRecompressionHeaderUnreadable;
    }
    reader->ReleaseFile();
    int code = 0;
    PersistentManager* pm = GetPersistentManager();
    if (reader->IsDirectoryComplete() && pm != nullptr)
    {
        reader->SetMountPrefix(std::string(GetArchiveMountName(*reader).c_str()));
        for (const ArchiveStorageNode& node : reader->GetNodes())
            if ((node.flags & kArchiveNodeSerializedFile) && pm->IsStreamNameLoaded(GetArchiveEntryPath(*reader, node.path)))
                code = kAssetBundleRecompressionInUse;
    }
    reader->Release();
    return code;
}

void AssetBundleRecompressOperation::Abort()
{
    delete m_Converter;
    m_Converter = nullptr;
    FileSystemEntry temporary(m_TemporaryPath.c_str());
    if (temporary.Exists())
        temporary.Delete(false);
}

bool AssetBundleRecompressOperation::OnArchiveHeaderRead(ArchiveStorageConverter* converter, ArchiveStorageReader*)
{
    if (!converter->BeginConversion(m_TemporaryPath.c_str(), m_Compression, m_BlockSize, m_Level))
    {
        SetResult(kAssetBundleLoadFailedDecompression);
        return false;
    }
    return true;
}

bool AssetBundleRecompressOperation::OnArchiveDirectoryRead(ArchiveStorageConverter*, ArchiveStorageReader* source)
{
    if (HasSerializedFileEntry(source))
        return true;
    SetResult(kAssetBundleLoadNotValid);
    return false;
}

void AssetBundleRecompressOperation::Run()
{
    if (int code = Precheck())
    {
        SetResult(code);
        return;
    }
    {
        FileAccessor input;
        if (!input.OpenPath(m_InputPath.c_str(), kFileOpenRead))
        {
            SetResult(kAssetBundleLoadFailedRead);
            return;
        }
        // The whole input is read before anything is replaced, so the output may be the input.
        std::vector<uint8_t> buffer(size_t(std::min<uint64_t>(std::max<uint64_t>(input.Size(), 1), kAssetBundleReadBufferSize)));
        for (;;)
        {
            uint64_t got = 0;
            if (!input.Read(buffer.size(), buffer.data(), &got) || got == 0)
                break;
            if (m_Converter == nullptr)
                m_Converter = new ArchiveStorageConverter(this, false);
            if (m_Converter->ProcessData(buffer.data(), got) < 0)
            {
                SetResult(kAssetBundleLoadFailedDecompression);
                Abort();
                SetResult(kAssetBundleLoadFailedRead);
                return;
            }
            m_Progress.store(std::min(m_Converter->GetProgress(), 0.99f));
        }
    }
    bool finished = false;
    if (m_Converter != nullptr)
    {
        finished = m_Converter->EndConversion(&m_ComputedCRC);
        delete m_Converter;
        m_Converter = nullptr;
    }
    if (finished && m_ExpectedCRC != 0)
    {
        // Copied blocks carry no CRC of their own: the copy is read back.
        if (m_ComputedCRC == 0)
        {
            ArchiveStorageReader* reader = new ArchiveStorageReader();
            FileSystemEntry copy(m_TemporaryPath.c_str());
            if (reader->Initialize(copy, 0, true, false) == 0)
            {
                m_ComputedCRC = ComputeArchiveDataCRC(*reader);
                reader->ReleaseFile();
            }
            reader->Release();
        }
        if (m_ComputedCRC != m_ExpectedCRC)
        {
            Abort();
            SetResult(kAssetBundleLoadInvalidCRC);
            return;
        }
    }
    if (!finished)
    {
        Abort();
        SetResult(kAssetBundleLoadFailedDecompression);
        return;
    }
    if (int code = Precheck())
    {
        Abort();
        SetResult(code);
        return;
    }
    // One rename replaces the old output (or creates it): there is no
    // moment without a complete output file.
    const std::string from = GetFileSystem().ToAbsolutePath(m_TemporaryPath.c_str());
    const std::string to = GetFileSystem().ToAbsolutePath(m_OutputPath.c_str());
    if (std::rename(from.c_str(), to.c_str()) != 0)
    {
        FileSystemEntry output(m_OutputPath.c_str());
        if (output.Exists() && output.IsDirectory())
        {
            Abort();
            SetResult(kAssetBundleFailedDeleteRecompressionTarget);
            return;
        }
        FileSystemEntry temporary(m_TemporaryPath.c_str());
        if (!MoveFileOrDirectory(temporary, output, kCopyDeleteDestinationFirst))
        {
            Abort();
            SetResult(kAssetBundleLoadInternalError);
            return;
        }
    }
    m_Progress.store(1.0f);
    Retain();
    GetBackgroundJobQueue()->ScheduleMainThreadJob(&CompletionEntry, this);
}

AssetBundleRecompressOperation* RecompressAssetBundleAsync(const core::string& input, const core::string& output, uint32_t compression,
                                                           int32_t level, uint32_t blockSize, uint32_t expectedCRC, int priority,
                                                           core::string& outError)
{
    if (compression != kCompressionNone && compression != kCompressionLz4)
    {
        outError = Format("The selected Compression Method %d cannot be used for Recompression", int(compression));
        return nullptr;
    }
    auto* op = AsyncOperation::Create<AssetBundleRecompressOperation>(kMemDefault, input, output, compression, level, blockSize, expectedCRC);
    op->SetPriority(priority);
    op->Schedule();
    return op;
}
