#pragma once
// Native side of the event-based input system: platform layers register
// devices and write fixed-layout binary events from any thread; devices that
// must be polled are polled 60 times per second on a background thread.
#include "Runtime/Core/Containers/String.h"

#include <cstdint>

#pragma pack(push, 1)
struct NewInputEventHeader
{
    uint32_t type;         // four-character code, first character in the highest byte
    uint16_t sizeInBytes;  // including the header
    uint16_t deviceId;
    double time;           // seconds on the engine clock
    uint32_t eventId;      // assigned when queued
};
#pragma pack(pop)
static_assert(sizeof(NewInputEventHeader) == 20, "input events start with a 20-byte header");

enum : uint32_t
{
    kInputEventDeviceRemoved = 0x4452454D, // DREM
    kInputEventState = 0x53544154,         // STAT
    kInputEventDelta = 0x444C5441,         // DLTA
};

class INewInputDevice
{
public:
    virtual ~INewInputDevice() = default;
    // Queues the device's own events.
    virtual void Poll() = 0;
    virtual bool WantsPolling() = 0;
    // A command sent to the device (four-character code, payload): 1 when
    // handled, -1 otherwise.
    virtual int64_t DeviceCommand(uint32_t, void*, int32_t) { return -1; }
};
// The per-device callback interface as platform backends know it.
using InputDeviceCallbacks = INewInputDevice;

namespace NewInputBackend
{
enum
{
    kMaxEventSize = 1024,
    kMaxDeltaPayload = 996,
    kThreadBufferSize = 8192,
    kMaxRegistrations = 65535,
    // Nothing in this program consumes the events the main thread queues, so
    // its buffer is capped: once full, further main-thread events are refused
    // until ConsumeMainThreadEvents takes them out.
    kMainThreadBufferLimit = 1024 * 1024,
};

void Initialize();
void Shutdown();
int32_t RegisterDevice(const core::string& description, INewInputDevice* device);
void RemoveDevice(int32_t deviceId, double time);
// Hands a command to a registered device's callbacks: their answer, or -1
// for an unknown or removed device or one without callbacks.
int64_t SendDeviceCommand(int32_t deviceId, uint32_t code, void* payload, int32_t payloadSize);
void QueueSimpleEvent(uint32_t type, int32_t deviceId, double time);
void QueueEventWithValue(uint32_t type, int32_t deviceId, uint32_t value, double time);
bool QueueEvent(const NewInputEventHeader& event);
double GetCurrentTime();

// The consumer's side: events queued on the main thread (bytes, count), then
// emptied; events queued on other threads are read one at a time.
const uint8_t* GetMainThreadEvents(int32_t& usedBytes, int32_t& eventCount);
void ConsumeMainThreadEvents();
bool ReadThreadEvent(void* destination, uint32_t capacity, uint32_t* length);
uint64_t GetQueuedThreadEventCount();
bool IsPollingThreadRunning();
} // namespace NewInputBackend

// The module's services under the names platform backends use.
inline void StartNewInputModule() { NewInputBackend::Initialize(); }
inline void StopNewInputModule() { NewInputBackend::Shutdown(); }
inline int32_t ReportNewInputDevice(const core::string& description, InputDeviceCallbacks* callbacks)
{
    return NewInputBackend::RegisterDevice(description, callbacks);
}
inline bool QueueInputEvent(const NewInputEventHeader& event) { return NewInputBackend::QueueEvent(event); }
inline void QueueTextInputEvent(uint32_t type, int32_t deviceId, uint32_t character, double time)
{
    NewInputBackend::QueueEventWithValue(type, deviceId, character, time);
}
inline void RemoveInputDevice(int32_t deviceId, double time) { NewInputBackend::RemoveDevice(deviceId, time); }
inline double GetInputTime() { return NewInputBackend::GetCurrentTime(); }
