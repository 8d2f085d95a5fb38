#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Utilities/HandleManager.h"
#include "Runtime/Utilities/MemoryPool.h"

TEST(HandleManager, CapacityDoublesAndArraysFollow)
{
    HandleManager manager;
    uint32_t* bits = nullptr;
    uint32_t liveCount = 0;
    int* values = nullptr;
    const int kDefault = -7;
    manager.RegisterBitSet(&bits, &liveCount, true);
    manager.RegisterDataArray(sizeof(int), (void**)&values, &kDefault);
    const uint32_t expectedCapacity[] = {1, 2, 4, 4, 8};
    for (uint32_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(manager.Allocate(), i);
        EXPECT_EQ(manager.GetCapacity(), expectedCapacity[i]);
        EXPECT_EQ(values[i], kDefault);
        values[i] = (int)i * 10;
    }
    EXPECT_EQ(liveCount, 5u);
    EXPECT_EQ(bits[0] & 0x1F, 0x1Fu);
    manager.Free(3);
    EXPECT_EQ(liveCount, 4u);
    EXPECT_EQ(values[3], kDefault);
    EXPECT_EQ(bits[0] & 0x8, 0u);
    manager.UnregisterBitSet(&bits);
    manager.UnregisterDataArray((void**)&values);
    EXPECT_EQ(bits, nullptr);
    EXPECT_EQ(values, nullptr);
}

TEST(HandleManager, ReuseOrderFollowsTheDelay)
{
    HandleManager lifo;
    for (int i = 0; i < 8; ++i)
        lifo.Allocate();
    lifo.Free(3);
    lifo.Free(5);
    EXPECT_EQ(lifo.Allocate(), 5u);
    EXPECT_EQ(lifo.Allocate(), 3u);
    EXPECT_EQ(lifo.Allocate(), 8u);

    HandleManager delayed;
    delayed.SetReuseDelay(2);
    for (int i = 0; i < 8; ++i)
        delayed.Allocate();
    delayed.Free(3);
    delayed.Free(5);
    EXPECT_EQ(delayed.Allocate(), 8u); // only two waiting: not above the delay
    delayed.Free(7);
    EXPECT_EQ(delayed.Allocate(), 3u);
    EXPECT_EQ(delayed.GetWaitingCount(), 2u);
    delayed.Reset();
    EXPECT_EQ(delayed.Allocate(), 0u);
}

TEST(HandleManager, BitSetsRegisteredLateCoverExistingHandles)
{
    HandleManager manager;
    for (int i = 0; i < 40; ++i)
        manager.Allocate();
    uint32_t* bits = nullptr;
    {
        HandleManager::ScopedBitSet scoped(manager, &bits, false);
        ASSERT_NE(bits, nullptr);
        manager.Free(39);
        EXPECT_EQ(manager.Allocate(), 39u);
        EXPECT_EQ(bits[1] & 0x80, 0u);
    }
    EXPECT_EQ(bits, nullptr);
    uint32_t table[3];
    FillHandleTable(table, 3);
    EXPECT_EQ(table[2], 0xFFFFFFFFu);
}

TEST(MemoryPool, ElementAndBlockSizesAreRounded)
{
    MemoryPool pool(kMemPoolAlloc, "test", 5, 5000);
    EXPECT_EQ(pool.GetElementSize(), 8u);
    EXPECT_EQ(pool.GetBlockSize(), 8192u);
    EXPECT_EQ(pool.GetElementsPerBlock(), 1024u);
}

TEST(MemoryPool, FreedElementsComeBackLastInFirstOut)
{
    MemoryPool pool(kMemPoolAlloc, "test", 12, 4096);
    void* a = pool.Allocate();
    void* b = pool.Allocate();
    EXPECT_EQ((char*)b - (char*)a, 12);
    pool.Deallocate(a);
    pool.Deallocate(b);
    pool.Deallocate(nullptr);
    EXPECT_EQ(pool.Allocate(), b);
    EXPECT_EQ(pool.Allocate(), a);
    // Past one block a second block is made.
    for (uint32_t i = 0; i < pool.GetElementsPerBlock(); ++i)
        ASSERT_NE(pool.Allocate(), nullptr);
    EXPECT_EQ(pool.GetBlockCount(), 2u);
}

TEST(MemoryPool, OversizedRequestsAndNoGrowthReturnNull)
{
    MemoryPool pool(kMemPoolAlloc, "test", 32, 4096);
    EXPECT_EQ(pool.Allocate(40), nullptr);
    pool.SetAllowGrowth(false);
    EXPECT_EQ(pool.Allocate(), nullptr);
    size_t before = GetRegisteredMemoryPoolCount();
    RegisterMemoryPool(&pool);
    EXPECT_EQ(GetRegisteredMemoryPoolCount(), before + 1);
}
