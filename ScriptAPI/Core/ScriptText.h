#pragma once
// Text conversions the script side shares: an object's text as the class
// library gives it (invariant culture) and composite formatting
// ("{0}", "{1,5}", "{0:F2}", "{{" and "}}").
#include <string>

#include "Platform/ScriptRuntime/Corlib.h"

namespace QueltEngine::ScriptText {

// Null gives the empty text; strings themselves; boxed numbers, booleans and
// characters in the invariant culture; enumerations their number; other
// objects their "ToString" method, else the full name of their class.
std::string ObjectToText(scriptruntime::Object* value);

// Composite formatting with the invariant culture. A null format raises
// ArgumentNullException; a placeholder without an argument (or a null
// argument array where one is needed) or a malformed one raises FormatException.
std::string Format(scriptruntime::String* format, scriptruntime::Array* args);
std::string Format(const std::string& format, scriptruntime::Array* args);

inline scriptruntime::String* NewString(const std::string& text)
{
    return scriptruntime::NewStringUtf8(text.data(), text.size());
}

} // namespace QueltEngine::ScriptText
