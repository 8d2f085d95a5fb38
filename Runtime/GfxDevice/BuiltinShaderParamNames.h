#pragma once
// The built-in parameter tables live with the shader property names, which
// intern built-in names by their table index.
#include "Runtime/Shaders/BuiltinShaderParamNames.h"
