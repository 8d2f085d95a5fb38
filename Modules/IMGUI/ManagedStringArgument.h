#pragma once
// The internal-call string argument is the script bridge's own.
#include "Runtime/Scripting/ManagedStringArgument.h"
