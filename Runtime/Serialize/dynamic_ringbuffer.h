#pragma once
// A growable single-producer single-consumer ring: a chain of blocks, the
// producer writing to the tail block and the consumer reading from the head.
// A full tail gets a new block twice its size (within the total limit); the
// consumer frees an exhausted head block once a next block exists.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"

template<class T>
class dynamic_ringbuffer
{
public:
    dynamic_ringbuffer(size_t initialCapacity, size_t maxTotal, MemLabelIdentifier label)
        : m_Label(label), m_MaxTotal(maxTotal)
    {
        m_Head = m_Tail = NewBlock(initialCapacity ? initialCapacity : 1);
        m_TotalCapacity.store(m_Head->capacity);
    }
    ~dynamic_ringbuffer() { FreeAll(); }
    dynamic_ringbuffer(const dynamic_ringbuffer&) = delete;
    dynamic_ringbuffer& operator=(const dynamic_ringbuffer&) = delete;

    // Producer. False when the ring is full and may not grow.
    bool push_back(const T& value)
    {
        Block* b = m_Tail;
        const uint64_t w = b->writeCount.load(std::memory_order_relaxed);
        if (w - b->readCount.load(std::memory_order_acquire) >= b->capacity || b->next.load(std::memory_order_acquire))
        {
            const size_t total = m_TotalCapacity.load();
            size_t grow = b->capacity * 2;
            if (m_MaxTotal && total + grow > m_MaxTotal)
                grow = m_MaxTotal > total ? m_MaxTotal - total : 0;
            if (grow == 0)
                return false;
            Block* n = NewBlock(grow);
            m_TotalCapacity.fetch_add(grow);
            b->next.store(n, std::memory_order_release);
            m_Tail = b = n;
            return push_back(value);
        }
        new (&b->elements[w % b->capacity]) T(value);
        b->writeCount.store(w + 1, std::memory_order_release);
        return true;
    }

    // Consumer: the oldest element, or null when empty.
    T* front()
    {
        for (;;)
        {
            Block* b = m_Head;
            const uint64_t r = b->readCount.load(std::memory_order_relaxed);
            if (r != b->writeCount.load(std::memory_order_acquire))
                return &b->elements[r % b->capacity];
            Block* next = b->next.load(std::memory_order_acquire);
            // Recheck: the producer may have written before moving on.
            if (next == nullptr || r != b->writeCount.load(std::memory_order_acquire))
                return next == nullptr ? nullptr : &b->elements[r % b->capacity];
            m_Head = next;
            m_TotalCapacity.fetch_sub(b->capacity);
            FreeBlock(b);
        }
    }
    void pop_front()
    {
        Block* b = m_Head;
        const uint64_t r = b->readCount.load(std::memory_order_relaxed);
        b->elements[r % b->capacity].~T();
        b->readCount.store(r + 1, std::memory_order_release);
    }
    bool empty() { return front() == nullptr; }
    size_t capacity() const { return m_TotalCapacity.load(); }

    // Consumer side, with the producer idle: frees every block but one.
    void clear()
    {
        FreeAll();
        m_Head = m_Tail = NewBlock(1024);
        m_TotalCapacity.store(m_Head->capacity);
    }

private:
    struct Block
    {
        std::atomic<uint64_t> writeCount{0};
        std::atomic<uint64_t> readCount{0};
        size_t capacity = 0;
        T* elements = nullptr;
        std::atomic<Block*> next{nullptr};
    };
    Block* NewBlock(size_t capacity)
    {
        Block* b = QUELT_NEW(Block, m_Label)();
        b->capacity = capacity;
        b->elements = static_cast<T*>(MallocWithLabel(sizeof(T) * capacity, alignof(T) < 16 ? 16 : alignof(T), m_Label,
                                                      kAllocateOptionNone, __FILE__, __LINE__));
        return b;
    }
    void FreeBlock(Block* b)
    {
        for (uint64_t r = b->readCount.load(); r != b->writeCount.load(); ++r)
            b->elements[r % b->capacity].~T();
        FreeWithLabel(b->elements, m_Label);
        QUELT_DELETE(b, m_Label);
    }
    void FreeAll()
    {
        Block* b = m_Head;
        while (b)
        {
            Block* next = b->next.load();
            FreeBlock(b);
            b = next;
        }
        m_Head = m_Tail = nullptr;
    }

    MemLabelIdentifier m_Label;
    size_t m_MaxTotal;
    Block* m_Head;
    Block* m_Tail;
    std::atomic<size_t> m_TotalCapacity{0};
};
