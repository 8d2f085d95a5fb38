#pragma once
// Native side of the script class AsyncOperation (its first field "m_Ptr"
// holds the native operation and one reference to it) and of the loading
// properties of Application. Bound by name ("QueltEngine.AsyncOperation::
// get_isDone" ...) when the engine registers its internal calls. A null
// operation object, or one without a native operation, raises
// ArgumentNullException naming "_quelt_self".
#include <cstdint>

#include "Runtime/Scripting/ScriptingApi.h"

namespace AsyncOperationBindings
{
namespace QueltEngine
{
struct AsyncOperation
{
    static bool get_isDone(ScriptingObjectPtr self);
    static float get_progress(ScriptingObjectPtr self);
    static int32_t get_priority(ScriptingObjectPtr self);
    static void set_priority(ScriptingObjectPtr self, int32_t value);
    static bool get_allowSceneActivation(ScriptingObjectPtr self);
    static void set_allowSceneActivation(ScriptingObjectPtr self, bool value);
    // The script object goes away: it gives up its handle and its reference.
    static void InternalDestroy(void* ptr);
};

struct Application
{
    static int32_t get_backgroundLoadingPriority();
    static void set_backgroundLoadingPriority(int32_t value);
    static bool get_isLoadingLevel();
};
} // namespace QueltEngine
} // namespace AsyncOperationBindings
