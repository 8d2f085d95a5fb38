// The script API's Time and target-frame-rate values: plain reads and writes
// of the time manager, on the main thread.
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Scripting/EngineRegistration.h"

namespace
{
const TimeHolder& Active() { return GetTimeManager().GetActiveTime(); }

float Time_get_time() { return float(Active().time); }
float Time_get_timeSinceLevelLoad() { return float(GetTimeManager().GetTimeSinceLevelLoad()); }
float Time_get_deltaTime() { return Active().deltaTime; }
float Time_get_unscaledTime() { return float(Active().unscaledTime); }
float Time_get_unscaledDeltaTime() { return Active().unscaledDeltaTime; }
float Time_get_smoothDeltaTime() { return Active().smoothDeltaTime; }
float Time_get_fixedTime() { return float(GetTimeManager().GetFixedTimeHolder().time); }
float Time_get_fixedUnscaledTime() { return float(GetTimeManager().GetFixedTimeHolder().unscaledTime); }
float Time_get_fixedUnscaledDeltaTime() { return GetTimeManager().GetFixedTimeHolder().unscaledDeltaTime; }
float Time_get_fixedDeltaTime() { return GetTimeManager().GetFixedDeltaTime(); }
void Time_set_fixedDeltaTime(float v) { GetTimeManager().SetFixedDeltaTime(v); }
float Time_get_maximumDeltaTime() { return GetTimeManager().GetMaximumDeltaTime(); }
void Time_set_maximumDeltaTime(float v) { GetTimeManager().SetMaximumDeltaTime(v); }
float Time_get_maximumParticleDeltaTime() { return GetTimeManager().GetMaximumParticleDeltaTime(); }
void Time_set_maximumParticleDeltaTime(float v) { GetTimeManager().SetMaximumParticleDeltaTime(v); }
float Time_get_timeScale() { return GetTimeManager().GetTimeScale(); }
void Time_set_timeScale(float v) { GetTimeManager().SetTimeScale(v); }
int32_t Time_get_frameCount() { return GetTimeManager().GetFrameCount(); }
int32_t Time_get_renderedFrameCount() { return GetTimeManager().GetRenderedFrameCount(); }
float Time_get_realtimeSinceStartup() { return float(GetTimeManager().GetRealtimeSinceStartup()); }
float Time_get_captureDeltaTime() { return GetTimeManager().GetCaptureDeltaTime(); }
void Time_set_captureDeltaTime(float v) { GetTimeManager().SetCaptureDeltaTime(v); }
bool Time_get_inFixedTimeStep() { return GetTimeManager().IsInFixedTimeStep(); }
int32_t Application_get_targetFrameRate() { return GetTargetFrameRate(); }
void Application_set_targetFrameRate(int32_t v) { SetTargetFrameRate(v); }
} // namespace

QUELT_INTERNAL_CALL("QueltEngine.Time::get_time", &Time_get_time);
QUELT_INTERNAL_CALL("QueltEngine.Time::get_timeSinceLevelLoad", &Time_get_timeSinceLevelLoad);
QUELT_INTERNAL_CALL("QueltEngine.Time::get_deltaTime", &Time_get_deltaTime);
QUELT_INTERNAL_CALL("QueltEngine.Time::get_unscaledTime", &Time_get_unscaledTime);
QUELT_INTERNAL_CALL("QueltEngine.Time::get_unscaledDeltaTime", &Time_get_unscaledDeltaTime);
QUELT_INTERNAL_CALL("QueltEngine.Time::get_smoothDeltaTime", &Time_get_smoothDeltaTime);
QUELT_INTERNAL_CALL("QueltEngine.Time::get_fixedTime", &Time_get_fixedTime);
QUELT_INTERNAL_CALL("QueltEngine.Time::get_fixedUnscaledTime", &Time_get_fixedUnscaledTime);
QUELT_INTERNAL_CALL("QueltEngine.Time::get_fixedUnscaledDeltaTime", &Time_get_fixedUnscaledDeltaTime);
QUELT_INTERNAL_CALL("QueltEngine.Time::get_fixedDeltaTime", &Time_get_fixedDeltaTime);
QUELT_INTERNAL_CALL("QueltEngine.Time::set_fixedDeltaTime", &Time_set_fixedDeltaTime);
QUELT_INTERNAL_CALL("QueltEngine.Time::get_maximumDeltaTime", &Time_get_maximumDeltaTime);
QUELT_INTERNAL_CALL("QueltEngine.Time::set_maximumDeltaTime", &Time_set_maximumDeltaTime);
QUELT_INTERNAL_CALL("QueltEngine.Time::get_maximumParticleDeltaTime", &Time_get_maximumParticleDeltaTime);
QUELT_INTERNAL_CALL("QueltEngine.Time::set_maximumParticleDeltaTime", &Time_set_maximumParticleDeltaTime);
QUELT_INTERNAL_CALL("QueltEngine.Time::get_timeScale", &Time_get_timeScale);
QUELT_INTERNAL_CALL("QueltEngine.Time::set_timeScale", &Time_set_timeScale);
QUELT_INTERNAL_CALL("QueltEngine.Time::get_frameCount", &Time_get_frameCount);
QUELT_INTERNAL_CALL("QueltEngine.Time::get_renderedFrameCount", &Time_get_renderedFrameCount);
QUELT_INTERNAL_CALL("QueltEngine.Time::get_realtimeSinceStartup", &Time_get_realtimeSinceStartup);
QUELT_INTERNAL_CALL("QueltEngine.Time::get_captureDeltaTime", &Time_get_captureDeltaTime);
QUELT_INTERNAL_CALL("QueltEngine.Time::set_captureDeltaTime", &Time_set_captureDeltaTime);
QUELT_INTERNAL_CALL("QueltEngine.Time::get_inFixedTimeStep", &Time_get_inFixedTimeStep);
QUELT_INTERNAL_CALL("QueltEngine.Application::get_targetFrameRate", &Application_get_targetFrameRate);
QUELT_INTERNAL_CALL("QueltEngine.Application::set_targetFrameRate", &Application_set_targetFrameRate);
