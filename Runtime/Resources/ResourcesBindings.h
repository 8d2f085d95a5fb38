#pragma once
// The script API's resource calls ("QueltEngine.Resources::..."): loads from
// the "Resources" folder catalogue by path and script type, and the engine's
// built-in resources by name. Type arguments are script System.Type objects;
// a path is only a key of the catalogue (matched case-insensitively), never
// a file name. Unknown paths and types give null (an empty array for
// LoadAll); missing arguments raise the script argument exceptions.
#include "Runtime/Scripting/ScriptingApi.h"

namespace ScriptBindings::QueltEngine::Resources
{
// The first entry stored under the path whose object is of the type.
ScriptingObjectPtr Load(ScriptingStringPtr path, ScriptingObjectPtr systemTypeInstance);
// Every object of the type stored under the path or in the folder it names
// ("" is the whole catalogue), in path order, as an engine-object array.
ScriptingArrayPtr LoadAll(ScriptingStringPtr path, ScriptingObjectPtr systemTypeInstance);
// Queues the asynchronous load of the path and everything it depends on;
// the script operation object ("ResourceRequest" where the script API has it).
ScriptingObjectPtr LoadAsyncInternal(ScriptingStringPtr path, ScriptingObjectPtr systemTypeInstance);
// The built-in resource of the name and type, or null; an empty path raises
// "Invalid path".
ScriptingObjectPtr GetBuiltinResource(ScriptingObjectPtr systemTypeInstance, ScriptingStringPtr path);
} // namespace ScriptBindings::QueltEngine::Resources
