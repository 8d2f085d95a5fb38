#include "ScriptAPI/Core/QueltEngineTime.h"

#include <cmath>

#include "Platform/ScriptRuntime/ClassDecl.h"

namespace QueltEngine {

float Time::get_time() { return QUELT_SCRIPT_ICALL(float (*)(), "QueltEngine.Time::get_time()")(); }
float Time::get_timeSinceLevelLoad() { return QUELT_SCRIPT_ICALL(float (*)(), "QueltEngine.Time::get_timeSinceLevelLoad()")(); }
float Time::get_deltaTime() { return QUELT_SCRIPT_ICALL(float (*)(), "QueltEngine.Time::get_deltaTime()")(); }
float Time::get_fixedTime() { return QUELT_SCRIPT_ICALL(float (*)(), "QueltEngine.Time::get_fixedTime()")(); }
float Time::get_unscaledTime() { return QUELT_SCRIPT_ICALL(float (*)(), "QueltEngine.Time::get_unscaledTime()")(); }
float Time::get_fixedUnscaledTime() { return QUELT_SCRIPT_ICALL(float (*)(), "QueltEngine.Time::get_fixedUnscaledTime()")(); }
float Time::get_unscaledDeltaTime() { return QUELT_SCRIPT_ICALL(float (*)(), "QueltEngine.Time::get_unscaledDeltaTime()")(); }
float Time::get_fixedUnscaledDeltaTime() { return QUELT_SCRIPT_ICALL(float (*)(), "QueltEngine.Time::get_fixedUnscaledDeltaTime()")(); }
float Time::get_smoothDeltaTime() { return QUELT_SCRIPT_ICALL(float (*)(), "QueltEngine.Time::get_smoothDeltaTime()")(); }
float Time::get_realtimeSinceStartup() { return QUELT_SCRIPT_ICALL(float (*)(), "QueltEngine.Time::get_realtimeSinceStartup()")(); }
float Time::get_fixedDeltaTime() { return QUELT_SCRIPT_ICALL(float (*)(), "QueltEngine.Time::get_fixedDeltaTime()")(); }
float Time::get_maximumDeltaTime() { return QUELT_SCRIPT_ICALL(float (*)(), "QueltEngine.Time::get_maximumDeltaTime()")(); }
float Time::get_maximumParticleDeltaTime() { return QUELT_SCRIPT_ICALL(float (*)(), "QueltEngine.Time::get_maximumParticleDeltaTime()")(); }
float Time::get_timeScale() { return QUELT_SCRIPT_ICALL(float (*)(), "QueltEngine.Time::get_timeScale()")(); }
float Time::get_captureDeltaTime() { return QUELT_SCRIPT_ICALL(float (*)(), "QueltEngine.Time::get_captureDeltaTime()")(); }
int32_t Time::get_frameCount() { return QUELT_SCRIPT_ICALL(int32_t (*)(), "QueltEngine.Time::get_frameCount()")(); }
int32_t Time::get_renderedFrameCount() { return QUELT_SCRIPT_ICALL(int32_t (*)(), "QueltEngine.Time::get_renderedFrameCount()")(); }
bool Time::get_inFixedTimeStep() { return QUELT_SCRIPT_ICALL(bool (*)(), "QueltEngine.Time::get_inFixedTimeStep()")(); }
void Time::set_fixedDeltaTime(float value) { QUELT_SCRIPT_ICALL(void (*)(float), "QueltEngine.Time::set_fixedDeltaTime(System.Single)")(value); }
void Time::set_maximumDeltaTime(float value) { QUELT_SCRIPT_ICALL(void (*)(float), "QueltEngine.Time::set_maximumDeltaTime(System.Single)")(value); }
void Time::set_maximumParticleDeltaTime(float value) { QUELT_SCRIPT_ICALL(void (*)(float), "QueltEngine.Time::set_maximumParticleDeltaTime(System.Single)")(value); }
void Time::set_timeScale(float value) { QUELT_SCRIPT_ICALL(void (*)(float), "QueltEngine.Time::set_timeScale(System.Single)")(value); }
void Time::set_captureDeltaTime(float value) { QUELT_SCRIPT_ICALL(void (*)(float), "QueltEngine.Time::set_captureDeltaTime(System.Single)")(value); }

int32_t Time::get_captureFramerate()
{
    if (get_captureDeltaTime() == 0.0f)
        return 0;
    // nearbyint under the default rounding mode takes halves to the even neighbour.
    const float rate = 1.0f / get_captureDeltaTime();
    return static_cast<int32_t>(std::nearbyint(rate));
}

void Time::set_captureFramerate(int32_t value)
{
    set_captureDeltaTime(value == 0 ? 0.0f : 1.0f / static_cast<float>(value));
}

} // namespace QueltEngine

QUELT_SCRIPT_CLASS(QueltEngine::Time, "QueltEngine.CoreModule.dll", "QueltEngine", "Time")
{
    using T = QueltEngine::Time;
    decl.Sealed()
        .ReadOnlyProperty<&T::get_time>("time")
        .ReadOnlyProperty<&T::get_timeSinceLevelLoad>("timeSinceLevelLoad")
        .ReadOnlyProperty<&T::get_deltaTime>("deltaTime")
        .ReadOnlyProperty<&T::get_fixedTime>("fixedTime")
        .ReadOnlyProperty<&T::get_unscaledTime>("unscaledTime")
        .ReadOnlyProperty<&T::get_fixedUnscaledTime>("fixedUnscaledTime")
        .ReadOnlyProperty<&T::get_unscaledDeltaTime>("unscaledDeltaTime")
        .ReadOnlyProperty<&T::get_fixedUnscaledDeltaTime>("fixedUnscaledDeltaTime")
        .ReadOnlyProperty<&T::get_smoothDeltaTime>("smoothDeltaTime")
        .ReadOnlyProperty<&T::get_realtimeSinceStartup>("realtimeSinceStartup")
        .ReadOnlyProperty<&T::get_frameCount>("frameCount")
        .ReadOnlyProperty<&T::get_renderedFrameCount>("renderedFrameCount")
        .ReadOnlyProperty<&T::get_inFixedTimeStep>("inFixedTimeStep")
        .Property<&T::get_fixedDeltaTime, &T::set_fixedDeltaTime>("fixedDeltaTime")
        .Property<&T::get_maximumDeltaTime, &T::set_maximumDeltaTime>("maximumDeltaTime")
        .Property<&T::get_maximumParticleDeltaTime, &T::set_maximumParticleDeltaTime>("maximumParticleDeltaTime")
        .Property<&T::get_timeScale, &T::set_timeScale>("timeScale")
        .Property<&T::get_captureDeltaTime, &T::set_captureDeltaTime>("captureDeltaTime")
        .Property<&T::get_captureFramerate, &T::set_captureFramerate>("captureFramerate");
}
