#include "PlatformDependent/iPhonePlayer/MotionSensors.h"

#include "Platform/CoreMotion/CMMotionManager.h"
#include "PlatformDependent/iPhonePlayer/HostEngineServices.h"
#include "PlatformDependent/iPhonePlayer/LibEntryPoint.h"
#include "PlatformDependent/iPhonePlayer/QueltView.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "Runtime/Misc/PlayerSettings.h"

#include <cmath>
#include <memory>

namespace
{
std::unique_ptr<platform::CMMotionManager> g_MotionManager;
bool g_CompensateSensors = true;
const double kGyroscopeInterval = 0.0; // the platform's fastest rate

int ContentOrientation()
{
    auto* view = dynamic_cast<QueltView*>(HostInputEngineView());
    return view ? view->contentOrientation() : 1;
}

int CompensationOrientation() { return g_CompensateSensors ? ContentOrientation() : 0; }

// q ⊗ r, Hamilton product, (x, y, z, w).
void Multiply(const float q[4], const float r[4], float out[4])
{
    const float x = q[3] * r[0] + q[0] * r[3] + q[1] * r[2] - q[2] * r[1];
    const float y = q[3] * r[1] - q[0] * r[2] + q[1] * r[3] + q[2] * r[0];
    const float z = q[3] * r[2] + q[0] * r[1] - q[1] * r[0] + q[2] * r[3];
    const float w = q[3] * r[3] - q[0] * r[0] - q[1] * r[1] - q[2] * r[2];
    out[0] = x, out[1] = y, out[2] = z, out[3] = w;
}

void CompensatedVector(double x, double y, double z, float out[3])
{
    out[0] = static_cast<float>(x);
    out[1] = static_cast<float>(y);
    out[2] = static_cast<float>(z);
    CompensateVector(CompensationOrientation(), out[0], out[1]);
}
} // namespace

void CompensateVector(int orientation, float& x, float& y)
{
    const float ox = x, oy = y;
    switch (orientation)
    {
        case 2: x = -ox, y = -oy; break;
        case 3: x = -oy, y = ox; break;
        case 4: x = oy, y = -ox; break;
        default: break;
    }
}

void CompensateQuaternion(int orientation, float q[4])
{
    static const float kTurn[5][4] = {
        {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 1, 0}, {0, 0, 0.70710677f, -0.70710677f}, {0, 0, -0.70710677f, -0.70710677f}};
    if (orientation < 2 || orientation > 4)
        return;
    float out[4];
    Multiply(q, kTurn[orientation], out);
    for (int i = 0; i < 4; ++i)
        q[i] = out[i];
}

float CompensateHeading(int orientation, float heading)
{
    const float offset = orientation == 2 ? -180.0f : orientation == 3 ? -270.0f : orientation == 4 ? -90.0f : 0.0f;
    return std::fmod(heading + 360.0f + offset, 360.0f);
}

void StartMotionSensors()
{
    const bool existed = g_MotionManager != nullptr;
    if (!existed)
        g_MotionManager = std::make_unique<platform::CMMotionManager>();
    platform::CMMotionManager& m = *g_MotionManager;
    if (g_HostGyroscopeEnabled)
    {
        if (m.gyroAvailable())
        {
            m.startGyroUpdates();
            m.gyroUpdateInterval = kGyroscopeInterval;
        }
        if (m.deviceMotionAvailable())
        {
            m.startDeviceMotionUpdates();
            m.deviceMotionUpdateInterval = kGyroscopeInterval;
        }
    }
    if (!existed && m.accelerometerAvailable())
    {
        const PlayerSettings* settings = GetPlayerSettingsPtr();
        const int frequency = settings ? settings->accelerometerFrequency : 0;
        if (frequency >= 1)
        {
            m.accelerometerUpdateInterval = 1.0 / frequency;
            m.startAccelerometerUpdates();
        }
    }
}

void StopMotionSensors()
{
    if (!g_MotionManager)
        return;
    g_MotionManager->stopGyroUpdates();
    g_MotionManager->stopDeviceMotionUpdates();
    g_MotionManager->stopAccelerometerUpdates();
    g_MotionManager.reset();
}

void SampleAccelerometer()
{
    const platform::CMAccelerometerData* data = g_MotionManager ? g_MotionManager->accelerometerData() : nullptr;
    if (data == nullptr)
        return;
    float v[3];
    CompensatedVector(data->acceleration.x, data->acceleration.y, data->acceleration.z, v);
    HostAddAcceleration(v[0], v[1], v[2], data->timestamp);
}

void SampleGyroscope()
{
    if (!g_MotionManager)
        return;
    const platform::CMGyroData* gyro = g_MotionManager->gyroData();
    const platform::CMDeviceMotion* motion = g_MotionManager->deviceMotion();
    const platform::CMGyroData noGyro;
    const platform::CMDeviceMotion noMotion;
    if (!gyro)
        gyro = &noGyro;
    if (!motion)
        motion = &noMotion;
    HostMotionState& s = HostMotion();
    CompensatedVector(gyro->rotationRate.x, gyro->rotationRate.y, gyro->rotationRate.z, s.rotationRate);
    CompensatedVector(motion->rotationRate.x, motion->rotationRate.y, motion->rotationRate.z, s.unbiasedRotationRate);
    CompensatedVector(motion->userAcceleration.x, motion->userAcceleration.y, motion->userAcceleration.z, s.userAcceleration);
    CompensatedVector(motion->gravity.x, motion->gravity.y, motion->gravity.z, s.gravity);
    float q[4] = {static_cast<float>(motion->attitude.x), static_cast<float>(motion->attitude.y),
                  static_cast<float>(motion->attitude.z), static_cast<float>(motion->attitude.w)};
    CompensateQuaternion(CompensationOrientation(), q);
    for (int i = 0; i < 4; ++i)
        s.attitude[i] = q[i];
}

bool HostGyroAvailable() { return g_MotionManager && g_MotionManager->gyroAvailable(); }
void SetGyroscopeEnabled(bool enabled) { g_HostGyroscopeEnabled = enabled; }
bool GetHostCompensateSensors() { return g_CompensateSensors; }
void SetHostCompensateSensors(bool enabled) { g_CompensateSensors = enabled; }
int MaxQueuedAccelerationEvents() { return kMaxAccelerationEvents; }
platform::CMMotionManager* HostMotionManager() { return g_MotionManager.get(); }
