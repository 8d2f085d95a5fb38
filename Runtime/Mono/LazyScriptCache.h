#pragma once
// Memoised method look-ups by class and name (also of missing methods), for
// callers that name methods at run time (SendMessage).
#include "Runtime/Scripting/ScriptingApi.h"

namespace LazyScriptCache
{
ScriptingMethodPtr GetMethod(ScriptingClassPtr klass, const char* methodName);
// Empties the cache (engine shutdown, script reload).
void Clear();
size_t GetEntryCount();
} // namespace LazyScriptCache
