#pragma once
// Collects several sub-allocations and makes them as one block: record them
// with Allocate, then Commit sets every target pointer into the one block,
// which the caller frees with the same label.
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryManager.h"

class BatchAllocator
{
public:
    static constexpr int kInlineRecords = 32;

    BatchAllocator();
    ~BatchAllocator();
    BatchAllocator(const BatchAllocator&) = delete;
    BatchAllocator& operator=(const BatchAllocator&) = delete;

    // Records count x elementSize bytes. Without a parent (-1) `target` is the
    // address of the pointer to set; with a parent it is the pointer's offset
    // inside the parent's sub-block. copyLength bytes are copied from the
    // memory the target pointer points to before it is set. Returns the
    // record's index (the parent index of later children). Parents precede
    // their children.
    int Allocate(uintptr_t target, int parent, size_t count, size_t elementSize, size_t alignment,
                 size_t copyLength = 0);

    template<class T>
    int Allocate(T*& target, size_t count = 1, size_t alignment = alignof(T))
    {
        return Allocate((uintptr_t)&target, -1, count, sizeof(T), alignment);
    }

    // A pointer field at `fieldOffset` inside the parent record's sub-block.
    template<class T>
    int AllocateField(size_t fieldOffset, int parent, size_t count = 1, size_t alignment = alignof(T))
    {
        return Allocate((uintptr_t)fieldOffset, parent, count, sizeof(T), alignment);
    }

    // Rounds the total up to a multiple of 64 and aligns the block to at least 64.
    void AlignToCacheLine();

    // One allocation under `label`; sets every target. Null for an empty batch.
    void* Commit(MemLabelIdentifier label);

    size_t GetTotalSize() const { return m_TotalSize; }
    size_t GetLargestAlignment() const { return m_LargestAlignment; }
    int GetRecordCount() const { return m_RecordCount; }

private:
    struct Record
    {
        uintptr_t target;
        int parent;
        size_t position;
        size_t copyLength;
    };

    size_t m_TotalSize = 0;
    int m_RecordCount = 0;
    size_t m_LargestAlignment = 4;
    Record m_InlineRecords[kInlineRecords];
    // More records than fit inline continue in a growing heap array.
    Record* m_Records = m_InlineRecords;
    int m_Capacity = kInlineRecords;
};
