#include "Runtime/Input/NewInputBackend.h"

#include "Runtime/BaseClasses/ReadWriteLock.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Profiler/TimeSinceStartup.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/RuntimeStatic.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstring>
#include <time.h>

namespace
{
struct InputDeviceRegistration
{
    int32_t deviceId;
    core::string description;
    INewInputDevice* device;
};

struct PolledInputDevice
{
    int32_t deviceId;
    INewInputDevice* device;
    bool wantsPolling;
};

struct Backend
{
    Backend()
        : threadEvents(NewInputBackend::kThreadBufferSize)
        , mainThreadEvents(kMemInput)
        , registrations(kMemDynamicArray)
        , polledDevices(kMemDynamicArray)
    {
        mainThreadEvents.resize_uninitialized(NewInputBackend::kThreadBufferSize);
    }
    ~Backend()
    {
        if (pollingThread.IsRunning())
            pollingThread.WaitForExit(true);
    }

    MultiWriterSingleReaderAtomicCircularBuffer threadEvents;
    std::atomic<uint64_t> queuedThreadEvents{0};
    std::atomic<uint64_t> shutDown{0};
    std::atomic<uint64_t> nextEventId{1};
    dynamic_array<uint8_t> mainThreadEvents;
    int32_t mainThreadUsed = 0;
    int32_t mainThreadCount = 0;
    ReadWriteLock deviceLock;
    dynamic_array<InputDeviceRegistration> registrations;
    dynamic_array<PolledInputDevice> polledDevices;
    Thread pollingThread;
    int32_t registrationCount = 0;
};

RuntimeStatic<Backend, false> s_Backend(kMemInput);
std::atomic<uint64_t> s_PollingThreadStarted{0};

bool QueueOne(Backend& b, NewInputEventHeader& event, const void* bytes)
{
    const uint32_t size = event.sizeInBytes;
    if (size < 8)
        return false;
    event.eventId = uint32_t(b.nextEventId.fetch_add(1));
    if (CurrentThreadIsMainThread())
    {
        const int32_t offset = (b.mainThreadUsed + 3) & ~3;
        if (offset + int32_t(size) > NewInputBackend::kMainThreadBufferLimit)
            return false;
        if (int32_t(b.mainThreadEvents.size()) < offset + int32_t(size))
            b.mainThreadEvents.resize_uninitialized(b.mainThreadEvents.size() + 1024 > size_t(offset + size)
                                                        ? b.mainThreadEvents.size() + 1024
                                                        : size_t(offset + size));
        memcpy(b.mainThreadEvents.data() + offset, bytes, size);
        memcpy(b.mainThreadEvents.data() + offset, &event, size < 20 ? size : 20); // the header with its event id
        b.mainThreadUsed = offset + int32_t(size);
        ++b.mainThreadCount;
        return true;
    }
    void* message = b.threadEvents.ReserveMessage(size);
    if (message == nullptr)
        return false;
    b.threadEvents.WriteMessage(message, bytes, 0, size);
    b.threadEvents.WriteMessage(message, &event, 0, size < 20 ? size : 20);
    b.threadEvents.CommitMessage(message);
    b.queuedThreadEvents.fetch_add(1);
    return true;
}

void* PollingThread(void*)
{
    Backend& b = *s_Backend;
    while (!b.pollingThread.IsQuitSignaled())
    {
        timespec t0;
        clock_gettime(CLOCK_MONOTONIC, &t0);
        b.deviceLock.ReadLock();
        for (size_t i = 0; i < b.polledDevices.size(); ++i) // the length is re-read after each poll
            if (b.polledDevices[i].wantsPolling)
                b.polledDevices[i].device->Poll();
        b.deviceLock.ReadUnlock();
        timespec t1;
        clock_gettime(CLOCK_MONOTONIC, &t1);
        const double elapsed = double(t1.tv_sec - t0.tv_sec) + double(t1.tv_nsec - t0.tv_nsec) * 1e-9;
        const double rest = 1.0 / 60.0 - elapsed;
        if (rest > 0.0)
            Thread::Sleep(rest);
    }
    s_PollingThreadStarted.store(0);
    return nullptr;
}

void StartPollingThread()
{
    uint64_t expected = 0;
    if (!s_PollingThreadStarted.compare_exchange_strong(expected, 1))
        return;
    Backend& b = *s_Backend;
    if (b.pollingThread.IsRunning())
        b.pollingThread.WaitForExit(true); // a previous thread that is on its way out
    b.pollingThread.SetName("NewInputPolling");
    b.pollingThread.Run(&PollingThread, nullptr, 0, -1);
}
} // namespace

namespace NewInputBackend
{
void Initialize()
{
    ConsolePrintf("New input system (experimental) initialized\n");
    s_Backend->shutDown.store(0);
}

void Shutdown()
{
    Backend& b = *s_Backend;
    b.shutDown.store(1);
    if (b.pollingThread.IsRunning())
        b.pollingThread.WaitForExit(true);
}

int32_t RegisterDevice(const core::string& description, INewInputDevice* device)
{
    Backend& b = *s_Backend;
    bool startPolling = false;
    int32_t id;
    {
        ReadWriteLock::AutoWriteLock lock(b.deviceLock);
        const int32_t before = b.registrationCount++;
        if (before >= kMaxRegistrations)
        {
            ConsolePrintf("Couldn't register input device (%s); exceeded maximum number of device registrations (65535)\n",
                          description.c_str());
            return 0;
        }
        id = b.registrationCount;
        b.registrations.push_back(InputDeviceRegistration{id, description, device});
        if (device)
        {
            const bool wants = device->WantsPolling();
            b.polledDevices.push_back(PolledInputDevice{id, device, wants});
            startPolling = wants;
        }
    }
    if (startPolling)
        StartPollingThread();
    return id;
}

void RemoveDevice(int32_t deviceId, double time)
{
    QueueSimpleEvent(kInputEventDeviceRemoved, deviceId, time);
    Backend& b = *s_Backend;
    ReadWriteLock::AutoWriteLock lock(b.deviceLock);
    if (deviceId > 0 && size_t(deviceId) <= b.registrations.size())
        b.registrations[deviceId - 1].device = nullptr; // no commands reach a removed device
    for (size_t i = 0; i < b.polledDevices.size(); ++i)
    {
        if (b.polledDevices[i].deviceId == deviceId)
        {
            for (size_t j = i + 1; j < b.polledDevices.size(); ++j)
                b.polledDevices[j - 1] = b.polledDevices[j];
            b.polledDevices.pop_back();
            break;
        }
    }
}

int64_t SendDeviceCommand(int32_t deviceId, uint32_t code, void* payload, int32_t payloadSize)
{
    Backend& b = *s_Backend;
    INewInputDevice* device = nullptr;
    {
        ReadWriteLock::AutoReadLock lock(b.deviceLock);
        if (deviceId > 0 && size_t(deviceId) <= b.registrations.size())
            device = b.registrations[deviceId - 1].device;
    }
    return device != nullptr ? device->DeviceCommand(code, payload, payloadSize) : -1;
}

void QueueSimpleEvent(uint32_t type, int32_t deviceId, double time)
{
    Backend& b = *s_Backend;
    if (deviceId <= 0 || deviceId > b.registrationCount)
        return;
    NewInputEventHeader e{type, 20, uint16_t(deviceId), time < 0.0 ? GetTimeSinceStartup() : time, 0};
    QueueEvent(e);
}

void QueueEventWithValue(uint32_t type, int32_t deviceId, uint32_t value, double time)
{
    uint8_t bytes[24];
    NewInputEventHeader e{type, 24, uint16_t(deviceId), time, 0};
    memcpy(bytes, &e, 20);
    memcpy(bytes + 20, &value, 4);
    QueueEvent(*reinterpret_cast<const NewInputEventHeader*>(bytes));
}

bool QueueEvent(const NewInputEventHeader& event)
{
    Backend& b = *s_Backend;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&event);
    NewInputEventHeader header = event;
    if (event.sizeInBytes <= kMaxEventSize)
        return QueueOne(b, header, bytes);
    if (event.type != kInputEventState)
        return false;
    // Split a large state event into delta events of at most 1024 bytes.
    uint32_t format;
    memcpy(&format, bytes + 20, 4);
    const uint8_t* state = bytes + 24;
    const uint32_t stateSize = uint32_t(event.sizeInBytes) - 24;
    uint8_t delta[kMaxEventSize];
    for (uint32_t offset = 0; offset < stateSize; offset += kMaxDeltaPayload)
    {
        const uint32_t n = stateSize - offset < uint32_t(kMaxDeltaPayload) ? stateSize - offset : uint32_t(kMaxDeltaPayload);
        NewInputEventHeader h{kInputEventDelta, uint16_t(n + 28), event.deviceId, event.time, 0};
        memcpy(delta, &h, 20);
        memcpy(delta + 20, &format, 4);
        memcpy(delta + 24, &offset, 4);
        memcpy(delta + 28, state + offset, n);
        QueueOne(b, h, delta);
    }
    return true;
}

double GetCurrentTime()
{
    return GetTimeSinceStartup();
}

const uint8_t* GetMainThreadEvents(int32_t& usedBytes, int32_t& eventCount)
{
    Backend& b = *s_Backend;
    usedBytes = b.mainThreadUsed;
    eventCount = b.mainThreadCount;
    return b.mainThreadEvents.data();
}

void ConsumeMainThreadEvents()
{
    Backend& b = *s_Backend;
    b.mainThreadUsed = 0;
    b.mainThreadCount = 0;
}

bool ReadThreadEvent(void* destination, uint32_t capacity, uint32_t* length)
{
    Backend& b = *s_Backend;
    const int64_t next = b.threadEvents.PeekMessageLength();
    if (next < 0 || uint64_t((next + 3) & ~3) > capacity)
        return false;
    if (!b.threadEvents.ReadMessage(destination, length))
        return false;
    b.queuedThreadEvents.fetch_sub(1);
    return true;
}

uint64_t GetQueuedThreadEventCount()
{
    return s_Backend->queuedThreadEvents.load();
}

bool IsPollingThreadRunning()
{
    return s_PollingThreadStarted.load() != 0;
}
} // namespace NewInputBackend
