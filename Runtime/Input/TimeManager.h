#pragma once
// The engine's clocks: a per-frame clock that advances by the real elapsed
// time (scaled and capped), a fixed-step clock that follows it in equal steps,
// and the "active" copy of whichever one the code running now should see.
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Serialize/SerializeObject.h"

#include <cstdint>

struct TimeHolder
{
    double time = 0.0;
    double lastTime = 0.0;
    double unscaledTime = 0.0;
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    float smoothDeltaTime = 0.0f;
    float smoothingWeight = 0.0f;
    float invDeltaTime = 0.0f;
};

enum FrameTimingPhase : int32_t
{
    kFrameTimingFrameStart = 0,
    kFrameTimingFrameEnd = 1,
    kFrameTimingBeforePresentWait = 2,
    kFrameTimingAfterPresentWait = 3,
    kFrameTimingTimeUpdate = 4,
};

class TimeManager : public GlobalGameManager
{
    REGISTER_CLASS(TimeManager);
    DECLARE_OBJECT_SERIALIZE();

public:
    static constexpr int kFrameHistorySize = 100;

    TimeManager(MemLabelIdentifier label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void ResetTime(bool isPlaying);
    virtual void Update();
    bool StepFixedTime();
    bool IsFixedStepDue() const;
    void SetFixedDeltaTime(float value);
    void SetMaximumDeltaTime(float value);
    void SetMaximumParticleDeltaTime(float value);
    void SetTimeScale(float value);
    void SetPause(bool paused);
    void DidFinishLoadingLevel();
    double GetRealtimeSinceStartup() const;
    void FrameTimingHook(FrameTimingPhase phase);

    // Readers behind the script API's Time values.
    const TimeHolder& GetActiveTime() const { return m_ActiveTime; }
    const TimeHolder& GetFixedTimeHolder() const { return m_FixedTime; }
    const TimeHolder& GetDynamicTimeHolder() const { return m_DynamicTime; }
    double GetCurTime() const { return m_ActiveTime.time; }
    float GetDeltaTime() const { return m_ActiveTime.deltaTime; }
    double GetTimeSinceLevelLoad() const { return m_ActiveTime.time + m_LevelLoadOffset; }
    float GetFixedDeltaTime() const { return m_FixedTime.deltaTime; }
    float GetMaximumDeltaTime() const { return m_MaximumTimestep; }
    float GetMaximumParticleDeltaTime() const { return m_MaximumParticleTimestep; }
    float GetTimeScale() const { return m_TimeScale; }
    int32_t GetFrameCount() const { return m_FrameCount; }
    int32_t GetRenderedFrameCount() const { return m_RenderedFrameCount; }
    float GetCaptureDeltaTime() const { return m_CaptureDeltaTime; }
    void SetCaptureDeltaTime(float value) { m_CaptureDeltaTime = value; } // stored unchecked, as scripts set it
    bool IsInFixedTimeStep() const { return m_InFixedTimeStep; }
    double GetFrameStartTime() const { return m_FrameStartTime; }

private:
    void GiveSpareTimeToGC();

    TimeHolder m_FixedTime;
    TimeHolder m_DynamicTime;
    TimeHolder m_ActiveTime;
    bool m_FirstFrameAfterReset = false;
    bool m_FirstFrameAfterPause = false;
    bool m_FirstFixedFrame = false;
    int32_t m_FrameCount = 0;
    int32_t m_RenderedFrameCount = 0;
    float m_CaptureDeltaTime = 0.0f;
    double m_ZeroTimeOffset = 0.0;
    double m_RealtimeStart = 0.0;
    double m_LevelLoadOffset = 0.0;
    bool m_InFixedTimeStep = false;
    float m_TimeScale = 1.0f;
    float m_MaximumTimestep = 1.0f / 3.0f;
    float m_MaximumParticleTimestep = 0.03f;
    double m_FrameStartTime = 0.0;
    double m_FrameStartHistory[kFrameHistorySize] = {};
};

template<class TransferFunction>
void TimeManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.Transfer(m_FixedTime.deltaTime, "Fixed Timestep");
    transfer.Transfer(m_MaximumTimestep, "Maximum Allowed Timestep");
    transfer.Transfer(m_TimeScale, "m_TimeScale");
    transfer.Transfer(m_MaximumParticleTimestep, "Maximum Particle Timestep");
}

TimeManager& GetTimeManager();
TimeManager* GetTimeManagerIfExists();

// Process-wide target frame rate; -1 means none. Setting it tells the host,
// which paces its display link by it.
int32_t GetTargetFrameRate();
void SetTargetFrameRate(int32_t frameRate);
void SetTargetFrameRateChangedCallback(void (*callback)(int32_t frameRate));

// The script runtime's incremental collector, which gets the spare time at the
// end of each frame. Until the runtime installs these, no collection runs.
struct IncrementalGCHooks
{
    bool (*isEnabled)();
    void (*collect)(uint64_t budgetNanoseconds);
};
void SetIncrementalGCHooks(const IncrementalGCHooks* hooks);
bool IsIncrementalGCEnabled();
void CollectIncrementalGC(uint64_t budgetNanoseconds);
