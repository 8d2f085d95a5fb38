#pragma once
// The on-disk cache for downloaded content ("QueltCache" in the Library
// folder): cache folders holding entry folders, an in-memory index with sizes
// and timestamps built by a "ReadCacheIndex" thread, expiry, space limits and
// eviction of the oldest entries.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class Thread;
struct FileSystemEntry;

struct CacheEntry
{
    std::string path;
    uint64_t size = 0;
    int32_t version = 0;
    uint64_t timestamp = 0;
};

class Cache
{
public:
    Cache();
    Cache(const Cache&) = delete;
    Cache& operator=(const Cache&) = delete;

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();

    void SetName(const std::string& name);
    const std::string& GetName() const { return m_Name; }
    const std::string& GetPath() const { return m_Path; }
    std::string GetPath(const char* relative, bool create);
    int32_t GetId() const { return m_Id; }
    void SetMaximumAvailableStorageSpace(int64_t bytes);
    int64_t GetMaximumAvailableStorageSpace() const { return m_MaximumAvailableStorageSpace; }
    int64_t GetBytesUsed();
    int64_t GetExpirationTime() const { return m_ExpirationTime.load(); }
    int32_t GetExpirationDelay() const { return m_ExpirationDelay; }
    bool IsReady() const { return m_Ready.load(std::memory_order_acquire); }
    // Waits until the index thread has finished (tests and callers that need
    // the whole index).
    void WaitUntilReady();

    void ReadIndex(bool rebuild);
    void ReadCacheInfoFile();
    void WriteCacheInfoFile(bool update);
    void AddEntry(const std::string& folder, uint64_t size);
    uint64_t GetAvailableSpace();
    bool FreeSpace(uint64_t bytes);
    void MarkInUse(const std::string& path);
    bool ReleaseInUse(const std::string& path);
    bool ClearCache();
    std::vector<CacheEntry> GetEntries();

private:
    ~Cache();
    static void* IndexThreadEntry(void* self);
    void IndexThread();
    void StopIndexThread();
    uint64_t GetAvailableSpaceLocked();

    std::atomic<int32_t> m_RefCount;
    int32_t m_Id;
    bool m_ReadOnly;
    std::string m_Name;
    std::string m_Path;
    std::atomic<int64_t> m_ExpirationTime;
    int64_t m_BytesUsed;
    int64_t m_MaximumAvailableStorageSpace;
    int64_t m_MaximumAvailableStorageSpaceKept;
    std::atomic<bool> m_Ready;
    int32_t m_ExpirationDelay;
    std::atomic<bool> m_Stopping;
    Thread* m_IndexThread;
    std::recursive_mutex m_Mutex;
    std::multimap<uint64_t, CacheEntry> m_Index;
    std::map<std::string, FileSystemEntry*> m_InUse;
};

class CachingManager
{
public:
    CachingManager();
    ~CachingManager();
    CachingManager(const CachingManager&) = delete;
    CachingManager& operator=(const CachingManager&) = delete;

    Cache* GetCurrentCache() { return m_CurrentCache; }
    Cache* GetLastAddedCache() { return m_LastAddedCache; }
    const std::vector<Cache*>& GetCaches() const { return m_Caches; }
    bool IsReady() const { return m_Ready; }

    bool AddCache(const std::string& name, int64_t maximumBytes);
    void InitializeDefaultCache();
    void RemoveAllCaches();
    void CleanTempFolder();
    bool ClearCache();
    void ReleaseInUse(const std::string& path);
    // Whether readable copies of stream-compressed and downloaded asset
    // bundles are LZ4-compressed (on) or stored uncompressed (off); on by default.
    static bool GetCompressionEnabled();
    static void SetCompressionEnabled(bool enabled);

private:
    std::vector<Cache*> m_Caches;
    Cache* m_CurrentCache;
    Cache* m_LastAddedCache;
    bool m_Ready;
};

CachingManager& GetCachingManager();
void DestroyCachingManager();

// The caching root ("QueltCache" in the Library folder) joined with subPath;
// with create the folder is made with its parents (empty path on failure).
std::string GetCachingRoot(const std::string& subPath, bool create);
// A new unique folder below "Temp" of the caching root, or an empty path.
std::string GetCachingTempDirectory();
// Writes an entry information file; the bytes written, 0 on failure.
uint64_t WriteEntryInfoFile(const std::string& folder, const std::vector<std::string>& fileNames);
bool ReadEntryInfoFile(const std::string& folder, uint64_t& outTimestamp, std::vector<std::string>* outFileNames);

// Seconds since 1970 as the cache sees them; tests may replace the clock.
int64_t CachingNow();
void SetCachingClockForTests(std::function<int64_t()> clock);
