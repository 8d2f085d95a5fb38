// The scratch scope of script work: pooled "ManagedTempMem" stack allocators.
#include <atomic>
#include <cstring>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Threads/Atomic128.h"
#include "Runtime/Threads/AtomicQueue.h"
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
// One 16-byte compare-and-swap, inline where the processor has one.
inline bool SwapHead(AtomicWord128* head, AtomicWord128& expected, AtomicWord128 desired)
{
#if defined(__x86_64__)
    bool swapped;
    __asm__ __volatile__("lock cmpxchg16b %1"
                         : "=@ccz"(swapped), "+m"(*head), "+a"(expected.lo), "+d"(expected.hi)
                         : "b"(desired.lo), "c"(desired.hi)
                         : "memory");
    return swapped;
#else
    return AtomicCompareExchange128(head, expected, desired);
#endif
}

// The pool's lock-free stack: the head pointer with a change counter beside it,
// swapped together (a block popped and pushed again between a read and the
// swap cannot corrupt the stack). The head is read as two plain words; a torn
// read only fails the swap, which then retries with the value it found.
class BlockStack
{
public:
    BlockStack() { AtomicStore128(&m_Head, AtomicWord128{0, 0}); }

    void Push(AtomicNode* node)
    {
        AtomicWord128 current = Read();
        for (;;)
        {
            node->SetNext(reinterpret_cast<AtomicNode*>(current.lo));
            if (SwapHead(&m_Head, current, AtomicWord128{uint64_t(node), current.hi + 1}))
                return;
        }
    }

    // Blocks stay readable while the pool lives, so reading a head's link
    // that another thread took meanwhile is harmless: the swap then fails.
    AtomicNode* Pop()
    {
        AtomicWord128 current = Read();
        for (;;)
        {
            AtomicNode* head = reinterpret_cast<AtomicNode*>(current.lo);
            if (head == nullptr)
                return nullptr;
            if (SwapHead(&m_Head, current, AtomicWord128{uint64_t(head->Next()), current.hi + 1}))
                return head;
        }
    }

    AtomicNode* PopAll()
    {
        AtomicWord128 current = Read();
        while (!SwapHead(&m_Head, current, AtomicWord128{0, current.hi + 1}))
        {
        }
        return reinterpret_cast<AtomicNode*>(current.lo);
    }

private:
    AtomicWord128 Read() const
    {
        const uint64_t hi = __atomic_load_n(&m_Head.hi, __ATOMIC_ACQUIRE);
        const uint64_t lo = __atomic_load_n(&m_Head.lo, __ATOMIC_ACQUIRE);
        return AtomicWord128{lo, hi};
    }

    alignas(16) AtomicWord128 m_Head;
};

struct ManagedTempMemPool
{
    BlockStack freeBlocks;
    std::atomic<size_t> created{0};

    ~ManagedTempMemPool() { Drain(); }

    ManagedTempMemBlock* Take()
    {
        if (AtomicNode* node = freeBlocks.Pop())
            return reinterpret_cast<ManagedTempMemBlock*>(node);
        void* memory = MallocWithLabel(sizeof(ManagedTempMemBlock), alignof(ManagedTempMemBlock), kMemPoolAlloc,
                                       kAllocateOptionNone, __FILE__, __LINE__);
        created.fetch_add(1, std::memory_order_relaxed);
        return new (memory) ManagedTempMemBlock();
    }

    void Give(ManagedTempMemBlock* block)
    {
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
            created.fetch_sub(1, std::memory_order_relaxed);
            node = next;
        }
    }
};

RuntimeStatic<ManagedTempMemPool> s_Pool(kMemUtility, "ManagedTempMemScope", "BlockPool");

// The engine's libraries are loaded with the program, so their thread-locals
// are reached without a call.
struct ThreadScopes
{
    ManagedTempMemScope* current = nullptr;
    int depth = 0;
};
__attribute__((tls_model("initial-exec"))) thread_local ThreadScopes t_Scopes;
} // namespace

ManagedTempMemScope::ManagedTempMemScope()
    : m_Block(s_Pool->Take())
    , m_Previous(t_Scopes.current)
{
    ThreadScopes& scopes = t_Scopes;
    scopes.current = this;
    ++scopes.depth;
}

ManagedTempMemScope::~ManagedTempMemScope()
{
    StackAllocator& allocator = m_Block->allocator;
    for (uint32_t i = 0; i < m_AllocationCount; ++i)
        allocator.Deallocate(m_Allocations[i]);
    if (m_Allocations != nullptr)
        FreeWithLabel(m_Allocations, kMemDynamicArray);
    allocator.ReleaseAll();
    ThreadScopes& scopes = t_Scopes;
    scopes.current = m_Previous;
    --scopes.depth;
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
    return t_Scopes.depth;
}

ManagedTempMemScope* ManagedTempMemScope::Current()
{
    return t_Scopes.current;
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
