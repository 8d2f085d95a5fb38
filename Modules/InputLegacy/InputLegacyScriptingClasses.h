#pragma once
// The legacy input module's scripting-classes record (the two static methods of
// "QueltEngine.SendMouseEvents") and its managed-method callers, generated at
// build time from Runtime/Scripting/Generated/Registries/InputAnalyticsVideo.txt.
#include "ScriptingRegistries/InputAnalyticsVideoScriptingRegistry.h"
