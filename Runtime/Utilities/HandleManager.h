#pragma once
// Dense integer handles with per-handle bit sets and data arrays kept in step:
// registered arrays grow with the handle capacity, and a handle's bits and
// elements take their defaults when it is handed out and again when it is
// freed. Freed handles are reused once more than `reuse delay` are waiting.
// Not locked: one thread or the owner's lock.
#include <cstddef>
#include <cstdint>

#include "Runtime/Utilities/dynamic_array.h"

class HandleManager
{
public:
    HandleManager();
    ~HandleManager();
    HandleManager(const HandleManager&) = delete;
    HandleManager& operator=(const HandleManager&) = delete;

    uint32_t Allocate();
    void Free(uint32_t handle);
    // Forgets the free handles and starts issuing from 0 again.
    void Reset();

    // The owner's pointer to its bit words (one bit per handle) and, optionally,
    // its count of set bits. Sets the pointer to null and the counter to 0.
    void RegisterBitSet(uint32_t** bits, uint32_t* setCount, bool defaultBit);
    void UnregisterBitSet(uint32_t** bits);
    // The owner's pointer to an array of elementSize-byte elements, one per handle.
    void RegisterDataArray(uint32_t elementSize, void** array, const void* defaultValue);
    void UnregisterDataArray(void** array);

    void SetReuseDelay(uint32_t delay) { m_ReuseDelay = delay; }
    uint32_t GetReuseDelay() const { return m_ReuseDelay; }
    uint32_t GetCapacity() const { return m_Capacity; }
    uint32_t GetIssuedCount() const { return m_Issued; }
    uint32_t GetWaitingCount() const { return (uint32_t)m_FreeHandles.size() - m_FreeReadPosition; }

    // Registration for a scope.
    class ScopedBitSet
    {
    public:
        ScopedBitSet(HandleManager& manager, uint32_t** bits, bool defaultBit)
            : m_Manager(manager), m_Bits(bits)
        {
            m_Manager.RegisterBitSet(bits, nullptr, defaultBit);
        }
        ~ScopedBitSet() { m_Manager.UnregisterBitSet(m_Bits); }

    private:
        HandleManager& m_Manager;
        uint32_t** m_Bits;
    };

    class ScopedBitSetWithCounter
    {
    public:
        ScopedBitSetWithCounter(HandleManager& manager, uint32_t** bits, uint32_t* setCount, bool defaultBit)
            : m_Manager(manager), m_Bits(bits)
        {
            m_Manager.RegisterBitSet(bits, setCount, defaultBit);
        }
        ~ScopedBitSetWithCounter() { m_Manager.UnregisterBitSet(m_Bits); }

    private:
        HandleManager& m_Manager;
        uint32_t** m_Bits;
    };

private:
    struct BitSetRecord
    {
        uint32_t** bits;
        uint32_t* setCount;
        bool defaultBit;
    };
    struct DataArrayRecord
    {
        uint32_t elementSize;
        void** array;
        const void* defaultValue;
    };

    void Grow();

    uint32_t m_Capacity = 0;
    uint32_t m_Issued = 0;
    uint32_t m_ReuseDelay = 0;
    uint32_t m_FreeReadPosition = 0;
    dynamic_array<uint32_t> m_FreeHandles;
    dynamic_array<BitSetRecord> m_BitSets;
    dynamic_array<DataArrayRecord> m_DataArrays;
    // Counter of bit sets registered without one.
    uint32_t m_DummyCounter = 0;
};

// Sets count 32-bit values to -1 (all bits set), for handle tables.
void FillHandleTable(uint32_t* values, size_t count);
