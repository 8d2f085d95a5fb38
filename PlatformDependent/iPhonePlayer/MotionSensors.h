#pragma once
// The device's motion sensors for the classic input: one motion manager from
// the graphics start to termination, sampled once per frame (pull-based, so
// nothing arrives between frames), with vectors, rotations and headings turned
// from the device's frame into the content orientation's while sensor
// compensation is on.
namespace platform { class CMMotionManager; }

// StartMotionSensors and StopMotionSensors are declared with the engine services.
void SampleGyroscope();
void SampleAccelerometer();
bool HostGyroAvailable();
void SetGyroscopeEnabled(bool enabled);
bool GetHostCompensateSensors();
void SetHostCompensateSensors(bool enabled);
int MaxQueuedAccelerationEvents();
// The running motion manager, or null.
platform::CMMotionManager* HostMotionManager();

// Orientation compensation by content orientation (1 portrait, 2 upside down,
// 3 landscape right, 4 landscape left); z is never changed.
void CompensateVector(int orientation, float& x, float& y);
// Quaternions (x, y, z, w); the sample is the left factor.
void CompensateQuaternion(int orientation, float q[4]);
float CompensateHeading(int orientation, float heading);
