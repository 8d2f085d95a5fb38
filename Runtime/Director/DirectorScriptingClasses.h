#pragma once
// The core script classes the director recognises, read from the Core
// module's scripting-classes record (null when a class was not found).
#include "Runtime/Scripting/ScriptingApi.h"

enum DirectorScriptingClass
{
    kDirectorClassPlayable,         // QueltEngine.Playables.Playable
    kDirectorClassPlayableOutput,   // QueltEngine.Playables.PlayableOutput
    kDirectorClassPlayableBehaviour, // QueltEngine.Playables.PlayableBehaviour
    kDirectorClassScriptableObject, // QueltEngine.ScriptableObject
};

ScriptingClassPtr GetDirectorScriptingClass(DirectorScriptingClass which);
