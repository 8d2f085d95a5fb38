#pragma once
// The base of yield instructions that keep a coroutine waiting while a
// condition holds. It is an enumerator: the coroutine steps it with MoveNext,
// which answers the subclass's condition; Current is always null.

#include "ScriptAPI/Core/QueltEngineCore.h"

namespace QueltEngine {

struct ConditionYieldInstruction : scriptruntime::Object {
    // The subclass's condition, through the script's virtual dispatch; an
    // instance whose class supplies none raises MissingMethodException.
    bool MoveNext();
    scriptruntime::Object* get_Current() { return nullptr; }
    void Reset() {}
};

} // namespace QueltEngine

namespace QueltEngine {

// An enumerator whose step answers its `keepWaiting` property (virtual in
// script classes); Current is null and Reset does nothing.
struct PolledYieldInstruction : scriptruntime::Object {
    bool MoveNext();
    scriptruntime::Object* get_Current() { return nullptr; }
    void Reset() {}
};

// Waits for a span of unscaled real time. Idle (waitUntilTime -1) until the
// first poll starts a wait; a finished wait goes idle again, so the same
// object can be yielded again.
struct WaitForRealtimeSeconds : PolledYieldInstruction {
    float waitTime;
    float waitUntilTime;
    static WaitForRealtimeSeconds* New(float time);
    float get_waitTime() const { return waitTime; }
    void set_waitTime(float value) { waitTime = value; }
    bool get_keepWaiting();
};

} // namespace QueltEngine
