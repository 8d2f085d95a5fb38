#pragma once
// The Core module's scripting-classes record, its managed-method callers and its
// class proxies, generated at build time from
// Runtime/Scripting/Generated/Registries/Core.txt.
#include "ScriptingRegistries/CoreScriptingRegistry.h"
