#include "Runtime/GfxDevice/GfxDeviceSetup.h"

#include <atomic>
#include <cstring>
#include <thread>

#include "Runtime/Bootstrap/BootConfigParameters.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/GfxResourceIDMap.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Argv.h"

namespace
{
GfxDevice* g_Device = nullptr;     // recording device
GfxDevice* g_RealDevice = nullptr; // executing device
std::thread::id g_RenderThread = std::this_thread::get_id();
GfxThreadingMode g_ThreadingMode = kGfxThreadingModeDirect;
std::atomic<int32_t> g_GeometryJobsThisFrame{0};
uint32_t g_GeometryBuffersFence = 0;
} // namespace

GfxDeviceStartHooks& GetGfxDeviceStartHooks()
{
    static GfxDeviceStartHooks hooks;
    return hooks;
}

// ---------------------------------------------------------------- access

GfxDevice& GetGfxDevice()
{
    if (g_Device == nullptr)
    {
        // Callers check IsGfxDevice first; reaching here is a start-up order fault.
        ErrorString("The graphics device is used before it was created");
        std::abort();
    }
    return *g_Device;
}

bool IsGfxDevice() { return g_Device != nullptr; }

void SetGfxDevice(GfxDevice* device)
{
    if (g_Device == device)
        return;
    DestroyGfxDevice();
    g_Device = device;
}

GfxDevice* GetRealGfxDevice() { return g_RealDevice; }

void SetRealGfxDevice(GfxDevice* device) { g_RealDevice = device; }

void DestroyRealGfxDevice()
{
    GfxDevice* device = g_RealDevice;
    g_RealDevice = nullptr;
    if (device != g_Device)
        delete device;
}

bool IsRealGfxDeviceThread() { return std::this_thread::get_id() == g_RenderThread; }

void SetRealGfxDeviceThreadId(std::thread::id id)
{
    g_RenderThread = id;
    if (g_RealDevice != nullptr)
        g_RealDevice->SetRenderThreadID(id);
}

void DestroyGfxDevice()
{
    GfxDevice* device = g_Device;
    if (device != nullptr)
    {
        if (GetGfxDeviceStartHooks().installLoopHooks)
            GetGfxDeviceStartHooks().installLoopHooks(false);
        // A client owns its real device and destroys it with itself; in the
        // direct modes both are the same object.
        if (g_RealDevice == device)
            g_RealDevice = nullptr;
        g_Device = nullptr;
        delete device;
        if (g_RealDevice != nullptr)
            DestroyRealGfxDevice();
    }
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.rendererString.clear();
    caps.vendorString.clear();
    caps.versionString.clear();
    caps.driverString.clear();
    caps.shaderLanguageString.clear();
    ReleaseResourceIDMapPages();
}

// ---------------------------------------------------------------- threading mode

GfxThreadingMode GetGfxThreadingMode() { return g_ThreadingMode; }
void SetGfxThreadingMode(GfxThreadingMode mode) { g_ThreadingMode = mode; }
bool IsMultithreadedRenderingMode() { return g_ThreadingMode == kGfxThreadingModeThreaded; }

GfxThreadingMode GetGfxThreadingModeFromSwitches()
{
    if (BootConfig::kForceGfxDirect.Get())
        return kGfxThreadingModeDirect;
    if (BootConfig::kForceGfxST.Get())
        return kGfxThreadingModeNonThreaded;
    if (BootConfig::kForceGfxMT.Get())
        return kGfxThreadingModeThreaded;
    if (HasArgument("batchmode") || HasArgument("automated") || HasArgument("runTests") || HasArgument("runEditorTests") || HasArgument("runNativeTests"))
        return kGfxThreadingModeNonThreaded;
    if (BootConfig::kGfxDisableMTRendering.Get())
        return kGfxThreadingModeDirect;
    const GfxDeviceStartHooks& hooks = GetGfxDeviceStartHooks();
    const int32_t processors = hooks.processorCount ? hooks.processorCount() : int32_t(std::thread::hardware_concurrency());
    return processors > 1 ? kGfxThreadingModeThreaded : kGfxThreadingModeDirect;
}

const char* GetGfxDeviceTypeName(int32_t renderer)
{
    switch (renderer)
    {
    case 2: return "Direct3D 11";
    case 4: return "Null";
    case 8: return "OpenGL ES 2";
    case 11: return "OpenGL ES 3";
    case 12: return "PS Vita";
    case 13: return "PS4";
    case 14: return "Xbox One";
    case 16: return "Metal";
    case 17: return "OpenGL Core";
    case 18: return "Direct3D 12";
    case 21: return "Vulkan";
    case 22: return "Nintendo Switch (NVN)";
    case 23: return "Xbox One D3D12";
    default: return renderer >= 0 && renderer < kGfxRendererCount ? "" : "Unknown device type";
    }
}

GfxThreadingMode AdjustGfxThreadingModeForRenderer(GfxThreadingMode mode, GfxDeviceRenderer renderer)
{
    bool legacyReverted = false;
    if (mode == kGfxThreadingModeLegacyJobs && renderer == kGfxRendererSwitch)
    {
        printf_console_log("Your project uses PlayerSettings.graphicsJobMode=GraphicsJobsMode.Legacy(1).\n");
        printf_console_log("Legacy Graphics Jobs are not supported on %s. Reverting to Native Graphics Jobs instead.\n", GetGfxDeviceTypeName(renderer));
        mode = kGfxThreadingModeNativeJobs;
        legacyReverted = true;
    }
    if (!legacyReverted && (renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x) &&
        (mode == kGfxThreadingModeLegacyJobs || mode == kGfxThreadingModeNativeJobs || mode == kGfxThreadingModeDirectAlt))
        mode = kGfxThreadingModeThreaded;
    if (mode == kGfxThreadingModeNativeJobs)
    {
        static const int32_t kNativeModes[11] = {4, 3, 3, 3, 3, 4, 3, 3, 4, 4, 4}; // renderers 13 to 23
        mode = renderer >= 13 && renderer <= 23 ? GfxThreadingMode(kNativeModes[renderer - 13]) : kGfxThreadingModeLegacyJobs;
    }
    switch (renderer)
    {
    case 2: case 4: case 8: case 11: case 13: case 14: case 16: case 17: case 18: case 21: case 22: case 23:
        return mode;
    default:
        return kGfxThreadingModeDirect;
    }
}

// ---------------------------------------------------------------- creation

GfxDevice* CreateRealGfxDevice(GfxDeviceRenderer renderer)
{
    SetRealGfxDeviceThreadId(std::this_thread::get_id());
    const GfxDeviceStartHooks& hooks = GetGfxDeviceStartHooks();
    switch (renderer)
    {
    case kGfxRendererOpenGLES20:
    case kGfxRendererOpenGLES3x:
    case kGfxRendererOpenGLCore:
        return hooks.createGLESDevice ? hooks.createGLESDevice(renderer) : nullptr;
    case kGfxRendererMetal:
        return hooks.createMetalDevice ? hooks.createMetalDevice() : nullptr;
    case kGfxRendererNull:
        // Only runs without graphics get a device that renders nothing; any
        // other run without a rendering API ends its start-up.
        if (IsBatchmode() || IsNoGraphics())
            return new GfxDeviceNull(kGfxRendererNull);
        return nullptr;
    default:
        return nullptr;
    }
}

GfxDevice* CreateGfxDevice(GfxDeviceRenderer renderer, int32_t flags)
{
    (void)flags;
    const GfxThreadingMode mode = g_ThreadingMode;
    if (mode == kGfxThreadingModeDirect || mode == kGfxThreadingModeDirectAlt)
    {
        GfxDevice* device = CreateRealGfxDevice(renderer);
        if (device == nullptr)
            return nullptr;
        SetRealGfxDevice(device);
        SetRealGfxDeviceThreadId(std::this_thread::get_id());
        return device;
    }
    const bool threaded = mode == kGfxThreadingModeThreaded || mode == kGfxThreadingModeLegacyJobs || mode == kGfxThreadingModeNativeJobs;
    const GfxDeviceStartHooks& hooks = GetGfxDeviceStartHooks();
    GfxDevice* real = CreateRealGfxDevice(renderer);
    if (real == nullptr)
        return nullptr;
    if (hooks.createClient == nullptr)
    {
        // No client in this build: the executing device records too, on the
        // main thread, as in the direct mode.
        g_ThreadingMode = kGfxThreadingModeDirect;
        SetRealGfxDevice(real);
        SetRealGfxDeviceThreadId(std::this_thread::get_id());
        if (auto* threadable = dynamic_cast<GfxThreadableDevice*>(real))
            threadable->SetIsThreaded(false);
        return real;
    }
    printf_console_log("GfxDevice: creating device client; threaded=%i\n", threaded ? 1 : 0);
    GfxDevice* client = hooks.createClient(real, threaded);
    if (client == nullptr)
    {
        delete real;
        return nullptr;
    }
    SetRealGfxDevice(real);
    client->AcquireThreadOwnership();
    if (auto* threadable = dynamic_cast<GfxThreadableDevice*>(real))
        threadable->SetIsThreaded(false);
    client->ReleaseThreadOwnership();
    return client;
}

GfxDevice* CreateGfxDeviceForRenderer(GfxDeviceRenderer renderer, int32_t flags)
{
    const GfxThreadingMode previous = g_ThreadingMode;
    g_ThreadingMode = AdjustGfxThreadingModeForRenderer(previous, renderer);
    GfxDevice* device = CreateGfxDevice(renderer, flags);
    if (device == nullptr)
        g_ThreadingMode = previous;
    return device;
}

void ApplyGraphicsJobsSyncSetting(GfxDevice* device)
{
    if (device == nullptr)
        return;
    device->SetGraphicsJobsSyncPoint(device->GetDefaultGraphicsJobsSyncPoint());
    const char* value = BootConfig::kGfxJobsSync.Get();
    if (value == nullptr)
        return;
    static const char* const kNames[4] = {"end-of-frame", "after-script-update", "after-script-late-update", "wait-for-present"};
    for (int32_t i = 0; i < 4; ++i)
        if (std::strcmp(value, kNames[i]) == 0)
            device->SetGraphicsJobsSyncPoint(i);
}

void AddGeometryJobsThisFrame(int32_t count) { g_GeometryJobsThisFrame.fetch_add(count, std::memory_order_relaxed); }
uint32_t GetGeometryBuffersFence() { return g_GeometryBuffersFence; }

void EndGraphicsJobs(GfxDevice* device)
{
    const int32_t jobs = g_GeometryJobsThisFrame.exchange(0, std::memory_order_acq_rel);
    device->EndGeometryJobs(jobs);
    device->RunEndOfFrameCallbacks();
    g_GeometryBuffersFence = device->InsertCPUFence();
}

void EndGraphicsJobsAtSyncPoint(int32_t point)
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    if (point != kGraphicsJobsSyncPointForce && point != device.GetGraphicsJobsSyncPoint())
        return;
    device.WaitForRenderJobs();
    EndGraphicsJobs(&device);
}

GfxDevice* InitializeGfxDevice()
{
    SetGfxThreadingMode(GetGfxThreadingModeFromSwitches());
    GetGlobalCallbacks().beforeGraphicsDeviceCreated.Invoke();

    const GfxDeviceStartHooks& hooks = GetGfxDeviceStartHooks();
    const int32_t api = hooks.renderingAPI ? hooks.renderingAPI() : kGfxHostAPINone;
    GfxDeviceRenderer renderer = kGfxRendererNull;
    if (api == kGfxHostAPIOpenGLES2)
        renderer = kGfxRendererOpenGLES20;
    else if (api == kGfxHostAPIOpenGLES3)
        renderer = kGfxRendererOpenGLES3x;
    else if (api == kGfxHostAPIMetal)
        renderer = kGfxRendererMetal;

    GfxDevice* device = CreateGfxDeviceForRenderer(renderer, 0);
    if (device == nullptr)
        return nullptr;
    ApplyGraphicsJobsSyncSetting(device);
    SetGfxDevice(device);
    if (g_ThreadingMode == kGfxThreadingModeDirect)
    {
        SetRealGfxDevice(device);
        SetRealGfxDeviceThreadId(std::this_thread::get_id());
    }
    // The capabilities that depend on the device are final now.
    GetGlobalCallbacks().graphicsCapsFinalized.Invoke();
    if (hooks.activateBackBuffer)
        hooks.activateBackBuffer(*device);
    else
        device->SetBackBufferActive();
    if (hooks.installLoopHooks)
        hooks.installLoopHooks(true);
    if (hooks.gfxInited)
        hooks.gfxInited();
    return device;
}
