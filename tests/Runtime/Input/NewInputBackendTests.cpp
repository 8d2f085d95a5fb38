#include "Runtime/Input/NewInputBackend.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
struct Event
{
    NewInputEventHeader header;
    uint8_t payload[4096];
};

Event MakeState(int32_t device, uint32_t stateBytes)
{
    Event e{};
    e.header = NewInputEventHeader{kInputEventState, uint16_t(24 + stateBytes), uint16_t(device), 1.5, 0};
    const uint32_t format = 0x41424344;
    memcpy(e.payload, &format, 4);
    for (uint32_t i = 0; i < stateBytes; ++i)
        e.payload[4 + i] = uint8_t(i);
    return e;
}

struct PolledDevice : INewInputDevice
{
    std::atomic<int> polls{0};
    void Poll() override { polls.fetch_add(1); }
    bool WantsPolling() override { return true; }
};
} // namespace

// One binary, one process-wide backend: the cases run in order inside one test.
TEST(NewInputBackend, EventsDevicesAndLimits)
{
    NewInputBackend::Initialize();
    EXPECT_EQ(NewInputBackend::RegisterDevice(core::string("Touchscreen"), nullptr), 1);
    EXPECT_EQ(NewInputBackend::RegisterDevice(core::string("Gamepad"), nullptr), 2);

    // Two small events on the main thread sit at offsets 0 and 12.
    Event small{};
    small.header = NewInputEventHeader{0x54455354, 10, 1, 0.0, 0};
    ASSERT_TRUE(NewInputBackend::QueueEvent(small.header));
    small.header.sizeInBytes = 12;
    ASSERT_TRUE(NewInputBackend::QueueEvent(small.header));
    int32_t used = 0, count = 0;
    const uint8_t* bytes = NewInputBackend::GetMainThreadEvents(used, count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(used, 24);
    NewInputEventHeader second;
    memcpy(&second, bytes + 12, sizeof(second) - 8); // sizes below 20 carry only part of the header
    EXPECT_EQ(second.sizeInBytes, 12);
    NewInputBackend::ConsumeMainThreadEvents();

    // Too small and too large non-state events are refused.
    small.header.sizeInBytes = 7;
    EXPECT_FALSE(NewInputBackend::QueueEvent(small.header));
    Event big = MakeState(1, 1001);
    big.header.type = 0x4F544852;
    EXPECT_FALSE(NewInputBackend::QueueEvent(big.header));

    // A 2,024-byte state event becomes three delta events.
    Event state = MakeState(2, 2000);
    ASSERT_TRUE(NewInputBackend::QueueEvent(state.header));
    bytes = NewInputBackend::GetMainThreadEvents(used, count);
    ASSERT_EQ(count, 3);
    const uint32_t expectedOffsets[] = {0, 996, 1992};
    const uint16_t expectedSizes[] = {1024, 1024, 36};
    int32_t at = 0;
    for (int i = 0; i < 3; ++i)
    {
        NewInputEventHeader h;
        memcpy(&h, bytes + at, sizeof(h));
        uint32_t format, offset;
        memcpy(&format, bytes + at + 20, 4);
        memcpy(&offset, bytes + at + 24, 4);
        EXPECT_EQ(h.type, uint32_t(kInputEventDelta));
        EXPECT_EQ(h.sizeInBytes, expectedSizes[i]);
        EXPECT_EQ(h.deviceId, 2);
        EXPECT_EQ(format, 0x41424344u);
        EXPECT_EQ(offset, expectedOffsets[i]);
        EXPECT_EQ(bytes[at + 28], uint8_t(expectedOffsets[i]));
        at = (at + h.sizeInBytes + 3) & ~3;
    }
    NewInputBackend::ConsumeMainThreadEvents();

    // Removing a device queues DREM; simple events for unknown ids are dropped.
    NewInputBackend::RemoveDevice(1, 3.0);
    NewInputBackend::QueueSimpleEvent(0x41414141, 99, 1.0);
    bytes = NewInputBackend::GetMainThreadEvents(used, count);
    ASSERT_EQ(count, 1);
    NewInputEventHeader removed;
    memcpy(&removed, bytes, sizeof(removed));
    EXPECT_EQ(removed.type, uint32_t(kInputEventDeviceRemoved));
    EXPECT_EQ(removed.sizeInBytes, 20);
    EXPECT_EQ(removed.deviceId, 1);
    EXPECT_EQ(removed.time, 3.0);
    NewInputBackend::ConsumeMainThreadEvents();

    // Other threads go through the circular buffer.
    std::thread([] { NewInputBackend::QueueEventWithValue(0x56414C55, 2, 77, 2.0); }).join();
    EXPECT_EQ(NewInputBackend::GetQueuedThreadEventCount(), 1u);
    uint8_t out[64];
    uint32_t length = 0;
    ASSERT_TRUE(NewInputBackend::ReadThreadEvent(out, sizeof(out), &length));
    uint32_t value;
    memcpy(&value, out + 20, 4);
    EXPECT_EQ(value, 77u);

    // The main-thread buffer is capped while nobody consumes it.
    Event chunk = MakeState(2, 1000);
    int accepted = 0;
    while (NewInputBackend::QueueEvent(chunk.header) && accepted < 5000)
        ++accepted;
    EXPECT_LT(accepted, 5000);
    NewInputBackend::GetMainThreadEvents(used, count);
    EXPECT_LE(used, int32_t(NewInputBackend::kMainThreadBufferLimit));
    NewInputBackend::ConsumeMainThreadEvents();
    EXPECT_TRUE(NewInputBackend::QueueEvent(chunk.header));

    // A device that wants polling starts the polling thread; shutdown stops it.
    PolledDevice polled;
    EXPECT_EQ(NewInputBackend::RegisterDevice(core::string("Sensor"), &polled), 3);
    EXPECT_TRUE(NewInputBackend::IsPollingThreadRunning());
    while (polled.polls.load() == 0)
        std::this_thread::yield();
    NewInputBackend::Shutdown();
    EXPECT_FALSE(NewInputBackend::IsPollingThreadRunning());
}

TEST(NewInputBackend, RegistrationsStopAt65535)
{
    // Ids go on across shutdowns, so start from wherever earlier tests left them.
    const int first = NewInputBackend::RegisterDevice(core::string("d"), nullptr);
    ASSERT_GE(first, 1);
    for (int i = first + 1; i <= 65535; ++i)
        ASSERT_EQ(NewInputBackend::RegisterDevice(core::string("d"), nullptr), i);
    EXPECT_EQ(NewInputBackend::RegisterDevice(core::string("one too many"), nullptr), 0);
    EXPECT_EQ(NewInputBackend::RegisterDevice(core::string("and another"), nullptr), 0);
}
