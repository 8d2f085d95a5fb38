#include "Runtime/Allocator/QueltDefaultAllocator.h"

#include <cstring>

#include "Runtime/Allocator/CoreRuntimeLog.h"

template<class LL>
QueltDefaultAllocator<LL>::QueltDefaultAllocator(const char* name)
    : BaseAllocator(name)
{
}

template<class LL>
void* QueltDefaultAllocator<LL>::Allocate(size_t size, int align)
{
    void* raw = LL::Malloc(size + (size_t)align + 7);
    if (!raw)
        return nullptr;
    void* block = AllocationHeader::Write(raw, size, (size_t)align);
    // A block the map cannot record could never be found again: treat it as
    // memory that could not be had.
    if (!m_Blocks.Insert(block))
    {
        LL::Free(raw, size);
        return nullptr;
    }
    RegisterAllocation(size, kBookkeepingPerBlock);
    return block;
}

template<class LL>
void* QueltDefaultAllocator<LL>::Reallocate(void* ptr, size_t size, int align)
{
    if (ptr == nullptr)
        return Allocate(size, align);
    size_t oldSize = AllocationHeader::GetRequestedSize(ptr);
    void* oldRaw = AllocationHeader::GetRaw(ptr);
    size_t oldOffset = (char*)ptr - (char*)oldRaw;
    m_Blocks.Remove(ptr);
    size_t keep = oldSize < size ? oldSize : size;
    size_t need = size + (size_t)align + 7;
    if (need < oldOffset + keep)
        need = oldOffset + keep;
    void* raw = LL::Realloc(oldRaw, need, oldSize + oldOffset);
    if (!raw)
    {
        m_Blocks.Insert(ptr);
        return nullptr;
    }
    uintptr_t start = (uintptr_t)raw + AllocationHeader::kHeaderSize;
    uintptr_t aligned = (start + (size_t)align - 1) & ~(uintptr_t)((size_t)align - 1);
    size_t offset = aligned - (uintptr_t)raw;
    if (offset != oldOffset)
        memmove((char*)raw + offset, (char*)raw + oldOffset, keep);
    void* block = AllocationHeader::WriteAt(raw, offset, size);
    m_Blocks.Insert(block);
    RegisterDeallocation(oldSize, kBookkeepingPerBlock);
    RegisterAllocation(size, kBookkeepingPerBlock);
    return block;
}

template<class LL>
void QueltDefaultAllocator<LL>::Deallocate(void* ptr)
{
    if (ptr == nullptr)
        return;
    size_t size = AllocationHeader::GetRequestedSize(ptr);
    RegisterDeallocation(size, kBookkeepingPerBlock);
    m_Blocks.Remove(ptr);
    LL::Free(AllocationHeader::GetRaw(ptr), size);
}

template<class LL>
bool QueltDefaultAllocator<LL>::Contains(const void* ptr) const
{
    return m_Blocks.Contains(ptr);
}

template<class LL>
size_t QueltDefaultAllocator<LL>::GetPtrSize(const void* ptr) const
{
    return AllocationHeader::GetRequestedSize(ptr);
}

template class QueltDefaultAllocator<LowLevelAllocator>;
