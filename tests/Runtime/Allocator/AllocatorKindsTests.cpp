#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "AllocatorTestSupport.h"
#include "Runtime/Allocator/BatchAllocator.h"
#include "Runtime/Allocator/DebugAllocator.h"
#include "Runtime/Allocator/IphoneNewLabelAllocator.h"
#include "Runtime/Allocator/PageAllocator.h"
#include "Runtime/Allocator/QueueAllocator.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/ThreadsafeLinearAllocator.h"

// Stack allocator

class StackAllocatorTest : public MemoryManagerFixture
{
protected:
    StackAllocator stack{64 * 1024, kMemTempOverflow, "TEST_STACK"};
};

TEST_F(StackAllocatorTest, BlocksFollowTheirHeadersAndAlignment)
{
    char* a = (char*)stack.Allocate(100, 16);
    EXPECT_EQ(a, (char*)(((uintptr_t)stack.GetBuffer() + 16 + 15) & ~(uintptr_t)15));
    EXPECT_EQ(StackAllocator::GetHeader(a)->sizeAndFreed, 200u);
    EXPECT_EQ(StackAllocator::GetHeader(a)->previous, nullptr);
    char* b = (char*)stack.Allocate(10, 64);
    EXPECT_EQ((uintptr_t)b % 64, 0u);
    // 64 bytes of header space for alignment 64, right after the first block.
    uintptr_t afterA = ((uintptr_t)(a + 100) + 63) & ~(uintptr_t)63;
    EXPECT_EQ((uintptr_t)b, afterA + 64);
    EXPECT_EQ(StackAllocator::GetHeader(b)->previous, a);
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 110u);
    EXPECT_EQ(stack.GetBookkeepingMemorySize(), 32u);
    stack.Deallocate(b);
    stack.Deallocate(a);
    EXPECT_EQ(stack.GetTop(), nullptr);
}

TEST_F(StackAllocatorTest, FreeingTheLowerBlockFirstKeepsTheTopUntilTheUpperGoes)
{
    void* lower = stack.Allocate(32, 16);
    void* upper = stack.Allocate(32, 16);
    stack.Deallocate(lower);
    EXPECT_EQ(stack.GetTop(), upper);
    EXPECT_EQ(stack.GetNumberOfAllocations(), 1u);
    stack.Deallocate(upper);
    EXPECT_EQ(stack.GetTop(), nullptr);
    EXPECT_EQ(stack.GetNumberOfAllocations(), 0u);
}

TEST_F(StackAllocatorTest, RequestsThatDoNotFitGoToTheFallbackLabel)
{
    void* big = stack.Allocate(100 * 1024, 16);
    ASSERT_NE(big, nullptr);
    EXPECT_FALSE(stack.InBuffer(big));
    BaseAllocator* overflow = GetMemoryManager().GetAllocator(kMemTempOverflow);
    EXPECT_TRUE(overflow->Contains(big));
    EXPECT_TRUE(stack.Contains(big));
    stack.Deallocate(big);
    EXPECT_FALSE(overflow->Contains(big));
}

TEST_F(StackAllocatorTest, ReallocateGrowsTheTopInPlaceAndMovesLowerBlocks)
{
    char* lower = (char*)stack.Allocate(16, 16);
    char* top = (char*)stack.Allocate(16, 16);
    memset(lower, 7, 16);
    EXPECT_EQ(stack.Reallocate(top, 1000, 16), top);
    EXPECT_EQ(StackAllocator::BlockSize(top), 1000u);
    char* moved = (char*)stack.Reallocate(lower, 64, 16);
    EXPECT_NE(moved, lower);
    for (int i = 0; i < 16; ++i)
        ASSERT_EQ(moved[i], 7);
    // Shrinking a lower block stays in place.
    EXPECT_EQ(stack.Reallocate(moved, 8, 16), moved);
    stack.ReleaseAll();
    EXPECT_EQ(stack.GetTop(), nullptr);
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 0u);
}

TEST_F(StackAllocatorTest, FrameMaintenanceShrinksBackOnlyWhenEmpty)
{
    EXPECT_EQ(stack.GetCapacity(), 64u * 1024);
    stack.FrameMaintenance(false);
    EXPECT_EQ(stack.GetReservedMemorySize(), 64u * 1024);
}

// Platform heap allocator

TEST_F(MemoryManagerFixture, PlatformHeapAllocatorKnowsOnlyItsBlocks)
{
    IphoneNewLabelAllocator heap;
    int onStack = 0;
    EXPECT_FALSE(heap.Contains(&onStack));
    EXPECT_FALSE(heap.Contains(nullptr));
    char* p = (char*)heap.Allocate(100, 32);
    EXPECT_TRUE(heap.Contains(p));
    EXPECT_FALSE(heap.Contains(p + 8));
    EXPECT_GE(heap.GetPtrSize(p), 100u);
    memset(p, 3, 100);
    char* q = (char*)heap.Reallocate(p, 5000, 32);
    EXPECT_EQ(q[99], 3);
    EXPECT_FALSE(heap.Contains(p));
    heap.Deallocate(q);
    EXPECT_FALSE(heap.Contains(q));
}

// Thread-safe linear allocator

class LinearAllocatorTest : public MemoryManagerFixture
{
protected:
    static constexpr uint32_t B = 4096;
};

TEST_F(LinearAllocatorTest, OversizeRequestsGoToTempOverflowAndReturnThere)
{
    ThreadsafeLinearAllocator tla(B, 4, 1, true, "TEST_TLA");
    void* p = tla.Allocate(9 * B, 16);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(tla.GetOverflowCount(), 1u);
    EXPECT_EQ(tla.GetAllocatedMemorySize(), 0u);
    tla.Deallocate(p);
    EXPECT_EQ(tla.GetOverflowCount(), 0u);
}

TEST_F(LinearAllocatorTest, FullTableOverflowsUntilABlockEmpties)
{
    ThreadsafeLinearAllocator tla(B, 2, 4, true, "TEST_TLA");
    std::vector<void*> first, second;
    // Each request needs size + align + 15 bytes: 993 + 16 + 15 = 1024.
    for (int i = 0; i < 4; ++i)
        first.push_back(tla.Allocate(993, 16));
    EXPECT_EQ(tla.GetCurrentBlockIndex(), 0);
    for (int i = 0; i < 4; ++i)
        second.push_back(tla.Allocate(993, 16));
    EXPECT_EQ(tla.GetBlockCount(), 2u);
    void* spill = tla.Allocate(993, 16);
    EXPECT_EQ(tla.GetCurrentBlockIndex(), -1);
    EXPECT_EQ(tla.GetOverflowCount(), 1u);
    for (void* p : first)
        tla.Deallocate(p);
    EXPECT_EQ(tla.GetCurrentBlockIndex(), 0);
    void* again = tla.Allocate(993, 16);
    EXPECT_GE((char*)again, (char*)first[0] - 64);
    EXPECT_EQ(tla.GetOverflowCount(), 1u);
    for (void* p : second)
        tla.Deallocate(p);
    tla.Deallocate(spill);
    tla.Deallocate(again);
    EXPECT_EQ(tla.GetAllocatedMemorySize(), 0u);
}

TEST_F(LinearAllocatorTest, LateFreesAndForeignPointersAreReported)
{
    ThreadsafeLinearAllocator tla(B, 4, 1, true, "TEST_TLA");
    void* p = tla.Allocate(10, 16);
    tla.FrameMaintenance(false);
    tla.FrameMaintenance(false);
    tla.Deallocate(p);
    EXPECT_TRUE(LogContains("Internal: deleting an allocation that is older than its permitted lifetime of 1 frames (age = 2)"));

    alignas(16) uint64_t foreign[4] = {};
    tla.Deallocate(&foreign[2]);
    EXPECT_TRUE(LogContains("Invalid memory pointer was detected in ThreadsafeLinearAllocator::Deallocate!"));
}

TEST_F(LinearAllocatorTest, FrameStampsWrapAfterSixteenFrames)
{
    ThreadsafeLinearAllocator tla(B, 4, 1, true, "TEST_TLA");
    void* p = tla.Allocate(10, 16);
    for (int i = 0; i < 16; ++i)
        tla.FrameMaintenance(false);
    CapturedLogs().clear();
    tla.Deallocate(p);
    EXPECT_FALSE(LogContains("older than its permitted lifetime"));
}

TEST_F(LinearAllocatorTest, LeakWarningsAtFrameMaintenance)
{
    ThreadsafeLinearAllocator tla(B, 4, 1, true, "TEST_TLA");
    void* p = tla.Allocate(10, 16);
    tla.FrameMaintenance(false);
    tla.FrameMaintenance(true);
    EXPECT_TRUE(LogContains("Internal: JobTempAlloc has allocations that are more than 4 frames old - this is not allowed and likely a leak"));
    EXPECT_TRUE(LogContains("Internal: There are remaining Allocations on the JobTempAlloc. This is a leak, and will impact performance"));
    tla.Deallocate(p);
}

TEST_F(LinearAllocatorTest, ConcurrentAllocationKeepsUsedMinusFreedExact)
{
    ThreadsafeLinearAllocator tla(64 * 1024, 64, 15, false, "TEST_TLA");
    constexpr int kThreads = 4;
    constexpr int kPerThread = 2000;
    std::vector<std::vector<void*>> kept(kThreads);
    std::vector<std::thread> threads;
    std::atomic<bool> go{false};
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&, t] {
            while (!go.load())
                std::this_thread::yield();
            for (int i = 0; i < kPerThread; ++i)
            {
                size_t size = 16 + (i * 37 + t) % 200;
                unsigned char* p = (unsigned char*)tla.Allocate(size, 16);
                memset(p, t, size);
                if (i % 2 == 0)
                    kept[t].push_back(p);
                else
                    tla.Deallocate(p);
            }
        });
    }
    go = true;
    for (std::thread& t : threads)
        t.join();
    for (int t = 0; t < kThreads; ++t)
        for (void* p : kept[t])
            ASSERT_EQ(*(unsigned char*)p, (unsigned char)t);
    ASSERT_EQ(tla.GetOverflowCount(), 0u);
    EXPECT_GT(tla.GetBlockCount(), 4u);
    size_t expected = 0;
    for (auto& list : kept)
        for (void* p : list)
            expected += tla.GetPtrSize(p) + 16 + 15;
    // Freed allocations still count in used - freed until their block
    // empties, so the live ones are a lower bound that must be reached.
    EXPECT_GE(tla.GetAllocatedMemorySize(), expected);
    for (auto& list : kept)
        for (void* p : list)
            tla.Deallocate(p);
    EXPECT_EQ(tla.GetAllocatedMemorySize(), 0u);
}

// Debug allocator

TEST_F(MemoryManagerFixture, DebugAllocatorPlacesBlocksAgainstTheGuardPage)
{
    DebugAllocator debug("TEST_DEBUG", 2);
    char* p = (char*)debug.Allocate(4096, 16);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(debug.Contains(p));
    EXPECT_EQ(debug.GetPtrSize(p), 4096u);
    p[0] = 42;
    p[4095] = 1;
    EXPECT_DEATH(p[4096] = 1, "");
    char* q = (char*)debug.Reallocate(p, 10, 16);
    EXPECT_EQ(q[0], 42);
    EXPECT_FALSE(debug.Contains(p));
    debug.Deallocate(q);
    EXPECT_EQ(debug.GetNumberOfAllocations(), 0u);
    EXPECT_EQ(debug.GetReservedMemorySize(), 0u);
}

// Batch allocator

TEST_F(MemoryManagerFixture, BatchAllocatorPlacesChildrenInsideTheirParent)
{
    struct Parent
    {
        char head[64];
        int* children[20];
    };
    Parent* parent = nullptr;
    BatchAllocator batch;
    int parentIndex = batch.Allocate((uintptr_t)&parent, -1, 1, sizeof(Parent) + 480 - sizeof(Parent), 8);
    for (int i = 0; i < 20; ++i)
        batch.Allocate(offsetof(Parent, children) + i * sizeof(int*), parentIndex, 3, sizeof(int), 4);
    // Past the inline record capacity the list keeps growing.
    int* extra[20] = {};
    for (int i = 0; i < 20; ++i)
        batch.Allocate(extra[i]);
    EXPECT_EQ(batch.GetRecordCount(), 41);
    void* block = batch.Commit(kMemDefault);
    ASSERT_EQ((void*)parent, block);
    for (int i = 0; i < 20; ++i)
    {
        char* child = (char*)parent->children[i];
        EXPECT_GE(child, (char*)block + 480);
        EXPECT_LT(child, (char*)block + batch.GetTotalSize());
        EXPECT_LT((char*)extra[i], (char*)block + batch.GetTotalSize());
    }
    FreeWithLabel(block, kMemDefault);
}

// Queue allocator

TEST_F(MemoryManagerFixture, QueueAllocatorWrapsWhenTheOldestIsReleased)
{
    QueueAllocator queue(1000, kMemDefault);
    void* m1 = queue.Allocate(300);
    void* m2 = queue.Allocate(300);
    void* m3 = queue.Allocate(300);
    ASSERT_NE(m3, nullptr);
    EXPECT_EQ(queue.OffsetOf(m2), 308u);
    EXPECT_EQ(queue.Allocate(300), nullptr);
    queue.Release(m1);
    void* m4 = queue.Allocate(300);
    ASSERT_NE(m4, nullptr);
    EXPECT_EQ(queue.OffsetOf(m4), 0u);
    EXPECT_EQ(QueueAllocator::HeaderOf(m3)->wrap, 1);
    EXPECT_EQ(QueueAllocator::HeaderOf(m4)->magic, QueueAllocator::kMagic);
    EXPECT_FALSE(queue.IsEmpty());
    for (void* m : {m2, m3, m4})
        queue.Release(m);
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_EQ(queue.Allocate(2000), nullptr);
}

// Page allocator

TEST_F(MemoryManagerFixture, PageAllocatorFreesAllPagesTogether)
{
    PageAllocator pages("Test", kMemDefault);
    PageAllocator::Array array;
    array.Init(pages);
    EXPECT_EQ(array.capacity, 32768u);
    pages.AllocateBlock(array, 100);
    EXPECT_EQ(array.capacity, 100u);
    EXPECT_EQ(pages.GetPageCount(), 2u);
    pages.FreeAll();
    EXPECT_EQ(pages.GetPageCount(), 0u);
}

TEST_F(MemoryManagerFixture, PageAllocatorStopsAfterItsLastPage)
{
    auto* pages = new PageAllocator("Test", kMemDefault);
    for (uint32_t i = 0; i < PageAllocator::kMaxPages; ++i)
        ASSERT_NE(pages->AllocatePage(16), nullptr);
    EXPECT_DEATH(WITH_STDOUT_ON_STDERR(pages->AllocatePage(16)),
                 "Test Page Allocator out of memory. Maximum allowed memory: 256.0 MB");
    delete pages;
}
