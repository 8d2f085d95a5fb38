#pragma once
// The motion sensors as devices of the input system: the accelerometer, the
// gyroscope and device motion (registered three times: gravity, attitude and
// linear acceleration). A device sends nothing until a command enables it;
// then every sample of its sensor is queued as a state event, on the main
// queue.
#include "PlatformDependent/iPhonePlayer/NewInput/NewInput.h"
#include "Runtime/Input/NewInputBackend.h"

namespace platform { class CMMotionManager; }

namespace iphone
{
namespace NewInput
{
enum : uint32_t
{
    kFourCCAccelerometer = 0x4143434C,      // ACCL
    kFourCCGyroscope = 0x4759524F,          // GYRO
    kFourCCGravity = 0x47525620,            // "GRV "
    kFourCCAttitude = 0x41545444,           // ATTD
    kFourCCLinearAcceleration = 0x4C414343, // LACC
    kFourCCEnable = 0x454E424C,             // ENBL
    kFourCCDisable = 0x4453424C,            // DSBL
    kFourCCQueryEnabled = 0x51454E42,       // QENB
    kFourCCSampleFrequency = 0x534D504C,    // SMPL
    kFourCCSetSampleFrequency = 0x5353504C, // SSPL
};

#pragma pack(push, 1)
struct VectorSensorEvent
{
    StateEventHeader header;
    float value[3];
};
struct AttitudeEvent
{
    StateEventHeader header;
    float value[4];
};
#pragma pack(pop)
static_assert(sizeof(VectorSensorEvent) == 36 && sizeof(AttitudeEvent) == 40, "sensor events are 36 and 40 bytes");

// What the three sensor devices share: the motion manager and the commands.
class SensorDevice : public InputDeviceCallbacks
{
public:
    explicit SensorDevice(platform::CMMotionManager& motion) : m_Motion(motion) {}
    int64_t DeviceCommand(uint32_t code, void* payload, int32_t payloadSize) override;
    void Poll() override {}
    bool WantsPolling() override { return false; }

protected:
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual bool IsActive() const = 0;
    virtual double& UpdateInterval() = 0;
    platform::CMMotionManager& m_Motion;
};

// A sensor with one device and one three-value event.
class VectorSensorDevice : public SensorDevice
{
public:
    VectorSensorDevice(platform::CMMotionManager& motion, const char* type, uint32_t format);
    ~VectorSensorDevice() override;
    int32_t DeviceId() const { return m_Event.header.deviceId; }

protected:
    void Queue(double sampleTimestamp, double x, double y, double z);
    VectorSensorEvent m_Event{};
};

class AccelerometerDevice : public VectorSensorDevice
{
public:
    explicit AccelerometerDevice(platform::CMMotionManager& motion);
    ~AccelerometerDevice() override;

private:
    void Start() override;
    void Stop() override;
    bool IsActive() const override;
    double& UpdateInterval() override;
};

class GyroscopeDevice : public VectorSensorDevice
{
public:
    explicit GyroscopeDevice(platform::CMMotionManager& motion);
    ~GyroscopeDevice() override;

private:
    void Start() override;
    void Stop() override;
    bool IsActive() const override;
    double& UpdateInterval() override;
};

// Device motion: one sample fills gravity, attitude and linear acceleration.
class MotionDevice : public SensorDevice
{
public:
    explicit MotionDevice(platform::CMMotionManager& motion);
    ~MotionDevice() override;
    int32_t GravityId() const { return m_Gravity.header.deviceId; }
    int32_t AttitudeId() const { return m_Attitude.header.deviceId; }
    int32_t LinearAccelerationId() const { return m_LinearAcceleration.header.deviceId; }

private:
    void Start() override;
    void Stop() override;
    bool IsActive() const override;
    double& UpdateInterval() override;
    VectorSensorEvent m_Gravity{};
    AttitudeEvent m_Attitude{};
    VectorSensorEvent m_LinearAcceleration{};
};
} // namespace NewInput
} // namespace iphone
