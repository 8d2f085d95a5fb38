#pragma once
// Hands out pages (any size) that are all freed together. Pages may be taken
// from several threads at once; FreeAll only when nobody allocates.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryManager.h"

class PageAllocator
{
public:
    static constexpr uint32_t kMaxPages = 8192;
    static constexpr size_t kMaximumMemory = 268435456;

    PageAllocator(const char* name, MemLabelIdentifier label);
    ~PageAllocator();
    PageAllocator(const PageAllocator&) = delete;
    PageAllocator& operator=(const PageAllocator&) = delete;

    // A page of `size` bytes (alignment 64); the 8193rd request is a fatal error.
    void* AllocatePage(size_t size);
    void FreeAll();
    uint32_t GetPageCount() const;

    // A page-backed array: data, element count, capacity in bytes.
    struct Array
    {
        void* data = nullptr;
        uint32_t count = 0;
        uint32_t capacity = 0;
        PageAllocator* allocator = nullptr;

        void Init(PageAllocator& pageAllocator);
        void Clear() { *this = Array(); }
    };
    void AllocateBlock(Array& array, size_t size);

private:
    MemLabelIdentifier m_Label;
    const char* m_Name;
    void* m_Pages[kMaxPages] = {};
    std::atomic<uint32_t> m_PageCount{0};
};
