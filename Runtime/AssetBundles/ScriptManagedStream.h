#pragma once
// A script stream object (System.IO.Stream or any class with its Read,
// Seek and Length members) as the engine's script-stream file reads it.
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/VirtualFileSystem/ManagedStreamFile.h"

// Holds a strong handle on the stream; null when the object has no Read method.
IManagedStream* CreateScriptManagedStream(ScriptingObjectPtr stream);
