#pragma once
// The graphics device as the player's frame, present and start-up steps use
// it: sRGB write, device-lost check and recovery, frame begin and end,
// present, the present-timing query, frame timing, GPU samples, stereo eye,
// display surface, view matrices and frame statistics. The base class is a
// complete device without a rendering API behind it (what "-nographics" runs
// with and what tests derive from); GfxDeviceGLES puts OpenGL ES under it.
// Main thread only.

#include <cstdint>
#include <string>

// When the device presents the frame relative to the player loop.
enum GfxPresentTiming
{
    kGfxPresentBeforeUpdate = 0, // the next frame's EarlyUpdate presents what was rendered
    kGfxPresentAfterDraw = 1     // PostLateUpdate presents right after drawing
};

struct GfxFrameStats
{
    uint32_t framesBegun = 0;
    uint32_t framesEnded = 0;
    uint32_t presents = 0;
    uint32_t gpuSamples = 0;
    uint32_t displaysRendered = 0;
};

// The part of the screen a display renders into, in pixels.
struct GfxDisplayRect
{
    int32_t displayIndex = 0;
    int32_t x = 0, y = 0, width = 0, height = 0;
};

struct GfxViewMatrices
{
    float world[16];
    float view[16];
    float projection[16];
};

class GfxDevice
{
public:
    GfxDevice();
    virtual ~GfxDevice();
    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;

    virtual void SetSRGBWrite(bool enable) { m_SRGBWrite = enable; }
    bool GetSRGBWrite() const { return m_SRGBWrite; }

    // False while the device is lost; HandleInvalidState tries to get it back
    // and answers whether that worked.
    virtual bool IsValidState() { return true; }
    virtual bool HandleInvalidState() { return IsValidState(); }

    virtual void BeginFrame();
    virtual void EndFrame();
    bool GetInsideFrame() const { return m_InsideFrame; }

    // Presents the frame on every display (-1) or one display.
    virtual void PresentFrame(int displayIndex = -1);
    virtual GfxPresentTiming GetPresentTiming() const { return kGfxPresentAfterDraw; }
    // Waits for the frame's work to be submitted (0: without blocking on the GPU).
    virtual void FinishRendering(int blocking) { (void)blocking; }
    virtual void FinishFrameTiming() { ++m_FrameTimingsFinished; }
    uint32_t GetFrameTimingsFinished() const { return m_FrameTimingsFinished; }

    virtual void BeginGpuSample() { ++m_OpenGpuSamples; }
    virtual void EndGpuSample();
    int GetOpenGpuSamples() const { return m_OpenGpuSamples; }

    // 0 left (also the mono eye), 1 right.
    virtual void SetStereoActiveEye(int eye) { m_ActiveEye = eye; }
    int GetStereoActiveEye() const { return m_ActiveEye; }

    virtual void SetDisplaySurface(const GfxDisplayRect& rect) { m_DisplaySurface = rect; }
    const GfxDisplayRect& GetDisplaySurface() const { return m_DisplaySurface; }
    // Makes the back buffer of the current display the render target.
    virtual void SetBackBufferActive() { ++m_BackBufferActivations; }
    uint32_t GetBackBufferActivations() const { return m_BackBufferActivations; }

    const GfxViewMatrices& GetViewMatrices() const { return m_ViewMatrices; }
    void SetViewMatrices(const GfxViewMatrices& matrices) { m_ViewMatrices = matrices; }

    // Why the GPU falls below what the build needs; empty when it does not.
    virtual std::string GetUnsupportedGpuReason() const { return std::string(); }

    GfxFrameStats& GetFrameStats() { return m_FrameStats; }
    void ResetFrameStats() { m_FrameStats = GfxFrameStats(); }
    // Marks the frame statistics valid and restarts their clock at the
    // current time since start-up (seconds).
    void RestartFrameStats();
    bool AreFrameStatsValid() const { return m_FrameStatsValid; }
    double GetFrameStatsStartTime() const { return m_FrameStatsStartTime; }

private:
    bool m_SRGBWrite = false;
    bool m_InsideFrame = false;
    int m_OpenGpuSamples = 0;
    int m_ActiveEye = 0;
    uint32_t m_FrameTimingsFinished = 0;
    uint32_t m_BackBufferActivations = 0;
    GfxDisplayRect m_DisplaySurface;
    GfxViewMatrices m_ViewMatrices;
    GfxFrameStats m_FrameStats;
    bool m_FrameStatsValid = false;
    double m_FrameStatsStartTime = 0.0;
};

// The device; IsGfxDevice is false before one was set and after it was destroyed.
GfxDevice& GetGfxDevice();
bool IsGfxDevice();
// Takes ownership; a device set before is destroyed first.
void SetGfxDevice(GfxDevice* device);
void DestroyGfxDevice();
