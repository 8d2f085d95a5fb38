#include "Runtime/Utilities/HandleManager.h"

#include <cstring>

static const char* const kHandleManagerFile = "./Runtime/Utilities/HandleManager.cpp";

static inline uint32_t WordCount(uint32_t capacity)
{
    return (capacity + 31) / 32;
}

HandleManager::HandleManager()
    : m_FreeHandles(kMemDynamicArray)
    , m_BitSets(kMemDynamicArray)
    , m_DataArrays(kMemDynamicArray)
{
}

HandleManager::~HandleManager() = default;

void HandleManager::Reset()
{
    m_FreeHandles.clear();
    m_FreeHandles.shrink_to_fit();
    m_Issued = 0;
    m_FreeReadPosition = 0;
}

void HandleManager::Grow()
{
    uint32_t oldCapacity = m_Capacity;
    uint32_t newCapacity = oldCapacity == 0 ? 1 : oldCapacity * 2;
    for (BitSetRecord& set : m_BitSets)
    {
        uint32_t oldWords = WordCount(oldCapacity);
        uint32_t newWords = WordCount(newCapacity);
        if (newWords == oldWords)
            continue;
        *set.bits = (uint32_t*)ReallocWithLabel(*set.bits, newWords * sizeof(uint32_t), 16, kMemDefault,
                                                kAllocateOptionNone, kHandleManagerFile, __LINE__);
        memset(*set.bits + oldWords, 0, (newWords - oldWords) * sizeof(uint32_t));
    }
    for (DataArrayRecord& data : m_DataArrays)
    {
        *data.array = ReallocWithLabel(*data.array, (size_t)data.elementSize * newCapacity, 16, kMemDefault,
                                       kAllocateOptionNone, kHandleManagerFile, __LINE__);
    }
    m_Capacity = newCapacity;
}

uint32_t HandleManager::Allocate()
{
    uint32_t handle;
    uint32_t waiting = (uint32_t)m_FreeHandles.size() - m_FreeReadPosition;
    if (waiting > m_ReuseDelay)
    {
        if (m_ReuseDelay == 0)
        {
            handle = m_FreeHandles.back();
            m_FreeHandles.pop_back();
        }
        else
        {
            handle = m_FreeHandles[m_FreeReadPosition++];
            uint32_t stillWaiting = (uint32_t)m_FreeHandles.size() - m_FreeReadPosition;
            if (m_FreeReadPosition >= (m_ReuseDelay > stillWaiting ? m_ReuseDelay : stillWaiting))
            {
                m_FreeHandles.erase(m_FreeHandles.begin(), m_FreeHandles.begin() + m_FreeReadPosition);
                m_FreeReadPosition = 0;
            }
        }
    }
    else
    {
        handle = m_Issued;
        if (m_Issued >= m_Capacity)
            Grow();
        ++m_Issued;
    }

    for (BitSetRecord& set : m_BitSets)
    {
        uint32_t& word = (*set.bits)[handle >> 5];
        uint32_t mask = 1u << (handle & 31);
        if (set.defaultBit)
        {
            word |= mask;
            ++*set.setCount;
        }
        else
        {
            word &= ~mask;
        }
    }
    for (DataArrayRecord& data : m_DataArrays)
        memcpy((char*)*data.array + (size_t)handle * data.elementSize, data.defaultValue, data.elementSize);
    return handle;
}

void HandleManager::Free(uint32_t handle)
{
    for (BitSetRecord& set : m_BitSets)
    {
        uint32_t& word = (*set.bits)[handle >> 5];
        uint32_t mask = 1u << (handle & 31);
        if (word & mask)
        {
            --*set.setCount;
            word &= ~mask;
        }
    }
    for (DataArrayRecord& data : m_DataArrays)
        memcpy((char*)*data.array + (size_t)handle * data.elementSize, data.defaultValue, data.elementSize);
    m_FreeHandles.push_back(handle);
}

void HandleManager::RegisterBitSet(uint32_t** bits, uint32_t* setCount, bool defaultBit)
{
    *bits = nullptr;
    if (setCount)
        *setCount = 0;
    // Owners registering while handles exist get words for them too.
    if (m_Capacity != 0)
    {
        *bits = (uint32_t*)MallocWithLabel(WordCount(m_Capacity) * sizeof(uint32_t), 16, kMemDefault,
                                           kAllocateOptionNone, kHandleManagerFile, __LINE__);
        memset(*bits, 0, WordCount(m_Capacity) * sizeof(uint32_t));
    }
    m_BitSets.push_back(BitSetRecord{bits, setCount ? setCount : &m_DummyCounter, defaultBit});
}

void HandleManager::UnregisterBitSet(uint32_t** bits)
{
    for (size_t i = 0; i < m_BitSets.size(); ++i)
    {
        if (m_BitSets[i].bits == bits)
        {
            FreeWithLabel(*bits, kMemDefault);
            *bits = nullptr;
            m_BitSets[i] = m_BitSets.back();
            m_BitSets.pop_back();
            return;
        }
    }
}

void HandleManager::RegisterDataArray(uint32_t elementSize, void** array, const void* defaultValue)
{
    *array = nullptr;
    if (m_Capacity != 0)
        *array = MallocWithLabel((size_t)elementSize * m_Capacity, 16, kMemDefault, kAllocateOptionNone,
                                 kHandleManagerFile, __LINE__);
    m_DataArrays.push_back(DataArrayRecord{elementSize, array, defaultValue});
}

void HandleManager::UnregisterDataArray(void** array)
{
    for (size_t i = 0; i < m_DataArrays.size(); ++i)
    {
        if (m_DataArrays[i].array == array)
        {
            FreeWithLabel(*array, kMemDefault);
            *array = nullptr;
            m_DataArrays[i] = m_DataArrays.back();
            m_DataArrays.pop_back();
            return;
        }
    }
}

void FillHandleTable(uint32_t* values, size_t count)
{
    memset(values, 0xFF, count * sizeof(uint32_t));
}
