// The scratch scope of script work: pooled "ManagedTempMem" stack allocators.
#include <atomic>
#include <cstring>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Jobs/AtomicStack.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Utilities/RuntimeStatic.h"

// One pooled record: the pool link first (AtomicStack's nodes start with the
// link), then the block's own stack allocator.
struct alignas(64) ManagedTempMemBlock
{
    AtomicNode node;
    StackAllocator allocator;

    ManagedTempMemBlock()
        : allocator(ManagedTempMemScope::kBlockSize, kMemTempJobAlloc, "ManagedTempMem")
    {
    }
};

namespace
{
struct ManagedTempMemPool
{
    AtomicStack freeBlocks;
    std::atomic<size_t> pooled{0};
    std::atomic<size_t> created{0};

    ~ManagedTempMemPool() { Drain(); }

    ManagedTempMemBlock* Take()
    {
        if (AtomicNode* node = freeBlocks.Pop())
        {
            pooled.fetch_sub(1, std::memory_order_relaxed);
            return reinterpret_cast<ManagedTempMemBlock*>(node);
        }
        void* memory = MallocWithLabel(sizeof(ManagedTempMemBlock), alignof(ManagedTempMemBlock), kMemPoolAlloc,
                                       kAllocateOptionNone, __FILE__, __LINE__);
        created.fetch_add(1, std::memory_order_relaxed);
        return new (memory) ManagedTempMemBlock();
    }

    void Give(ManagedTempMemBlock* block)
    {
        pooled.fetch_add(1, std::memory_order_relaxed);
        freeBlocks.Push(&block->node);
    }

    void Drain()
    {
        AtomicNode* node = freeBlocks.PopAll();
        while (node != nullptr)
        {
            AtomicNode* next = node->Next();
            ManagedTempMemBlock* block = reinterpret_cast<ManagedTempMemBlock*>(node);
            block->~ManagedTempMemBlock();
            FreeWithLabel(block, kMemPoolAlloc);
            pooled.fetch_sub(1, std::memory_order_relaxed);
            node = next;
        }
    }
};

RuntimeStatic<ManagedTempMemPool> s_Pool(kMemUtility, "ManagedTempMemScope", "BlockPool");

thread_local ManagedTempMemScope* t_Current = nullptr;
thread_local int t_Depth = 0;
} // namespace

ManagedTempMemScope::ManagedTempMemScope()
    : m_Block(s_Pool->Take())
    , m_Previous(t_Current)
{
    t_Current = this;
    ++t_Depth;
}

ManagedTempMemScope::~ManagedTempMemScope()
{
    StackAllocator& allocator = m_Block->allocator;
    for (uint32_t i = 0; i < m_AllocationCount; ++i)
        allocator.Deallocate(m_Allocations[i]);
    if (m_Allocations != nullptr)
        FreeWithLabel(m_Allocations, kMemDynamicArray);
    allocator.ReleaseAll();
    t_Current = m_Previous;
    --t_Depth;
    s_Pool->Give(m_Block);
}

void* ManagedTempMemScope::Allocate(size_t size, size_t align)
{
    if (m_AllocationCount == m_AllocationCapacity)
    {
        const uint32_t capacity = m_AllocationCapacity == 0 ? 8 : m_AllocationCapacity * 2;
        void** grown = static_cast<void**>(MallocWithLabel(capacity * sizeof(void*), 16, kMemDynamicArray, kAllocateOptionNone,
                                                           __FILE__, __LINE__));
        if (m_AllocationCount != 0)
            std::memcpy(grown, m_Allocations, m_AllocationCount * sizeof(void*));
        if (m_Allocations != nullptr)
            FreeWithLabel(m_Allocations, kMemDynamicArray);
        m_Allocations = grown;
        m_AllocationCapacity = capacity;
    }
    void* memory = m_Block->allocator.Allocate(size, static_cast<int>(align < 16 ? 16 : align));
    m_Allocations[m_AllocationCount++] = memory;
    return memory;
}

StackAllocator& ManagedTempMemScope::GetAllocator() const
{
    return m_Block->allocator;
}

int ManagedTempMemScope::Depth()
{
    return t_Depth;
}

ManagedTempMemScope* ManagedTempMemScope::Current()
{
    return t_Current;
}

size_t ManagedTempMemScope::PooledBlockCount()
{
    ManagedTempMemPool* pool = s_Pool.GetPointer();
    return pool ? pool->pooled.load(std::memory_order_relaxed) : 0;
}

size_t ManagedTempMemScope::CreatedBlockCount()
{
    ManagedTempMemPool* pool = s_Pool.GetPointer();
    return pool ? pool->created.load(std::memory_order_relaxed) : 0;
}

void ManagedTempMemScope::ReleasePool()
{
    if (ManagedTempMemPool* pool = s_Pool.GetPointer())
        pool->Drain();
}
