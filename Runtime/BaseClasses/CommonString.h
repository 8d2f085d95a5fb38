#pragma once
// The common string table: the engine's frequent type and field names, shared
// from one fixed blob of text whose byte offsets serialized type trees use.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"

enum : size_t
{
    kCommonStringBlobSize = 1153,
};

// The blob: 107 zero-terminated names followed by the empty text (its zero is the blob's last byte).
extern const char kCommonStringBlob[kCommonStringBlobSize];

inline bool IsCommonString(const char* p)
{
    return p >= kCommonStringBlob && p < kCommonStringBlob + kCommonStringBlobSize;
}
inline const char* GetEmptyCommonString()
{
    return kCommonStringBlob + kCommonStringBlobSize - 1;
}

class CommonStringTable
{
public:
    enum { kBucketCount = 21 };

    explicit CommonStringTable(MemLabelIdentifier label);

    // The shared pointer for a text, or null. A pointer into the blob is returned as is.
    const char* Find(const char* text) const;

    size_t GetEntryCount() const;
    size_t GetBucketSize(size_t bucket) const { return m_Buckets[bucket].size(); }
    size_t GetBucketCapacity(size_t bucket) const { return m_Buckets[bucket].capacity(); }

private:
    struct Entry
    {
        uint32_t hash;
        const char* text;
    };
    MemLabelIdentifier m_Label;
    std::vector<Entry> m_Buckets[kBucketCount];
};

// The table (null before start-up).
CommonStringTable* GetCommonStringTable();
void CreateCommonStringTable();
void DestroyCommonStringTable();
