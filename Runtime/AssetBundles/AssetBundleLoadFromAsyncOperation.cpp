#include "Runtime/AssetBundles/AssetBundleLoadFromAsyncOperation.h"

#include <algorithm>
#include <vector>

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleArchive.h"
#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/Caching/CachingManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/AssetBundleFileSystem/AssetBundleFileSystem.h"
#include "Runtime/VirtualFileSystem/ManagedStreamFile.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileSystem.h"

namespace
{
const char* const kResultFormats[] = {
    "",
    "Cancelled loading AssetBundle '%s'.",
    "AssetBundle '%s' has invalid crc!",
    "Failed to initialize cache for the AssetBundle '%s'.",
    "The '%s' file is not a valid AssetBundle.",
    "The AssetBundle '%s' can't be loaded because it doesn't have serialized data.",
    "The AssetBundle '%s' can't be loaded because it was not built with the right version or build target.",
    "The AssetBundle '%s' can't be loaded because another AssetBundle with the same files is already loaded.",
    "Failed to read data for the AssetBundle '%s'.",
    "Failed to decompress data for the AssetBundle '%s'.",
    "The AssetBundle '%s' can't be loaded because of internal error.",
    "Failed to delete the target of a Recompression operation '%s' ahead of swapping temp file (it may be locked or in use).",
};

const char* kLoadSource = "Modules/AssetBundle/Public/AssetBundleLoadFromAsyncOperation";

// The serialized-file entries of an archive as mounted paths.
std::vector<core::string> SerializedFilePaths(const ArchiveStorageReader& reader)
{
    std::vector<core::string> paths;
    for (const ArchiveStorageNode& node : reader.GetNodes())
        if (node.flags & kArchiveNodeSerializedFile)
            paths.push_back(GetArchiveEntryPath(reader, node.path));
    return paths;
}

// A file that stores no type trees must match this build's class and script
// layouts; files with type trees are read through them.
bool CheckTypeHashes(SerializedFile& file, const core::string& displayName, core::string& message)
{
    if (file.HasTypeTrees())
        return true;
    BuildSettings* settings = GetBuildSettingsPtr();
    if (settings == nullptr)
        return true;
    for (const StoredType& stored : file.GetTypes())
    {
        if (stored.type == nullptr || IsClassRemapped(stored.type))
            continue;
        const bool script = stored.scriptTypeIndex >= 0 || IsScriptObjectClass(stored.type);
        Hash128 expected;
        if (script)
        {
            Hash128 key;
            std::copy(stored.scriptID, stored.scriptID + 4, key.hashData.u32);
            expected = settings->GetScriptHash(key);
        }
        else
            expected = settings->GetRuntimeClassHash(stored.type);
        if (!std::equal(expected.hashData.u32, expected.hashData.u32 + 4, stored.typeSignature))
        {
            message = script ? Format("The AssetBundle '%s' could not be loaded because it references scripts that are not compatible with the "
                                      "currently loaded ones. Rebuild the AssetBundle to fix this error.",
                                      displayName.c_str())
                             : Format("The AssetBundle '%s' could not be loaded because it contains run-time classes of incompatible "
                                      "version. Rebuild the AssetBundle to fix this error.",
                                      displayName.c_str());
            return false;
        }
    }
    return true;
}

// Forwards to a stream the operation keeps; closing the file leaves the stream held.
class BorrowedManagedStream : public IManagedStream
{
public:
    explicit BorrowedManagedStream(IManagedStream* stream) : m_Stream(stream) {}
    bool IsValid() override { return m_Stream->IsValid(); }
    bool HasReadMethod() override { return m_Stream->HasReadMethod(); }
    bool HasSeekMethod() override { return m_Stream->HasSeekMethod(); }
    bool HasSizeMethod() override { return m_Stream->HasSizeMethod(); }
    uint8_t* CreateBuffer(int32_t size) override { return m_Stream->CreateBuffer(size); }
    bool Read(int32_t count, int32_t* bytesRead) override { return m_Stream->Read(count, bytesRead); }
    bool Seek(int64_t offset, int32_t origin, int64_t* position) override { return m_Stream->Seek(offset, origin, position); }
    bool GetSize(int64_t* size) override { return m_Stream->GetSize(size); }
    void Release() override {}

private:
    IManagedStream* m_Stream;
};
} // namespace

const char* GetAssetBundleLoadResultFormat(int code)
{
    if (code >= 0 && code < int(sizeof(kResultFormats) / sizeof(kResultFormats[0])))
        return kResultFormats[code];
    return kResultFormats[kAssetBundleLoadInternalError];
}

bool AssetBundleLoadResultHolder::SetResult(int code, const core::string& displayName, const char* message)
{
    int expected = 0;
    if (code == 0 || !m_Result.compare_exchange_strong(expected, code, std::memory_order_acq_rel))
        return false;
    Mutex::AutoLock lock(m_MessageMutex);
    m_Message = message != nullptr ? core::string(message) : Format(GetAssetBundleLoadResultFormat(code), displayName.c_str());
    return true;
}

core::string AssetBundleLoadResultHolder::GetResultMessage()
{
    Mutex::AutoLock lock(m_MessageMutex);
    return m_Message;
}

// ---------------------------------------------------------------- base

AssetBundleLoadFromAsyncOperation::AssetBundleLoadFromAsyncOperation(MemLabelIdentifier label)
    : PreloadManagerOperation(label), m_DisplayName("<no name>")
{
    Retain();
}

AssetBundleLoadFromAsyncOperation::~AssetBundleLoadFromAsyncOperation()
{
    DestroyArchive();
    if (!m_ConversionFolder.empty())
        GetFileSystem().DeletePath(m_ConversionFolder.c_str(), true);
    if (m_RetainsMemoryFileSystem)
        GetFileSystem().ReleaseMemoryFileSystem();
}

void AssetBundleLoadFromAsyncOperation::DestroyArchive()
{
    if (m_Archive != nullptr)
    {
        m_Archive->Release();
        m_Archive = nullptr;
    }
}

bool AssetBundleLoadFromAsyncOperation::IsDone()
{
    return GetResult() != 0 || PreloadManagerOperation::IsDone();
}

void AssetBundleLoadFromAsyncOperation::IntegrateMainThread()
{
    if (!CreateAssetBundleFromArchive())
        LogResult();
}

void AssetBundleLoadFromAsyncOperation::Cancel() { SetResult(kAssetBundleLoadCancelled); }

AssetBundle* AssetBundleLoadFromAsyncOperation::GetAssetBundle() const
{
    const int32_t id = GetBundleInstanceID();
    Object* o = id != 0 ? Object::IDToPointer(id) : nullptr;
    return o != nullptr && o->Is<AssetBundle>() ? static_cast<AssetBundle*>(o) : nullptr;
}

int AssetBundleLoadFromAsyncOperation::OpenArchive(const FileSystemEntry& entry, uint64_t start, bool pathFile)
{
    DestroyArchive();
    ArchiveStorageReader* reader = new ArchiveStorageReader();
    m_Archive = reader;
    if (reader->Initialize(entry, start, pathFile, true) != 0)
    {
        DestroyArchive();
        return -1;
    }
    if (!reader->IsDirectoryComplete() || reader->HasStreamedCompressedBlocks())
    {
        reader->ReleaseFile();
        DestroyArchive();
        return 1;
    }
    if (!VerifyCRC())
    {
        reader->ReleaseFile();
        DestroyArchive();
        return -1;
    }
    reader->ReleaseFile();
    return 0;
}

int AssetBundleLoadFromAsyncOperation::OpenArchiveAtPath(const core::string& path, uint64_t start)
{
    FileSystemEntry entry(path.c_str());
    return OpenArchive(entry, start, true);
}

bool AssetBundleLoadFromAsyncOperation::VerifyCRC()
{
    if (m_Archive == nullptr)
        return false;
    if (m_ExpectedCRC == 0)
        return true;
    const uint32_t crc = ComputeArchiveDataCRC(*m_Archive);
    if (crc == m_ExpectedCRC)
        return true;
    const core::string message = Format("CRC Mismatch. Provided %x, calculated %x from data. Will not load AssetBundle '%s'", m_ExpectedCRC, crc,
                                        m_DisplayName.c_str());
    SetResult(kAssetBundleLoadInvalidCRC, message.c_str());
    return false;
}

bool AssetBundleLoadFromAsyncOperation::CreateAssetBundleFromArchive()
{
    if (GetResult() != 0)
    {
        DestroyArchive();
        return false;
    }
    if (m_Archive == nullptr)
        return false;
    ArchiveStorageReader& reader = *m_Archive;
    reader.SetMountPrefix(std::string(GetArchiveMountName(reader).c_str()));
    const std::vector<core::string> paths = SerializedFilePaths(reader);
    if (paths.empty())
    {
        SetResult(kAssetBundleLoadNoSerializedData);
        return false;
    }
    PersistentManager* pm = GetPersistentManager();
    if (pm == nullptr)
    {
        SetResult(kAssetBundleLoadInternalError);
        return false;
    }

    pm->Lock();
    for (const core::string& path : paths)
        if (pm->IsStreamNameLoaded(path))
        {
            pm->Unlock();
            SetResult(kAssetBundleLoadAlreadyLoaded);
            return false;
        }
    GetAssetBundleFileSystem()->MountArchiveReader(&reader);
    auto fail = [&](size_t opened, const char* message) {
        for (size_t i = 0; i < opened; ++i)
            pm->UnloadStream(paths[i], true);
        GetAssetBundleFileSystem()->UnmountArchiveReader(&reader);
        pm->Unlock();
        SetResult(kAssetBundleLoadNotCompatible, message);
        return false;
    };
    for (size_t i = 0; i < paths.size(); ++i)
        if (!pm->LoadStreamAt(paths[i], paths[i], 0))
            return fail(i, nullptr);
    for (const core::string& path : paths)
    {
        core::string message;
        SerializedFile* file = pm->GetFileForPath(path, PersistentManager::kMutexLock);
        if (file != nullptr && !CheckTypeHashes(*file, m_DisplayName, message))
            return fail(paths.size(), message.c_str());
    }
    pm->Unlock();

    AssetBundle* bundle = nullptr;
    for (int64_t localID = 1; localID <= 2 && bundle == nullptr; ++localID)
        if (pm->GetObjectTypeForFileAndLocalID(paths[0], localID) == AssetBundle::GetTypeStatic())
        {
            Object* loaded = LoadObjectFromPersistentManager(pm->GetInstanceIDForFileAndLocalID(paths[0], localID));
            if (loaded != nullptr && loaded->Is<AssetBundle>())
                bundle = static_cast<AssetBundle*>(loaded);
            break;
        }
    if (bundle == nullptr)
    {
        bundle = Object::Produce<AssetBundle>(kMemBaseObject);
        bundle->Reset();
        bundle->AwakeFromLoad(AwakeFromLoadMode(4));
        bundle->m_RuntimeCompatibility = 0;
    }
    bundle->m_Archive = m_Archive;
    m_Archive = nullptr;
    bundle->m_ConversionFolder = m_ConversionFolder;
    m_ConversionFolder = core::string();
    // The bundle's unload gives back the in-memory file system's use with the folder.
    if (!bundle->m_ConversionFolder.empty())
        m_RetainsMemoryFileSystem = false;

    if (bundle->m_RuntimeCompatibility == 0)
    {
        const core::string message = Format("The AssetBundle '%s' could not be loaded because it is not compatible with this newer version "
                                            "of the Quelt runtime. Rebuild the AssetBundle to fix this error.",
                                            m_DisplayName.c_str());
        SetResult(kAssetBundleLoadNotCompatible, message.c_str());
        UnloadAssetBundle(*bundle, true);
        return false;
    }
    GetAssetBundleManager().RegisterAssetBundle(*bundle);
    m_BundleInstanceID.store(bundle->GetInstanceID(), std::memory_order_release);
    return true;
}

void AssetBundleLoadFromAsyncOperation::LogResult()
{
    const int code = GetResult();
    if (code == 0 || code == kAssetBundleLoadCancelled)
        return;
    const core::string message = GetResultMessage();
    DebugStringToFile(message.c_str(), kLoadSource, __LINE__, kError);
}

void AssetBundleLoadFromAsyncOperation::FinishLoad()
{
    if (!CreateAssetBundleFromArchive())
        LogResult();
    Release();
}

void AssetBundleLoadFromAsyncOperation::QueueAndRelease()
{
    GetPreloadManager().AddToQueue(this);
    Release();
}

// ---------------------------------------------------------------- conversion

AssetBundleLoadFromStreamAsyncOperation::AssetBundleLoadFromStreamAsyncOperation(MemLabelIdentifier label, bool inputBuffering)
    : AssetBundleLoadFromAsyncOperation(label), m_InputBuffering(inputBuffering)
{
}

AssetBundleLoadFromStreamAsyncOperation::~AssetBundleLoadFromStreamAsyncOperation()
{
    DestroyConverter();
    if (m_LockFile != nullptr)
    {
        m_LockFile->Close();
        delete m_LockFile;
        m_LockFile = nullptr;
    }
}

void AssetBundleLoadFromStreamAsyncOperation::DestroyConverter()
{
    Mutex::AutoLock lock(m_ConverterMutex);
    if (m_Converter != nullptr)
    {
        m_Converter->EndConversion(nullptr);
        delete m_Converter;
        m_Converter = nullptr;
    }
}

float AssetBundleLoadFromStreamAsyncOperation::GetProgress()
{
    if (GetBundleInstanceID() != 0)
        return 1.0f;
    return 0.1f * PreloadManagerOperation::GetProgress() + 0.9f * m_ConversionProgress.load(std::memory_order_relaxed);
}

void AssetBundleLoadFromStreamAsyncOperation::SetPriority(int priority)
{
    PreloadManagerOperation::SetPriority(priority);
    Mutex::AutoLock lock(m_ConverterMutex);
    if (m_Converter != nullptr)
        m_Converter->SetThreadPriority(priority);
}

void AssetBundleLoadFromStreamAsyncOperation::Cancel()
{
    // Every holder releases its own reference: the background job through
    // QueueAndRelease, the creator when it is done with the operation.
    CancelConversion();
}

void AssetBundleLoadFromStreamAsyncOperation::CancelConversion()
{
    SetResult(kAssetBundleLoadCancelled);
    DestroyConverter();
}

bool AssetBundleLoadFromStreamAsyncOperation::FeedConverter(const void* bytes, size_t count)
{
    Mutex::AutoLock lock(m_ConverterMutex);
    if (GetResult() != 0 || m_Archive != nullptr)
        return false;
    if (m_Converter == nullptr)
    {
        m_Converter = new ArchiveStorageConverter(this, m_InputBuffering);
        m_Converter->SetThreadPriority(GetPriority());
    }
    if (bytes != nullptr && count != 0 && m_Converter->ProcessData(bytes, count) < 0)
    {
        SetResult(kAssetBundleLoadFailedDecompression);
        return false;
    }
    m_ConversionProgress.store(m_Converter->GetProgress(), std::memory_order_relaxed);
    return true;
}

uint64_t AssetBundleLoadFromStreamAsyncOperation::GetConverterTotalSize()
{
    Mutex::AutoLock lock(m_ConverterMutex);
    return m_Converter != nullptr ? m_Converter->GetSourceArchiveSize() : 0;
}

bool AssetBundleLoadFromStreamAsyncOperation::OnArchiveHeaderRead(ArchiveStorageConverter* converter, ArchiveStorageReader* source)
{
    GetFileSystem().AcquireMemoryFileSystem();
    m_RetainsMemoryFileSystem = true;
    std::string base = "QueltAssetBundle";
    if (source != nullptr && source->IsDirectoryComplete() && !source->GetNodes().empty())
    {
        const std::string safe = SanitizeArchiveEntryName(source->GetNodes()[0].path);
        if (!safe.empty())
            base = safe;
    }
    const core::string folder = CreateUniqueTemporaryFolder(AppendPathName("mem:", base.c_str()), 100);
    if (folder.empty())
    {
        SetResult(kAssetBundleLoadFailedCache);
        return false;
    }
    m_ConversionFolder = folder;
    FileSystemEntry(folder.c_str()).SetFlags(3, 3);
    m_LockFile = new FileAccessor();
    const core::string lockPath = AppendPathName(folder, "__lock");
    if (!m_LockFile->OpenPath(lockPath.c_str(), kFileOpenWrite))
    {
        SetResult(kAssetBundleLoadFailedCache);
        return false;
    }
    m_LockFile->GetEntry().Lock(kFileLockExclusive, nullptr);
    const uint32_t compression = CachingManager::GetCompressionEnabled() ? kCompressionLz4 : kCompressionNone;
    const core::string dataPath = AppendPathName(folder, "__data");
    if (!converter->BeginConversion(dataPath.c_str(), compression, 0x20000, 1))
    {
        SetResult(kAssetBundleLoadFailedDecompression);
        return false;
    }
    return true;
}

bool AssetBundleLoadFromStreamAsyncOperation::OnArchiveDirectoryRead(ArchiveStorageConverter*, ArchiveStorageReader* source)
{
    if (HasSerializedFileEntry(source))
        return true;
    SetResult(kAssetBundleLoadNotValid);
    return false;
}

bool AssetBundleLoadFromStreamAsyncOperation::FinishConversion()
{
    if (GetResult() != 0 || m_Archive != nullptr)
        return false;
    bool converted = false;
    uint32_t computed = 0;
    {
        Mutex::AutoLock lock(m_ConverterMutex);
        if (m_Converter != nullptr)
        {
            converted = m_Converter->EndConversion(&computed);
            delete m_Converter;
            m_Converter = nullptr;
        }
    }
    if (!converted || m_ConversionFolder.empty())
    {
        SetResult(kAssetBundleLoadFailedDecompression);
        return false;
    }
    const core::string dataPath = AppendPathName(m_ConversionFolder, "__data");
    if (m_ExpectedCRC != 0)
    {
        if (computed == 0)
        {
            // Blocks were copied unchanged: the copy's data is read back and checked.
            const int opened = OpenArchiveAtPath(dataPath);
            DestroyArchive();
            if (opened != 0)
            {
                SetResult(kAssetBundleLoadFailedDecompression);
                return false;
            }
        }
        else if (computed != m_ExpectedCRC)
        {
            const core::string message = Format("CRC Mismatch. Provided %x, calculated %x from data. Will not load AssetBundle '%s'", m_ExpectedCRC,
                                                computed, m_DisplayName.c_str());
            SetResult(kAssetBundleLoadInvalidCRC, message.c_str());
            return false;
        }
        m_ExpectedCRC = 0;
    }
    if (OpenArchiveAtPath(dataPath) != 0)
    {
        SetResult(kAssetBundleLoadFailedDecompression);
        return false;
    }
    m_ConversionProgress.store(1.0f, std::memory_order_relaxed);
    return true;
}

// ---------------------------------------------------------------- sources

void AssetBundleLoadFromFileAsyncOperation::SetPath(const core::string& path, uint64_t offset)
{
    m_Path = path;
    m_Offset = offset;
    SetDisplayName(GetLastPathNameComponent(path));
}

void AssetBundleLoadFromFileAsyncOperation::ReadFileAndConvert()
{
    FileAccessor file;
    if (!file.OpenPath(m_Path.c_str(), kFileOpenRead))
        return;
    if (!file.Seek(int64_t(m_Offset), kFileSeekBegin))
        return;
    const uint64_t length = file.Size();
    std::vector<uint8_t> buffer(size_t(std::min<uint64_t>(std::max<uint64_t>(length, 1), kAssetBundleReadBufferSize)));
    for (;;)
    {
        uint64_t got = 0;
        if (!file.Read(buffer.size(), buffer.data(), &got) || got == 0)
        {
            FinishConversion();
            return;
        }
        if (!FeedConverter(buffer.data(), size_t(got)))
            return;
    }
}

AssetBundleLoadFromMemoryAsyncOperation::AssetBundleLoadFromMemoryAsyncOperation(MemLabelIdentifier label)
    : AssetBundleLoadFromStreamAsyncOperation(label, true)
{
    SetDisplayName("Memory");
}

AssetBundleLoadFromManagedStreamAsyncOperation::AssetBundleLoadFromManagedStreamAsyncOperation(MemLabelIdentifier label)
    : AssetBundleLoadFromStreamAsyncOperation(label, false)
{
    SetDisplayName("IO.Stream");
}

AssetBundleLoadFromManagedStreamAsyncOperation::~AssetBundleLoadFromManagedStreamAsyncOperation()
{
    if (m_Stream != nullptr)
    {
        m_Stream->Release();
        delete m_Stream;
    }
}

void AssetBundleLoadFromManagedStreamAsyncOperation::SetStream(IManagedStream* stream, uint32_t bufferSize)
{
    m_Stream = stream;
    m_BufferSize = bufferSize;
}

int AssetBundleLoadFromManagedStreamAsyncOperation::OpenStreamArchive()
{
    if (m_Stream == nullptr)
        return -1;
    FileSystemEntry entry = CreateManagedStreamFileEntry(new BorrowedManagedStream(m_Stream), int32_t(m_BufferSize));
    return OpenArchive(entry, 0, false);
}

void AssetBundleLoadFromManagedStreamAsyncOperation::ReadManagedStreamAndConvert()
{
    if (m_Stream == nullptr)
        return;
    FileAccessor file;
    if (!file.Open(CreateManagedStreamFileEntry(new BorrowedManagedStream(m_Stream), int32_t(m_BufferSize)), kFileOpenRead) ||
        !file.Seek(0, kFileSeekBegin))
    {
        SetResult(kAssetBundleLoadFailedRead);
        return;
    }
    const uint64_t length = file.Size();
    if (length == 0)
    {
        SetResult(kAssetBundleLoadFailedRead);
        return;
    }
    std::vector<uint8_t> buffer(size_t(std::min<uint64_t>(length, kAssetBundleReadBufferSize)));
    uint64_t total = 0;
    for (;;)
    {
        uint64_t got = 0;
        if (!file.Read(buffer.size(), buffer.data(), &got) || got == 0)
        {
            if (total == 0)
                SetResult(kAssetBundleLoadFailedRead);
            FinishConversion();
            return;
        }
        total += got;
        if (!FeedConverter(buffer.data(), size_t(got)))
            return;
    }
}
