#include "Platform/CoreMotion/CMMotionManager.h"

#include "Platform/Foundation/MainQueue.h"

#include <algorithm>
#include <vector>

namespace platform
{
namespace
{
struct Sensors
{
    bool accelerometer = true, gyro = true, deviceMotion = true;
    std::vector<CMMotionManager*> managers;
};
// Never destroyed: managers held by other statics may outlive it at exit.
Sensors& TheSensors()
{
    static Sensors* sensors = new Sensors;
    return *sensors;
}

// Runs a manager's handler on the main queue unless the manager is gone by then.
template<class Handler, class Sample>
void PostToHandler(const std::shared_ptr<bool>& alive, const Handler& handler, const Sample& sample)
{
    if (!handler)
        return;
    std::weak_ptr<bool> weak = alive;
    DispatchMainAsync([weak, handler, sample] {
        if (!weak.expired())
            handler(sample);
    });
}
} // namespace

CMMotionManager::CMMotionManager() : m_Alive(std::make_shared<bool>(true)) { TheSensors().managers.push_back(this); }

CMMotionManager::~CMMotionManager()
{
    auto& managers = TheSensors().managers;
    managers.erase(std::remove(managers.begin(), managers.end(), this), managers.end());
}

bool CMMotionManager::accelerometerAvailable() const { return TheSensors().accelerometer; }
bool CMMotionManager::gyroAvailable() const { return TheSensors().gyro; }
bool CMMotionManager::deviceMotionAvailable() const { return TheSensors().deviceMotion; }

void CMMotionManager::startAccelerometerUpdates() { m_AccelerometerActive = accelerometerAvailable(); }
void CMMotionManager::startGyroUpdates() { m_GyroActive = gyroAvailable(); }
void CMMotionManager::startDeviceMotionUpdates() { m_DeviceMotionActive = deviceMotionAvailable(); }
void CMMotionManager::startAccelerometerUpdates(AccelerometerHandler handler)
{
    startAccelerometerUpdates();
    m_AccelerometerHandler = std::move(handler);
}
void CMMotionManager::startGyroUpdates(GyroHandler handler)
{
    startGyroUpdates();
    m_GyroHandler = std::move(handler);
}
void CMMotionManager::startDeviceMotionUpdates(DeviceMotionHandler handler)
{
    startDeviceMotionUpdates();
    m_DeviceMotionHandler = std::move(handler);
}
void CMMotionManager::stopAccelerometerUpdates()
{
    m_AccelerometerActive = false;
    m_AccelerometerHandler = nullptr;
}
void CMMotionManager::stopGyroUpdates()
{
    m_GyroActive = false;
    m_GyroHandler = nullptr;
}
void CMMotionManager::stopDeviceMotionUpdates()
{
    m_DeviceMotionActive = false;
    m_DeviceMotionHandler = nullptr;
}

void MotionSensorsStandIn::SetAvailable(bool accelerometer, bool gyro, bool deviceMotion)
{
    TheSensors().accelerometer = accelerometer;
    TheSensors().gyro = gyro;
    TheSensors().deviceMotion = deviceMotion;
}

void MotionSensorsStandIn::DeliverAccelerometer(const CMAccelerometerData& sample)
{
    for (CMMotionManager* m : TheSensors().managers)
        if (m->m_AccelerometerActive)
        {
            m->m_Accelerometer = sample;
            m->m_HasAccelerometer = true;
            PostToHandler(m->m_Alive, m->m_AccelerometerHandler, sample);
        }
}

void MotionSensorsStandIn::DeliverGyro(const CMGyroData& sample)
{
    for (CMMotionManager* m : TheSensors().managers)
        if (m->m_GyroActive)
        {
            m->m_Gyro = sample;
            m->m_HasGyro = true;
            PostToHandler(m->m_Alive, m->m_GyroHandler, sample);
        }
}

void MotionSensorsStandIn::DeliverDeviceMotion(const CMDeviceMotion& sample)
{
    for (CMMotionManager* m : TheSensors().managers)
        if (m->m_DeviceMotionActive)
        {
            m->m_DeviceMotion = sample;
            m->m_HasDeviceMotion = true;
            PostToHandler(m->m_Alive, m->m_DeviceMotionHandler, sample);
        }
}

int MotionSensorsStandIn::LiveManagers() { return static_cast<int>(TheSensors().managers.size()); }
} // namespace platform
