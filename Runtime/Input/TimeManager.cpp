#include "Runtime/Input/TimeManager.h"

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Profiler/TimeSinceStartup.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_REGISTER_CLASS(TimeManager, 5, GlobalGameManager, ClassRegistrationOptions());
IMPLEMENT_OBJECT_SERIALIZE(TimeManager)

namespace
{
const float kDefaultFixedStep = 0.02f;
const float kMinimumStep = 0.00001f;
int32_t g_TargetFrameRate = -1;
void (*g_TargetFrameRateChanged)(int32_t) = nullptr;
const IncrementalGCHooks* g_GCHooks = nullptr;

float ClampFixedStep(float v)
{
    return std::min(std::max(v, 0.0001f), 10.0f);
}
} // namespace

TimeManager::TimeManager(MemLabelIdentifier label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    m_FixedTime.deltaTime = kDefaultFixedStep;
    ResetTime(IsWorldPlaying());
}

void TimeManager::Reset()
{
    GlobalGameManager::Reset();
    m_FixedTime.deltaTime = kDefaultFixedStep;
    m_TimeScale = 1.0f;
    m_MaximumTimestep = 0.33333334f;
    m_MaximumParticleTimestep = 0.03f;
}

void TimeManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    GlobalGameManager::AwakeFromLoad(mode);
    m_FixedTime.smoothDeltaTime = m_FixedTime.deltaTime;
    m_FixedTime.invDeltaTime = 1.0f / m_FixedTime.deltaTime;
}

void TimeManager::CheckConsistency()
{
    GlobalGameManager::CheckConsistency();
    m_FixedTime.deltaTime = ClampFixedStep(m_FixedTime.deltaTime);
    m_MaximumTimestep = std::max(m_MaximumTimestep, m_FixedTime.deltaTime);
    m_MaximumParticleTimestep = std::max(m_MaximumParticleTimestep, m_FixedTime.deltaTime);
}

void TimeManager::ResetTime(bool isPlaying)
{
    m_DynamicTime.time = m_DynamicTime.lastTime = m_DynamicTime.unscaledTime = 0.0;
    if (isPlaying)
    {
        m_DynamicTime.deltaTime = m_DynamicTime.unscaledDeltaTime = 0.02f;
        m_DynamicTime.invDeltaTime = 50.0f;
    }
    else
    {
        m_DynamicTime.deltaTime = 0.0f;
        m_DynamicTime.invDeltaTime = 0.0f;
    }
    m_DynamicTime.smoothDeltaTime = 0.0f;
    m_DynamicTime.smoothingWeight = 0.0f;

    m_FixedTime.time = m_FixedTime.lastTime = m_FixedTime.unscaledTime = 0.0;
    m_FixedTime.unscaledDeltaTime = m_FixedTime.deltaTime;
    m_FixedTime.invDeltaTime = 1.0f / m_FixedTime.deltaTime;

    m_ActiveTime = m_DynamicTime;
    m_FirstFrameAfterReset = m_FirstFrameAfterPause = m_FirstFixedFrame = true;
    m_FrameCount = m_RenderedFrameCount = 0;
    m_ZeroTimeOffset = m_RealtimeStart = GetTimeSinceStartup();
    m_LevelLoadOffset = 0.0;
    m_CaptureDeltaTime = 0.0f;
    GetGlobalCallbacks().resetTime.Invoke();
}

void TimeManager::Update()
{
    ++m_FrameCount;
    ++m_RenderedFrameCount;

    const double now = GetTimeSinceStartup();
    const double real = now - m_RealtimeStart;
    m_DynamicTime.unscaledDeltaTime = float(real - m_DynamicTime.unscaledTime);
    m_DynamicTime.unscaledTime = real;

    const double last = m_DynamicTime.time;
    double next;
    bool restartSmoothing = false;
    if (m_CaptureDeltaTime > 0.0f)
    {
        next = last + float(m_CaptureDeltaTime * m_TimeScale);
        restartSmoothing = m_FirstFrameAfterPause;
    }
    else if (m_FirstFrameAfterReset)
    {
        m_FirstFrameAfterReset = false;
        return;
    }
    else if (m_FirstFrameAfterPause)
    {
        next = last + float(m_TimeScale * 0.02f);
        restartSmoothing = true;
    }
    else
    {
        const double raw = (now - m_ZeroTimeOffset) - last;
        if (raw > m_MaximumTimestep)
            next = last + float(m_MaximumTimestep * m_TimeScale);
        else if (raw < double(kMinimumStep))
            next = last + float(m_TimeScale * kMinimumStep);
        else if (std::fabs(m_TimeScale - 1.0f) <= 0.000001f)
            next = now - m_ZeroTimeOffset;
        else
            next = last + float(m_TimeScale * float(raw));
    }

    m_DynamicTime.lastTime = last;
    m_DynamicTime.time = next;
    const float delta = float(next - last);
    m_DynamicTime.invDeltaTime = delta > kMinimumStep ? 1.0f / delta : 1.0f;

    m_DynamicTime.smoothingWeight = m_DynamicTime.smoothingWeight * 0.8f + 0.2f;
    const float k = 0.2f / m_DynamicTime.smoothingWeight;
    m_DynamicTime.smoothDeltaTime = k * delta + m_DynamicTime.smoothDeltaTime * (1.0f - k);
    m_DynamicTime.deltaTime = delta;

    m_ActiveTime = m_DynamicTime;
    m_ZeroTimeOffset = now - next;

    if (restartSmoothing)
    {
        m_FirstFrameAfterPause = false;
        m_DynamicTime.smoothingWeight = 0.0f;
    }
}

bool TimeManager::IsFixedStepDue() const
{
    return m_FixedTime.time + double(m_FixedTime.deltaTime) <= m_DynamicTime.time || m_FirstFixedFrame;
}

bool TimeManager::StepFixedTime()
{
    if (IsFixedStepDue())
    {
        m_FixedTime.lastTime = m_FixedTime.time;
        if (!m_FirstFixedFrame)
            m_FixedTime.time += m_FixedTime.deltaTime;
        if (m_TimeScale != 0.0f)
        {
            const double u = m_DynamicTime.unscaledTime + (m_FixedTime.time - m_DynamicTime.time) / m_TimeScale;
            m_FixedTime.unscaledDeltaTime = float(u - m_FixedTime.unscaledTime);
            m_FixedTime.unscaledTime = u;
        }
        m_ActiveTime = m_FixedTime;
        m_InFixedTimeStep = true;
        m_FirstFixedFrame = false;
        return true;
    }
    m_ActiveTime = m_DynamicTime;
    m_InFixedTimeStep = false;
    return false;
}

void TimeManager::SetFixedDeltaTime(float value)
{
    value = ClampFixedStep(value);
    m_FixedTime.deltaTime = value;
    m_FixedTime.smoothDeltaTime = value;
    m_FixedTime.invDeltaTime = 1.0f / value;
    m_MaximumTimestep = std::max(m_MaximumTimestep, value);
}

void TimeManager::SetMaximumDeltaTime(float value)
{
    m_MaximumTimestep = std::max(value, m_FixedTime.deltaTime);
}

void TimeManager::SetMaximumParticleDeltaTime(float value)
{
    m_MaximumParticleTimestep = std::max(value, m_FixedTime.deltaTime);
}

void TimeManager::SetTimeScale(float value)
{
    if (value < 0.0f)
    {
        DebugStringToFileFormat("Runtime/Input/TimeManager", __LINE__, kError, 0,
                                "Time.timeScale is out of range. The value cannot be less than %.1f", 0.0);
        return;
    }
    m_TimeScale = value;
}

void TimeManager::SetPause(bool)
{
    m_FirstFrameAfterPause = true;
}

void TimeManager::DidFinishLoadingLevel()
{
    m_LevelLoadOffset = -m_DynamicTime.time;
    m_FirstFrameAfterReset = true;
    m_FirstFrameAfterPause = true;
}

double TimeManager::GetRealtimeSinceStartup() const
{
    return GetTimeSinceStartup() - m_RealtimeStart;
}

void TimeManager::FrameTimingHook(FrameTimingPhase phase)
{
    if (phase == kFrameTimingFrameStart)
    {
        m_FrameStartTime = GetTimeSinceStartup();
        m_FrameStartHistory[m_FrameCount % kFrameHistorySize] = m_FrameStartTime;
    }
    else if (phase == kFrameTimingFrameEnd)
    {
        GiveSpareTimeToGC();
    }
}

void TimeManager::GiveSpareTimeToGC()
{
    double minGap = INFINITY;
    const int skip = (m_FrameCount % kFrameHistorySize) - 1;
    for (int i = 0; i < kFrameHistorySize - 1; ++i)
    {
        if (i == skip)
            continue;
        minGap = std::min(minGap, m_FrameStartHistory[i + 1] - m_FrameStartHistory[i]);
    }
    if (!(minGap > 0.0)) // also stops on NaN
        return;
    const double spare = minGap - (GetTimeSinceStartup() - m_FrameStartTime);
    if (IsIncrementalGCEnabled())
        CollectIncrementalGC(uint64_t(std::max(spare - 0.001, 0.001) * 1e9));
}

TimeManager& GetTimeManager()
{
    return static_cast<TimeManager&>(GetManagerFromContext(kTimeManager));
}

TimeManager* GetTimeManagerIfExists()
{
    return static_cast<TimeManager*>(GetManagerPtrFromContext(kTimeManager));
}

int32_t GetTargetFrameRate()
{
    return g_TargetFrameRate;
}

void SetTargetFrameRate(int32_t frameRate)
{
    g_TargetFrameRate = frameRate;
    if (g_TargetFrameRateChanged)
        g_TargetFrameRateChanged(frameRate);
}

void SetTargetFrameRateChangedCallback(void (*callback)(int32_t))
{
    g_TargetFrameRateChanged = callback;
}

void SetIncrementalGCHooks(const IncrementalGCHooks* hooks)
{
    g_GCHooks = hooks;
}

bool IsIncrementalGCEnabled()
{
    return g_GCHooks && g_GCHooks->isEnabled && g_GCHooks->collect && g_GCHooks->isEnabled();
}

void CollectIncrementalGC(uint64_t budgetNanoseconds)
{
    if (g_GCHooks && g_GCHooks->collect)
        g_GCHooks->collect(budgetNanoseconds);
}
