#pragma once
// Property lists (XML or binary) read and written through libplist, as
// Values: dictionaries become objects, arrays arrays, data becomes binary,
// dates become seconds since 1970 (floating point).
#include "Platform/Foundation/Value.h"

#include <optional>
#include <string>

namespace platform {

enum class PropertyListFormat { XML, Binary };

// Null (std::nullopt) when the bytes are not a property list; `error` then says why.
// An entry of a binary list whose dictionary key holds U+0000 is left out
// (libplist cannot hand such a key out); `leftOut` then says so.
std::optional<Value> PropertyListFromData(const std::string& bytes, std::string* error = nullptr,
                                          std::string* leftOut = nullptr);
std::optional<Value> PropertyListFromFile(const std::string& path, std::string* error = nullptr,
                                          std::string* leftOut = nullptr);
// Whether `value` can be written as a property list and read back as it is:
// every text and dictionary key UTF-8 without NUL characters (libplist writes
// texts as C strings, converting them to UTF-16 when not ASCII), no null
// inside dictionaries and arrays, integers within the signed 64-bit range.
// `why` names the first part that cannot.
bool PropertyListCanStore(const Value& value, std::string* why = nullptr);
// Null values inside dictionaries and arrays are left out (property lists have
// none). Empty when a text or key cannot be stored (see PropertyListCanStore):
// such a list would not read back as written.
std::string PropertyListToData(const Value& value, PropertyListFormat format);
// Writes to a temporary file beside `path`, then renames it over `path`, so a
// reader never sees a half-written list. False when it cannot be written.
bool PropertyListWriteFile(const std::string& path, const Value& value, PropertyListFormat format);

// Writes `bytes` to `path` atomically (temporary file and rename) with the
// given permission bits; creates missing parent folders.
bool WriteFileAtomically(const std::string& path, const std::string& bytes, unsigned mode = 0644);
std::optional<std::string> ReadWholeFile(const std::string& path);

} // namespace platform
