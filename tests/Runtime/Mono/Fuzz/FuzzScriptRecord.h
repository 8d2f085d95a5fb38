#pragma once
// The script class both script-field fuzz targets read into: every field kind
// (numbers, text, arrays of numbers, classes, structures and text, nested
// structure and class, [SerializeReference] fields single and in
// an array), in the assembly "FuzzScripts.dll".
#include "Runtime/Scripting/ScriptingApi.h"

// Starts the script runtime once (cleaned up at exit) and returns the class.
ScriptingClassPtr StartFuzzScriptRuntime();
