#pragma once
// The checks every script-facing playable operation applies to a handle it
// received from the script side, and the field binding through which animated
// values are written into a behaviour object's fields.
#include <cstdint>

#include "Runtime/Director/HandleNode.h"
#include "Runtime/Scripting/ScriptingApi.h"

namespace PlayableHandleCheck
{
// True for a live handle and for the null handle; otherwise the out-slot (when
// given) receives an ArgumentException and the result is false.
bool IsValidOrNull(const HPlayable& handle, ScriptingExceptionPtr* exception);
// IsValidOrNull, and the null handle is refused too.
bool IsValidNotNull(const HPlayable& handle, ScriptingExceptionPtr* exception);
} // namespace PlayableHandleCheck

namespace PlayableHandleBindings
{
// The script type object of the playable's class; null when the check failed.
ScriptingObjectPtr GetPlayableType(const HPlayable& handle, ScriptingExceptionPtr* exception);
} // namespace PlayableHandleBindings

// A resolved field of a behaviour object: the runtime's element-type code of
// the field (2 boolean, 12 float, 13 double) and its byte offset in the object.
struct BehaviourFieldBinding
{
    int32_t kind = 0;
    int32_t offset = 0;
    int32_t flags = 0;

    // Resolves a dotted path against the object's class; false when it does
    // not resolve, or resolves to a field of another type or through a field
    // of a reference type (whose value lives in another object).
    static bool Resolve(const char* path, ScriptingObjectPtr object, BehaviourFieldBinding& out);
    static void Write(const BehaviourFieldBinding& binding, ScriptingObjectPtr object, float value);
};
