#pragma once
// Lock-free building blocks: an intrusive queue with a dummy node
// (any number of producers and consumers), a tagged list head, and a
// many-writers one-reader ring of length-prefixed messages.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/Atomic128.h"

// A queue node: the link, then three payload words.
struct AtomicNode
{
    AtomicNode* _next;
    void* data[3];

    AtomicNode* Next() const { return __atomic_load_n(&_next, __ATOMIC_ACQUIRE); }
    void SetNext(AtomicNode* next) { __atomic_store_n(&_next, next, __ATOMIC_RELEASE); }
};
static_assert(sizeof(AtomicNode) == 32, "queue nodes are 32 bytes");

// Nodes for queues: 64 bytes, aligned to 64, label "Thread".
AtomicNode* AllocAtomicNode();
void FreeAtomicNode(AtomicNode* node);

// The dequeued node is the previous dummy, carrying the payload of the node
// that becomes the new dummy. A dequeued node is the caller's; with several
// consumers, recycle nodes rather than returning them to the heap while other
// consumers may still be dequeuing (a consumer reads the head node's link).
class alignas(64) AtomicQueue
{
public:
    static AtomicQueue* Create(MemLabelIdentifier label = kMemThread);
    static void Destroy(AtomicQueue* queue, MemLabelIdentifier label = kMemThread);

    void Enqueue(AtomicNode* node);
    // Appends a pre-linked chain first..last in one step.
    void EnqueueAll(AtomicNode* first, AtomicNode* last);
    AtomicNode* Dequeue();
    bool IsEmpty() const;

private:
    AtomicQueue() = default;
    AtomicWord128 m_Head{}; // {dummy node, tag}
    std::atomic<AtomicNode*> m_Tail{nullptr};
    MemLabelIdentifier m_Label = kMemThread;
};
static_assert(sizeof(AtomicQueue) == 64, "the queue is one cache line");

// A tagged lock-free list head: {head, tag}. Linked nodes start with their
// next pointer. The tag is a version: Clear advances it, so a list emptied and
// refilled is told apart.
class AtomicList
{
public:
    void Init();
    AtomicNode* Load() const;
    uint64_t LoadTag() const;
    AtomicNode* LoadBoth(uint64_t& tag) const;
    // Links first..last in front when the tag is still `tag`.
    bool Add(AtomicNode* first, AtomicNode* last, uint64_t tag);
    // Takes every node and sets the tag.
    AtomicNode* Touch(uint64_t tag);
    void Reset(AtomicNode* head, uint64_t tag);
    // {oldHead, tag} -> {null, tag + 1}; returns oldHead, or null when the word changed.
    AtomicNode* Clear(AtomicNode* oldHead, uint64_t tag);

private:
    mutable AtomicWord128 m_Word{};
};

class MultiWriterSingleReaderAtomicCircularBuffer
{
public:
    // size: a power of two.
    explicit MultiWriterSingleReaderAtomicCircularBuffer(uint32_t size);
    ~MultiWriterSingleReaderAtomicCircularBuffer();
    MultiWriterSingleReaderAtomicCircularBuffer(const MultiWriterSingleReaderAtomicCircularBuffer&) = delete;
    MultiWriterSingleReaderAtomicCircularBuffer& operator=(const MultiWriterSingleReaderAtomicCircularBuffer&) = delete;

    typedef void Message;
    // A message of `length` data bytes, or null when the ring has no room.
    Message* ReserveMessage(uint32_t length);
    // Copies data into the message at offset, wrapping at the buffer end.
    void WriteMessage(Message* message, const void* data, uint32_t offset, uint32_t length);
    // Optionally writes (data != null), then publishes; messages are published
    // in reservation order.
    void CommitMessage(Message* message, const void* data = nullptr, uint32_t offset = 0, uint32_t length = 0);
    // The one reader: copies the next message's data (its length rounded up to
    // 4 bytes) into destination; false when nothing is committed.
    bool ReadMessage(void* destination, uint32_t* length = nullptr);
    // Data length of the next message, or -1 when nothing is committed.
    int64_t PeekMessageLength() const;

    uint32_t GetSize() const { return m_Size; }

private:
    uint32_t OffsetOf(const Message* message) const { return (uint32_t)((const char*)message - m_Buffer); }
    void CopyIn(uint32_t position, const void* data, uint32_t length);
    void CopyOut(uint32_t position, void* destination, uint32_t length) const;

    char* m_Buffer;
    char* m_BufferEnd;
    uint32_t m_Size;
    std::atomic<uint32_t> m_ReadPosition{0};
    std::atomic<uint32_t> m_CommittedPosition{0};
    std::atomic<uint32_t> m_ReservedPosition{0};
};
