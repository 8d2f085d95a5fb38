#include "Runtime/Utilities/MemoryPool.h"

#include <cstring>
#include <vector>

#include "Runtime/Allocator/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Logging/LogAssert.h"

static const char* const kMemoryPoolFile = "./Runtime/Utilities/MemoryPool.cpp";

// The next-element link in a free element (elements need not be 8-aligned).
static inline void* LoadLink(const void* element)
{
    void* next;
    memcpy(&next, element, sizeof(next));
    return next;
}

static inline void StoreLink(void* element, void* next)
{
    memcpy(element, &next, sizeof(next));
}

MemoryPool::MemoryPool(MemLabelIdentifier label, const char* name, int elementSize, int blockSize, int alignment)
    : m_Name(name)
    , m_ElementSize(elementSize < 8 ? 8u : (uint32_t)elementSize)
    , m_BlockSize(((uint32_t)(blockSize > 0 ? blockSize : 1) + 4095u) & ~4095u)
    , m_Blocks(label)
    , m_Alignment((uint32_t)(alignment > 0 ? alignment : 16))
    , m_Label(label)
{
    if (m_ElementSize > m_BlockSize)
        m_BlockSize = (m_ElementSize + 4095u) & ~4095u;
    m_ElementsPerBlock = m_BlockSize / m_ElementSize;
}

MemoryPool::~MemoryPool()
{
    for (void* block : m_Blocks)
        FreeWithLabel(block, m_Label);
    m_Blocks.clear();
    m_FreeHead = nullptr;
}

void MemoryPool::AllocateBlock()
{
    if (m_AllowGrowth)
    {
        char* block = (char*)MallocWithLabel(m_BlockSize, m_Alignment, m_Label, kAllocateOptionNone, kMemoryPoolFile,
                                             __LINE__);
        m_Blocks.push_back(block);
        for (uint32_t i = 0; i + 1 < m_ElementsPerBlock; ++i)
            StoreLink(block + (size_t)i * m_ElementSize, block + (size_t)(i + 1) * m_ElementSize);
        StoreLink(block + (size_t)(m_ElementsPerBlock - 1) * m_ElementSize, m_FreeHead);
        m_FreeHead = block;
    }
    if (m_FreeHead == nullptr)
        DebugStringToFile("out of memory!", kMemoryPoolFile, __LINE__, kError);
}

void* MemoryPool::Allocate()
{
    return Allocate(m_ElementSize);
}

void* MemoryPool::Allocate(size_t size)
{
    if (size > m_ElementSize)
    {
        DebugStringToFileFormat(kMemoryPoolFile, __LINE__, kError, 0,
                                "requested larger amount than block size! requested: %d, blocksize: %d", (int)size,
                                (int)m_ElementSize);
        return nullptr;
    }
    if (m_FreeHead == nullptr)
    {
        AllocateBlock();
        if (m_FreeHead == nullptr)
            return nullptr;
    }
    void* element = m_FreeHead;
    m_FreeHead = LoadLink(element);
    return element;
}

void MemoryPool::Deallocate(void* element)
{
    if (element == nullptr)
        return;
    StoreLink(element, m_FreeHead);
    m_FreeHead = element;
}

namespace
{
typedef std::vector<MemoryPool*, core::StlAllocator<MemoryPool*, kMemPoolAlloc>> PoolList;
PoolList* s_Pools = nullptr;

void CreatePoolList(void*)
{
    if (!s_Pools)
        s_Pools = QUELT_NEW(PoolList, kMemPoolAlloc)();
}

void DestroyPoolList(void*)
{
    QUELT_DELETE(s_Pools, kMemPoolAlloc);
    s_Pools = nullptr;
}

RuntimeInitializeAndCleanupHandle s_PoolListRecord(CreatePoolList, DestroyPoolList);
}

void RegisterMemoryPool(MemoryPool* pool)
{
    CreatePoolList(nullptr);
    s_Pools->push_back(pool);
}

size_t GetRegisteredMemoryPoolCount()
{
    return s_Pools ? s_Pools->size() : 0;
}
