#include "Runtime/Serialize/TypeTreeCache.h"

#include <cstring>
#include <new>
#include <xxhash.h>

#include "Runtime/Serialize/ObjectTransferRegistry.h"

namespace
{
TypeTreeScriptingHooks s_ScriptingHooks;
}

void SetTypeTreeScriptingHooks(const TypeTreeScriptingHooks& hooks)
{
    s_ScriptingHooks = hooks;
}

namespace TypeTreeCache
{
namespace
{
GfxDoubleCache s_TreeCache;
bool s_Initialized = false;

uint64_t Hash64(const void* data, size_t size, uint64_t seed)
{
    return XXH64(data, size, seed);
}

uint64_t TreeKey(const Object& object, uint32_t flags)
{
    uint64_t k = Hash64(&flags, 4, 0);
    const int32_t classID = object.GetType()->persistentTypeID;
    k = Hash64(&classID, 4, k);
    return k;
}

void ReleaseValue(CachedTypeTreeData& v)
{
    if (v.data)
        v.data->Release();
    v.data = nullptr;
}
} // namespace

GfxDoubleCache::~GfxDoubleCache()
{
    Destroy();
}

GfxDoubleCache::Table* GfxDoubleCache::NewTable(size_t buckets)
{
    const size_t bytes = sizeof(Table) + sizeof(Bucket) * (buckets - 1);
    Table* t = static_cast<Table*>(QUELT_MALLOC(kMemTypeTree, bytes));
    t->bucketCount = buckets;
    t->used = 0;
    t->retired = nullptr;
    for (size_t i = 0; i < buckets; ++i)
    {
        new (&t->buckets[i].key) std::atomic<uint64_t>(kEmpty);
        t->buckets[i].value = CachedTypeTreeData{1, 0, nullptr};
    }
    return t;
}

void GfxDoubleCache::FreeTables(Table* t)
{
    while (t)
    {
        Table* next = t->retired;
        QUELT_FREE(kMemTypeTree, t);
        t = next;
    }
}

void GfxDoubleCache::Create()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Table.load() == nullptr)
        m_Table.store(NewTable(32), std::memory_order_release);
}

void GfxDoubleCache::Destroy()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    FreeTables(m_Table.exchange(nullptr));
}

CachedTypeTreeData GfxDoubleCache::Find(uint64_t key) const
{
    const Table* t = m_Table.load(std::memory_order_acquire);
    if (t == nullptr)
        return CachedTypeTreeData{1, 0, nullptr};
    const size_t mask = t->bucketCount - 1;
    size_t b = size_t(key) & mask;
    for (size_t n = 1; n <= t->bucketCount; ++n)
    {
        const uint64_t k = t->buckets[b].key.load(std::memory_order_acquire);
        if (k == key)
            return t->buckets[b].value;
        if (k == kEmpty)
            break;
        b = (b + n) & mask;
    }
    return CachedTypeTreeData{1, 0, nullptr};
}

void GfxDoubleCache::InsertInto(Table* t, uint64_t key, const CachedTypeTreeData& value)
{
    const size_t mask = t->bucketCount - 1;
    size_t b = size_t(key) & mask;
    for (size_t n = 1;; ++n)
    {
        const uint64_t k = t->buckets[b].key.load(std::memory_order_relaxed);
        if (k == kEmpty || k == kDeleted)
        {
            t->buckets[b].value = value;
            // Publish the key last: a reader that sees it sees the value.
            t->buckets[b].key.store(key, std::memory_order_release);
            ++t->used;
            return;
        }
        b = (b + n) & mask;
    }
}

CachedTypeTreeData GfxDoubleCache::Insert(uint64_t key, const CachedTypeTreeData& value)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Table* t = m_Table.load(std::memory_order_relaxed);
    if (t == nullptr)
    {
        t = NewTable(32);
        m_Table.store(t, std::memory_order_release);
    }
    const CachedTypeTreeData existing = Find(key);
    if (!existing.missing)
        return existing;
    if (t->used + 1 > t->bucketCount / 2)
    {
        size_t count = 32;
        while (count / 2 <= t->used + 1)
            count *= 2;
        Table* grown = NewTable(count);
        for (size_t i = 0; i < t->bucketCount; ++i)
        {
            const uint64_t k = t->buckets[i].key.load(std::memory_order_relaxed);
            if (k != kEmpty && k != kDeleted)
                InsertInto(grown, k, t->buckets[i].value);
        }
        grown->retired = t;
        m_Table.store(grown, std::memory_order_release);
        t = grown;
    }
    InsertInto(t, key, value);
    return value;
}

void GfxDoubleCache::Flush(void (*release)(CachedTypeTreeData&))
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Table* t = m_Table.load(std::memory_order_relaxed);
    if (t == nullptr)
        return;
    for (size_t i = 0; i < t->bucketCount; ++i)
    {
        const uint64_t k = t->buckets[i].key.load(std::memory_order_relaxed);
        if (k != kEmpty && k != kDeleted && release)
            release(t->buckets[i].value);
    }
    m_Table.store(NewTable(32), std::memory_order_release);
    FreeTables(t);
}

size_t GfxDoubleCache::GetBucketCount() const
{
    const Table* t = m_Table.load(std::memory_order_acquire);
    return t ? t->bucketCount : 0;
}

size_t GfxDoubleCache::GetEntryCount() const
{
    const Table* t = m_Table.load(std::memory_order_acquire);
    return t ? t->used : 0;
}

void Initialize()
{
    s_TreeCache.Create();
    s_Initialized = true;
}

void Cleanup()
{
    Flush();
    s_TreeCache.Destroy();
    s_Initialized = false;
}

void Flush()
{
    s_TreeCache.Flush(&ReleaseValue);
}

size_t GetCachedTreeCount()
{
    return s_TreeCache.GetEntryCount();
}

bool AddTypeTree(uint64_t scriptClassHash, uint32_t transferFlags, TypeTree& tree)
{
    // Without a started cache nothing would ever release the entry.
    if (scriptClassHash == 0 || !s_Initialized)
        return false;
    const uint64_t key = Hash64(&scriptClassHash, 8, Hash64(&transferFlags, 4, 0));
    if (!s_TreeCache.Find(key).missing)
        return false;
    TypeTreeShareableData* data;
    if (!tree.IsShared())
    {
        // Copy the private data into shared data the cache can hold.
        TypeTree copy(kMemTypeTree, true);
        copy.Clear(false);
        copy.CreateSharedData(false);
        TypeTreeShareableData* d = copy.GetDataMutable();
        d->m_Nodes = tree.GetData()->m_Nodes;
        d->m_StringBuffer = tree.GetData()->m_StringBuffer;
        d->m_ByteOffsets = tree.GetData()->m_ByteOffsets;
        d->m_FlagsAtGeneration = transferFlags;
        tree.SetShared(d);
        data = d;
    }
    else
        data = tree.GetDataMutable();
    data->Retain();
    const CachedTypeTreeData stored = s_TreeCache.Insert(key, CachedTypeTreeData{0, transferFlags, data});
    if (stored.data != data)
    {
        data->Release();
        return false;
    }
    return true;
}

uint64_t GetScriptClassHash(const char* assembly, const char* nameSpace, const char* className)
{
    uint64_t h = Hash64(assembly, std::strlen(assembly), 0);
    h = Hash64(nameSpace, std::strlen(nameSpace), h);
    return Hash64(className, std::strlen(className), h);
}
} // namespace TypeTreeCache

bool GenerateTypeTree(Object& object, uint32_t transferFlags, TypeTree& tree)
{
    // Objects with a script part: their tree depends on the script class too.
    void* instance = nullptr;
    size_t instanceSize = 0;
    uint64_t scriptClassHash = 0;
    const bool scripted = object.IsScriptedObject();
    bool hasScript = false;
    if (scripted && s_ScriptingHooks.getScriptInstance)
        hasScript = s_ScriptingHooks.getScriptInstance(object, instance, instanceSize, scriptClassHash);

    uint64_t key = TypeTreeCache::TreeKey(object, transferFlags);
    if (scripted && scriptClassHash != 0)
        key = XXH64(&scriptClassHash, 8, key);
    const bool cacheable = TypeTreeCache::s_Initialized && (!scripted || scriptClassHash != 0);
    if (cacheable)
    {
        const TypeTreeCache::CachedTypeTreeData hit = TypeTreeCache::s_TreeCache.Find(key);
        if (!hit.missing && hit.data != nullptr)
        {
            tree.SetShared(hit.data);
            return true;
        }
    }
    tree.CreateSharedData(true);
    TypeTreeTransfer transfer(tree, transferFlags, &object, size_t(object.GetType()->size));
    if (hasScript && instance != nullptr)
        transfer.SetScriptingObject(instance, instanceSize);
    TransferObject(object, transfer);
    if (scripted && hasScript && scriptClassHash == 0)
        return false; // the script class is not valid: the tree is not kept
    if (!cacheable)
        return true;
    TypeTreeShareableData* data = tree.GetDataMutable();
    data->Retain();
    const TypeTreeCache::CachedTypeTreeData stored =
        TypeTreeCache::s_TreeCache.Insert(key, TypeTreeCache::CachedTypeTreeData{0, transferFlags, data});
    if (stored.data != data)
    {
        data->Release();
        tree.SetShared(stored.data);
    }
    return true;
}
