#pragma once
// The four scene questions the scene internal calls ask by handle.
#include "Runtime/Transform/TransformScene.h"

// The scene's name as NUL-terminated UTF-8, or null when no loaded scene has the handle.
const char* GetSceneNameByHandle(SceneHandle handle);
// The scene's build index, -1 when no loaded scene has the handle.
int GetSceneBuildIndexByHandle(SceneHandle handle);
// The number of scene entries in the build settings (0 without them).
int GetSceneCountInBuildSettings();
// The handle of the active scene, 0 when there is none.
SceneHandle GetActiveSceneHandle();
