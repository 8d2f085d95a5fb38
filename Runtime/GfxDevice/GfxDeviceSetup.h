#pragma once
// Device creation and the process-wide device access: the threading mode
// from switches and renderer, InitializeGfxDevice's start-up order, the
// graphics-jobs sync point, and the graphics shutdown.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDevice.h"

// Rendering APIs the host chooses from (the host layer's own numbers).
enum GfxHostRenderingAPI : int32_t
{
    kGfxHostAPINone = 0,
    kGfxHostAPIOpenGLES2 = 2,
    kGfxHostAPIOpenGLES3 = 3,
    kGfxHostAPIMetal = 4
};

// What device creation needs of the host and of the layers above the device.
struct GfxDeviceStartHooks
{
    int32_t (*renderingAPI)() = nullptr;                // GfxHostRenderingAPI
    GfxDevice* (*createGLESDevice)(int32_t renderer) = nullptr; // null: API unavailable
    GfxDevice* (*createMetalDevice)() = nullptr;
    // The threaded client over a real device (modes 1 to 4); without one the
    // real device is used directly.
    GfxDevice* (*createClient)(GfxDevice* realDevice, bool threaded) = nullptr;
    int32_t (*processorCount)() = nullptr;              // default: the hardware's
    // The back buffer becomes the active render target.
    void (*activateBackBuffer)(GfxDevice& device) = nullptr;
    // Installs (true) or withdraws (false) the two player-loop hooks that end
    // the graphics jobs after the script update and late update.
    void (*installLoopHooks)(bool install) = nullptr;
    // The host's application controller learns that graphics is initialised.
    void (*gfxInited)() = nullptr;
};
GfxDeviceStartHooks& GetGfxDeviceStartHooks();

GfxDevice* InitializeGfxDevice();
GfxDevice* CreateGfxDeviceForRenderer(GfxDeviceRenderer renderer, int32_t flags);
GfxDevice* CreateGfxDevice(GfxDeviceRenderer renderer, int32_t flags);
GfxDevice* CreateRealGfxDevice(GfxDeviceRenderer renderer);
GfxThreadingMode GetGfxThreadingModeFromSwitches();
GfxThreadingMode AdjustGfxThreadingModeForRenderer(GfxThreadingMode mode, GfxDeviceRenderer renderer);
void ApplyGraphicsJobsSyncSetting(GfxDevice* device);
void EndGraphicsJobsAtSyncPoint(int32_t point);
void EndGraphicsJobs(GfxDevice* device);

GfxThreadingMode GetGfxThreadingMode();
void SetGfxThreadingMode(GfxThreadingMode mode);
bool IsMultithreadedRenderingMode();
const char* GetGfxDeviceTypeName(int32_t renderer);

// Geometry jobs started this frame (taken and reset by EndGraphicsJobs).
void AddGeometryJobsThisFrame(int32_t count);
// The CPU fence that guards this frame's geometry buffers.
uint32_t GetGeometryBuffersFence();
