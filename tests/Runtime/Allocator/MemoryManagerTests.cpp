#include <cstring>
#include <thread>
#include <vector>

#include "AllocatorTestSupport.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TLSAllocator.h"

TEST(MemoryManagerEarly, TemporaryLabelsBeforeInitializationUseInitialAllocatorAndBalanceTheCounter)
{
    MemoryManager& manager = GetMemoryManager();
    ASSERT_FALSE(manager.IsInitialized());
    int before = manager.GetPreInitializationTempAllocationCount();
    void* p = MallocWithLabel(64, 16, kMemTempJob1Frame, kAllocateOptionNone, __FILE__, __LINE__);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(manager.GetPreInitializationTempAllocationCount(), before + 1);
    EXPECT_EQ(manager.FindAllocatorContaining(p), manager.GetInitialAllocator());
    FreeWithLabel(p, kMemTempJob1Frame);
    EXPECT_EQ(manager.GetPreInitializationTempAllocationCount(), before);
    EXPECT_FALSE(manager.GetInitialAllocator()->Contains(p));
}

TEST_F(MemoryManagerFixture, LabelsAreRoutedToTheDefaultAllocatorSet)
{
    struct Case
    {
        MemLabelIdentifier label;
        const char* allocator;
    } cases[] = {
        {kMemDefault, "ALLOC_DEFAULT"},
        {kMemString, "ALLOC_DEFAULT"},
        {kMemTempOverflow, "ALLOC_DEFAULT"},
        {kMemTempLabels, "ALLOC_DEFAULT"},
        {kMemBaseObject, "ALLOC_GAMEOBJECT"},
        {kMemTexture, "ALLOC_GFX"},
        {kMemVertexData, "ALLOC_GFX"},
        {kMemTempJob1Frame, "ALLOC_TEMP_JOB_1_FRAME"},
        {kMemTempJob2Frame, "ALLOC_TEMP_JOB_2_FRAMES"},
        {kMemTempJob4Frame, "ALLOC_TEMP_JOB_4_FRAMES"},
        {kMemTempJobAlloc, "ALLOC_TEMP_JOB_4_FRAMES"},
        {kMemTempJobAsync, "ALLOC_TEMP_JOB_ASYNC"},
        {kMemTempBackgroundJobAlloc, "ALLOC_TEMP_JOB_ASYNC"},
        {kMemNewDelete, "IOS new_delete"},
        {kMemTempAlloc, "ALLOC_TEMP_THREAD"},
    };
    MemoryManager& manager = GetMemoryManager();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(GetMemLabelName(c.label));
        EXPECT_STREQ(manager.GetAllocator(c.label)->GetName(), c.allocator);
        void* p = MallocWithLabel(100, 16, c.label, kAllocateOptionNone, __FILE__, __LINE__);
        ASSERT_NE(p, nullptr);
        memset(p, 0x5A, 100);
        EXPECT_TRUE(manager.GetAllocator(c.label)->Contains(p));
        FreeWithLabel(p, c.label);
    }
    // "Bootstrap" stays with the initial allocator, outside the list.
    EXPECT_EQ(manager.GetAllocator(kMemBootstrap), manager.GetInitialAllocator());
    EXPECT_EQ(manager.GetAllocatorCount(), 9);
}

TEST_F(MemoryManagerFixture, ZeroSizeAndAlignmentRules)
{
    void* a = MallocWithLabel(0, 4, kMemDefault, kAllocateOptionNone, __FILE__, __LINE__);
    void* b = MallocWithLabel(0, 4, kMemDefault, kAllocateOptionNone, __FILE__, __LINE__);
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(GetMemoryManager().GetAllocator(kMemDefault)->GetPtrSize(a), 1u);
    FreeWithLabel(a, kMemDefault);
    FreeWithLabel(b, kMemDefault);

    struct
    {
        size_t asked, expected;
    } aligns[] = {{1, 16}, {4, 16}, {8, 16}, {16, 16}, {32, 32}, {64, 64}, {4096, 4096}};
    for (MemLabelIdentifier label : {kMemDefault, kMemTempAlloc, kMemTempJob1Frame, kMemNewDelete})
    {
        for (auto c : aligns)
        {
            void* p = MallocWithLabel(24, c.asked, label, kAllocateOptionNone, __FILE__, __LINE__);
            EXPECT_EQ((uintptr_t)p % c.expected, 0u) << GetMemLabelName(label) << " align " << c.asked;
            FreeWithLabel(p, label);
        }
    }
}

TEST_F(MemoryManagerFixture, OverloadedNewAsksForFourBytesForZero)
{
    void* p = QueltOverloadedNew(0, false, false);
    BaseAllocator* owner = GetMemoryManager().FindAllocatorContaining(p);
    ASSERT_NE(owner, nullptr);
    EXPECT_STREQ(owner->GetName(), "IOS new_delete");
    EXPECT_GE(owner->GetPtrSize(p), 4u);
    QueltOverloadedDelete(p);
}

TEST_F(MemoryManagerFixture, BlockFreedUnderAnotherLabelIsFreedByItsOwner)
{
    BaseAllocator* gfx = GetMemoryManager().GetAllocator(kMemTexture);
    uint32_t before = gfx->GetNumberOfAllocations();
    void* p = MallocWithLabel(256, 16, kMemTexture, kAllocateOptionNone, __FILE__, __LINE__);
    EXPECT_EQ(gfx->GetNumberOfAllocations(), before + 1);
    FreeWithLabel(p, kMemDefault);
    EXPECT_EQ(gfx->GetNumberOfAllocations(), before);
    EXPECT_FALSE(gfx->Contains(p));
}

TEST_F(MemoryManagerFixture, ReallocateMovesABlockIntoTheRequestedLabelKeepingItsBytes)
{
    char* p = (char*)MallocWithLabel(64, 16, kMemDefault, kAllocateOptionNone, __FILE__, __LINE__);
    for (int i = 0; i < 64; ++i)
        p[i] = (char)i;
    char* q = (char*)ReallocWithLabel(p, 4096, 16, kMemTexture, kAllocateOptionNone, __FILE__, __LINE__);
    EXPECT_STREQ(OwnerName(q), "ALLOC_GFX");
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(q[i], (char)i);
    // Grow in place under the owning label, then shrink to nothing.
    char* r = (char*)ReallocWithLabel(q, 100000, 64, kMemTexture, kAllocateOptionNone, __FILE__, __LINE__);
    EXPECT_EQ((uintptr_t)r % 64, 0u);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(r[i], (char)i);
    EXPECT_EQ(ReallocWithLabel(r, 0, 16, kMemTexture, kAllocateOptionNone, __FILE__, __LINE__), nullptr);
    EXPECT_EQ(GetMemoryManager().GetAllocator(kMemTexture)->GetNumberOfAllocations(), 0u);
}

TEST_F(MemoryManagerFixture, TempAllocOnAThreadWithoutStackAllocatorGoesToTempOverflow)
{
    std::thread worker([] {
        void* p = MallocWithLabel(128, 16, kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(GetMemoryManager().GetAllocator(kMemTempOverflow)->Contains(p));
        p = ReallocWithLabel(p, 4096, 16, kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__);
        EXPECT_TRUE(GetMemoryManager().GetAllocator(kMemTempOverflow)->Contains(p));
        FreeWithLabel(p, kMemTempAlloc);
        EXPECT_FALSE(GetMemoryManager().GetAllocator(kMemTempOverflow)->Contains(p));
    });
    worker.join();
}

TEST_F(MemoryManagerFixture, ThreadsGetTheirOwnStackAllocatorWithTheOverflowFallback)
{
    auto* tls = static_cast<TLSAllocator<StackAllocator>*>(GetMemoryManager().GetPerThreadAllocator());
    EXPECT_EQ(tls->GetCurrentAllocator()->GetFallbackLabel(), kMemTempJobAlloc);
    std::thread worker([tls] {
        MemoryManager::ThreadInitialize(64 * 1024);
        StackAllocator* stack = tls->GetCurrentAllocator();
        ASSERT_NE(stack, nullptr);
        EXPECT_EQ(stack->GetFallbackLabel(), kMemTempOverflow);
        EXPECT_EQ(stack->GetCapacity(), 64u * 1024);
        void* p = MallocWithLabel(100, 16, kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__);
        EXPECT_TRUE(stack->OwnsBlock(p));
        FreeWithLabel(p, kMemTempAlloc);
        MemoryManager::ThreadCleanup();
        EXPECT_EQ(tls->GetCurrentAllocator(), nullptr);
    });
    worker.join();
}

TEST_F(MemoryManagerFixture, CorrespondingLabelsAndNames)
{
    EXPECT_EQ(MemoryManager::GetCorrespondingLabel(kMemTempAlloc), kMemTempJobAlloc);
    EXPECT_EQ(MemoryManager::GetCorrespondingLabel((MemLabelIdentifier)200), (MemLabelIdentifier)200);
    EXPECT_EQ(MemoryManager::GetCorrespondingLabel(kMemTexture), kMemTexture);
    EXPECT_STREQ(GetMemLabelName(kMemString), "String");
    EXPECT_STREQ(GetMemLabelName(kMemCachingManager), "CachingManager");
    EXPECT_STREQ(GetMemLabelName((MemLabelIdentifier)300), "Custom");
    EXPECT_EQ(GetMemoryManager().GetAllocator((MemLabelIdentifier)300), nullptr);
}

TEST_F(MemoryManagerFixture, SizeOverflowWithMayFailWarnsAndReturnsNull)
{
    size_t huge = SIZE_MAX - 15;
    EXPECT_EQ(MallocWithLabel(huge, 16, kMemDefault, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__),
              nullptr);
    EXPECT_TRUE(LogContains("Overflow in memory allocator."));
    EXPECT_EQ(CallocWithLabel(SIZE_MAX / 2, 3, 16, kMemDefault, kAllocateOptionReturnNullIfOutOfMemory, __FILE__,
                              __LINE__),
              nullptr);
}

TEST_F(MemoryManagerFixture, CallocClearsAndRejectsOverflowingProducts)
{
    unsigned char* p = (unsigned char*)CallocWithLabel(100, 8, 16, kMemDefault, kAllocateOptionNone, __FILE__, __LINE__);
    for (int i = 0; i < 800; ++i)
        ASSERT_EQ(p[i], 0);
    FreeWithLabel(p, kMemDefault);
    EXPECT_DEATH(WITH_STDOUT_ON_STDERR(CallocWithLabel(SIZE_MAX / 2, 3, 16, kMemDefault, kAllocateOptionNone, __FILE__, __LINE__)),
                 "Overflow in memory allocator.");
}

TEST_F(MemoryManagerFixture, SizeOverflowWithoutMayFailIsFatal)
{
    EXPECT_DEATH(WITH_STDOUT_ON_STDERR(MallocWithLabel(SIZE_MAX - 15, 16, kMemDefault, kAllocateOptionNone, __FILE__, __LINE__)),
                 "Overflow in memory allocator.");
}

namespace
{
// An allocator that never has memory.
class ExhaustedAllocator : public BaseAllocator
{
public:
    ExhaustedAllocator() : BaseAllocator("EXHAUSTED") {}
    void* Allocate(size_t, int) override { return nullptr; }
    void* Reallocate(void*, size_t, int) override { return nullptr; }
    void Deallocate(void*) override {}
    bool Contains(const void*) const override { return false; }
    size_t GetPtrSize(const void*) const override { return 0; }
};
}

TEST_F(MemoryManagerFixture, OutOfMemoryReturnsNullWithMayFailAndIsFatalWithItsReportWithout)
{
    static ExhaustedAllocator exhausted;
    MemoryManager& manager = GetMemoryManager();
    MemLabelIdentifier label = manager.RegisterCustomLabel(&exhausted);
    ASSERT_GE((uint32_t)label, (uint32_t)kMemFirstCustomLabel);
    EXPECT_EQ(manager.GetAllocator(label), &exhausted);
    EXPECT_EQ(MallocWithLabel(10, 16, label, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__), nullptr);
    EXPECT_DEATH(WITH_STDOUT_ON_STDERR(MallocWithLabel(10, 16, label, kAllocateOptionNone, "my/file.cpp", 77)),
                 "Could not allocate memory: System out of memory!\nTrying to allocate: 10B with 16 alignment. "
                 "MemoryLabel: Custom\nAllocation happened at: Line:77 in my/file.cpp\nMemory overview\n\n"
                 "\\[ ALLOC_DEFAULT \\] used: [0-9]+B \\| peak: [0-9]+B \\| reserved: [0-9]+B \n");
    manager.ReleaseCustomLabel(label);
    EXPECT_EQ(manager.GetAllocator(label), nullptr);
    // The freed entry is handed out again first.
    EXPECT_EQ(manager.RegisterCustomLabel(&exhausted), label);
    manager.ReleaseCustomLabel(label);
}

TEST_F(MemoryManagerFixture, TotalAllocatedMemoryCountsListedAllocators)
{
    size_t before = GetMemoryManager().GetTotalAllocatedMemory();
    void* p = MallocWithLabel(10000, 16, kMemDefault, kAllocateOptionNone, __FILE__, __LINE__);
    EXPECT_EQ(GetMemoryManager().GetTotalAllocatedMemory(), before + 10000);
    FreeWithLabel(p, kMemDefault);
    EXPECT_EQ(GetMemoryManager().GetTotalAllocatedMemory(), before);
}

TEST(MemoryManagerLifecycle, RepeatedStartAndShutdownReusesTheArena)
{
    MemoryManager& manager = GetMemoryManager();
    for (int i = 0; i < 20; ++i)
    {
        MemoryManager::ThreadInitialize(1024 * 1024);
        ASSERT_TRUE(manager.IsInitialized());
        void* p = MallocWithLabel(32, 16, kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__);
        FreeWithLabel(p, kMemTempAlloc);
        manager.FrameMaintenance(true);
        MemoryManager::ThreadCleanup();
        ASSERT_FALSE(manager.IsInitialized());
        EXPECT_EQ(manager.GetAllocator(kMemDefault), manager.GetInitialAllocator());
        EXPECT_EQ(manager.GetAllocatorCount(), 0);
    }
}

static bool DebugAllocatorSwitch(const char* name, const char** value)
{
    if (strcmp(name, "debugallocator") != 0)
        return false;
    *value = "0";
    return true;
}

TEST_F(MemoryManagerFixture, DebugAllocatorSwitchServesEveryLabel)
{
    // Restart with the switch.
    GetMemoryManager().FrameMaintenance(true);
    MemoryManager::ThreadCleanup();
    SetCoreRuntimeSwitchLookup(DebugAllocatorSwitch);
    MemoryManager::ThreadInitialize(1024 * 1024);
    MemoryManager& manager = GetMemoryManager();
    ASSERT_TRUE(manager.IsDebugAllocatorForAll());
    for (MemLabelIdentifier label : {kMemTempAlloc, kMemDefault, kMemTexture, kMemTempJob1Frame, kMemNewDelete})
    {
        EXPECT_STREQ(manager.GetAllocator(label)->GetName(), "ALLOC_DEBUG");
        void* p = MallocWithLabel(40, 16, label, kAllocateOptionNone, __FILE__, __LINE__);
        EXPECT_STREQ(OwnerName(p), "ALLOC_DEBUG");
        FreeWithLabel(p, label);
    }
    auto* tls = static_cast<TLSAllocator<StackAllocator>*>(manager.GetPerThreadAllocator());
    EXPECT_EQ(tls->GetCurrentAllocator(), nullptr);
}

TEST_F(MemoryManagerFixture, ThreadsBeyondTheTableGetWorkingButUnlistedStackAllocators)
{
    constexpr int kThreads = 130;
    BaseAllocator* tls = GetMemoryManager().GetPerThreadAllocator();
    std::atomic<int> ready{0};
    std::atomic<bool> release{false};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
    {
        threads.emplace_back([&] {
            MemoryManager::ThreadInitialize(4096);
            void* p = MallocWithLabel(100, 16, kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__);
            auto* stack = static_cast<TLSAllocator<StackAllocator>*>(tls)->GetCurrentAllocator();
            if (!stack || !stack->OwnsBlock(p))
                failures.fetch_add(1);
            FreeWithLabel(p, kMemTempAlloc);
            ready.fetch_add(1);
            while (!release.load())
                std::this_thread::yield();
            MemoryManager::ThreadCleanup();
        });
    }
    while (ready.load() < kThreads)
        std::this_thread::yield();
    // The main thread's 1 MiB and 127 other threads fill the 128 slots.
    EXPECT_EQ(tls->GetReservedMemorySize(), 1024u * 1024 + 127u * 4096);
    release = true;
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(tls->GetReservedMemorySize(), 1024u * 1024);
}
