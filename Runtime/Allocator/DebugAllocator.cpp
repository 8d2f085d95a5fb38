#include "Runtime/Allocator/DebugAllocator.h"

#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

DebugAllocator::DebugAllocator(const char* name, int protectionMode)
    : BaseAllocator(name)
    , m_PageSize((size_t)sysconf(_SC_PAGESIZE))
    , m_Granularity(m_PageSize)
    , m_ProtectionMode(protectionMode)
{
    // Hints start 64 GiB below where the kernel maps by default: that range is
    // free in the usual top-down layout and is ordinary application memory for
    // the sanitizers as well.
    void* probe = mmap(nullptr, m_PageSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    uint64_t start = 0;
    if (probe != MAP_FAILED)
    {
        munmap(probe, m_PageSize);
        const uint64_t below = 64ull << 30;
        if ((uint64_t)probe > 2 * below)
            start = ((uint64_t)probe - below) & ~(uint64_t)(m_Granularity - 1);
    }
    m_NextAddressHint.store(start);
}

DebugAllocator::~DebugAllocator() = default;

void* DebugAllocator::MapRegion(size_t total)
{
    for (int i = 0; i < 32; ++i)
    {
        size_t step = (total + (m_PageSize << i) + m_Granularity - m_PageSize - 1) & ~(m_Granularity - 1);
        uint64_t hint = m_NextAddressHint.fetch_add(step);
        void* p = mmap((void*)hint, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            continue;
        if (hint == 0 || (uint64_t)p + m_Granularity >= hint)
            return p;
        munmap(p, total);
    }
    return nullptr;
}

void* DebugAllocator::Allocate(size_t size, int align)
{
    size_t a = (size_t)align;
    size_t total = (size + a + 2 * m_PageSize + 15) & ~(m_PageSize - 1);
    char* region = (char*)MapRegion(total);
    if (!region)
        return nullptr;
    char* guard = region + total - m_PageSize;
    if (m_ProtectionMode == 2)
    {
        madvise(guard, m_PageSize, MADV_DONTNEED);
        mprotect(guard, m_PageSize, PROT_NONE);
    }
    else if (m_ProtectionMode == 1)
    {
        mprotect(guard, m_PageSize, PROT_READ);
    }
    uintptr_t end = ((uintptr_t)(region + total)) & ~(uintptr_t)(m_PageSize - 1);
    char* block = (char*)((end - m_PageSize - size) & ~(uintptr_t)(a - 1));
    Header* header = (Header*)(block - sizeof(Header));
    header->size = size;
    // Both fit in 16 bits: the block sits at the region's end, so the
    // distance and the slack are at most the alignment plus two pages.
    header->distance = (uint16_t)(block - region);
    header->slack = (uint16_t)(total - size);
    header->magic = kMagic;
    m_Blocks.Insert(block);
    {
        Mutex::AutoLock lock(m_Mutex);
        RegisterAllocation(size, total - size);
        AddReservedBytes((int64_t)total);
    }
    return block;
}

void DebugAllocator::Deallocate(void* ptr)
{
    if (ptr == nullptr)
        return;
    Header* header = (Header*)((char*)ptr - sizeof(Header));
    size_t size = header->size;
    char* region = (char*)ptr - header->distance;
    size_t total = size + header->slack;
    header->magic = 0;
    m_Blocks.Remove(ptr);
    {
        Mutex::AutoLock lock(m_Mutex);
        RegisterDeallocation(size, total - size);
        AddReservedBytes(-(int64_t)total);
    }
    munmap(region, total);
}

void* DebugAllocator::Reallocate(void* ptr, size_t size, int align)
{
    void* block = Allocate(size, align);
    if (!block)
        return nullptr;
    if (ptr)
    {
        size_t old = GetPtrSize(ptr);
        memcpy(block, ptr, old < size ? old : size);
        Deallocate(ptr);
    }
    return block;
}

bool DebugAllocator::Contains(const void* ptr) const
{
    // The map answers for foreign pointers without reading memory around
    // them; the magic confirms our own.
    return m_Blocks.Contains(ptr) && ((const Header*)((const char*)ptr - sizeof(Header)))->magic == kMagic;
}

size_t DebugAllocator::GetPtrSize(const void* ptr) const
{
    return ptr ? (size_t)((const Header*)((const char*)ptr - sizeof(Header)))->size : 0;
}
