#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "Platform/RunLoop/Clock.h"
#include "Runtime/BaseClasses/ObjectModelTestSupport.h"
#include "Runtime/Serialize/TimeSliceAwakeFromLoadQueue.h"

namespace
{
std::vector<int32_t> g_Integrated;
bool g_LockBusy = false;
bool g_UploadDone = true;
platform::ManualClock* g_Clock = nullptr;

void UseTestHooks()
{
    TimeSliceIntegrationHooks hooks;
    hooks.tryLockIntegration = [] { return !g_LockBusy; };
    hooks.integrateObject = [](int32_t id) {
        g_Integrated.push_back(id);
        if (g_Clock)
            g_Clock->Advance(0.002); // 2 ms per object
    };
    hooks.isUploadFinished = [](uint64_t, uint64_t) { return g_UploadDone; };
    SetTimeSliceIntegrationHooks(hooks);
}
} // namespace

TEST(DynamicRingbufferTest, GrowsByDoublingAndKeepsOrderAcrossBlocks)
{
    dynamic_ringbuffer<int> ring(4, 0, kMemTempAlloc);
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(ring.push_back(i));
    EXPECT_EQ(ring.capacity(), 4u + 8u);
    for (int i = 0; i < 10; ++i)
    {
        ASSERT_NE(ring.front(), nullptr);
        EXPECT_EQ(*ring.front(), i);
        ring.pop_front();
    }
    EXPECT_TRUE(ring.empty());
    EXPECT_EQ(ring.capacity(), 8u); // the exhausted first block was freed

    dynamic_ringbuffer<int> limited(2, 4, kMemTempAlloc);
    EXPECT_TRUE(limited.push_back(1));
    EXPECT_TRUE(limited.push_back(2));
    EXPECT_TRUE(limited.push_back(3)); // a block of 2 more (limit 4)
    EXPECT_TRUE(limited.push_back(4));
    EXPECT_FALSE(limited.push_back(5));
}

TEST(DynamicRingbufferTest, OneProducerOneConsumer)
{
    dynamic_ringbuffer<int> ring(16, 0, kMemTempAlloc);
    constexpr int kCount = 20000;
    std::thread producer([&] {
        for (int i = 0; i < kCount; ++i)
            ring.push_back(i);
    });
    int expected = 0;
    while (expected < kCount)
    {
        if (int* v = ring.front())
        {
            ASSERT_EQ(*v, expected);
            ring.pop_front();
            ++expected;
        }
    }
    producer.join();
    EXPECT_TRUE(ring.empty());
}

TEST(TimeSliceAwakeQueueTest, IntegratesWithinTheBudgetAndStopsWhenBlocked)
{
    UseTestHooks();
    platform::ManualClock clock;
    g_Clock = &clock;
    g_Integrated.clear();
    TimeSliceAwakeFromLoadQueue queue;
    for (int32_t id : {2, 4, 6, 8})
        queue.AddInstanceID(id);
    // 2 ms each against a 3 ms budget: two objects this slice.
    EXPECT_FALSE(queue.IntegrateTimeSliced(3, clock));
    EXPECT_EQ(g_Integrated, (std::vector<int32_t>{2, 4}));
    g_LockBusy = true;
    EXPECT_FALSE(queue.IntegrateTimeSliced(100, clock));
    EXPECT_EQ(g_Integrated.size(), 2u);
    g_LockBusy = false;
    EXPECT_TRUE(queue.IntegrateTimeSliced(100, clock));
    EXPECT_EQ(g_Integrated, (std::vector<int32_t>{2, 4, 6, 8}));
    EXPECT_TRUE(queue.IsEmpty());
    g_Clock = nullptr;
    SetTimeSliceIntegrationHooks(TimeSliceIntegrationHooks());
}
