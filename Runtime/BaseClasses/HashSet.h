#pragma once
// Open-addressing hash tables of the object registry and the type manager.
//
// Buckets hold the hash with its two low bits cleared, so the two reserved
// values (empty, deleted) can never collide with a live bucket. Probing is
// triangular (home, +1, +3, +6, ...) over a power-of-two table; a table that
// runs out of free buckets rebuilds at the same size when most of its used
// buckets are tombstones, otherwise at twice the size.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "Runtime/Allocator/MemoryManager.h"

namespace hash_detail
{
constexpr uint32_t kEmptyBucket = 0xFFFFFFFFu;
constexpr uint32_t kDeletedBucket = 0xFFFFFFFEu;

// Robert Jenkins' 32-bit integer hash.
inline uint32_t IntegerHash(uint32_t a)
{
    a = (a + 0x7ed55d16u) + (a << 12);
    a = (a ^ 0xc761c23cu) ^ (a >> 19);
    a = (a + 0x165667b1u) + (a << 5);
    a = (a + 0xd3a2646cu) ^ (a << 9);
    a = (a + 0xfd7046c5u) + (a << 3);
    a = (a ^ 0xb55a4f09u) ^ (a >> 16);
    return a;
}

inline uint32_t PointerHash(const void* p)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)) * 0x5497FDB5u;
}

// 32-bit FNV-1a over a zero-terminated text.
inline uint32_t FNV1a(const char* s)
{
    uint32_t h = 0x811c9dc5u;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p; ++p)
        h = (h ^ *p) * 16777619u;
    return h;
}

struct IntegerKeyTraits
{
    static uint32_t Hash(int32_t k) { return IntegerHash(static_cast<uint32_t>(k)); }
    static bool Equal(int32_t a, int32_t b) { return a == b; }
};

struct PointerKeyTraits
{
    static uint32_t Hash(const void* k) { return PointerHash(k); }
    static bool Equal(const void* a, const void* b) { return a == b; }
};

struct CStringKeyTraits
{
    static uint32_t Hash(const char* k) { return FNV1a(k); }
    static bool Equal(const char* a, const char* b) { return a == b || std::strcmp(a, b) == 0; }
};

struct NoValue
{
};

// The bucket table every empty table points at, so an empty table owns no memory.
extern const uint32_t kStaticEmptyTable[8];
} // namespace hash_detail

// Map from Key to Value. HomeShift selects the home bucket (hash >> HomeShift)
// mod n: 3 for the 24-byte integer-keyed buckets, 4 for pointer buckets.
template<class Key, class Value, class KeyTraits, unsigned HomeShift>
class hash_set
{
public:
    struct Bucket
    {
        uint32_t hash;
        Key key;
        Value value;
    };

    explicit hash_set(MemLabelIdentifier label) : m_Label(label) {}
    hash_set(MemLabelIdentifier label, size_t initialBuckets) : m_Label(label) { Rebuild(RoundUp(initialBuckets)); }
    ~hash_set() { FreeTable(); }
    hash_set(const hash_set&) = delete;
    hash_set& operator=(const hash_set&) = delete;

    size_t size() const { return m_Count; }
    bool empty() const { return m_Count == 0; }
    size_t bucket_count() const { return m_BucketCount; }
    size_t free_count() const { return m_Free; }
    MemLabelIdentifier label() const { return m_Label; }

    Bucket* find(const Key& key)
    {
        if (m_BucketCount == 0)
            return nullptr;
        const uint32_t h = StoredHash(key);
        const size_t mask = m_BucketCount - 1;
        size_t i = (h >> HomeShift) & mask;
        for (size_t step = 1;; ++step)
        {
            Bucket& b = m_Buckets[i];
            if (b.hash == h && KeyTraits::Equal(b.key, key))
                return &b;
            if (b.hash == hash_detail::kEmptyBucket)
                return nullptr;
            i = (i + step) & mask;
        }
    }
    const Bucket* find(const Key& key) const { return const_cast<hash_set*>(this)->find(key); }

    // Returns the bucket and whether it was inserted; an existing key keeps its value.
    std::pair<Bucket*, bool> insert(const Key& key, const Value& value)
    {
        if (m_Free == 0)
        {
            const size_t limit = (2 * m_BucketCount) / 3;
            if (m_BucketCount != 0 && m_Count * 2 < limit)
                Rebuild(m_BucketCount);
            else
                Rebuild(m_BucketCount == 0 ? 64 : m_BucketCount * 2);
        }
        const uint32_t h = StoredHash(key);
        const size_t mask = m_BucketCount - 1;
        size_t i = (h >> HomeShift) & mask;
        Bucket* tomb = nullptr;
        for (size_t step = 1;; ++step)
        {
            Bucket& b = m_Buckets[i];
            if (b.hash == h && KeyTraits::Equal(b.key, key))
                return {&b, false};
            if (b.hash == hash_detail::kDeletedBucket && tomb == nullptr)
                tomb = &b;
            if (b.hash == hash_detail::kEmptyBucket)
            {
                Bucket* target = tomb;
                if (target == nullptr)
                {
                    target = &b;
                    --m_Free;
                }
                target->hash = h;
                new (&target->key) Key(key);
                new (&target->value) Value(value);
                ++m_Count;
                return {target, true};
            }
            i = (i + step) & mask;
        }
    }

    bool erase(const Key& key)
    {
        Bucket* b = find(key);
        if (b == nullptr)
            return false;
        erase(b);
        return true;
    }

    void erase(Bucket* b)
    {
        b->key.~Key();
        b->value.~Value();
        b->hash = hash_detail::kDeletedBucket;
        --m_Count;
    }

    void clear()
    {
        FreeTable();
        m_Buckets = EmptyTable();
        m_BucketCount = 0;
        m_Count = 0;
        m_Free = 0;
    }

    class iterator
    {
    public:
        iterator(Bucket* p, Bucket* end) : m_P(p), m_End(end) { Skip(); }
        Bucket& operator*() const { return *m_P; }
        Bucket* operator->() const { return m_P; }
        iterator& operator++()
        {
            ++m_P;
            Skip();
            return *this;
        }
        bool operator==(const iterator& o) const { return m_P == o.m_P; }
        bool operator!=(const iterator& o) const { return m_P != o.m_P; }

    private:
        void Skip()
        {
            while (m_P != m_End && m_P->hash >= hash_detail::kDeletedBucket)
                ++m_P;
        }
        Bucket* m_P;
        Bucket* m_End;
    };
    iterator begin() { return iterator(m_Buckets, m_Buckets + m_BucketCount); }
    iterator end() { return iterator(m_Buckets + m_BucketCount, m_Buckets + m_BucketCount); }

private:
    static uint32_t StoredHash(const Key& key) { return KeyTraits::Hash(key) & ~3u; }
    static size_t RoundUp(size_t n)
    {
        size_t r = 1;
        while (r < n)
            r <<= 1;
        return r;
    }
    static Bucket* EmptyTable() { return reinterpret_cast<Bucket*>(const_cast<uint32_t*>(hash_detail::kStaticEmptyTable)); }

    void FreeTable()
    {
        if (m_BucketCount == 0)
            return;
        for (size_t i = 0; i < m_BucketCount; ++i)
            if (m_Buckets[i].hash < hash_detail::kDeletedBucket)
            {
                m_Buckets[i].key.~Key();
                m_Buckets[i].value.~Value();
            }
        FreeWithLabel(m_Buckets, m_Label);
    }

    void Rebuild(size_t n)
    {
        Bucket* fresh = static_cast<Bucket*>(
            MallocWithLabel(n * sizeof(Bucket), alignof(Bucket) < 8 ? 8 : alignof(Bucket), m_Label, 0, __FILE__, __LINE__));
        for (size_t i = 0; i < n; ++i)
            fresh[i].hash = hash_detail::kEmptyBucket;
        const size_t mask = n - 1;
        for (size_t j = 0; j < m_BucketCount; ++j)
        {
            Bucket& src = m_Buckets[j];
            if (src.hash >= hash_detail::kDeletedBucket)
                continue;
            size_t i = (src.hash >> HomeShift) & mask;
            for (size_t step = 1; fresh[i].hash != hash_detail::kEmptyBucket; ++step)
                i = (i + step) & mask;
            fresh[i].hash = src.hash;
            new (&fresh[i].key) Key(std::move(src.key));
            new (&fresh[i].value) Value(std::move(src.value));
            src.key.~Key();
            src.value.~Value();
        }
        if (m_BucketCount != 0)
            FreeWithLabel(m_Buckets, m_Label);
        m_Buckets = fresh;
        m_BucketCount = n;
        m_Free = (2 * n) / 3 - m_Count;
    }

    Bucket* m_Buckets = EmptyTable();
    size_t m_BucketCount = 0;
    size_t m_Count = 0;
    size_t m_Free = 0;
    MemLabelIdentifier m_Label;
};

template<class Value>
using IntegerHashMap = hash_set<int32_t, Value, hash_detail::IntegerKeyTraits, 3>;

template<class T>
using PointerHashSet = hash_set<T*, hash_detail::NoValue, hash_detail::PointerKeyTraits, 4>;

template<class Value>
using CStringHashMap = hash_set<const char*, Value, hash_detail::CStringKeyTraits, 4>;
