#include "Runtime/GfxDevice/FrameTimingManager.h"

#include <algorithm>

void FrameTimingManagerBuffered::OnFrameFinished()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_WriteIndex = m_WriteIndex == 0 ? 2 : m_WriteIndex - 1;
    FillFrameTiming(m_Ring[m_WriteIndex]);
    m_Valid = std::min(m_Valid + 1, 3u);
}

void FrameTimingManagerBuffered::CaptureLatestFrameTimings(uint32_t count)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (uint32_t i = 0; i < 3; ++i)
        m_Captured[i] = m_Ring[(m_WriteIndex + i) % 3];
    m_CapturedCount = std::min(std::min(m_Valid, count), 3u);
}
