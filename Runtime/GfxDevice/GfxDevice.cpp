#include "Runtime/GfxDevice/GfxDevice.h"

#include <cstdlib>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Profiler/TimeSinceStartup.h"

namespace
{
GfxDevice* g_Device = nullptr;

void Identity(float* m)
{
    for (int i = 0; i < 16; ++i)
        m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}
} // namespace

GfxDevice::GfxDevice()
{
    Identity(m_ViewMatrices.world);
    Identity(m_ViewMatrices.view);
    Identity(m_ViewMatrices.projection);
}

GfxDevice::~GfxDevice() = default;

void GfxDevice::RestartFrameStats()
{
    m_FrameStatsValid = true;
    m_FrameStatsStartTime = GetTimeSinceStartup();
}

void GfxDevice::BeginFrame()
{
    m_InsideFrame = true;
    ++m_FrameStats.framesBegun;
}

void GfxDevice::EndFrame()
{
    if (!m_InsideFrame)
        return;
    m_InsideFrame = false;
    ++m_FrameStats.framesEnded;
}

void GfxDevice::PresentFrame(int)
{
    ++m_FrameStats.presents;
}

void GfxDevice::EndGpuSample()
{
    if (m_OpenGpuSamples > 0)
    {
        --m_OpenGpuSamples;
        ++m_FrameStats.gpuSamples;
    }
}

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

bool IsGfxDevice()
{
    return g_Device != nullptr;
}

void SetGfxDevice(GfxDevice* device)
{
    if (g_Device == device)
        return;
    DestroyGfxDevice();
    g_Device = device;
}

void DestroyGfxDevice()
{
    GfxDevice* device = g_Device;
    g_Device = nullptr;
    delete device;
}
