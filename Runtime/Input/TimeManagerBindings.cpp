// The script API's Time and target-frame-rate values: plain reads and writes
// of the time manager, on the main thread.
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Scripting/EngineRegistration.h"

namespace
{
const TimeHolder& Active() { return GetTimeManager().GetActiveTime(); }

} // namespace

namespace ScriptBindings::QueltEngine
{
namespace Time
{
float get_time() { return float(Active().time); }
float get_timeSinceLevelLoad() { return float(GetTimeManager().GetTimeSinceLevelLoad()); }
float get_deltaTime() { return Active().deltaTime; }
float get_unscaledTime() { return float(Active().unscaledTime); }
float get_unscaledDeltaTime() { return Active().unscaledDeltaTime; }
float get_smoothDeltaTime() { return Active().smoothDeltaTime; }
float get_fixedTime() { return float(GetTimeManager().GetFixedTimeHolder().time); }
float get_fixedUnscaledTime() { return float(GetTimeManager().GetFixedTimeHolder().unscaledTime); }
float get_fixedUnscaledDeltaTime() { return GetTimeManager().GetFixedTimeHolder().unscaledDeltaTime; }
float get_fixedDeltaTime() { return GetTimeManager().GetFixedDeltaTime(); }
void set_fixedDeltaTime(float v) { GetTimeManager().SetFixedDeltaTime(v); }
float get_maximumDeltaTime() { return GetTimeManager().GetMaximumDeltaTime(); }
void set_maximumDeltaTime(float v) { GetTimeManager().SetMaximumDeltaTime(v); }
float get_maximumParticleDeltaTime() { return GetTimeManager().GetMaximumParticleDeltaTime(); }
void set_maximumParticleDeltaTime(float v) { GetTimeManager().SetMaximumParticleDeltaTime(v); }
float get_timeScale() { return GetTimeManager().GetTimeScale(); }
void set_timeScale(float v) { GetTimeManager().SetTimeScale(v); }
int32_t get_frameCount() { return GetTimeManager().GetFrameCount(); }
int32_t get_renderedFrameCount() { return GetTimeManager().GetRenderedFrameCount(); }
float get_realtimeSinceStartup() { return float(GetTimeManager().GetRealtimeSinceStartup()); }
float get_captureDeltaTime() { return GetTimeManager().GetCaptureDeltaTime(); }
void set_captureDeltaTime(float v) { GetTimeManager().SetCaptureDeltaTime(v); }
bool get_inFixedTimeStep() { return GetTimeManager().IsInFixedTimeStep(); }
} // namespace Time
namespace Application
{
int32_t get_targetFrameRate() { return GetTargetFrameRate(); }
void set_targetFrameRate(int32_t v) { SetTargetFrameRate(v); }
} // namespace Application
} // namespace ScriptBindings::QueltEngine

QUELT_INTERNAL_CALL("QueltEngine.Time::get_time", &ScriptBindings::QueltEngine::Time::get_time);
QUELT_INTERNAL_CALL("QueltEngine.Time::get_timeSinceLevelLoad", &ScriptBindings::QueltEngine::Time::get_timeSinceLevelLoad);
QUELT_INTERNAL_CALL("QueltEngine.Time::get_deltaTime", &ScriptBindings::QueltEngine::Time::get_deltaTime);
QUELT_INTERNAL_CALL("QueltEngine.Time::get_unscaledTime", &ScriptBindings::QueltEngine::Time::get_unscaledTime);
QUELT_INTERNAL_CALL("QueltEngine.Time::get_unscaledDeltaTime", &ScriptBindings::QueltEngine::Time::get_unscaledDeltaTime);
QUELT_INTERNAL_CALL("QueltEngine.Time::get_smoothDeltaTime", &ScriptBindings::QueltEngine::Time::get_smoothDeltaTime);
QUELT_INTERNAL_CALL("QueltEngine.Time::get_fixedTime", &ScriptBindings::QueltEngine::Time::get_fixedTime);
QUELT_INTERNAL_CALL("QueltEngine.Time::get_fixedUnscaledTime", &ScriptBindings::QueltEngine::Time::get_fixedUnscaledTime);
QUELT_INTERNAL_CALL("QueltEngine.Time::get_fixedUnscaledDeltaTime", &ScriptBindings::QueltEngine::Time::get_fixedUnscaledDeltaTime);
QUELT_INTERNAL_CALL("QueltEngine.Time::get_fixedDeltaTime", &ScriptBindings::QueltEngine::Time::get_fixedDeltaTime);
QUELT_INTERNAL_CALL("QueltEngine.Time::set_fixedDeltaTime", &ScriptBindings::QueltEngine::Time::set_fixedDeltaTime);
QUELT_INTERNAL_CALL("QueltEngine.Time::get_maximumDeltaTime", &ScriptBindings::QueltEngine::Time::get_maximumDeltaTime);
QUELT_INTERNAL_CALL("QueltEngine.Time::set_maximumDeltaTime", &ScriptBindings::QueltEngine::Time::set_maximumDeltaTime);
QUELT_INTERNAL_CALL("QueltEngine.Time::get_maximumParticleDeltaTime", &ScriptBindings::QueltEngine::Time::get_maximumParticleDeltaTime);
QUELT_INTERNAL_CALL("QueltEngine.Time::set_maximumParticleDeltaTime", &ScriptBindings::QueltEngine::Time::set_maximumParticleDeltaTime);
QUELT_INTERNAL_CALL("QueltEngine.Time::get_timeScale", &ScriptBindings::QueltEngine::Time::get_timeScale);
QUELT_INTERNAL_CALL("QueltEngine.Time::set_timeScale", &ScriptBindings::QueltEngine::Time::set_timeScale);
QUELT_INTERNAL_CALL("QueltEngine.Time::get_frameCount", &ScriptBindings::QueltEngine::Time::get_frameCount);
QUELT_INTERNAL_CALL("QueltEngine.Time::get_renderedFrameCount", &ScriptBindings::QueltEngine::Time::get_renderedFrameCount);
QUELT_INTERNAL_CALL("QueltEngine.Time::get_realtimeSinceStartup", &ScriptBindings::QueltEngine::Time::get_realtimeSinceStartup);
QUELT_INTERNAL_CALL("QueltEngine.Time::get_captureDeltaTime", &ScriptBindings::QueltEngine::Time::get_captureDeltaTime);
QUELT_INTERNAL_CALL("QueltEngine.Time::set_captureDeltaTime", &ScriptBindings::QueltEngine::Time::set_captureDeltaTime);
QUELT_INTERNAL_CALL("QueltEngine.Time::get_inFixedTimeStep", &ScriptBindings::QueltEngine::Time::get_inFixedTimeStep);
QUELT_INTERNAL_CALL("QueltEngine.Application::get_targetFrameRate", &ScriptBindings::QueltEngine::Application::get_targetFrameRate);
QUELT_INTERNAL_CALL("QueltEngine.Application::set_targetFrameRate", &ScriptBindings::QueltEngine::Application::set_targetFrameRate);
