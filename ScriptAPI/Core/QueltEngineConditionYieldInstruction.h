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
