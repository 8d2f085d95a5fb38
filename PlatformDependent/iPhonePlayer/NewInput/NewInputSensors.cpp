#include "PlatformDependent/iPhonePlayer/NewInput/NewInputSensors.h"

#include "Platform/CoreMotion/CMMotionManager.h"

#include <cstring>

namespace iphone
{
namespace NewInput
{
namespace
{
template<class Event>
void Register(Event& e, const char* type, uint32_t format, InputDeviceCallbacks* callbacks)
{
    e.header.type = kFourCCState;
    e.header.sizeInBytes = sizeof(Event);
    e.header.stateFormat = format;
    e.header.deviceId = static_cast<uint16_t>(ReportNewInputDevice(DeviceDescription(type, ""), callbacks));
}

template<class Event>
void Queue(Event& e, double time, const double* values, int count)
{
    e.header.time = time;
    float* out = reinterpret_cast<float*>(reinterpret_cast<uint8_t*>(&e) + sizeof(StateEventHeader));
    for (int i = 0; i < count; ++i)
        out[i] = static_cast<float>(values[i]);
    QueueInputEvent(*reinterpret_cast<const NewInputEventHeader*>(&e));
}
} // namespace

int64_t SensorDevice::DeviceCommand(uint32_t code, void* payload, int32_t payloadSize)
{
    switch (code)
    {
        case kFourCCEnable: Start(); return 1;
        case kFourCCDisable: Stop(); return 1;
        case kFourCCQueryEnabled:
            if (payloadSize != 1 || payload == nullptr)
                return -1;
            *static_cast<uint8_t*>(payload) = IsActive() ? 1 : 0;
            return 1;
        case kFourCCSampleFrequency:
        {
            if (payloadSize != 4 || payload == nullptr)
                return -1;
            const double interval = UpdateInterval();
            const float frequency = interval > 0 ? static_cast<float>(1.0 / interval) : 0.0f;
            std::memcpy(payload, &frequency, 4);
            return 1;
        }
        case kFourCCSetSampleFrequency:
        {
            if (payloadSize != 4 || payload == nullptr)
                return -1;
            float frequency;
            std::memcpy(&frequency, payload, 4);
            if (!(frequency > 0)) // a frequency of 0 or below has no interval
                return -1;
            UpdateInterval() = 1.0 / frequency;
            return 1;
        }
        default: return -1;
    }
}

VectorSensorDevice::VectorSensorDevice(platform::CMMotionManager& motion, const char* type, uint32_t format)
    : SensorDevice(motion)
{
    Register(m_Event, type, format, this);
}
VectorSensorDevice::~VectorSensorDevice() { RemoveInputDevice(DeviceId(), -1.0); }
void VectorSensorDevice::Queue(double sampleTimestamp, double x, double y, double z)
{
    const double v[3] = {x, y, z};
    NewInput::Queue(m_Event, InputTimeOfSample(sampleTimestamp), v, 3);
}

// The updates stop before the device goes (a handler must not outlive it).
AccelerometerDevice::AccelerometerDevice(platform::CMMotionManager& motion)
    : VectorSensorDevice(motion, "Accelerometer", kFourCCAccelerometer)
{
}
AccelerometerDevice::~AccelerometerDevice() { Stop(); }
void AccelerometerDevice::Start()
{
    m_Motion.startAccelerometerUpdates([this](const platform::CMAccelerometerData& d) {
        Queue(d.timestamp, d.acceleration.x, d.acceleration.y, d.acceleration.z);
    });
}
void AccelerometerDevice::Stop() { m_Motion.stopAccelerometerUpdates(); }
bool AccelerometerDevice::IsActive() const { return m_Motion.accelerometerActive(); }
double& AccelerometerDevice::UpdateInterval() { return m_Motion.accelerometerUpdateInterval; }

GyroscopeDevice::GyroscopeDevice(platform::CMMotionManager& motion) : VectorSensorDevice(motion, "Gyroscope", kFourCCGyroscope) {}
GyroscopeDevice::~GyroscopeDevice() { Stop(); }
void GyroscopeDevice::Start()
{
    m_Motion.startGyroUpdates([this](const platform::CMGyroData& d) {
        Queue(d.timestamp, d.rotationRate.x, d.rotationRate.y, d.rotationRate.z);
    });
}
void GyroscopeDevice::Stop() { m_Motion.stopGyroUpdates(); }
bool GyroscopeDevice::IsActive() const { return m_Motion.gyroActive(); }
double& GyroscopeDevice::UpdateInterval() { return m_Motion.gyroUpdateInterval; }

MotionDevice::MotionDevice(platform::CMMotionManager& motion) : SensorDevice(motion)
{
    Register(m_Gravity, "Gravity", kFourCCGravity, this);
    Register(m_Attitude, "Attitude", kFourCCAttitude, this);
    Register(m_LinearAcceleration, "LinearAcceleration", kFourCCLinearAcceleration, this);
}
MotionDevice::~MotionDevice()
{
    RemoveInputDevice(GravityId(), -1.0);
    RemoveInputDevice(AttitudeId(), -1.0);
    RemoveInputDevice(LinearAccelerationId(), -1.0);
    Stop();
}
void MotionDevice::Start()
{
    m_Motion.startDeviceMotionUpdates([this](const platform::CMDeviceMotion& d) {
        const double user[3] = {d.userAcceleration.x, d.userAcceleration.y, d.userAcceleration.z};
        const double attitude[4] = {d.attitude.x, d.attitude.y, d.attitude.z, d.attitude.w};
        const double gravity[3] = {d.gravity.x, d.gravity.y, d.gravity.z};
        const double time = InputTimeOfSample(d.timestamp); // one sample, one time
        Queue(m_LinearAcceleration, time, user, 3);
        Queue(m_Attitude, time, attitude, 4);
        Queue(m_Gravity, time, gravity, 3);
    });
}
void MotionDevice::Stop() { m_Motion.stopDeviceMotionUpdates(); }
bool MotionDevice::IsActive() const { return m_Motion.deviceMotionActive(); }
double& MotionDevice::UpdateInterval() { return m_Motion.deviceMotionUpdateInterval; }
} // namespace NewInput
} // namespace iphone
