// The general heap allocators keep freed blocks in per-thread caches and count
// their statistics per thread: blocks are reused without ever counting as
// live, and the summed statistics and peaks stay exact.
#include <thread>
#include <vector>

#include "AllocatorTestSupport.h"

namespace
{
void* Alloc(MemLabelIdentifier label, size_t size)
{
    return MallocWithLabel(size, 16, label, kAllocateOptionNone, __FILE__, __LINE__);
}
}

TEST_F(MemoryManagerFixture, FreedHeapBlocksAreReusedButNeverCountAsLive)
{
    MemoryManager& manager = GetMemoryManager();
    for (MemLabelIdentifier label : {kMemDefault, kMemBaseObject, kMemNewDelete})
    {
        SCOPED_TRACE(GetMemLabelName(label));
        BaseAllocator* allocator = manager.GetAllocator(label);
        void* p = Alloc(label, 100);
        ASSERT_NE(p, nullptr);
        memset(p, 0xFF, 100); // data that looks like no mark
        FreeWithLabel(p, label);
        EXPECT_FALSE(allocator->Contains(p));
        EXPECT_EQ(manager.FindAllocatorContaining(p), nullptr);
        // The next request of the class on this thread takes the cached block.
        void* q = Alloc(label, 100);
        EXPECT_EQ(q, p);
        EXPECT_TRUE(allocator->Contains(q));
        EXPECT_EQ(manager.FindAllocatorContaining(q), allocator);
        // A block freed under another label still reaches its owner's cache.
        FreeWithLabel(q, kMemTexture);
        EXPECT_FALSE(allocator->Contains(q));
        // Growing through reallocation keeps the block the label's.
        void* r = ReallocWithLabel(Alloc(label, 40), 3000, 16, label, kAllocateOptionNone, __FILE__, __LINE__);
        EXPECT_TRUE(allocator->Contains(r));
        FreeWithLabel(r, label);
        EXPECT_FALSE(allocator->Contains(r));
    }
}

TEST_F(MemoryManagerFixture, HeapStatisticsSumThreadsAndKeepExactPeaks)
{
    BaseAllocator* allocator = GetMemoryManager().GetAllocator(kMemBaseObject);
    const size_t used0 = allocator->GetAllocatedMemorySize();
    const uint32_t count0 = allocator->GetNumberOfAllocations();
    ASSERT_LE(allocator->GetPeakAllocatedMemorySize(), used0 + 3000);

    void* a = Alloc(kMemBaseObject, 1000);
    void* b = Alloc(kMemBaseObject, 2000);
    FreeWithLabel(b, kMemBaseObject);
    void* c = Alloc(kMemBaseObject, 500);
    EXPECT_EQ(allocator->GetAllocatedMemorySize(), used0 + 1500);
    EXPECT_EQ(allocator->GetPeakAllocatedMemorySize(), used0 + 3000);
    EXPECT_EQ(allocator->GetNumberOfAllocations(), count0 + 2);
    EXPECT_EQ(allocator->GetBookkeepingMemorySize(), (size_t)(count0 + 2) * 23);

    // Another thread climbs to 4000 more, keeps 2000 and ends; its blocks are
    // freed here. Its high is seen although it never read the statistics.
    std::vector<void*> kept;
    std::thread worker([&] {
        void* blocks[4];
        for (void*& p : blocks)
            p = Alloc(kMemBaseObject, 1000);
        FreeWithLabel(blocks[0], kMemBaseObject);
        FreeWithLabel(blocks[1], kMemBaseObject);
        kept = {blocks[2], blocks[3]};
    });
    worker.join();
    EXPECT_EQ(allocator->GetAllocatedMemorySize(), used0 + 3500);
    EXPECT_EQ(allocator->GetPeakAllocatedMemorySize(), used0 + 5500);
    EXPECT_EQ(allocator->GetNumberOfAllocations(), count0 + 4);
    for (void* p : kept)
        FreeWithLabel(p, kMemBaseObject);
    FreeWithLabel(a, kMemBaseObject);
    FreeWithLabel(c, kMemBaseObject);
    EXPECT_EQ(allocator->GetAllocatedMemorySize(), used0);
    EXPECT_EQ(allocator->GetNumberOfAllocations(), count0);
    EXPECT_EQ(allocator->GetPeakAllocatedMemorySize(), used0 + 5500);
}

TEST_F(MemoryManagerFixture, ConcurrentHeapTrafficBalancesTheStatistics)
{
    BaseAllocator* allocator = GetMemoryManager().GetAllocator(kMemDefault);
    const size_t used0 = allocator->GetAllocatedMemorySize();
    const uint32_t count0 = allocator->GetNumberOfAllocations();
    constexpr int kThreads = 4;
    constexpr int kBlocks = 2000;
    std::vector<std::vector<void*>> handedOver(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&, t] {
            std::vector<void*> mine;
            for (int i = 0; i < kBlocks; ++i)
            {
                const MemLabelIdentifier label = (i & 1) ? kMemDefault : kMemNewDelete;
                void* p = Alloc(label, 16 + (size_t)(i * 37 % 3000));
                if (label == kMemNewDelete)
                    FreeWithLabel(p, label);
                else if (i % 3 == 0)
                    mine.push_back(p);
                else
                    FreeWithLabel(p, kMemDefault);
                // Readers run alongside the traffic.
                if (i % 500 == 0)
                    allocator->GetPeakAllocatedMemorySize();
            }
            handedOver[t] = mine;
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_GT(allocator->GetAllocatedMemorySize(), used0);
    for (const std::vector<void*>& blocks : handedOver)
        for (void* p : blocks)
            FreeWithLabel(p, kMemDefault);
    EXPECT_EQ(allocator->GetAllocatedMemorySize(), used0);
    EXPECT_EQ(allocator->GetNumberOfAllocations(), count0);
}

TEST_F(MemoryManagerFixture, BlocksCachedByAnEndedThreadComeBackAsLiveBlocks)
{
    // A thread's cached blocks go back to the platform heap when it ends; the
    // heap may hand the same bytes out again untouched (to the next thread
    // using the same heap arena), and such a block must count as live.
    BaseAllocator* allocator = GetMemoryManager().GetAllocator(kMemNewDelete);
    for (int round = 0; round < 8; ++round)
    {
        void* seen = nullptr;
        bool live = false;
        std::thread([&] {
            void* p = Alloc(kMemNewDelete, 16384);
            FreeWithLabel(p, kMemNewDelete); // into this thread's cache
        }).join();
        std::thread([&] {
            seen = Alloc(kMemNewDelete, 16384);
            live = allocator->Contains(seen);
            FreeWithLabel(seen, kMemNewDelete);
        }).join();
        EXPECT_TRUE(live) << "round " << round;
    }
}
