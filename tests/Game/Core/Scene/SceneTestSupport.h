#pragma once
// Shared by the tests of game code that lives in the running game: the
// script components fixture (object model, behaviour managers, script
// runtime with the game assembly, player loop); adding script components
// goes through the engine's own script component hooks.
#include <vector>

#include "../../../Runtime/Mono/ScriptComponents/ScriptComponentsTestSupport.h"
#include "Runtime/Misc/GameObjectUtility.h"
