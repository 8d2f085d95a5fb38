#include <gtest/gtest.h>

#include <atomic>
#include <unistd.h>
#include <vector>

#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

TEST(ThreadedStreamBuffer, AStepThatPassesTheEndMovesToTheStartOnBothSides)
{
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 256);
    char* first = (char*)stream.GetWritePointer(240);
    memset(first, 1, 240);
    stream.WriteSubmitData();
    stream.GetReadPointer(240);
    stream.ReadReleaseData();
    char* wrapped = (char*)stream.GetWritePointer(40);
    EXPECT_EQ(wrapped, stream.GetReadDataPointer());
    memset(wrapped, 7, 40);
    stream.WriteSubmitData();
    const char* read = (const char*)stream.GetReadPointer(40);
    EXPECT_EQ(read, stream.GetReadDataPointer());
    EXPECT_EQ(read[39], 7);
    stream.ReadReleaseData();
}

TEST(ThreadedStreamBuffer, GrowableModeStartsAt4096AndDoubles)
{
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeGrowable, 0);
    stream.WriteValueType<uint32_t>(42);
    EXPECT_EQ(stream.GetBufferSize(), 4096u);
    std::vector<char> payload(5000, 'x');
    stream.WriteStreamingData(payload.data(), (uint32_t)payload.size());
    EXPECT_EQ(stream.GetBufferSize(), 8192u);
    EXPECT_EQ(stream.GetCurrentSize(), 4u + 4u + 5000u);
    stream.WriteSubmitData();
    EXPECT_EQ(stream.ReadValueType<uint32_t>(), 42u);
    std::vector<char> back(5000);
    stream.ReadStreamingData(back.data(), 5000);
    EXPECT_EQ(back, payload);
    stream.ResetWriter();
    EXPECT_EQ(stream.GetCurrentSize(), 0u);
}

TEST(ThreadedStreamBuffer, ReaderOverGivenMemoryConsumesExactlyThatMuch)
{
    uint32_t words[4] = {1, 2, 3, 4};
    ThreadedStreamBuffer stream(words, sizeof(words));
    uint32_t sum = 0;
    for (int i = 0; i < 4; ++i)
        sum += stream.ReadValueType<uint32_t>();
    EXPECT_EQ(sum, 10u);
    EXPECT_DEATH(
        {
            dup2(2, 1);
            stream.ReadValueType<uint32_t>();
        },
        "Reading past the end of a stream buffer");
}

namespace
{
struct StreamTest
{
    ThreadedStreamBuffer* stream;
    const std::vector<uint8_t>* data;
    int records;
};

void* Writer(void* p)
{
    StreamTest* test = (StreamTest*)p;
    for (int r = 0; r < test->records; ++r)
    {
        test->stream->WriteValueType<uint32_t>(0xC0DE0000u + r);
        test->stream->WriteValueType<uint64_t>((uint64_t)r * 3, 8);
        test->stream->WriteSubmitData();
        if (r % 5 == 0)
            test->stream->WriteStreamingData(test->data->data(), (uint32_t)test->data->size(), 0, 16, 32768);
    }
    test->stream->WriteValueType<uint32_t>(0xFFFFFFFFu);
    test->stream->WriteSubmitData();
    return nullptr;
}
}

TEST(ThreadedStreamBuffer, StreamingThroughARingWhileTheReaderDrains)
{
    std::vector<uint8_t> data(100000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = (uint8_t)(i * 31 + 7);
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 64 * 1024);
    StreamTest test{&stream, &data, 200};
    Thread writer;
    writer.Run(Writer, &test);
    std::vector<uint8_t> back(data.size());
    int bad = 0;
    for (int r = 0; r < test.records; ++r)
    {
        bad += stream.ReadValueType<uint32_t>() != 0xC0DE0000u + r;
        bad += stream.ReadValueType<uint64_t>(8) != (uint64_t)r * 3;
        stream.ReadReleaseData();
        if (r % 5 == 0)
        {
            stream.ReadStreamingData(back.data(), (uint32_t)back.size(), 0, 16, 32768);
            bad += back != data;
        }
    }
    EXPECT_EQ(stream.ReadValueType<uint32_t>(), 0xFFFFFFFFu);
    stream.ReadReleaseData();
    writer.WaitForExit(false);
    EXPECT_EQ(bad, 0);
}

namespace
{
std::atomic<int> s_SpinCalls{0};
std::atomic<int> s_ReaderSleeps{0};
std::atomic<bool> s_Release{false};
bool BusySpinHook()
{
    s_SpinCalls.fetch_add(1);
    return !s_Release.load();
}
void CountSleeps(bool waiting)
{
    if (waiting)
        s_ReaderSleeps.fetch_add(1);
}
}

TEST(ThreadedStreamBuffer, ASpinHookThatWorksKeepsTheReaderAwake)
{
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 4096);
    stream.SetReaderSpinHook(BusySpinHook);
    stream.SetReaderWaitHook(CountSleeps);
    Thread writer;
    writer.Run(
        [](void* s) -> void* {
            while (s_SpinCalls.load() < 50000)
                Thread::YieldThread();
            ThreadedStreamBuffer* stream = (ThreadedStreamBuffer*)s;
            stream->WriteValueType<uint32_t>(5);
            stream->WriteSubmitData();
            s_Release = true;
            return nullptr;
        },
        &stream);
    EXPECT_EQ(stream.ReadValueType<uint32_t>(), 5u);
    writer.WaitForExit(false);
    EXPECT_EQ(s_ReaderSleeps.load(), 0);
    EXPECT_GE(s_SpinCalls.load(), 50000);
}

TEST(ThreadedStreamBuffer, ASlowReaderMakesTheWriterSleepAndWakesIt)
{
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 1024);
    Thread writer;
    writer.Run(
        [](void* s) -> void* {
            ThreadedStreamBuffer* stream = (ThreadedStreamBuffer*)s;
            for (uint32_t i = 0; i < 5000; ++i)
            {
                stream->WriteValueType<uint32_t>(i);
                stream->WriteSubmitData();
            }
            return nullptr;
        },
        &stream);
    Thread::Sleep(0.01);
    uint32_t bad = 0;
    for (uint32_t i = 0; i < 5000; ++i)
    {
        bad += stream.ReadValueType<uint32_t>() != i;
        stream.ReadReleaseData();
    }
    writer.WaitForExit(false);
    EXPECT_EQ(bad, 0u);
}
