#pragma once
// Native side of the asset-bundle script API ("QueltEngine.AssetBundle::...",
// the request classes and the download handlers): argument conversion, the
// object checks (a missing bundle raises NullReferenceException, a request
// or handler without native pointer ArgumentNullException "_quelt_self")
// and the calls into the bundle library.
#include <cstdint>

#include "Runtime/Scripting/ScriptingApi.h"

class AsyncOperation;

namespace AssetBundleBindings
{
// The native operation or handler of a request or handler object ("m_Ptr");
// raises ArgumentNullException "_quelt_self" when there is none.
void* GetNativePointerOrRaise(ScriptingObjectPtr self);
// A new script object of the class with the operation in "m_Ptr" (the
// reference the caller holds passes to it) and bound with a strong handle.
ScriptingObjectPtr CreateRequestObject(const char* className, AsyncOperation* operation);
// Engine objects as a script array of the element class.
ScriptingArrayPtr ObjectsToScriptingArray(const ScriptingObjectPtr* objects, size_t count, ScriptingClassPtr elementClass);
} // namespace AssetBundleBindings
