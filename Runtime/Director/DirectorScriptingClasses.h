#pragma once
// The core script classes the director recognises, looked up in the core
// module while the scripts are loaded (null when they are not).
#include "Runtime/Scripting/ScriptingApi.h"

enum DirectorScriptingClass
{
    kDirectorClassPlayable,         // QueltEngine.Playables.Playable
    kDirectorClassPlayableOutput,   // QueltEngine.Playables.PlayableOutput
    kDirectorClassPlayableBehaviour, // QueltEngine.Playables.PlayableBehaviour
    kDirectorClassScriptableObject, // QueltEngine.ScriptableObject
};

ScriptingClassPtr GetDirectorScriptingClass(DirectorScriptingClass which);
