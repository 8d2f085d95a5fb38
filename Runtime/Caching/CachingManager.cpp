#include "Runtime/Caching/CachingManager.h"

#include "Runtime/Allocator/RuntimeInitializeAndCleanup.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/Internal/VfsLog.h"
#include "Runtime/VirtualFileSystem/LocalFileSystem.h"

#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

static const char* kCachingSource = "Runtime/Misc/CachingManager";
static const char* kInfoFileName = "__info";

namespace
{
std::mutex g_ClockMutex;
std::function<int64_t()> g_Clock;
std::atomic<int32_t> g_NextCacheId{0};
std::mutex g_ManagerMutex;
CachingManager* g_Manager = nullptr;

std::string Join(const std::string& a, const std::string& b)
{
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    return a.back() == '/' ? a + b : a + "/" + b;
}

bool IsDirectory(const std::string& path)
{
    FileSystemEntry entry(path.c_str());
    return entry.IsExistingDirectory();
}

bool MakeDirectoryWithParents(const std::string& path)
{
    static std::mutex s_CreateMutex;
    std::lock_guard<std::mutex> lock(s_CreateMutex);
    return !path.empty() && CreateDirectoryRecursive(core::string(path.c_str()));
}

bool DeleteTree(const std::string& path)
{
    FileSystemEntry entry(path.c_str());
    return entry.handler && entry.Delete(true);
}

bool IsLocked(const std::string& path)
{
    FileSystemEntry entry(path.c_str());
    return entry.IsLocked();
}

bool ReadText(const std::string& path, std::string& out)
{
    FileAccessor accessor;
    if (!accessor.OpenPath(path.c_str(), kFileOpenRead))
        return false;
    uint64_t size = accessor.Size();
    if (size > (1u << 20))
        return false; // information files are a few lines long
    out.resize(static_cast<size_t>(size));
    uint64_t done = 0;
    while (done < size)
    {
        uint64_t got = 0;
        if (!accessor.Read(size - done, out.data() + done, &got) || got == 0)
            break;
        done += got;
    }
    out.resize(static_cast<size_t>(done));
    return true;
}

// One write of the whole text, with the backup-exclusion flags of cache files.
bool WriteTextFile(const std::string& path, const std::string& text)
{
    FileAccessor accessor;
    if (!accessor.OpenPath(path.c_str(), kFileOpenWrite))
        return false;
    accessor.GetEntry().SetFlags(10, 10);
    uint64_t written = 0;
    bool ok = accessor.Write(text.size(), text.data(), &written) && written == text.size();
    return accessor.Close() && ok;
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

bool ParseInt64(const std::string& text, int64_t& out)
{
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    long long value = strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end == text.c_str())
        return false;
    out = value;
    return true;
}

int32_t VersionOfFolder(const std::string& folder)
{
    const char* last = FileSystemEntry::GetLastPathNameComponent(folder.c_str());
    const char* at = strrchr(last, '@');
    if (!at)
        return 0;
    long value = strtol(at + 1, nullptr, 10);
    return value > INT32_MAX || value < INT32_MIN ? 0 : static_cast<int32_t>(value);
}

// Folder path -> total length of its own files, for every folder below `path`
// that holds files.
void ScanCacheFolder(const std::string& path, std::map<std::string, uint64_t>& out)
{
    FileEntryInfoList records;
    if (!GetFileSystem().Enumerate(path.c_str(), records, false, 0))
        return;
    uint64_t total = 0;
    for (FileEntryInfo& record : records)
    {
        if (record.isDirectory)
            ScanCacheFolder(record.path, out);
        else
            total += FileSystemEntry(record.path).Size();
    }
    if (total != 0)
        out[path] = total;
}
}

int64_t CachingNow()
{
    std::lock_guard<std::mutex> lock(g_ClockMutex);
    return g_Clock ? g_Clock() : static_cast<int64_t>(time(nullptr));
}

void SetCachingClockForTests(std::function<int64_t()> clock)
{
    std::lock_guard<std::mutex> lock(g_ClockMutex);
    g_Clock = std::move(clock);
}

std::string GetCachingRoot(const std::string& subPath, bool create)
{
    std::string library = GetFileSystem().GetLocalHandler()->GetLibraryFolder();
    if (library.empty())
        return std::string();
    std::string root = Join(library, "QueltCache");
    if (!subPath.empty() || create)
        root = Join(root, subPath);
    if (create && !IsDirectory(root) && !MakeDirectoryWithParents(root))
        return std::string();
    return root;
}

std::string GetCachingTempDirectory()
{
    std::string temp = GetCachingRoot("Temp", true);
    std::string result;
    if (!temp.empty())
        result = CreateTemporaryCacheDirectory(core::string((temp + "/").c_str()), 100).c_str();
    if (result.empty())
        VFS_LOG_ERROR(kCachingSource, "Failed to get Caching Temp directory!");
    return result;
}

uint64_t WriteEntryInfoFile(const std::string& folder, const std::vector<std::string>& fileNames)
{
    std::string text = "-1\n" + std::to_string(CachingNow()) + "\n" + std::to_string(fileNames.size()) + "\n";
    for (const std::string& name : fileNames)
        text += name + "\n";
    return WriteTextFile(Join(folder, kInfoFileName), text) ? text.size() : 0;
}

bool ReadEntryInfoFile(const std::string& folder, uint64_t& outTimestamp, std::vector<std::string>* outFileNames)
{
    std::string text;
    if (!ReadText(Join(folder, kInfoFileName), text))
        return false;
    std::vector<std::string> lines = SplitLines(text);
    int64_t marker = 0, timestamp = 0;
    if (lines.empty() || !ParseInt64(lines[0], marker) || marker >= 0)
        return false;
    if (lines.size() < 2 || !ParseInt64(lines[1], timestamp) || timestamp < 0)
        return false;
    outTimestamp = static_cast<uint64_t>(timestamp);
    if (!outFileNames)
        return lines.size() >= 3;
    int64_t count = 0;
    if (lines.size() < 3 || !ParseInt64(lines[2], count) || count < 0 || static_cast<uint64_t>(count) > lines.size() - 3)
        return false;
    outFileNames->assign(lines.begin() + 3, lines.begin() + 3 + count);
    return static_cast<uint64_t>(count) == lines.size() - 3;
}

// ---------------------------------------------------------------------------
// Cache

Cache::Cache()
    : m_RefCount(1), m_Id(g_NextCacheId.fetch_add(1)), m_ReadOnly(false), m_ExpirationTime(2147483647), m_BytesUsed(0), m_MaximumAvailableStorageSpace(0),
      m_MaximumAvailableStorageSpaceKept(0), m_Ready(false), m_ExpirationDelay(12960000), m_Stopping(false), m_IndexThread(nullptr)
{
}

Cache::~Cache()
{
    m_Stopping.store(true);
    StopIndexThread();
}

void Cache::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

void Cache::StopIndexThread()
{
    if (!m_IndexThread)
        return;
    m_IndexThread->WaitForExit(true);
    delete m_IndexThread;
    m_IndexThread = nullptr;
}

void Cache::SetName(const std::string& name)
{
    m_Name = name;
    m_Path = GetCachingRoot(name, false);
}

std::string Cache::GetPath(const char* relative, bool create)
{
    std::string path = Join(m_Path, relative ? relative : "");
    if (create && !IsDirectory(path) && !MakeDirectoryWithParents(path))
        return std::string();
    return path;
}

void Cache::SetMaximumAvailableStorageSpace(int64_t bytes)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    m_MaximumAvailableStorageSpace = m_MaximumAvailableStorageSpaceKept = bytes;
}

int64_t Cache::GetBytesUsed()
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    return m_BytesUsed;
}

void Cache::WaitUntilReady()
{
    while (!IsReady())
        Thread::Sleep(0.001);
}

void Cache::ReadIndex(bool rebuild)
{
    m_ExpirationTime.store(CachingNow() + m_ExpirationDelay);
    ReadCacheInfoFile();
    if (!rebuild)
    {
        m_Ready.store(true);
        return;
    }
    StopIndexThread();
    m_Ready.store(false);
    {
        std::lock_guard<std::recursive_mutex> lock(m_Mutex);
        m_BytesUsed = 0;
        m_Index.clear();
    }
    m_IndexThread = new Thread();
    m_IndexThread->SetName("ReadCacheIndex");
    if (!m_IndexThread->Run(&Cache::IndexThreadEntry, this))
    {
        delete m_IndexThread;
        m_IndexThread = nullptr;
        IndexThread(); // no thread: build the index here
    }
}

void Cache::ReadCacheInfoFile()
{
    std::string text;
    if (!ReadText(Join(m_Path, kInfoFileName), text))
        return;
    std::vector<std::string> lines = SplitLines(text);
    int64_t expiration = 0;
    if (!lines.empty() && ParseInt64(lines[0], expiration))
        m_ExpirationTime.store(expiration);
}

void Cache::WriteCacheInfoFile(bool update)
{
    if (m_ReadOnly || !IsDirectory(m_Path))
        return;
    if (update)
        m_ExpirationTime.store(CachingNow() + m_ExpirationDelay);
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    unsigned long long oldest = m_Index.empty() ? 0ULL : static_cast<unsigned long long>(m_Index.begin()->first);
    char text[96];
    snprintf(text, sizeof(text), "%llu\n%d\n%llu\n", static_cast<unsigned long long>(m_ExpirationTime.load()), 1, oldest);
    WriteTextFile(Join(m_Path, kInfoFileName), text);
}

void* Cache::IndexThreadEntry(void* self)
{
    static_cast<Cache*>(self)->IndexThread();
    return nullptr;
}

void Cache::IndexThread()
{
    std::map<std::string, uint64_t> folders;
    ScanCacheFolder(m_Path, folders);
    for (const auto& folder : folders)
    {
        if (m_Stopping.load() || (m_IndexThread && m_IndexThread->IsQuitSignaled()))
            break;
        AddEntry(folder.first, folder.second);
    }
    {
        std::lock_guard<std::recursive_mutex> lock(m_Mutex);
        WriteCacheInfoFile(false);
    }
    m_Ready.store(true, std::memory_order_release);
}

void Cache::AddEntry(const std::string& folder, uint64_t size)
{
    uint64_t timestamp = 0;
    if (!ReadEntryInfoFile(folder, timestamp, nullptr))
        timestamp = 0;
    int64_t now = CachingNow();
    if (timestamp >= 1 && static_cast<int64_t>(timestamp) < now - m_ExpirationDelay)
    {
        DeleteTree(folder);
        return;
    }
    CacheEntry entry;
    entry.path = folder;
    entry.size = size;
    entry.version = VersionOfFolder(folder);
    entry.timestamp = timestamp;
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    m_BytesUsed += static_cast<int64_t>(size);
    m_Index.emplace(timestamp, std::move(entry)); // after entries of the same time
}

uint64_t Cache::GetAvailableSpaceLocked()
{
    int64_t free = m_MaximumAvailableStorageSpace - m_BytesUsed;
    uint64_t available = free > 0 ? static_cast<uint64_t>(free) : 0;
    uint64_t disk = 0;
    if (!m_Path.empty() && IsDirectory(m_Path) && GetFileSystem().GetAvailableDiskSpace(m_Path.c_str(), disk))
        available = std::min(available, disk);
    return available;
}

uint64_t Cache::GetAvailableSpace()
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    return GetAvailableSpaceLocked();
}

bool Cache::FreeSpace(uint64_t bytes)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    uint64_t free = GetAvailableSpaceLocked();
    if (free >= bytes)
        return true;
    for (auto it = m_Index.begin(); it != m_Index.end() && free < bytes;)
    {
        const CacheEntry& entry = it->second;
        if (IsDirectory(entry.path) && m_InUse.find(entry.path) == m_InUse.end() && !IsLocked(entry.path) && DeleteTree(entry.path))
        {
            m_BytesUsed -= static_cast<int64_t>(entry.size);
            free += entry.size;
            it = m_Index.erase(it);
        }
        else
            ++it;
    }
    return free >= bytes;
}

void Cache::MarkInUse(const std::string& path)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    m_InUse.emplace(path, nullptr);
}

bool Cache::ReleaseInUse(const std::string& path)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    return m_InUse.erase(path) != 0;
}

bool Cache::ClearCache()
{
    if (m_ReadOnly)
    {
        std::lock_guard<std::recursive_mutex> lock(m_Mutex);
        m_BytesUsed = 0;
        m_Index.clear();
        return true;
    }
    if (m_IndexThread)
    {
        StopIndexThread();
        m_Ready.store(true);
    }
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    if (!m_InUse.empty())
        return false;
    if (IsDirectory(m_Path) && (IsLocked(m_Path) || !DeleteTree(m_Path)))
        return false;
    m_BytesUsed = 0;
    m_Index.clear();
    GetPath("", true);
    return true;
}

std::vector<CacheEntry> Cache::GetEntries()
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    std::vector<CacheEntry> entries;
    for (const auto& pair : m_Index)
        entries.push_back(pair.second);
    return entries;
}

// ---------------------------------------------------------------------------
// CachingManager

CachingManager& GetCachingManager()
{
    std::lock_guard<std::mutex> lock(g_ManagerMutex);
    if (!g_Manager)
    {
        g_Manager = new CachingManager();
        g_Manager->InitializeDefaultCache();
    }
    return *g_Manager;
}

void DestroyCachingManager()
{
    std::lock_guard<std::mutex> lock(g_ManagerMutex);
    delete g_Manager;
    g_Manager = nullptr;
}

// The manager is created on first use and released at shutdown.
static RuntimeInitializeAndCleanupHandle s_CachingManagerCleanup(nullptr, [](void*) { DestroyCachingManager(); }, 0);

CachingManager::CachingManager() : m_CurrentCache(nullptr), m_LastAddedCache(nullptr), m_Ready(false) {}

CachingManager::~CachingManager() { RemoveAllCaches(); }

bool CachingManager::AddCache(const std::string& name, int64_t maximumBytes)
{
    Cache* cache = new Cache();
    m_Caches.push_back(cache);
    cache->SetName(name);
    cache->SetMaximumAvailableStorageSpace(maximumBytes);
    cache->ReadIndex(true);
    m_CurrentCache = cache;
    m_LastAddedCache = cache;
    return true;
}

void CachingManager::InitializeDefaultCache()
{
    RemoveAllCaches();
    AddCache("Shared", INT64_MAX);
    CleanTempFolder();
    m_Ready = true;
}

void CachingManager::RemoveAllCaches()
{
    for (Cache* cache : m_Caches)
        cache->Release();
    m_Caches.clear();
    m_CurrentCache = nullptr;
    m_LastAddedCache = nullptr;
}

void CachingManager::CleanTempFolder()
{
    std::string temp = GetCachingRoot("Temp", false);
    if (temp.empty())
        return;
    FileEntryInfoList records;
    if (!GetFileSystem().Enumerate(temp.c_str(), records, false, 0))
        return;
    for (FileEntryInfo& record : records)
    {
        std::string lockFile = Join(record.path, "__lock");
        if (!FileSystemEntry(lockFile.c_str()).Exists() || !IsLocked(record.path))
            DeleteTree(record.path);
    }
}

bool CachingManager::ClearCache()
{
    for (Cache* cache : m_Caches)
        if (!cache->ClearCache())
            return false;
    return true;
}

void CachingManager::ReleaseInUse(const std::string& path)
{
    for (Cache* cache : m_Caches)
        if (cache->ReleaseInUse(path))
            return;
}

namespace
{
std::atomic<bool> g_CompressionEnabled{true};
}

bool CachingManager::GetCompressionEnabled() { return g_CompressionEnabled.load(std::memory_order_relaxed); }

void CachingManager::SetCompressionEnabled(bool enabled) { g_CompressionEnabled.store(enabled, std::memory_order_relaxed); }
