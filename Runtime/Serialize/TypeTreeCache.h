#pragma once
// Generated type trees, cached per (class, transfer flags[, script class]) and
// handed out as shared, reference-counted tree data. Lookups take no lock;
// inserts serialise on a mutex and replace the table when it must grow.
#include <atomic>
#include <cstdint>
#include <mutex>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/dynamic_array.h"

// Generates (or shares the cached) type tree of an object under the flags.
// False when the object's script class is not valid (nothing is cached then).
bool GenerateTypeTree(Object& object, uint32_t transferFlags, TypeTree& tree);

// What tree generation needs of objects with a script part: the script
// instance (address and size, for byte offsets) and its class's hash, 0 when
// the script class is not valid. Without hooks such objects are generated
// every time and never cached.
struct TypeTreeScriptingHooks
{
    bool (*getScriptInstance)(Object& object, void*& instance, size_t& instanceSize, uint64_t& scriptClassHash) = nullptr;
};
void SetTypeTreeScriptingHooks(const TypeTreeScriptingHooks& hooks);

namespace TypeTreeCache
{
struct CachedTypeTreeData
{
    uint8_t missing;
    uint32_t transferFlags;
    TypeTreeShareableData* data;
};

// A lock-free-read open-addressing table of 64-bit keys. Tables replaced by a
// growth stay alive until the next flush, so a reader never touches freed memory.
class GfxDoubleCache
{
public:
    static constexpr uint64_t kEmpty = 0xFEFEFEFEFEFEFEFEull;
    static constexpr uint64_t kDeleted = 0xFFFFFFFFFFFFFFFFull;

    GfxDoubleCache() = default;
    ~GfxDoubleCache();
    void Create();
    void Destroy();
    // Lock-free lookup; missing entries give {1, 0, null}.
    CachedTypeTreeData Find(uint64_t key) const;
    // Stores the value unless the key is present; returns the stored value.
    CachedTypeTreeData Insert(uint64_t key, const CachedTypeTreeData& value);
    // Calls `release` on every value and resets the table to 32 empty buckets.
    void Flush(void (*release)(CachedTypeTreeData&));
    size_t GetBucketCount() const;
    size_t GetEntryCount() const;

private:
    struct Bucket
    {
        std::atomic<uint64_t> key;
        CachedTypeTreeData value;
    };
    struct Table
    {
        size_t bucketCount;
        size_t used;
        Table* retired; // older tables, freed at the next flush
        Bucket buckets[1];
    };
    static Table* NewTable(size_t buckets);
    static void FreeTables(Table* t);
    static void InsertInto(Table* t, uint64_t key, const CachedTypeTreeData& value);

    std::atomic<Table*> m_Table{nullptr};
    std::mutex m_Mutex;
};

void Initialize();
void Cleanup();
void Flush();
// Stores a tree generated elsewhere for a script class; false when present.
bool AddTypeTree(uint64_t scriptClassHash, uint32_t transferFlags, TypeTree& tree);
// The hash of a script class from its assembly, namespace and name.
uint64_t GetScriptClassHash(const char* assembly, const char* nameSpace, const char* className);
size_t GetCachedTreeCount();
} // namespace TypeTreeCache
