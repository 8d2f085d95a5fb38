#pragma once
// Timing of the last three presented frames: the backend reports each
// finished frame, and a caller captures a consistent copy at any time.

#include <cstdint>
#include <mutex>

struct FrameTiming
{
    uint64_t cpuTimePresentCalled = 0;
    uint64_t cpuTimeFrameComplete = 0;
    double cpuFrameTime = 0.0; // ms
    double gpuFrameTime = 0.0; // ms
    float heightScale = 1.0f;
    float widthScale = 1.0f;
    uint32_t syncInterval = 0;
};

class FrameTimingManager
{
public:
    virtual ~FrameTimingManager() = default;
    virtual void CaptureFrameTimings() {}
    virtual void CaptureLatestFrameTimings(uint32_t count) { (void)count; }
    virtual uint32_t GetDisplayFramesPerSecond() { return 0; }
    virtual uint32_t QueryReservedA() { return 0; }
    virtual uint32_t QueryReservedB() { return 0; }
};

// The three-frame ring and its capture; a backend supplies FillFrameTiming.
class FrameTimingManagerBuffered : public FrameTimingManager
{
public:
    FrameTimingManagerBuffered() = default;
    void CaptureFrameTimings() override { CaptureLatestFrameTimings(3); }
    void CaptureLatestFrameTimings(uint32_t count) override;
    // Called once per presented frame.
    void OnFrameFinished();
    // The last capture, newest first.
    uint32_t GetCapturedCount() const { return m_CapturedCount; }
    const FrameTiming& GetCaptured(uint32_t index) const { return m_Captured[index]; }

protected:
    virtual void FillFrameTiming(FrameTiming& timing) = 0;

private:
    std::mutex m_Mutex;
    FrameTiming m_Captured[3];
    uint32_t m_CapturedCount = 0;
    FrameTiming m_Ring[3];
    uint32_t m_WriteIndex = 0;
    uint32_t m_Valid = 0;
};
