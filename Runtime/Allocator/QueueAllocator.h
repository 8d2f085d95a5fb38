#pragma once
// A ring of variable-size messages in one buffer. The owner allocates; any
// thread may release a message, and the space returns in the owner's next call.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryManager.h"

class QueueAllocator
{
public:
    QueueAllocator(size_t size, MemLabelIdentifier label);
    ~QueueAllocator();
    QueueAllocator(const QueueAllocator&) = delete;
    QueueAllocator& operator=(const QueueAllocator&) = delete;

    // A message of `size` bytes, or null when there is no room.
    void* Allocate(size_t size);
    void Release(void* message);
    bool IsEmpty();

    static constexpr uint16_t kMagic = 0xABCD;
    struct Header
    {
        uint16_t magic;
        std::atomic<uint8_t> released;
        uint8_t wrap;
        uint32_t size;
    };
    static_assert(sizeof(Header) == 8, "message header is 8 bytes");

    // Introspection (tests).
    size_t OffsetOf(const void* message) const { return (const char*)message - sizeof(Header) - m_Buffer; }
    static const Header* HeaderOf(const void* message) { return (const Header*)((const char*)message - sizeof(Header)); }

private:
    void Reclaim(bool force);

    Header* m_Newest = nullptr;
    Header* m_Oldest = nullptr;
    char* m_Buffer;
    uint32_t m_Capacity;
    MemLabelIdentifier m_Label;
};
