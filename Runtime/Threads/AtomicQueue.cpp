#include "Runtime/Threads/AtomicQueue.h"

#include <cstring>
#include <new>

#include "Runtime/Threads/Thread.h"

static const char* const kAtomicQueueFile = "./Runtime/Threads/AtomicQueue.cpp";

AtomicNode* AllocAtomicNode()
{
    void* memory = MallocWithLabel(64, 64, kMemThread, kAllocateOptionNone, kAtomicQueueFile, __LINE__);
    return new (memory) AtomicNode{};
}

void FreeAtomicNode(AtomicNode* node)
{
    FreeWithLabel(node, kMemThread);
}

AtomicQueue* AtomicQueue::Create(MemLabelIdentifier label)
{
    void* memory = MallocWithLabel(sizeof(AtomicQueue), 64, label, kAllocateOptionNone, kAtomicQueueFile, __LINE__);
    AtomicQueue* queue = new (memory) AtomicQueue();
    void* dummyMemory = MallocWithLabel(sizeof(AtomicNode), 8, label, kAllocateOptionNone, kAtomicQueueFile, __LINE__);
    AtomicNode* dummy = new (dummyMemory) AtomicNode{};
    queue->m_Label = label;
    AtomicStore128(&queue->m_Head, AtomicWord128{(uint64_t)dummy, 0});
    queue->m_Tail.store(dummy, std::memory_order_release);
    return queue;
}

void AtomicQueue::Destroy(AtomicQueue* queue, MemLabelIdentifier label)
{
    if (!queue)
        return;
    AtomicWord128 head = AtomicLoad128(&queue->m_Head);
    FreeWithLabel((void*)head.lo, label);
    queue->~AtomicQueue();
    FreeWithLabel(queue, label);
}

void AtomicQueue::Enqueue(AtomicNode* node)
{
    node->SetNext(nullptr);
    AtomicNode* previous = m_Tail.exchange(node, std::memory_order_acq_rel);
    previous->SetNext(node);
}

void AtomicQueue::EnqueueAll(AtomicNode* first, AtomicNode* last)
{
    last->SetNext(nullptr);
    AtomicNode* previous = m_Tail.exchange(last, std::memory_order_acq_rel);
    previous->SetNext(first);
}

AtomicNode* AtomicQueue::Dequeue()
{
    AtomicWord128 head = AtomicLoad128(&m_Head);
    for (;;)
    {
        AtomicNode* dummy = (AtomicNode*)head.lo;
        AtomicNode* next = dummy->Next();
        if (next == nullptr)
            return nullptr;
        void* d0 = __atomic_load_n(&next->data[0], __ATOMIC_RELAXED);
        void* d1 = __atomic_load_n(&next->data[1], __ATOMIC_RELAXED);
        void* d2 = __atomic_load_n(&next->data[2], __ATOMIC_RELAXED);
        if (AtomicCompareExchange128(&m_Head, head, AtomicWord128{(uint64_t)next, head.hi + 1}))
        {
            __atomic_store_n(&dummy->data[0], d0, __ATOMIC_RELAXED);
            __atomic_store_n(&dummy->data[1], d1, __ATOMIC_RELAXED);
            __atomic_store_n(&dummy->data[2], d2, __ATOMIC_RELAXED);
            return dummy;
        }
    }
}

bool AtomicQueue::IsEmpty() const
{
    AtomicWord128 head = AtomicLoad128(&m_Head);
    return ((AtomicNode*)head.lo)->Next() == nullptr;
}

// AtomicList

void AtomicList::Init()
{
    AtomicStore128(&m_Word, AtomicWord128{0, 0});
}

AtomicNode* AtomicList::Load() const
{
    return (AtomicNode*)AtomicLoad128(&m_Word).lo;
}

uint64_t AtomicList::LoadTag() const
{
    return AtomicLoad128(&m_Word).hi;
}

AtomicNode* AtomicList::LoadBoth(uint64_t& tag) const
{
    AtomicWord128 word = AtomicLoad128(&m_Word);
    tag = word.hi;
    return (AtomicNode*)word.lo;
}

bool AtomicList::Add(AtomicNode* first, AtomicNode* last, uint64_t tag)
{
    AtomicWord128 current = AtomicLoad128(&m_Word);
    for (;;)
    {
        if (current.hi != tag)
            return false;
        last->SetNext((AtomicNode*)current.lo);
        if (AtomicCompareExchange128(&m_Word, current, AtomicWord128{(uint64_t)first, tag}))
            return true;
    }
}

AtomicNode* AtomicList::Touch(uint64_t tag)
{
    AtomicWord128 current = AtomicLoad128(&m_Word);
    while (!AtomicCompareExchange128(&m_Word, current, AtomicWord128{0, tag}))
    {
    }
    return (AtomicNode*)current.lo;
}

void AtomicList::Reset(AtomicNode* head, uint64_t tag)
{
    AtomicStore128(&m_Word, AtomicWord128{(uint64_t)head, tag});
}

AtomicNode* AtomicList::Clear(AtomicNode* oldHead, uint64_t tag)
{
    AtomicWord128 expected{(uint64_t)oldHead, tag};
    if (AtomicCompareExchange128(&m_Word, expected, AtomicWord128{0, tag + 1}))
        return oldHead;
    return nullptr;
}

// MultiWriterSingleReaderAtomicCircularBuffer

MultiWriterSingleReaderAtomicCircularBuffer::MultiWriterSingleReaderAtomicCircularBuffer(uint32_t size)
    : m_Size(size)
{
    m_Buffer = (char*)MallocWithLabel(size, 16, kMemThread, kAllocateOptionNone,
                                      "./Runtime/Threads/MultiWriterSingleReaderAtomicCircularBuffer.cpp", __LINE__);
    m_BufferEnd = m_Buffer + size;
}

MultiWriterSingleReaderAtomicCircularBuffer::~MultiWriterSingleReaderAtomicCircularBuffer()
{
    FreeWithLabel(m_Buffer, kMemThread);
}

void MultiWriterSingleReaderAtomicCircularBuffer::CopyIn(uint32_t position, const void* data, uint32_t length)
{
    position &= m_Size - 1;
    uint32_t first = m_Size - position < length ? m_Size - position : length;
    memcpy(m_Buffer + position, data, first);
    if (first < length)
        memcpy(m_Buffer, (const char*)data + first, length - first);
}

void MultiWriterSingleReaderAtomicCircularBuffer::CopyOut(uint32_t position, void* destination, uint32_t length) const
{
    position &= m_Size - 1;
    uint32_t first = m_Size - position < length ? m_Size - position : length;
    memcpy(destination, m_Buffer + position, first);
    if (first < length)
        memcpy((char*)destination + first, m_Buffer, length - first);
}

MultiWriterSingleReaderAtomicCircularBuffer::Message* MultiWriterSingleReaderAtomicCircularBuffer::ReserveMessage(
    uint32_t length)
{
    const uint32_t mask = m_Size - 1;
    uint32_t offset = m_ReservedPosition.load(std::memory_order_acquire);
    for (;;)
    {
        uint32_t read = m_ReadPosition.load(std::memory_order_acquire);
        if (read - offset == 1 || (read == 0 && offset == mask))
            return nullptr;
        uint64_t end = (uint64_t)offset + (((uint64_t)length + 7) & ~(uint64_t)3);
        // One free byte always separates the reserved end from the reader, so
        // a full ring never looks empty.
        if (offset < read && end >= read)
            return nullptr;
        if (offset >= read && end >= m_Size && (end & mask) >= read)
            return nullptr;
        if (end - offset > m_Size)
            return nullptr;
        if (m_ReservedPosition.compare_exchange_weak(offset, (uint32_t)(end & mask), std::memory_order_seq_cst))
        {
            __atomic_store_n((uint32_t*)(m_Buffer + offset), length, __ATOMIC_RELAXED);
            return m_Buffer + offset;
        }
    }
}

void MultiWriterSingleReaderAtomicCircularBuffer::WriteMessage(Message* message, const void* data, uint32_t offset,
                                                               uint32_t length)
{
    CopyIn(OffsetOf(message) + 4 + offset, data, length);
}

void MultiWriterSingleReaderAtomicCircularBuffer::CommitMessage(Message* message, const void* data, uint32_t offset,
                                                                uint32_t length)
{
    if (data)
        WriteMessage(message, data, offset, length);
    const uint32_t start = OffsetOf(message);
    const uint32_t messageLength = __atomic_load_n((uint32_t*)message, __ATOMIC_RELAXED);
    const uint32_t end = (start + ((messageLength + 7) & ~3u)) & (m_Size - 1);
    for (;;)
    {
        uint32_t expected = start;
        if (m_CommittedPosition.compare_exchange_strong(expected, end, std::memory_order_acq_rel))
            return;
        Thread::Sleep(0.000001);
    }
}

int64_t MultiWriterSingleReaderAtomicCircularBuffer::PeekMessageLength() const
{
    uint32_t read = m_ReadPosition.load(std::memory_order_relaxed);
    if (read == m_CommittedPosition.load(std::memory_order_acquire))
        return -1;
    return __atomic_load_n((const uint32_t*)(m_Buffer + read), __ATOMIC_RELAXED);
}

bool MultiWriterSingleReaderAtomicCircularBuffer::ReadMessage(void* destination, uint32_t* length)
{
    uint32_t read = m_ReadPosition.load(std::memory_order_relaxed);
    if (read == m_CommittedPosition.load(std::memory_order_acquire))
        return false;
    uint32_t messageLength = __atomic_load_n((const uint32_t*)(m_Buffer + read), __ATOMIC_RELAXED);
    uint32_t rounded = (messageLength + 3) & ~3u;
    CopyOut(read + 4, destination, rounded);
    if (length)
        *length = messageLength;
    m_ReadPosition.store((read + rounded + 4) & (m_Size - 1), std::memory_order_release);
    return true;
}
