#pragma once
// The shared record behind weak references: users derive from it and add the
// pointer to the referenced object; the record lives while anyone holds it.
#include <atomic>
#include <cstdint>

#include "Runtime/Allocator/MemoryManager.h"

class WeakPtrSharedData
{
public:
    explicit WeakPtrSharedData(MemLabelIdentifier label) : m_Label(label) {}
    virtual ~WeakPtrSharedData() = default;
    WeakPtrSharedData(const WeakPtrSharedData&) = delete;
    WeakPtrSharedData& operator=(const WeakPtrSharedData&) = delete;

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Destroys the record (freed under its label) with the last reference.
    void Release()
    {
        if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        {
            MemLabelIdentifier label = m_Label;
            QueltDeleteWithLabel(this, label);
        }
    }
    int GetRefCount() const { return (int)m_RefCount.load(std::memory_order_relaxed); }
    MemLabelIdentifier GetMemoryLabel() const { return m_Label; }

private:
    MemLabelIdentifier m_Label;
    std::atomic<uint32_t> m_RefCount{1};
};
