#pragma once
// The motion manager of the motion-sensor framework: availability of the
// accelerometer, the gyroscope and device motion, their update intervals,
// pull-style updates (the latest sample, read when wanted) and push-style
// updates (a handler run on the main queue for every sample). There are no
// sensors on this machine: a test says which exist and delivers their samples
// through MotionSensorsStandIn.
#include <functional>
#include <memory>

namespace platform
{
struct CMAcceleration
{
    double x = 0, y = 0, z = 0;
};
struct CMRotationRate
{
    double x = 0, y = 0, z = 0;
};
struct CMQuaternion
{
    double x = 0, y = 0, z = 0, w = 1;
};
struct CMAccelerometerData
{
    CMAcceleration acceleration;
    double timestamp = 0; // seconds of system uptime
};
struct CMGyroData
{
    CMRotationRate rotationRate;
    double timestamp = 0;
};
struct CMDeviceMotion
{
    CMQuaternion attitude;
    CMRotationRate rotationRate;
    CMAcceleration gravity;
    CMAcceleration userAcceleration;
    double timestamp = 0;
};

class CMMotionManager
{
public:
    using AccelerometerHandler = std::function<void(const CMAccelerometerData&)>;
    using GyroHandler = std::function<void(const CMGyroData&)>;
    using DeviceMotionHandler = std::function<void(const CMDeviceMotion&)>;

    CMMotionManager();
    ~CMMotionManager();
    CMMotionManager(const CMMotionManager&) = delete;
    CMMotionManager& operator=(const CMMotionManager&) = delete;

    bool accelerometerAvailable() const;
    bool gyroAvailable() const;
    bool deviceMotionAvailable() const;

    double accelerometerUpdateInterval = 0.01;
    double gyroUpdateInterval = 0.01;
    double deviceMotionUpdateInterval = 0.01;

    // Pull-style: the latest sample is kept while updates run (null before the first).
    void startAccelerometerUpdates();
    void startGyroUpdates();
    void startDeviceMotionUpdates();
    // Push-style: also runs the handler on the main queue for every sample.
    void startAccelerometerUpdates(AccelerometerHandler handler);
    void startGyroUpdates(GyroHandler handler);
    void startDeviceMotionUpdates(DeviceMotionHandler handler);
    void stopAccelerometerUpdates();
    void stopGyroUpdates();
    void stopDeviceMotionUpdates();
    bool accelerometerActive() const { return m_AccelerometerActive; }
    bool gyroActive() const { return m_GyroActive; }
    bool deviceMotionActive() const { return m_DeviceMotionActive; }

    const CMAccelerometerData* accelerometerData() const { return m_HasAccelerometer ? &m_Accelerometer : nullptr; }
    const CMGyroData* gyroData() const { return m_HasGyro ? &m_Gyro : nullptr; }
    const CMDeviceMotion* deviceMotion() const { return m_HasDeviceMotion ? &m_DeviceMotion : nullptr; }

private:
    friend struct MotionSensorsStandIn;
    bool m_AccelerometerActive = false, m_GyroActive = false, m_DeviceMotionActive = false;
    bool m_HasAccelerometer = false, m_HasGyro = false, m_HasDeviceMotion = false;
    CMAccelerometerData m_Accelerometer;
    CMGyroData m_Gyro;
    CMDeviceMotion m_DeviceMotion;
    AccelerometerHandler m_AccelerometerHandler;
    GyroHandler m_GyroHandler;
    DeviceMotionHandler m_DeviceMotionHandler;
    std::shared_ptr<bool> m_Alive;
};

// The device's sensors as tests drive them.
struct MotionSensorsStandIn
{
    static void SetAvailable(bool accelerometer, bool gyro, bool deviceMotion);
    // Hands a sample to every manager whose updates of that sensor run.
    static void DeliverAccelerometer(const CMAccelerometerData& sample);
    static void DeliverGyro(const CMGyroData& sample);
    static void DeliverDeviceMotion(const CMDeviceMotion& sample);
    static int LiveManagers();
};
} // namespace platform
