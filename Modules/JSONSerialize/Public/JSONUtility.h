#pragma once
// Script objects filled from JSON text: the native side of the script API's
// JSON utility and the JSON read of a script object's serialized fields.
#include <memory>

#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Runtime/Mono/Serialization/SerializationCommands.h"
#include "Runtime/Scripting/ScriptingApi.h"

// Reads the serialized fields of `object` (of `klass`) by name from the
// reader's current node; fields without a member keep their values. The
// optional `cacheSlot` keeps the class's serialization cache entry between calls.
void ReadScriptObjectFromJSON(JSONRead& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                              SerializationCache::CacheEntry** cacheSlot = nullptr);

namespace JSONUtility
{
// The longest accepted JSON text; longer texts are refused before parsing.
constexpr size_t kMaxTextLength = size_t(256) << 20;

// A reader over `text` (parsed in place) whose root is an object, or null with
// `error` set to the parse error or "JSON must represent an object type.".
std::unique_ptr<JSONRead> ParseObjectDocument(core::string& text, core::string& error, uint32_t extraTransferFlags);
// Reads into an existing object; false (error set, object untouched) when the
// text was refused.
bool DeserializeIntoObject(core::string& text, ScriptingObjectPtr object, core::string& error, uint32_t extraTransferFlags);
// A new object of `klass` (constructor run) read from the text, or null (error
// set, nothing created) when the text was refused.
ScriptingObjectPtr DeserializeNewObject(core::string& text, ScriptingClassPtr klass, core::string& error,
                                        uint32_t extraTransferFlags);
// The filled object, or null with `*exception` set: ArgumentException for a
// refused text, ArgumentNullException when there is neither object nor class.
ScriptingObjectPtr FromJsonInternal(const core::string& text, ScriptingObjectPtr object, ScriptingClassPtr klass,
                                    ScriptingExceptionPtr* exception);
// The English message of a RapidJSON parse error code ("Unknown error." outside 1..17).
const char* ParseErrorMessage(int code);
} // namespace JSONUtility
