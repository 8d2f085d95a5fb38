#pragma once
// Script-side Time: the engine's frame clock read through its time manager,
// the time step, time scale and capture step set through it. Only the
// integer capture frame rate is computed here.
#include <cstdint>

#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace QueltEngine {

struct Time : scriptruntime::Object {
    static float get_time();
    static float get_timeSinceLevelLoad();
    static float get_deltaTime();
    static float get_fixedTime();
    static float get_unscaledTime();
    static float get_fixedUnscaledTime();
    static float get_unscaledDeltaTime();
    static float get_fixedUnscaledDeltaTime();
    static float get_smoothDeltaTime();
    static float get_realtimeSinceStartup();
    static int32_t get_frameCount();
    static int32_t get_renderedFrameCount();
    static bool get_inFixedTimeStep();
    static float get_fixedDeltaTime();
    static void set_fixedDeltaTime(float value);
    static float get_maximumDeltaTime();
    static void set_maximumDeltaTime(float value);
    static float get_maximumParticleDeltaTime();
    static void set_maximumParticleDeltaTime(float value);
    static float get_timeScale();
    static void set_timeScale(float value);
    static float get_captureDeltaTime();
    static void set_captureDeltaTime(float value);
    // 1 / captureDeltaTime rounded half to even (0 when no capture step).
    static int32_t get_captureFramerate();
    // 0 clears the capture step; any other rate n sets it to 1 / n.
    static void set_captureFramerate(int32_t value);
};

} // namespace QueltEngine
